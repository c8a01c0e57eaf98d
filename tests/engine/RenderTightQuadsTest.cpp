// Quads cut to the texels of their picture that can show: far less fill, the
// same picture within a level, and no cut where a transparent texel would
// still change what is under it.
#include <GLES2/gl2.h>

#include <cstdlib>
#include <functional>
#include <ostream>

#include "RenderTestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Redraw.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

using namespace engine;
using rendertest::Rgba;

namespace {

// Draws one sprite over an opaque ground twice, first with tight quads on and then off, and
// compares the fill and the pixels of the two frames. A case names one of the pictures SetUp
// writes and a function that poses the sprite. The frame hook puts the fill of a finished frame
// into fill_, and drawn() hands it back with the screen's bytes. The ground costs the same in both
// frames, so a difference in fill comes from the sprite alone. The hook refers to the fixture, so
// it has to go before the director does.
struct TightCase {
    const char* name;
    const char* picture;
    // Runs once the sprite stands at (100, 75) and before it joins the scene, so a case may change
    // anything but needs no position of its own.
    std::function<void(Sprite*)> place;
    bool cut;  // the fill falls
};

void PrintTo(const TightCase& c, std::ostream* os) { *os << c.name; }

class RenderTightQuads : public rendertest::RenderFixture, public ::testing::WithParamInterface<TightCase> {
protected:
    void SetUp() override {
        rendertest::RenderFixture::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns only from that function. Without
        // this check the lines below would go on with no view or scene.
        if (IsSkipped() || HasFatalFailure()) return;
        // A soft-edged card in the middle of a wide transparent margin.
        writePng("framed.png", 48, 40, [](int x, int y) {
            // The card covers columns 14..33 and rows 10..29, 20 x 20 of 48 x 40 texels. Red falls
            // by 5 a column and green rises by 7 a row, so texture coordinates that slip when the
            // quad is cut show up as changed colours.
            if (x < 14 || x >= 34 || y < 10 || y >= 30) return Rgba{0, 0, 0, 0};
            const int a = 60 + 9 * (x - 14) + 4 * (y - 10);
            return Rgba{uint8_t(200 - 5 * (x - 14)), uint8_t(40 + 7 * (y - 10)), 90, uint8_t(a)};
        });
        // Visible up to its right edge, where clamped samples still read it.
        writePng("edge.png", 40, 40, [](int x, int y) {
            return x >= 24 && y >= 8 && y < 32 ? Rgba{30, 120, uint8_t(6 * x), 255} : Rgba{0, 0, 0, 0};
        });
        writePng("clear.png", 32, 32, [](int, int) { return Rgba{0, 0, 0, 0}; });
        // Something under the sprites for every blend to act on.
        writePng("ground.png", W, H, [](int x, int y) { return Rgba{uint8_t(x), uint8_t(y), 140, 255}; });
        Sprite* ground = Sprite::create("ground.png");
        ground->setPosition(W / 2.f, H / 2.f);
        scene_->addChild(ground);
        director()->setDamageDrawing(false);  // every frame whole: its fill is the quads'
        director()->setDrawFrames(true);
        director()->setFrameHook([this](const FrameStats& s) { fill_ = s.fill; });
    }

    void TearDown() override {
        // The hook captures this fixture, so it is detached while the director that holds it is
        // still there; the base TearDown destroys the director.
        if (director()) director()->setFrameHook({});
        rendertest::RenderFixture::TearDown();
    }

    // Renders one frame with the given setting and returns the whole screen as RGBA bytes, bottom
    // row first. The scene is the same from call to call, so markRedraw() asks for the new frame.
    std::vector<uint8_t> drawn(bool tight, double* fill) {
        renderer().setTightQuads(tight);
        markRedraw();
        frame();
        *fill = fill_;
        director()->getOpenGLView()->makeCurrent();
        director()->getOpenGLView()->bindDefaultFramebuffer();
        std::vector<uint8_t> px(size_t(W) * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    Sprite* sprite_ = nullptr;
    double fill_ = 0;
};

TEST_P(RenderTightQuads, CutsTheFillAndKeepsThePicture) {
    const TightCase& c = GetParam();
    sprite_ = Sprite::create(c.picture);
    sprite_->setPosition(100.f, 75.f);
    c.place(sprite_);
    scene_->addChild(sprite_);
    frame(2);  // loaded and settled
    double tightFill = 0, fullFill = 0;
    const std::vector<uint8_t> tight = drawn(true, &tightFill);
    const std::vector<uint8_t> full = drawn(false, &fullFill);
    // Put back before the checks, since the second drawn() left cutting off.
    renderer().setTightQuads(true);
    if (c.cut) {
        EXPECT_LT(tightFill, fullFill - 0.002) << "the quad was not cut";
    } else {
        EXPECT_NEAR(tightFill, fullFill, 1e-9) << "a quad was cut that must not be";
    }
    // Compares channel by channel, alpha included. One level is allowed, as interpolating over a
    // smaller quad may round differently.
    int worst = 0, differing = 0;
    for (size_t i = 0; i < tight.size(); ++i) {
        const int d = std::abs(int(tight[i]) - int(full[i]));
        worst = std::max(worst, d);
        differing += d ? 1 : 0;
    }
    EXPECT_LE(worst, 1) << differing << " channels differ";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderTightQuads,
    ::testing::Values(TightCase{"upright", "framed.png", [](Sprite*) {}, true},
                      TightCase{"turned", "framed.png", [](Sprite* s) { s->setRotation(33.f); }, true},
                      TightCase{"flipped", "framed.png",
                                [](Sprite* s) {
                                    s->setFlippedX(true);
                                    s->setFlippedY(true);
                                },
                                true},
                      TightCase{"enlarged", "framed.png", [](Sprite* s) { s->setScale(2.6f, 1.7f); }, true},
                      TightCase{"shrunk", "framed.png", [](Sprite* s) { s->setScale(0.4f); }, true},
                      TightCase{"added", "framed.png",
                                [](Sprite* s) {
                                    // Adding a texel of all zeros leaves the ground as it is, so
                                    // the margin may be cut here too.
                                    s->setBlendFunc({GL_ONE, GL_ONE});
                                },
                                true},
                      TightCase{"faded", "framed.png", [](Sprite* s) { s->setOpacity(90); }, true},
                      TightCase{"up to its edge", "edge.png", [](Sprite* s) { s->setScale(2.f); }, true},
                      // A transparent texel multiplies what is under it by zero.
                      TightCase{"multiplied", "framed.png",
                                [](Sprite* s) {
                                    s->setBlendFunc({GL_DST_COLOR, GL_ZERO});
                                },
                                false},
                      TightCase{"all transparent", "clear.png", [](Sprite*) {}, true}),
    [](const ::testing::TestParamInfo<TightCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a case name: "up to its edge"
        // becomes "up_to_its_edge".
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

}  // namespace
