// The views: the headless target of any size with the exact-fit mapping,
// and the window view failing cleanly where no window can open.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "NeedsGL.h"
#include "RenderTestSupport.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

class RenderBackend : public ::testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        Log::setQuiet(true);
    }
    void TearDown() override {
        Director::destroyInstance();
        Log::setQuiet(false);
    }
    static Rgba pixel(int x, int y) {
        Director::getInstance()->getOpenGLView()->bindDefaultFramebuffer();
        uint8_t p[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }
};

// A resized headless frame is drawn again, as the window's is; otherwise a
// resize in a headless run would leave the old picture until something else
// changed. The same size again is no change.
TEST_F(RenderBackend, AResizedHeadlessFrameIsDrawnAgain) {
    auto view = createHeadlessView(Size(64, 48));
    if (!view) SKIP_WITHOUT_GL("headless EGL/GLES2 context unavailable");
    Director* d = Director::getInstance();
    d->setOpenGLView(std::move(view));
    d->runWithScene(Scene::create());
    d->runFrames(3);
    ASSERT_FALSE(d->lastFrameStats().presented) << "the scene should be at rest";
    d->getOpenGLView()->setFrameSize(Size(64, 48));
    d->runFrames(1);
    EXPECT_FALSE(d->lastFrameStats().presented);
    d->getOpenGLView()->setFrameSize(Size(80, 60));
    d->runFrames(1);
    EXPECT_TRUE(d->lastFrameStats().presented);
    EXPECT_EQ(d->getOpenGLView()->getFrameSize(), Size(80, 60));
}

TEST_F(RenderBackend, HeadlessFrameOfAnySizeStretchesTheDesign) {
    auto view = createHeadlessView(Size(64, 48));
    if (!view) SKIP_WITHOUT_GL("headless EGL/GLES2 context unavailable");
    EXPECT_EQ(view->getFrameSize(), Size(64, 48));
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
    Director* d = Director::getInstance();
    d->setOpenGLView(std::move(view));
    char tmpl[] = "/tmp/wimbrel-backend-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    Image img;
    img.width = img.height = 4;
    img.rgba.assign(4 * 4 * 4, 255);
    ASSERT_TRUE(img.savePNG(dir + "/white.png"));
    TextureCache::setSearchPath(dir);

    // The bottom-left quarter of the design.
    Scene* scene = Scene::create();
    Sprite* s = Sprite::create("white.png");
    s->setAnchorPoint(Vec2(0, 0));
    s->setScale(512.f / 4.f, 384.f / 4.f);
    scene->addChild(s);
    d->runWithScene(scene);
    d->runFrames(1);
    struct Probe {
        int x, y;
        bool lit;
    };
    for (Probe p : {Probe{1, 1, true}, Probe{30, 22, true}, Probe{33, 22, false}, Probe{30, 25, false}})
        EXPECT_EQ(pixel(p.x, p.y).r, p.lit ? 255 : 0) << p.x << "," << p.y;

    // The one-pixel pass at this scale: its pixel is the screen pixel at rtBegin (design units).
    for (Probe p :
         {Probe{100, 100, true}, Probe{500, 370, true}, Probe{530, 100, false}, Probe{100, 400, false}}) {
        RefPtr<RenderTexture> rt(RenderTexture::create(1, 1));
        rt->setKeepMatrix(true);
        rt->setVirtualViewport(Vec2(float(p.x), float(p.y)), Rect(0, 0, 1024, 768), Rect(0, 0, 64, 48));
        rt->beginWithClear(0, 0, 0, 0);
        s->visit(*d->getRenderer(), AffineTransform::identity(), 255);
        rt->end();
        d->getRenderer()->render();
        std::vector<uint8_t> px;
        ASSERT_TRUE(rt->readPixels(px));
        EXPECT_EQ(px[0], p.lit ? 255 : 0) << "rtBegin " << p.x << "," << p.y;
    }

    // A new frame size: the same design quarter follows it.
    d->getOpenGLView()->setFrameSize(Size(128, 32));
    EXPECT_EQ(d->getOpenGLView()->getFrameSize(), Size(128, 32));
    EXPECT_EQ(d->getWinSizeInPixels(), Size(128, 32));
    d->runFrames(1);
    for (Probe p : {Probe{62, 14, true}, Probe{66, 14, false}, Probe{62, 17, false}, Probe{127, 31, false}})
        EXPECT_EQ(pixel(p.x, p.y).r, p.lit ? 255 : 0) << p.x << "," << p.y;
    // Touches map through the same stretch: view (64, 16) is the design centre.
    EXPECT_EQ(d->convertToGL(Vec2(64, 16)), Vec2(512, 384));
    std::filesystem::remove_all(dir);
}

// The driver's threads (llvmpipe's rasterisers, the shader cache's writer)
// must be gone once the last view is: threads left running at exit are what
// the leak checker's tracer trips over.
TEST_F(RenderBackend, TheLastViewTakesTheDriversThreadsWithIt) {
    const auto threads = [] {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.is_directory();
        return n;
    };
    const size_t before = threads();
    for (int round = 0; round < 2; ++round) {
        auto first = createHeadlessView(Size(32, 32));
        if (!first) SKIP_WITHOUT_GL("headless EGL/GLES2 context unavailable");
        auto second = createHeadlessView(Size(16, 16));
        ASSERT_NE(second, nullptr);
        first.reset();
        // The other view still draws after the first one went.
        second->makeCurrent();
        second->bindDefaultFramebuffer();
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        uint8_t p[4] = {0, 0, 0, 0};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        EXPECT_EQ(p[1], 255) << "round " << round;
        second.reset();
        EXPECT_EQ(threads(), before) << "round " << round;
    }
}

TEST_F(RenderBackend, WindowViewWithoutAWindowSystemReturnsNullAndSaysWhy) {
    // SDL's dummy video driver has no GL: the factory must fail cleanly.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto view = createWindowView("test", Size(320, 240), false);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(logCount("window view: cannot open a 320x240 OpenGL ES 2 window: "), 1);
}

TEST_F(RenderBackend, ScreenshotWithoutGLFailsWithALogLine) {
    Director::getInstance()->setOpenGLView(std::make_unique<NullGLView>());
    EXPECT_FALSE(saveScreenshot("/tmp/wimbrel-never-written.png"));
    EXPECT_EQ(logCount("screenshot: no GL view"), 1);
    EXPECT_FALSE(std::filesystem::exists("/tmp/wimbrel-never-written.png"));
}

}  // namespace
