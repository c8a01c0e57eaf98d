// What the window shows, read back from the X server, against the same frame
// drawn whole: frames drawn by boxes and shown by whichever way the context
// keeps the window's pixels (GLX, or EGL when SDL is asked for it), and by a
// target of the window's own. Needs an X display; the ctest `window.damage`
// runs it under a bare Xvfb.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/backend/Views.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

// Last: Xlib's macros (None, Bool, Status...) would clash with the rest.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace engine;

namespace {

struct Way {
    const char* name;
    const char* forceEgl;     // SDL's hint: "1" makes its context with EGL
    const char* frameTarget;  // WIMBREL_FRAME_TARGET, or null
};

void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

constexpr int W = 320, H = 240;

void writePicture(const std::string& path, int w, int h, bool rim) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.rgba[size_t(y * w + x) * 4];
            const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t((x + y) * 3);
            p[3] = uint8_t(!rim || edge >= 6 ? 255 : edge * 40);
        }
    ASSERT_TRUE(img.savePNG(path));
}

class WindowDamage : public ::testing::TestWithParam<Way> {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!std::getenv("DISPLAY") || !driver || std::string(driver) != "x11")
            GTEST_SKIP() << "needs an X display (SDL_VIDEODRIVER=x11)";
        char tmpl[] = "/tmp/wimbrel-window-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        const Way& way = GetParam();
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, way.forceEgl);
        if (way.frameTarget) setenv("WIMBREL_FRAME_TARGET", way.frameTarget, 1);
        Log::clear();
        Log::setQuiet(true);
    }

    void TearDown() override {
        Director::destroyInstance();
        SDL_ResetHint(SDL_HINT_VIDEO_X11_FORCE_EGL);
        unsetenv("WIMBREL_FRAME_TARGET");
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        Log::setQuiet(false);
    }

    // The window's pixels as the X server has them, rows bottom first as GL reads.
    static std::vector<uint8_t> shown(SDL_Window* window) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        std::vector<uint8_t> px;
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return px;
        Display* dpy = info.info.x11.display;
        XSync(dpy, False);
        XImage* img = XGetImage(dpy, info.info.x11.window, 0, 0, W, H, AllPlanes, ZPixmap);
        if (!img) return px;
        px.resize(size_t(W) * H * 3);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const unsigned long v = XGetPixel(img, x, H - 1 - y);
                uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 3];
                p[0] = uint8_t((v & img->red_mask) >> __builtin_ctzl(img->red_mask));
                p[1] = uint8_t((v & img->green_mask) >> __builtin_ctzl(img->green_mask));
                p[2] = uint8_t((v & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
            }
        XDestroyImage(img);
        return px;
    }

    // The same frame drawn whole as before boxes, read from the back buffer.
    static std::vector<uint8_t> wholeRedraw() {
        Director* d = Director::getInstance();
        d->getRenderer()->setCutFill(false);
        d->drawScene();
        d->getRenderer()->setCutFill(true);
        std::vector<uint8_t> rgba(size_t(W) * H * 4), rgb(size_t(W) * H * 3);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (size_t i = 0; i < size_t(W) * H; ++i)
            for (int c = 0; c < 3; ++c) rgb[i * 3 + size_t(c)] = rgba[i * 4 + size_t(c)];
        return rgb;
    }

    std::string dir_;
};

TEST_P(WindowDamage, WhatTheWindowShowsIsAWholeRedraw) {
    Director* d = Director::getInstance();
    std::unique_ptr<GLView> view = createWindowView("damage test", Size(float(W), float(H)), false);
    ASSERT_NE(view, nullptr) << (Log::lines().empty() ? std::string("(no log)") : Log::lines().back().text);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    view->setDesignResolutionSize(float(W), float(H), ResolutionPolicy::ExactFit);
    d->setOpenGLView(std::move(view));
    ASSERT_NE(d->getRenderer(), nullptr);
    ASSERT_TRUE(d->drawsDamage());
    writePicture(dir_ + "/ground.png", W, H, false);
    writePicture(dir_ + "/card.png", 120, 90, true);
    writePicture(dir_ + "/chip.png", 30, 30, true);
    TextureCache::setSearchPath(dir_);

    // A ground, a card rocking over it, and chips sliding under and over the card.
    Scene* scene = Scene::create();
    Sprite* ground = Sprite::create("ground.png");
    ground->setPosition(W / 2.f, H / 2.f);
    scene->addChild(ground);
    Sprite* card = Sprite::create("card.png");
    card->setPosition(150.f, 120.f);
    card->runAction(
        RepeatForever::create(Sequence::create(RotateTo::create(0.4f, -6.f), RotateTo::create(0.4f, 6.f))));
    scene->addChild(card, 2);
    for (int i = 0; i < 3; ++i) {
        Sprite* chip = Sprite::create("chip.png");
        chip->setPosition(40.f + 20.f * float(i), 50.f + 60.f * float(i));
        chip->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(200.f, 10.f)),
                                                               MoveBy::create(0.5f, Vec2(-200.f, -10.f)))));
        scene->addChild(chip, i == 1 ? 3 : 1);
    }
    d->runWithScene(scene);

    d->mainLoop();
    std::string how;  // the view's log line: which way it keeps the window's pixels
    for (const auto& l : Log::lines())
        if (l.text.find("keep their pixels") != std::string::npos) how = l.text;
    SCOPED_TRACE(how);
    if (GetParam().frameTarget) {
        EXPECT_NE(how.find("a target of its own"), std::string::npos);
    }

    int presented = 0, byBoxes = 0, faults = 0;
    for (int f = 0; f < 90 && faults < 3; ++f) {
        d->getOpenGLView()->pollEvents();
        d->mainLoop();
        const FrameStats s = d->lastFrameStats();
        if (!s.presented) continue;
        ++presented;
        byBoxes += s.wholeFrame ? 0 : 1;
        const std::vector<uint8_t> onScreen = shown(window);
        ASSERT_EQ(onScreen.size(), size_t(W) * H * 3);
        const std::vector<uint8_t> whole = wholeRedraw();
        size_t differ = 0;
        for (size_t i = 0; i < whole.size(); ++i) differ += onScreen[i] != whole[i] ? 1 : 0;
        if (differ) {
            ++faults;
            ADD_FAILURE() << "frame " << s.frame << " (" << (s.wholeFrame ? "whole" : "boxes")
                          << "): " << differ << " channel values differ from a whole redraw";
        }
    }
    EXPECT_GT(presented, 60);
    EXPECT_GT(byBoxes, presented / 2) << byBoxes << " of " << presented << " frames drawn by boxes";
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowDamage,
                         ::testing::Values(Way{"Glx", "0", nullptr}, Way{"Egl", "1", nullptr},
                                           Way{"OwnTarget", "0", "own"}),
                         [](const ::testing::TestParamInfo<Way>& i) { return std::string(i.param.name); });

}  // namespace
