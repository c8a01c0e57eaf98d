// A lost GL context and its return (a browser under memory pressure): every
// GL object is gone, and the next frame must equal the last one before.
// The loss is played on the headless context by deleting every texture,
// buffer, program and framebuffer the engine made (the view's own target
// stays), as a lost context drops them.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/Redraw.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class RenderContextLoss : public RenderFixture {
protected:
    void SetUp() override {
        Label::releaseFonts();  // glyph atlases of earlier tests have no copies
        Renderer::setKeepTexelCopies(true);
        RenderFixture::SetUp();
    }
    void TearDown() override {
        RenderFixture::TearDown();
        Renderer::setKeepTexelCopies(false);
    }

    std::vector<uint8_t> screenPixels() {
        director()->getOpenGLView()->makeCurrent();
        director()->getOpenGLView()->bindDefaultFramebuffer();
        std::vector<uint8_t> px(size_t(W) * H * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    // What a lost context does to the engine's objects: gone, and drawing
    // with their names draws nothing. The view's own target is kept.
    void dropEveryGLObject() {
        director()->getOpenGLView()->bindDefaultFramebuffer();
        GLint viewFbo = 0, viewTexture = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &viewFbo);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &viewTexture);
        for (GLuint n = 1; n < 4096; ++n) {
            if (glIsTexture(n) && GLint(n) != viewTexture) glDeleteTextures(1, &n);
            if (glIsBuffer(n)) glDeleteBuffers(1, &n);
            if (glIsProgram(n)) glDeleteProgram(n);
            if (glIsFramebuffer(n) && GLint(n) != viewFbo) glDeleteFramebuffers(1, &n);
        }
        Renderer::setContextAvailable(false);
    }

    // Bright pixels in a box of the screen (text is thin: count, not probe).
    int litPixels(int x0, int y0, int x1, int y1) {
        const std::vector<uint8_t> px = screenPixels();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += px[(size_t(y) * W + size_t(x)) * 4] > 200;
        return n;
    }

    static int differingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n;
    }

    // A screen with a picture of each kind: packed into a page, a texture of
    // its own, text from a glyph atlas, and a render target's texture.
    void buildScreen() {
        Sprite* packed = Sprite::create(writePng("packed.png", 30, 20, [](int x, int y) {
            return Rgba{x * 8, y * 12, 90, 255};
        }));
        packed->setPosition(30, 30);
        scene_->addChild(packed);
        {
            const PackingScope own(false);
            Sprite* alone = Sprite::create(writePng("alone.png", 24, 24, [](int x, int) {
                return x < 12 ? Rgba{0, 200, 0, 255} : Rgba{200, 0, 200, 128};
            }));
            alone->setPosition(80, 30);
            scene_->addChild(alone);
        }
        Label* text = Label::createWithTTF("Ab", kDejaVu, 30);
        text->setTextColor(Color4B(255, 255, 0, 255));
        text->setPosition(140, 100);
        scene_->addChild(text);

        target_ = RenderTexture::create(20, 20);
        scene_->addChild(target_);  // kept, not drawn: its pixels are drawn anew when used
    }

    // Draws a blue square into the render target and reads it back.
    Rgba drawIntoTarget() {
        Sprite* inside = Sprite::create(solidPng("blue.png", 20, 20, Rgba{0, 0, 255, 255}));
        inside->setPosition(10, 10);
        target_->beginWithClear(1, 0, 0, 1);
        inside->visit(renderer(), AffineTransform::identity(), 255);
        target_->end();
        renderer().render();
        std::vector<uint8_t> px;
        if (!target_->readPixels(px)) return {};
        return at(px, 20, 20, 10, 10);
    }

    RenderTexture* target_ = nullptr;
};

TEST_F(RenderContextLoss, RestoredFrameEqualsTheLastOneBefore) {
    buildScreen();
    frame(2);
    const std::vector<uint8_t> before = screenPixels();
    ASSERT_NE(screen(30, 30), (Rgba{0, 0, 0, 255})) << "the packed picture is drawn";
    ASSERT_GT(litPixels(120, 85, 160, 115), 20) << "the text is drawn";

    dropEveryGLObject();
    frame();  // frames go on while the context is away
    Renderer::restoreContext();
    frame();
    const std::vector<uint8_t> after = screenPixels();
    EXPECT_EQ(differingBytes(before, after), 0);
    EXPECT_EQ(drawIntoTarget(), (Rgba{0, 0, 255, 255})) << "the render target has a framebuffer again";
    EXPECT_EQ(logCount("error"), 0);
}

TEST_F(RenderContextLoss, WithoutRestoreTheFrameIsLost) {
    // The fixture shows the fault: a context that is not restored draws
    // none of the pictures.
    buildScreen();
    frame(2);
    const std::vector<uint8_t> before = screenPixels();
    dropEveryGLObject();
    Renderer::setContextAvailable(true);  // back, but nothing made again
    markRedraw();
    frame();
    EXPECT_GT(differingBytes(before, screenPixels()), 1000);
}

TEST_F(RenderContextLoss, WhatIsLoadedOrWrittenDuringTheLossShowsAfter) {
    buildScreen();
    frame(2);
    dropEveryGLObject();
    // A new screen's pictures and new text while the context is away.
    Sprite* late = Sprite::create(solidPng("late.png", 16, 16, Rgba{255, 128, 0, 255}));
    late->setPosition(170, 30);
    scene_->addChild(late);
    {
        const PackingScope own(false);
        Sprite* lateAlone = Sprite::create(solidPng("late-alone.png", 10, 10, Rgba{0, 255, 255, 255}));
        lateAlone->setPosition(120, 30);
        scene_->addChild(lateAlone);
    }
    Label* newGlyphs = Label::createWithTTF("Zq", kDejaVu, 30);  // glyphs not in the atlas yet
    newGlyphs->setTextColor(Color4B(255, 255, 255, 255));
    newGlyphs->setPosition(100, 120);
    scene_->addChild(newGlyphs);
    frame();
    Renderer::restoreContext();
    frame();
    EXPECT_EQ(screen(170, 30), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(screen(120, 30), (Rgba{0, 255, 255, 255}));
    EXPECT_GT(litPixels(85, 105, 115, 135), 20) << "the glyphs drawn into the atlas during the loss";

    // The textures made again can be drawn into and read back.
    std::vector<uint8_t> px = drawAlone(late, W, H);
    EXPECT_EQ(at(px, W, H, 170, 30), (Rgba{255, 128, 0, 255}));
}

}  // namespace
