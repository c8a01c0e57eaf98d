// The pixel hit test answers from the pictures' alpha and falls back on the
// one-pixel pass only where it cannot be sure. On the touchable pictures as
// the real screens place them - the free-play keys and bars in their squeezed
// layer, the boards' letters, numbers and animals with their eyelids - the
// alpha's answer, wherever it gives one, is the pass's answer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "BoardFixture.h"
#include "HitDetectHelper.h"
#include "NeedsGL.h"
#include "PianoMovePlayScene.h"
#include "engine/render/PictureDensity.h"
#include "engine/render/PixelProbe.h"
#include "engine/render/Texture.h"

using engine::ProbeAnswer;
using engine::Sprite;
using engine::Vec2;

namespace {

class HitProbeOnScreens;

struct ScreenCase {
    const char* name;
    // Launches, puts the screen on show and returns the pictures it hit-tests.
    std::function<std::vector<Sprite*>(HitProbeOnScreens&)> open;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class HitProbeOnScreens : public BoardFixture, public ::testing::WithParamInterface<ScreenCase> {
public:
    // The free-play keys, or with `bars` its xylophone.
    std::vector<Sprite*> freePlayPieces(bool bars) {
        launch();
        if (!hasGL()) return {};
        director()->replaceScene(PianoMovePlayScene::createScene());
        frames(1);
        auto* scene = dynamic_cast<PianoMovePlayScene*>(screen());
        if (!scene) return {};
        if (bars) scene->InstrumentScene(0.f);
        return std::vector<Sprite*>(scene->pieces, scene->pieces + 8);
    }
    std::vector<Sprite*> boardItems(BoardKind kind) {
        openBoard(kind);
        std::vector<Sprite*> items;
        if (LearningBoard* b = board())
            for (int i = 1; i <= b->itemCount(); ++i) items.push_back(b->item(i));
        return items;
    }
};

const ScreenCase kScreens[] = {
    {"PianoKeys", [](HitProbeOnScreens& t) { return t.freePlayPieces(false); }},
    {"XylophoneBars", [](HitProbeOnScreens& t) { return t.freePlayPieces(true); }},
    {"Letters", [](HitProbeOnScreens& t) { return t.boardItems(BoardKind::Alphabet); }},
    {"Numbers", [](HitProbeOnScreens& t) { return t.boardItems(BoardKind::Numbers); }},
    {"FarmAnimals", [](HitProbeOnScreens& t) { return t.boardItems(BoardKind::Farm); }},
    {"ForestAnimals", [](HitProbeOnScreens& t) { return t.boardItems(BoardKind::Forest); }},
};

TEST_P(HitProbeOnScreens, TheAlphaAnswerIsThePixelPassAnswer) {
    const std::vector<Sprite*> pictures = GetParam().open(*this);
    if (IsSkipped() || HasFatalFailure()) return;
    if (!hasGL()) SKIP_WITHOUT_GL("the pixel pass needs a GL view");
    ASSERT_FALSE(pictures.empty());

    int answered = 0, unsure = 0, hits = 0;
    // A grid over each picture and just past its edges, at odd fractions of a unit.
    constexpr int n = 7;
    for (Sprite* picture : pictures) {
        const engine::Size s = picture->getContentSize();
        for (int iy = 0; iy < n; ++iy) {
            for (int ix = 0; ix < n; ++ix) {
                const Vec2 local(-1.7f + (s.width + 3.4f) * float(ix) / float(n - 1),
                                 -1.7f + (s.height + 3.4f) * float(iy) / float(n - 1));
                engine::Touch touch;
                touch.setTouchInfo(0, picture->convertToWorldSpace(local));
                const Vec2 p = picture->convertToNodeSpace(touch.getLocation());
                const ProbeAnswer answer = engine::probeDrawnPixel(picture, p, engine::hitTestTarget());
                if (answer == ProbeAnswer::Unsure) {
                    ++unsure;
                    continue;
                }
                ++answered;
                hits += answer == ProbeAnswer::Hit;
                EXPECT_EQ(answer == ProbeAnswer::Hit, HitDetectHelper::hitTestJustPixels(picture, &touch))
                    << picture->getFileName() << " at (" << p.x << ", " << p.y << ")";
            }
        }
    }
    // The grids reach drawn and transparent pixels, and the alpha decides
    // nearly everything itself.
    EXPECT_GT(hits, 0);
    EXPECT_LT(hits, answered);
    EXPECT_LT(unsure * 10, answered + unsure) << unsure << " left to the pixel pass";
}

// The same screens grown to 2048 x 1536, where the 2x pictures load: every
// sprite keeps its size, and each touch on the grid gets the answer it got
// at 1x, except where the 1x picture has an edge (drawn and transparent
// texels within a texel of the touch), which the finer picture draws finer.
TEST_P(HitProbeOnScreens, At2xEveryAnswerAwayFromAnEdgeIsTheAnswerAt1x) {
    const std::vector<Sprite*> pictures = GetParam().open(*this);
    if (IsSkipped() || HasFatalFailure()) return;
    if (!hasGL()) SKIP_WITHOUT_GL("the pixel pass needs a GL view");
    ASSERT_FALSE(pictures.empty());
    constexpr int n = 9;
    struct Probe {
        Sprite* picture;
        Vec2 local;
        bool hit, nearEdge;
        engine::Size size;
    };
    std::vector<Probe> probes;
    for (Sprite* picture : pictures) {
        const engine::Size s = picture->getContentSize();
        const engine::Texture2D* tex = picture->getTexture();
        ASSERT_EQ(tex->getDensity(), 1);
        const std::vector<uint8_t>& mask = tex->alphaMask();
        const int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
        for (int iy = 0; iy < n; ++iy)
            for (int ix = 0; ix < n; ++ix) {
                const Vec2 local(-1.7f + (s.width + 3.4f) * float(ix) / float(n - 1),
                                 -1.7f + (s.height + 3.4f) * float(iy) / float(n - 1));
                bool drawn = false, clear = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = int(std::floor(local.x)) + dx,
                                  y = h - 1 - int(std::floor(local.y)) + dy;
                        const bool inside = x >= 0 && y >= 0 && x < w && y < h;
                        const int a = !inside        ? 0
                                      : mask.empty() ? 255
                                                     : mask[size_t(y) * size_t(w) + size_t(x)];
                        (a > 0 ? drawn : clear) = true;
                    }
                engine::Touch touch;
                touch.setTouchInfo(0, picture->convertToWorldSpace(local));
                probes.push_back(
                    {picture, local, HitDetectHelper::hitTest(picture, &touch, 0, 0), drawn && clear, s});
            }
    }
    director()->getOpenGLView()->setFrameSize(engine::Size(2048, 1536));
    frames(1);
    ASSERT_EQ(engine::pictureDensity(), 2);
    int compared = 0, hits = 0;
    for (const Probe& p : probes) {
        ASSERT_EQ(p.picture->getTexture()->getDensity(), 2) << p.picture->getFileName();
        ASSERT_EQ(p.picture->getContentSize(), p.size) << p.picture->getFileName();
        if (p.nearEdge) continue;
        engine::Touch touch;
        touch.setTouchInfo(0, p.picture->convertToWorldSpace(p.local));
        EXPECT_EQ(HitDetectHelper::hitTest(p.picture, &touch, 0, 0), p.hit)
            << p.picture->getFileName() << " at (" << p.local.x << ", " << p.local.y << ")";
        ++compared;
        hits += p.hit;
    }
    EXPECT_GT(hits, 0);
    EXPECT_LT(hits, compared);
    EXPECT_GT(compared * 2, int(probes.size())) << "most of the grid is away from an edge";
}

INSTANTIATE_TEST_SUITE_P(Screens, HitProbeOnScreens, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
