// Playing the instruments with a finger: piano keys by their drawn pixels
// with the music symbols, sliding across keys and bars, the xylophone's
// next-frame note, and the drums by their touch areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "NumberedName.h"
#include "PianoSceneFixture.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

// Builds the name in the form notesPlayed() reports, so note(1, 3) gives "1_3.mp3" and can be
// compared directly with the journal.
std::string note(int instrument, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d_%d.mp3", instrument, n);
    return buf;
}
using Notes = std::vector<std::string>;

// A picture's alpha, read straight from its file: an oracle for "drawn
// here" that does not go through the hit test.
class AlphaMap {
public:
    // A failed load is only remembered here. Check ok() before trusting around().
    explicit AlphaMap(const std::string& file) {
        ok_ = img_.loadPNG(std::string(WIMBREL_TEST_RESOURCES) + "/" + file);
    }
    bool ok() const { return ok_; }
    // 1: drawn all around the local point, 0: clear all around, -1: mixed or outside.
    int around(const Vec2& local, float radius = 1.f) const {
        // Samples a 3 x 3 grid: with radius 1 the offsets are -1, 0 and 1 both ways. The radius is
        // also the loop step, so it must be above zero or the loops never end.
        bool anyDrawn = false, anyClear = false;
        for (float dx = -radius; dx <= radius; dx += radius)
            for (float dy = -radius; dy <= radius; dy += radius) {
                // floor, not a plain cast: a cast would turn -0.5 into 0 and read the edge pixel,
                // while floor gives -1, which the next line rejects.
                const int x = int(std::floor(local.x + dx)), y = int(std::floor(local.y + dy));
                if (x < 0 || y < 0 || x >= img_.width || y >= img_.height) return -1;
                // Local y grows upwards but picture rows are stored from the top down: in a
                // picture 100 high, y 0 reads row 99. The alpha is the fourth byte of each pixel.
                const int row = img_.height - 1 - y;
                (img_.rgba[size_t((row * img_.width + x) * 4 + 3)] > 0 ? anyDrawn : anyClear) = true;
            }
        // Nine drawn samples give 1, nine clear ones 0 and a mixture -1, so a point on a soft or
        // slanted edge counts as neither.
        return anyDrawn && !anyClear ? 1 : !anyDrawn && anyClear ? 0 : -1;
    }

private:
    Image img_;
    bool ok_ = false;
};

bool insideContent(const Node* n, const Vec2& local, float margin) {
    const Size s = n->getContentSize();
    return local.x >= margin && local.y >= margin && local.x <= s.width - margin &&
           local.y <= s.height - margin;
}

// Walks the whole tree below the root, and the root itself, with its own stack, so systems at any
// depth are counted. starsAt() looks only at direct children.
int particleSystems(Node* root) {
    int n = 0;
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
        Node* c = stack.back();
        stack.pop_back();
        n += dynamic_cast<ParticleSystemQuad*>(c) != nullptr;
        for (Node* k : c->getChildren()) stack.push_back(k);
    }
    return n;
}

// Particle systems of the scene layer standing at a point.
int starsAt(Node* layer, const Vec2& p) {
    // The point must be in the layer's own coordinates, as a child's position is. Besides
    // counting, every match is checked for its z order and for a scale of 1.
    int n = 0;
    for (Node* c : layer->getChildren()) {
        auto* ps = dynamic_cast<ParticleSystemQuad*>(c);
        if (ps && ps->getPosition().distance(p) < 1e-3f) {
            EXPECT_EQ(ps->getLocalZOrder(), 100);
            EXPECT_FLOAT_EQ(ps->getScaleX(), 1.f);
            EXPECT_FLOAT_EQ(ps->getScaleY(), 1.f);
            ++n;
        }
    }
    return n;
}

class PianoKeys : public PianoSceneFixture {
protected:
    void SetUp() override {
        PianoSceneFixture::SetUp();
        enterFreePlay();
    }
    // Recognises the symbols by the start of their file name and collects them afresh on every
    // call. The pointers must not be kept across frames in which the symbols may be removed.
    std::vector<Sprite*> symbols() const {
        std::vector<Sprite*> out;
        for (Node* c : scene->getChildren()) {
            auto* s = dynamic_cast<Sprite*>(c);
            if (s && s->getFileName().rfind("new_music_symbol", 0) == 0) out.push_back(s);
        }
        return out;
    }
};

TEST_F(PianoKeys, EachKeyLightsAndSoundsWhileHeld) {
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        Journal::clear();
        down(middleOf(piece(n)));
        frames(1);
        EXPECT_EQ(notesPlayed(), Notes{note(1, n)});
        EXPECT_EQ(scene->currentNote, n);
        // All eight keys are checked for each press, so a key left lit by the previous round fails
        // here. The held key is hidden behind its lit picture and carries opacity 253 until
        // release.
        for (int m = 1; m <= 8; ++m) {
            EXPECT_EQ(piece(m)->isVisible(), m != n) << m;
            EXPECT_EQ(scene->pressedKeys[m - 1]->isVisible(), m == n) << m;
            EXPECT_EQ(piece(m)->getOpacity(), m == n ? 253 : 255) << m;
        }
        for (const JournalEvent& e : events("effect")) {
            EXPECT_FALSE(e.getBool("loop"));
            EXPECT_DOUBLE_EQ(e.getNumber("pitch"), 1.0);
            EXPECT_DOUBLE_EQ(e.getNumber("pan"), 0.0);
            EXPECT_DOUBLE_EQ(e.getNumber("gain"), 1.0);
        }
        frames(10);  // a resting finger plays nothing more
        EXPECT_EQ(notesPlayed().size(), 1u);
        up(middleOf(piece(n)));
        frames(1);
        EXPECT_EQ(scene->currentNote, 0);
        EXPECT_FALSE(scene->isSoundPending);
        for (int m = 1; m <= 8; ++m) {
            EXPECT_TRUE(piece(m)->isVisible());
            EXPECT_FALSE(scene->pressedKeys[m - 1]->isVisible());
            EXPECT_EQ(piece(m)->getOpacity(), 255);
        }
    }
}

// Keys turn on an arc, so a key's picture rectangle reaches over its
// neighbour. Where it does with a clear corner, the finger plays the key
// that is drawn there.
TEST_F(PianoKeys, AClearCornerOverANeighbourPlaysTheKeyDrawnThere) {
    std::vector<AlphaMap> maps;
    // The maps are stored in key order, so key n is at index n - 1, the same offset piece() uses.
    for (int n = 1; n <= 8; ++n) {
        maps.emplace_back(numberedName("btn_piano_keyboard%d.png", n));
        ASSERT_TRUE(maps.back().ok());
    }
    struct Spot {
        Vec2 world;
        int corner, drawn;
    };
    std::vector<Spot> spots;
    // Each pair is kept once, as corner * 10 + drawn: key 3 over key 4 is 34. Both numbers stay
    // below 10, so no two pairs share a value, and the spots are spread over different neighbours
    // instead of adjacent pixels.
    std::set<int> pairsFound;
    for (float x = 250; x <= 800 && spots.size() < 14; x += 1.f) {
        for (float y = 0; y <= 260; y += 1.f) {
            const Vec2 w(x, y);
            // The first key whose rectangle holds the point must be clear
            // there, and the first key drawn there must come later.
            int corner = 0, drawn = 0;
            bool clean = true;
            // Goes through the keys in ascending order and stops at the first one drawn at the
            // point. If key 3 is clear there and key 4 is drawn, corner becomes 3 and drawn 4, and
            // the point is a candidate.
            for (int n = 1; n <= 8 && clean && !drawn; ++n) {
                const Vec2 local = piece(n)->convertToNodeSpace(w);
                // The widened rectangle skips only keys that are clearly elsewhere. A point within
                // 1.5 units of a key's border passes this line but fails both inner checks below,
                // so the whole point is dropped rather than left to rounding.
                if (!insideContent(piece(n), local, -1.5f)) continue;
                const int a = maps[size_t(n - 1)].around(local);
                if (a == 1 && insideContent(piece(n), local, 1.5f))
                    drawn = n;
                else if (a == 0 && insideContent(piece(n), local, 1.5f))
                    corner = corner ? corner : n;
                else
                    clean = false;
            }
            if (clean && corner && drawn > corner && !pairsFound.count(corner * 10 + drawn)) {
                pairsFound.insert(corner * 10 + drawn);
                spots.push_back({w, corner, drawn});
            }
        }
    }
    // Without this, art with no overlaps would leave the list empty and the loop below would pass
    // without testing anything.
    ASSERT_GE(spots.size(), 4u) << "the key art no longer overlaps its neighbours";
    for (const Spot& s : spots) {
        SCOPED_TRACE(testing::Message() << "corner of key " << s.corner << " over key " << s.drawn << " at ("
                                        << s.world.x << ", " << s.world.y << ")");
        Journal::clear();
        tapDesign(s.world);
        EXPECT_EQ(notesPlayed(), Notes{note(1, s.drawn)});
    }
}

TEST_F(PianoKeys, SlidingAcrossThreeFourAndBackPlaysThreeFourThreeAndCutsTheEarlierThree) {
    const Vec2 three = middleOf(piece(3)), four = middleOf(piece(4));
    // A second point on key 3, 40 units above the bottom of its picture, gives a move that changes
    // position but not key.
    const Vec2 threeLower = at(piece(3), Vec2(piece(3)->getContentSize().width * 0.5f, 40.f));
    down(three);
    frames(1);
    move(threeLower);  // still on key 3
    frames(1);
    move(four);
    frames(1);
    // Another move within key 4, which must not repeat its note.
    move(four + Vec2(0, -10));
    frames(1);
    move(three);
    frames(1);
    up(three);
    frames(1);

    const auto plays = events("effect");
    ASSERT_EQ(plays.size(), 3u);
    // The handle is turned into text the way noteTrail() writes it, so the expected trail can name
    // the exact sound that is cut.
    const std::string firstThree = std::to_string(int64_t(plays[0].getNumber("handle")));
    // Every key stops its own last note (none yet at first) before it plays.
    EXPECT_EQ(noteTrail(),
              (Notes{"stop 0", note(1, 3), "stop 0", note(1, 4), "stop " + firstThree, note(1, 3)}));
    EXPECT_EQ(scene->currentNote, 0);
}

// Key 6 leaves key 2's note ringing. Only the second tap on key 2 stops a sound, and that is the
// first note of key 2.
TEST_F(PianoKeys, DifferentKeysRingOnTogether) {
    tapNode(piece(2));
    tapNode(piece(6));
    tapNode(piece(2));
    const auto plays = events("effect");
    ASSERT_EQ(plays.size(), 3u);
    const std::string firstTwo = std::to_string(int64_t(plays[0].getNumber("handle")));
    EXPECT_EQ(noteTrail(),
              (Notes{"stop 0", note(1, 2), "stop 0", note(1, 6), "stop " + firstTwo, note(1, 2)}));
}

TEST_F(PianoKeys, TwoMusicSymbolsRiseAndDriftTogetherThenGo) {
    std::set<bool> directions;
    for (int tap = 0; tap < 8; ++tap) {
        SCOPED_TRACE(tap);
        tapNode(piece(1 + tap % 8));
        auto pair = symbols();
        ASSERT_EQ(pair.size(), 2u);
        // The order of the layer's children says nothing about the sides, so the two are told
        // apart by x.
        Sprite* left = pair[0]->getPositionX() < pair[1]->getPositionX() ? pair[0] : pair[1];
        Sprite* right = left == pair[0] ? pair[1] : pair[0];
        EXPECT_EQ(left->getFileName(), right->getFileName());
        EXPECT_EQ(left->getLocalZOrder(), 99);
        // Shrinking from 88 units wide towards 44, never drawn above its picture's size.
        const float wide = left->getScale() * left->getContentSize().width;
        EXPECT_LT(wide, 88.f);
        EXPECT_GT(wide, 44.f);
        EXPECT_LE(left->getScale(), 1.f);
        // Stops shortly before the 0.6 s are over: the tap has already used some frames, and the
        // symbols must still exist when they are measured.
        advance(0.6 - 3 * kFrame);
        // Close to the last point of the rise: both left or both right.
        const bool drift = left->getPositionX() < 327.f;
        EXPECT_EQ(right->getPositionX() < 680.f, drift);
        const Vec2 endLeft = drift ? Vec2(305, 620) : Vec2(355, 620);
        const Vec2 endRight = drift ? Vec2(658, 620) : Vec2(700, 620);
        EXPECT_NEAR(left->getPositionX(), endLeft.x, 4.f);
        EXPECT_NEAR(left->getPositionY(), endLeft.y, 25.f);
        EXPECT_NEAR(right->getPositionX(), endRight.x, 4.f);
        directions.insert(drift);
        // This passes the 0.6 s mark, so both symbols must be gone before the next tap, which
        // again expects exactly two.
        advance(0.1);
        EXPECT_TRUE(symbols().empty());
    }
    EXPECT_EQ(directions.size(), 2u) << "eight taps all drifted the same way";
}

// A touch the system cancels gets no release: its key stays lit until any
// finger lifts.
TEST_F(PianoKeys, ACancelledTouchLeavesItsKeyLitUntilAnyFingerLifts) {
    down(middleOf(piece(5)), 0);
    frames(1);
    touchDesign(TouchPhase::Cancelled, middleOf(piece(5)).x, middleOf(piece(5)).y, 0);
    frames(1);
    EXPECT_TRUE(scene->pressedKeys[4]->isVisible());
    EXPECT_EQ(piece(5)->getOpacity(), 253);
    // Finger 1 never pressed the key, so this shows that a release is not matched to the finger
    // that lit it.
    tapDesign(layerPoint(Vec2(900, 100)), 1);  // nothing there
    EXPECT_FALSE(scene->pressedKeys[4]->isVisible());
    EXPECT_EQ(piece(5)->getOpacity(), 255);
    EXPECT_EQ(notesPlayed(), Notes{note(1, 5)});
}

class Xylophone : public PianoSceneFixture {
protected:
    void SetUp() override {
        PianoSceneFixture::SetUp();
        enterFreePlay();
        switchTo(2);
        // Drops what the switch recorded, so each test's journal starts with its own touches.
        Journal::clear();
    }
};

TEST_F(Xylophone, EachBarSoundsAtTheUpdateAfterItsTouch) {
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        Journal::clear();
        down(middleOf(piece(n)));
        frames(1);
        EXPECT_EQ(notesPlayed(), Notes{note(2, n)});
        EXPECT_EQ(piece(n)->getFileName(), numberedName("xylophone_btn%d_press.png", n));
        EXPECT_EQ(piece(n)->getOpacity(), 253);
        // The update that played the note must also clear the flag, or the next frames would play
        // it again.
        EXPECT_FALSE(scene->isSoundPending);
        const auto plays = events("effect");
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_FALSE(plays[0].getBool("loop"));
        EXPECT_DOUBLE_EQ(plays[0].getNumber("pitch"), 1.0);
        EXPECT_DOUBLE_EQ(plays[0].getNumber("gain"), 1.0);
        // The bar's position serves as the star position because both are given in the layer's
        // coordinates.
        EXPECT_EQ(starsAt(scene, piece(n)->getPosition()), 1);
        frames(5);
        EXPECT_EQ(notesPlayed().size(), 1u);
        up(middleOf(piece(n)));
        frames(1);
        EXPECT_EQ(piece(n)->getFileName(), numberedName("xylophone_btn%d.png", n));
        EXPECT_EQ(piece(n)->getOpacity(), 255);
    }
    EXPECT_TRUE(events("stop-effect").empty());  // xylophone notes ring out
    advance(5.0);                                // the stars burn out and go
    EXPECT_EQ(particleSystems(scene), 0);
}

TEST_F(Xylophone, ATapThatEndsBeforeTheNextUpdateIsSilent) {
    // No frame runs between press and release, so the release withdraws the waiting note before an
    // update can play it.
    down(middleOf(piece(4)));
    up(middleOf(piece(4)));
    frames(5);
    EXPECT_TRUE(notesPlayed().empty());
    EXPECT_EQ(particleSystems(scene), 1);  // the bar was struck all the same
    EXPECT_EQ(piece(4)->getFileName(), "xylophone_btn4.png");
}

TEST_F(Xylophone, BarsThreeAndFiveStruckInOneFramePlayOnlyFive) {
    down(middleOf(piece(3)));
    // Both touches arrive before an update. Only one note can wait, so bar 5 replaces bar 3, yet
    // each bar has already thrown its own stars.
    move(middleOf(piece(5)));
    frames(1);
    // Three more frames would bring out a note of bar 3 that was merely late.
    frames(3);
    EXPECT_EQ(notesPlayed(), Notes{note(2, 5)});
    EXPECT_EQ(piece(3)->getFileName(), "xylophone_btn3.png");
    EXPECT_EQ(piece(3)->getOpacity(), 255);
    EXPECT_EQ(piece(5)->getFileName(), "xylophone_btn5_press.png");
    EXPECT_EQ(particleSystems(scene), 2);
}

TEST_F(Xylophone, SlidingStrikesEveryBarTheFingerSquareReaches) {
    down(middleOf(piece(1)));
    frames(1);
    for (int n = 1; n <= 8; ++n) {
        // Just outside the bar's left side: the 5 x 5 square still reaches it.
        const Size s = piece(n)->getContentSize();
        // The square reaches 2.5 units each way from the finger, so at -1.5 it covers 1 unit of
        // the bar. For bar 1, already struck by the first touch, this move must add nothing, hence
        // eight notes and not nine.
        move(at(piece(n), Vec2(-1.5f, s.height * 0.5f)));
        frames(1);
        move(middleOf(piece(n)));  // resting on it: no repeat
        frames(1);
    }
    up(middleOf(piece(8)));
    frames(1);
    Notes expected;
    for (int n = 1; n <= 8; ++n) expected.push_back(note(2, n));
    EXPECT_EQ(notesPlayed(), expected);
}

TEST_F(Xylophone, ASquareThatMissesTheBarStrikesNothing) {
    down(layerPoint(Vec2(500, 700)));  // above the bars
    frames(1);
    const Size s = piece(4)->getContentSize();
    // At 4 units the square's edge is still 1.5 units short of bar 4. It must also miss bar 3 on
    // the other side of the gap, as no note at all is expected.
    move(at(piece(4), Vec2(-4.f, s.height * 0.5f)));  // 4 units short of the side
    frames(1);
    move(at(piece(4), Vec2(s.width * 0.5f, s.height + 4.f)));  // 4 units above the top
    frames(1);
    EXPECT_TRUE(notesPlayed().empty());
    EXPECT_EQ(particleSystems(scene), 0);
}

TEST_F(Xylophone, SwitchingToTheDrumsWithABarHeldPlaysNoStrayNote) {
    down(middleOf(piece(2)), 0);
    // No frame runs before the second finger presses the drum button, so the note of bar 6 is
    // still waiting when the instrument changes.
    move(middleOf(piece(6)), 0);  // struck, still pending
    tapNode(scene->drumOption, 1);
    // Longer than the 0.2 s switch, so a note let out by the new layout would be caught as well.
    advance(0.3);
    EXPECT_TRUE(notesPlayed().empty());
}

class Drums : public PianoSceneFixture {
protected:
    void SetUp() override {
        PianoSceneFixture::SetUp();
        enterFreePlay();
        switchTo(3);
        Journal::clear();
    }
    Sprite* area(int n) const { return scene->drumHitAreas[n - 1]; }
    // A design point inside drum n's touch area and inside no other.
    std::optional<Vec2> onlyIn(int n) const {
        // The box is in the layer's coordinates, hence the layerPoint() on return. Candidates
        // start at the centre and go sideways, then lower: for a box at (100, 200) sized 80 x 60
        // the first is (140, 230), the next (124, 230).
        const Rect box = area(n)->getBoundingBox();
        for (float fy = 0.5f; fy > 0.05f; fy -= 0.1f)
            for (float fx : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
                const Vec2 p(box.origin.x + box.size.width * fx, box.origin.y + box.size.height * fy);
                bool alone = true;
                for (int m = 1; m <= 10; ++m)
                    if (m != n && area(m)->getBoundingBox().containsPoint(p)) alone = false;
                if (alone) return layerPoint(p);
            }
        // Empty when every candidate is shared with another drum. Callers must check before using
        // the point.
        return std::nullopt;
    }
};

TEST_F(Drums, EachDrumPlaysAtOncePulsesAndBurstsStars) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const auto spot = onlyIn(n);
        ASSERT_TRUE(spot.has_value());
        Journal::clear();
        down(*spot);
        frames(1);
        EXPECT_EQ(notesPlayed(), Notes{numberedName("3_%d.mp3", n)});
        // The pulse runs on the visible drum, not on its hidden touch area. The stars of drums 9
        // and 10, which are anchored at their bottom edge, appear 50 units above their position.
        EXPECT_EQ(piece(n)->getNumberOfRunningActions(), 1);
        // Stars of earlier drums may still burn, elsewhere.
        EXPECT_EQ(starsAt(scene, piece(n)->getPosition() + Vec2(0, n >= 9 ? 50.f : 0.f)), 1);
        up(*spot);
        // Looks at the pulse twice: while the drum is shrunk, then after it has ended, when the
        // scale must be back at exactly 1 so that repeated hits do not add up.
        advance(0.05);
        EXPECT_LT(piece(n)->getScale(), 0.95f);
        advance(0.1);
        EXPECT_FLOAT_EQ(piece(n)->getScale(), 1.f);
        EXPECT_EQ(piece(n)->getNumberOfRunningActions(), 0);
    }
    EXPECT_TRUE(events("stop-effect").empty());
}

TEST_F(Drums, WhereTouchAreasOverlapTheLowerNumberPlays) {
    int overlaps = 0;
    for (int a = 1; a <= 10; ++a) {
        for (int b = a + 1; b <= 10; ++b) {
            const Rect ra = area(a)->getBoundingBox(), rb = area(b)->getBoundingBox();
            // The shared rectangle runs from the larger minimum to the smaller maximum: x spans
            // 100 to 200 and 170 to 260 share 170 to 200, with the middle at 185.
            const float x0 = std::max(ra.getMinX(), rb.getMinX()), x1 = std::min(ra.getMaxX(), rb.getMaxX());
            const float y0 = std::max(ra.getMinY(), rb.getMinY()), y1 = std::min(ra.getMaxY(), rb.getMaxY());
            // Areas that do not meet give a negative width or height and are dropped here too,
            // along with overlaps too thin to touch reliably.
            if (x1 - x0 < 2 || y1 - y0 < 2) continue;
            const Vec2 p((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
            int first = 0;
            for (int m = 1; m <= 10 && !first; ++m)
                if (area(m)->getBoundingBox().containsPoint(p)) first = m;
            // A third drum with a lower number may also cover this point. If drum 1 does so for
            // the pair 3 and 7, first is 1 and the point says nothing about that pair.
            if (first != a) continue;
            ++overlaps;
            // The trace names the drawing order because the lower number must win even where the
            // other drum is drawn on top.
            SCOPED_TRACE(testing::Message()
                         << "drums " << a << " and " << b << " (drawn "
                         << (piece(b)->getLocalZOrder() >= piece(a)->getLocalZOrder() ? "over" : "under")
                         << ")");
            Journal::clear();
            tapDesign(layerPoint(p));
            EXPECT_EQ(notesPlayed(), Notes{numberedName("3_%d.mp3", a)});
        }
    }
    EXPECT_GE(overlaps, 1) << "no two drum touch areas overlap in this art";
}

TEST_F(Drums, QuickTapsOverlapAndTheUpdatePlaysNothing) {
    const auto spot = onlyIn(3);
    ASSERT_TRUE(spot.has_value());
    // Each new press follows the last release with no frame in between, and each must still sound
    // in full.
    for (int i = 0; i < 3; ++i) {
        down(*spot);
        frames(1);
        up(*spot);
    }
    frames(10);
    EXPECT_EQ(notesPlayed(), (Notes{"3_3.mp3", "3_3.mp3", "3_3.mp3"}));
    EXPECT_TRUE(events("stop-effect").empty());
    // Moving over the kit plays nothing either.
    down(*spot);
    frames(1);
    // Every drum that has a point of its own is crossed with the finger down. The count below is
    // the three taps plus this one press, 4 in all.
    for (int n = 1; n <= 10; ++n) {
        if (auto p = onlyIn(n)) move(*p);
        frames(1);
    }
    up(*spot);
    frames(2);
    EXPECT_EQ(notesPlayed().size(), 4u);
}

}  // namespace
