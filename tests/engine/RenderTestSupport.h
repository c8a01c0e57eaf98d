// Shared set-up of the render tests: a headless GL view whose design size
// equals its frame (one design unit = one pixel), a running scene, a temp
// folder for pictures, and pixel read-back.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "NeedsGL.h"
#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

namespace rendertest {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

inline bool near(const Rgba& a, const Rgba& b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

// Packing of cached pictures into shared atlas pages on or off for one
// test (tests of one texture per file switch it off).
struct PackingScope {
    bool was = engine::TextureAtlas::isEnabled();
    explicit PackingScope(bool on) { engine::TextureAtlas::setEnabled(on); }
    ~PackingScope() { engine::TextureAtlas::setEnabled(was); }
    PackingScope(const PackingScope&) = delete;
    PackingScope& operator=(const PackingScope&) = delete;
};

// Counts log lines containing text.
inline int logCount(const std::string& text) {
    int n = 0;
    for (const auto& l : engine::Log::lines())
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int W = 200, H = 150;

    void SetUp() override {
        engine::Log::clear();
        engine::Log::setQuiet(true);
        engine::Journal::clear();
        auto view = engine::createHeadlessView(engine::Size(W, H));
        if (!view) {
            std::string why = engine::Log::lines().empty() ? "" : engine::Log::lines().back().text;
            SKIP_WITHOUT_GL("headless EGL/GLES2 context unavailable: " << why);
        }
        view = wrapView(std::move(view));
        view->setDesignResolutionSize(W, H, engine::ResolutionPolicy::ExactFit);
        director()->setOpenGLView(std::move(view));
        ASSERT_NE(director()->getRenderer(), nullptr);
        char tmpl[] = "/tmp/wimbrel-render-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        engine::TextureCache::setSearchPath(dir_);
        scene_ = engine::Scene::create();
        director()->runWithScene(scene_);
        frame();  // the scene starts running here
    }

    // A fixture may put its own view around the headless one.
    virtual std::unique_ptr<engine::GLView> wrapView(std::unique_ptr<engine::GLView> view) { return view; }

    void TearDown() override {
        engine::Director::destroyInstance();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        engine::Log::setQuiet(false);
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    engine::Renderer& renderer() { return *director()->getRenderer(); }
    void frame(int n = 1) { director()->runFrames(n); }

    // Pixel of the screen, GL convention (origin bottom-left), after the last frame.
    Rgba screen(int x, int y) {
        director()->getOpenGLView()->makeCurrent();
        director()->getOpenGLView()->bindDefaultFramebuffer();
        uint8_t p[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    // Writes a PNG of w x h whose pixel (x, y) (top row first) is fn(x, y), straight alpha.
    std::string writePng(const std::string& name, int w, int h, const std::function<Rgba(int, int)>& fn) {
        engine::Image img;
        img.width = w;
        img.height = h;
        img.rgba.resize(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgba c = fn(x, y);
                uint8_t* p = &img.rgba[size_t(y * w + x) * 4];
                p[0] = uint8_t(c.r);
                p[1] = uint8_t(c.g);
                p[2] = uint8_t(c.b);
                p[3] = uint8_t(c.a);
            }
        EXPECT_TRUE(img.savePNG(dir_ + "/" + name));
        return name;
    }

    std::string solidPng(const std::string& name, int w, int h, Rgba c) {
        return writePng(name, w, h, [c](int, int) { return c; });
    }

    void writeText(const std::string& name, const std::string& text) {
        FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // Draws node (and its children) alone into a cleared w x h target whose
    // own projection maps one unit to one pixel; returns rows top first.
    std::vector<uint8_t> drawAlone(engine::Node* node, int w, int h) {
        engine::RefPtr<engine::RenderTexture> rt(engine::RenderTexture::create(w, h));
        rt->beginWithClear(0, 0, 0, 0);
        node->visit(renderer(), engine::AffineTransform::identity(), 255);
        rt->end();
        renderer().render();
        std::vector<uint8_t> px;
        EXPECT_TRUE(rt->readPixels(px));
        return px;
    }

    static Rgba at(const std::vector<uint8_t>& px, int w, int h, int x, int yUp) {
        // yUp counts from the bottom, like GL.
        size_t i = (size_t(h - 1 - yUp) * size_t(w) + size_t(x)) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }

    std::string dir_;
    engine::Scene* scene_ = nullptr;
};

}  // namespace rendertest
