// The animals' pictures where the boards put them: no animal draws on
// another, and a touch on any drawn pixel of an animal names that animal
// (the board asks its items in number order, so where two are drawn the
// lower number would take the tap).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BoardFixture.h"

using namespace engine;

namespace {

class BoardAnimalPictures : public BoardFixture, public ::testing::WithParamInterface<BoardKind> {
protected:
    struct Mask {
        const Sprite* sprite = nullptr;
        Image image;
        Rect box;  // world rectangle
    };
    std::vector<Mask> masks() {
        std::vector<Mask> out;
        for (int i = 1; i <= board()->itemCount(); ++i) {
            Mask m;
            m.sprite = board()->item(i);
            EXPECT_TRUE(m.image.loadPNG(TextureCache::fullPath(m.sprite->getFileName())));
            const Size cs = m.sprite->getContentSize();
            const Vec2 a = m.sprite->convertToWorldSpace({0, 0}),
                       b = m.sprite->convertToWorldSpace({cs.width, cs.height});
            m.box = Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
            out.push_back(std::move(m));
        }
        return out;
    }
    // Alpha of the picture at a world point, 0 outside it.
    static int alpha(const Mask& m, const Vec2& world) {
        const Vec2 local = m.sprite->convertToNodeSpace(world);
        const Size cs = m.sprite->getContentSize();
        const int col = int(std::floor(local.x / cs.width * float(m.image.width)));
        const int row = int(std::floor((cs.height - local.y) / cs.height * float(m.image.height)));
        if (col < 0 || row < 0 || col >= m.image.width || row >= m.image.height) return 0;
        return m.image.rgba[size_t((row * m.image.width + col) * 4 + 3)];
    }
    // Drawn at the point or within one unit of it: a pixel of filtering at
    // any screen size must not make two animals touch.
    static bool near(const Mask& m, const Vec2& world) {
        for (float dy : {-1.f, 0.f, 1.f})
            for (float dx : {-1.f, 0.f, 1.f})
                if (alpha(m, world + Vec2(dx, dy)) > 0) return true;
        return false;
    }
    static bool solid(const Mask& m, const Vec2& world) {
        for (float dy : {-1.f, 0.f, 1.f})
            for (float dx : {-1.f, 0.f, 1.f})
                if (alpha(m, world + Vec2(dx, dy)) < 128) return false;
        return true;
    }
};

TEST_P(BoardAnimalPictures, NoAnimalDrawsOnAnother) {
    openBoard(GetParam());
    const std::vector<Mask> m = masks();
    for (size_t i = 0; i < m.size(); ++i)
        for (size_t j = i + 1; j < m.size(); ++j) {
            const Rect& a = m[i].box;
            const Rect& b = m[j].box;
            const float x0 = std::max(a.getMinX(), b.getMinX()) - 2,
                        x1 = std::min(a.getMaxX(), b.getMaxX()) + 2;
            const float y0 = std::max(a.getMinY(), b.getMinY()) - 2,
                        y1 = std::min(a.getMaxY(), b.getMaxY()) + 2;
            int shared = 0;
            Vec2 first;
            for (float y = y0; y <= y1; y += 1)
                for (float x = x0; x <= x1; x += 1)
                    if (alpha(m[i], {x, y}) > 0 && near(m[j], {x, y}) && shared++ == 0) first = {x, y};
            EXPECT_EQ(shared, 0) << m[i].sprite->getFileName() << " (item " << i + 1 << ") and "
                                 << m[j].sprite->getFileName() << " (item " << j + 1 << ") meet at ("
                                 << first.x << ", " << first.y << ")";
        }
}

// The game's own pixel test on a 3-unit grid over every animal: where it is
// drawn (a unit's filtering away from its outline), it is hit, and no animal
// before it is.
TEST_P(BoardAnimalPictures, ATouchOnAnyDrawnPixelNamesThatAnimal) {
    openBoard(GetParam());
    const std::vector<Mask> m = masks();
    for (size_t i = 0; i < m.size(); ++i) {
        int points = 0, missed = 0, taken = 0;
        for (float y = m[i].box.getMinY() + 1; y < m[i].box.getMaxY(); y += 3)
            for (float x = m[i].box.getMinX() + 1; x < m[i].box.getMaxX(); x += 3) {
                if (!solid(m[i], {x, y})) continue;
                ++points;
                Touch touch;
                touch.setTouchInfo(0, Vec2{x, y});
                Sprite* self = board()->item(int(i) + 1);
                missed += !HitDetectHelper::hitTest(self, &touch, 0, 0);
                for (size_t j = 0; j < i; ++j)
                    if (m[j].box.containsPoint({x, y}) &&
                        HitDetectHelper::hitTest(board()->item(int(j) + 1), &touch, 0, 0))
                        ++taken;
            }
        SCOPED_TRACE(m[i].sprite->getFileName());
        EXPECT_GT(points, 100);
        EXPECT_EQ(missed, 0);
        EXPECT_EQ(taken, 0) << "touches on it name an animal before it";
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardAnimalPictures, ::testing::Values(BoardKind::Farm, BoardKind::Forest),
                         [](const auto& info) { return std::string(boardName(info.param)); });

}  // namespace
