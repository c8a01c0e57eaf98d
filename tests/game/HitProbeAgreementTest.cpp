// The hit test answers from the pictures' alpha on the CPU and keeps the
// one-pixel pass for what it cannot be sure of. Over dense grids of touches
// on the game's own touchable pictures - keys, bars, drums, letters,
// numbers, animals with their eyes - placed as the screens place them and
// worse, the CPU's answer, wherever it gives one, is the pass's answer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "EnginePrinters.h"
#include "HitDetectHelper.h"
#include "NeedsGL.h"
#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/PixelProbe.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

using namespace engine;

namespace {

struct Placement {
    const char* name;
    const char* file;
    const char* child;  // a picture drawn on top, as the animals' eyes are; nullptr for none
    Vec2 anchor;
    float rotation, skewX, scaleX, scaleY;
    uint8_t opacity;
    float layerScaleX;  // the screens squeeze their layer horizontally
    bool flipX;
};
std::ostream& operator<<(std::ostream& os, const Placement& p) { return os << p.name; }

const Placement kPlacements[] = {
    {"piano_key_hanging", "btn_piano_keyboard1.png", nullptr, {0.5f, 1.f}, -18, 0, 1, 1, 255, 0.85f, false},
    {"piano_key_pressed",
     "btn_piano_keyboard4_press.png",
     nullptr,
     {0.5f, 1.f},
     5,
     0,
     1,
     1,
     253,
     0.85f,
     false},
    {"xylophone_bar", "xylophone_btn3.png", nullptr, {0.5f, 0.5f}, 0, 0, 0.85f, 1, 255, 0.85f, false},
    {"drum_scaled", "drum6.png", nullptr, {0.5f, 0.5f}, 0, 0, 1.3f, 0.7f, 255, 1, false},
    {"letter_faded", "alphabets_7.png", nullptr, {0.5f, 0.5f}, 0, 0, 1, 1, 150, 0.85f, false},
    {"number_skewed", "number_12.png", nullptr, {0.25f, 0.75f}, 33, 12, 1.1f, 0.9f, 255, 1, false},
    {"animal_with_eyes",
     "cow_eye_open.png",
     "cow_eye_close.png",
     {0.5f, 0.5f},
     0,
     0,
     1,
     1,
     255,
     0.85f,
     false},
    {"animal_mirrored",
     "elephant_eye_open.png",
     "elephant_eye_close.png",
     {0.5f, 0.5f},
     12,
     0,
     1,
     1,
     255,
     1,
     true},
};

class HitProbeAgreement : public ::testing::TestWithParam<std::tuple<Size, bool, Placement>> {
protected:
    void SetUp() override {
        packed_ = TextureAtlas::isEnabled();
        TextureAtlas::setEnabled(std::get<1>(GetParam()));
        auto view = createHeadlessView(std::get<0>(GetParam()));
        if (!view) SKIP_WITHOUT_GL("the probe and the pixel test both need a GL view");
        view->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
        Director* d = Director::getInstance();
        d->setOpenGLView(std::move(view));
        ASSERT_NE(d->getRenderer(), nullptr);
        TextureCache::setSearchPath(WIMBREL_TEST_RESOURCES);
        Log::setQuiet(true);
        Scene* scene = Scene::create();
        layer_ = Layer::create();
        scene->addChild(layer_);
        d->runWithScene(scene);
        d->mainLoop();
    }
    void TearDown() override {
        HitDetectHelper::releaseShared();
        Director::destroyInstance();
        TextureAtlas::setEnabled(packed_);
    }
    Layer* layer_ = nullptr;
    bool packed_ = true;
};

TEST_P(HitProbeAgreement, TheCpuAnswerIsThePixelPassAnswer) {
    const Placement& p = std::get<2>(GetParam());
    layer_->setScaleX(p.layerScaleX);
    Sprite* node = Sprite::create(p.file);
    ASSERT_FALSE(node->getTexture()->isPlaceholder()) << p.file;
    layer_->addChild(node);
    node->setPosition(480, 360);
    node->setAnchorPoint(p.anchor);
    node->setRotation(p.rotation);
    node->setSkewX(p.skewX);
    node->setScale(p.scaleX, p.scaleY);
    node->setOpacity(p.opacity);
    node->setFlippedX(p.flipX);
    if (p.child) {
        Sprite* eye = Sprite::create(p.child);
        const Size s = node->getContentSize();
        eye->setPosition(s.width * 0.3f, s.height * 0.7f);
        node->addChild(eye);
    }
    Director::getInstance()->mainLoop();  // pictures reach GL as they would on a screen

    const Size s = node->getContentSize();
    int hits = 0, misses = 0, unsure = 0, points = 0;
    // A grid that straddles the picture's edges, at odd fractions of a unit.
    const int n = 23;
    for (int iy = 0; iy < n; ++iy) {
        for (int ix = 0; ix < n; ++ix) {
            const Vec2 local(-2.3f + (s.width + 4.6f) * float(ix) / float(n - 1),
                             -2.3f + (s.height + 4.6f) * float(iy) / float(n - 1));
            Touch touch;
            touch.setTouchInfo(0, node->convertToWorldSpace(local));
            const Vec2 p0 = node->convertToNodeSpace(touch.getLocation());
            const ProbeAnswer answer = probeDrawnPixel(node, p0, hitTestTarget());
            const bool drawn = HitDetectHelper::hitTestJustPixels(node, &touch);
            ++points;
            if (answer == ProbeAnswer::Unsure) {
                ++unsure;
                continue;
            }
            EXPECT_EQ(answer == ProbeAnswer::Hit, drawn)
                << "local (" << p0.x << ", " << p0.y << ") of " << s.width << " x " << s.height;
            (drawn ? hits : misses) += 1;
        }
    }
    // The grid reaches both drawn and transparent texels, and the CPU
    // decides nearly everything itself.
    EXPECT_GT(hits, points / 10);
    EXPECT_GT(misses, points / 10);
    EXPECT_LT(unsure, points / 10) << unsure << " of " << points << " left to the pixel pass";
}

INSTANTIATE_TEST_SUITE_P(GamePictures, HitProbeAgreement,
                         ::testing::Combine(::testing::Values(Size(1024, 768), Size(512, 384),
                                                              Size(1280, 720)),
                                            ::testing::Bool(), ::testing::ValuesIn(kPlacements)),
                         [](const auto& info) {
                             const Size f = std::get<0>(info.param);
                             return std::string(std::get<2>(info.param).name) +
                                    (std::get<1>(info.param) ? "_packed_" : "_own_textures_") +
                                    std::to_string(int(f.width)) + "x" + std::to_string(int(f.height));
                         });

}  // namespace
