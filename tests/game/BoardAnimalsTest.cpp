// The farm and forest boards: every animal answers with its own name and
// call for its own slot, the eyelids sit on the animals and blink at a steady
// period, the two board buttons switch boards, and the forest's find button
// silences the board first.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "BoardFixture.h"

using namespace engine;

namespace {

constexpr double kTol = 1.0 / 60.0 + 1e-6;

// The names every animal answers to in speak mode, in item order.
const std::vector<std::string> kFarmNames = {
    "cow.mp3",  "sheep.mp3", "hen.mp3",   "chick.mp3",  "rooster.mp3", "goat.mp3", "mountain_goat.mp3",
    "duck.mp3", "pig.mp3",   "horse.mp3", "rabbit.mp3", "buffalo.mp3", "cat.mp3",  "dog.mp3"};
const std::vector<std::string> kForestNames = {
    "elephant.mp3", "tiger.mp3",  "lion.mp3",     "bird.mp3",     "snake.mp3", "rabbit.mp3",    "zebra.mp3",
    "panda.mp3",    "monkey.mp3", "giraffe.mp3",  "squirrel.mp3", "bear.mp3",  "baby_deer.mp3", "kangroo.mp3",
    "leopard.mp3",  "wolf.mp3",   "reindeer.mp3", "rhino.mp3",    "hippo.mp3", "echidna.mp3"};

struct AnimalBoardCase {
    BoardKind kind;
    const std::vector<std::string>* names;
};
std::ostream& operator<<(std::ostream& os, const AnimalBoardCase& c) { return os << boardName(c.kind); }

class BoardAnimals : public BoardFixture, public ::testing::WithParamInterface<AnimalBoardCase> {};

// Each animal in turn, once its predecessor's slot is over: its name for
// 1.1 s. Every animal can be reached by a finger.
TEST_P(BoardAnimals, EveryAnimalSaysItsNameFor1_1Seconds) {
    const AnimalBoardCase& c = GetParam();
    openBoard(c.kind);
    AnimalBoard* b = animals();
    ASSERT_EQ(size_t(b->itemCount()), c.names->size());
    const double t0 = now();
    for (int i = 1; i <= b->itemCount(); ++i) {
        tapItem(i);
        advance(1.15);
    }
    auto clips = clipsSince(t0);
    ASSERT_EQ(clips.size(), c.names->size());
    for (size_t k = 0; k < clips.size(); ++k) {
        EXPECT_EQ(clips[k].file, (*c.names)[k]);
        EXPECT_NEAR(clips[k].stop - clips[k].start, 1.1, kTol) << clips[k].file;
    }
}

TEST_P(BoardAnimals, EyelidsSitOnTheAnimalsAndStartHidden) {
    const AnimalBoardCase& c = GetParam();
    openBoard(c.kind);
    AnimalBoard* b = animals();
    for (int i = 1; i <= b->itemCount(); ++i) {
        SCOPED_TRACE(i);
        Sprite* body = b->item(i);
        Sprite* lid = b->eyelid(i);
        ASSERT_NE(lid, nullptr);
        EXPECT_EQ(lid->getParent(), body);
        EXPECT_EQ(body->getParent(), b);
        EXPECT_EQ(body->getLocalZOrder(), 0);
        EXPECT_EQ(body->getTag(), 0);
        EXPECT_EQ(lid->getTag(), 0);
        EXPECT_FALSE(lid->isVisible());
        // The table's eye point is measured from the picture's top edge.
        const AnimalInfo& a = b->animal(i);
        EXPECT_EQ(body->getFileName(), a.eyesOpen);
        EXPECT_EQ(lid->getFileName(), a.eyesClosed);
        EXPECT_EQ(body->getPosition(), a.position);
        EXPECT_NEAR(lid->getPositionX(), a.ex, 1e-3);
        EXPECT_NEAR(lid->getPositionY(), body->getContentSize().height - a.ey, 1e-3);
    }
    // The board's own button is the selected one.
    Sprite* own = c.kind == BoardKind::Farm ? b->farmButton : b->jungleButton;
    Sprite* other = c.kind == BoardKind::Farm ? b->jungleButton : b->farmButton;
    EXPECT_EQ(own->getOpacity(), 253);
    EXPECT_EQ(other->getOpacity(), 255);
    EXPECT_EQ(b->boardHighlight->getPositionX(), own->getPositionX());
    EXPECT_EQ(b->farmButton->getPosition(), Vec2(143.f - 88.f, 715.5f));
    EXPECT_EQ(b->jungleButton->getPosition(), Vec2(235.f - 88.f, 715.5f));
}

// Every eyelid closes for 0.2 s once every d + 0.2 s with d in 2..5, the
// first time d s after the board is built, and taps and mode switches (which
// stop the layer's actions) change nothing about it.
TEST_P(BoardAnimals, BlinksAtASteadyPeriodOf2_2To5_2Seconds) {
    const AnimalBoardCase& c = GetParam();
    openBoard(c.kind);
    AnimalBoard* b = animals();
    const double built = now() - 1.0 / 60.0;  // the frame the board was made in
    const int n = b->itemCount();
    std::vector<std::vector<double>> closes(size_t(n) + 1), opens(size_t(n) + 1);
    std::vector<bool> was(size_t(n) + 1, false);
    // Touches go down and up inside the sampling loop, so no frame is missed.
    struct Poke {
        double at;
        Vec2 where;
    };
    const Vec2 animal = drawnPoint(1);
    const std::vector<Poke> pokes = {
        {1.0, animal}, {3.0, worldCentre(b->voiceButton)}, {5.0, worldCentre(b->speakButton)}, {7.0, animal}};
    while (now() - built < 16.0) {
        const double t = now() - built;
        for (const Poke& p : pokes) {
            if (std::fabs(t - p.at) < 1e-6) touchDesign(TouchPhase::Began, p.where.x, p.where.y);
            if (std::fabs(t - p.at - 0.1) < 1e-6) touchDesign(TouchPhase::Ended, p.where.x, p.where.y);
        }
        frames(1);
        for (int i = 1; i <= n; ++i) {
            const bool shut = b->eyelid(i)->isVisible();
            if (shut && !was[size_t(i)]) closes[size_t(i)].push_back(now() - built);
            if (!shut && was[size_t(i)]) opens[size_t(i)].push_back(now() - built);
            was[size_t(i)] = shut;
        }
    }
    std::set<int> periodsSeen;
    for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE(i);
        const auto& cl = closes[size_t(i)];
        ASSERT_GE(cl.size(), 2u);
        const double d = std::round(cl[0]);
        EXPECT_GE(d, 2.0);
        EXPECT_LE(d, 5.0);
        EXPECT_NEAR(cl[0], d, 2 * kTol);
        for (size_t k = 1; k < cl.size(); ++k) EXPECT_NEAR(cl[k] - cl[k - 1], d + 0.2, 2 * kTol);
        for (size_t k = 0; k < opens[size_t(i)].size(); ++k)
            EXPECT_NEAR(opens[size_t(i)][k] - cl[k], 0.2, 2 * kTol);
        periodsSeen.insert(int(d));
    }
    EXPECT_GT(periodsSeen.size(), 1u) << "every animal drew the same period";
}

// In find mode the forest's find button silences everything first; the
// farm's does not.
TEST_P(BoardAnimals, FindButtonStopsSoundsFirstOnlyInTheForest) {
    const AnimalBoardCase& c = GetParam();
    openBoard(c.kind);
    const double t0 = now();
    tapButton(board()->findButton);
    std::vector<std::string> kinds;
    for (const auto& e : Journal::events())
        if (e.t >= t0 && (e.ev == "stop-all-effects" || e.ev == "effect"))
            kinds.push_back(e.ev == "effect" ? e.getString("file") : e.ev);
    std::vector<std::string> want = {LearningBoard::kClickClip, LearningBoard::kQuestionClip};
    if (c.kind == BoardKind::Forest) want.insert(want.begin(), "stop-all-effects");
    EXPECT_EQ(kinds, want);
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardAnimals,
                         ::testing::Values(AnimalBoardCase{BoardKind::Farm, &kFarmNames},
                                           AnimalBoardCase{BoardKind::Forest, &kForestNames}),
                         [](const auto& info) { return std::string(boardName(info.param.kind)); });

// Calls in voice mode: the clip and the slot that keeps the board busy.
struct CallCase {
    BoardKind kind;
    int animal;
    const char* clip;
    double slot;
};
std::ostream& operator<<(std::ostream& os, const CallCase& c) { return os << c.clip; }

class BoardAnimalCall : public BoardFixture, public ::testing::WithParamInterface<CallCase> {};

TEST_P(BoardAnimalCall, CallPlaysForItsSlotAndHoldsTheBoard) {
    const CallCase& c = GetParam();
    openBoard(c.kind);
    AnimalBoard* b = animals();
    tapButton(b->voiceButton);
    const int other = c.animal == 2 ? 3 : 2;
    const Vec2 otherPoint = drawnPoint(other);
    const double t0 = now();
    tapItem(c.animal);
    const double start = clipsSince(t0).at(0).start;
    advance(c.slot - 4.0 / 60.0 - (now() - start));
    tapDesign(otherPoint);  // lands 3 frames before the slot ends
    advance(0.1);
    auto clips = clipsSince(t0);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].file, c.clip);
    EXPECT_NEAR(clips[0].stop - clips[0].start, c.slot, kTol);
    tapDesign(otherPoint);
    EXPECT_EQ(clipsSince(t0).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Calls, BoardAnimalCall,
                         ::testing::Values(CallCase{BoardKind::Farm, 5, "rooster1.mp3", 3.22},
                                           CallCase{BoardKind::Farm, 1, "cow1.mp3", 1.59},
                                           CallCase{BoardKind::Farm, 12, "buffalo1.mp3", 2.0},
                                           CallCase{BoardKind::Farm, 11, "rabbit1.mp3", 1.1},
                                           CallCase{BoardKind::Forest, 16, "wolf1.mp3", 3.1},
                                           CallCase{BoardKind::Forest, 4, "bird1.mp3", 1.1},
                                           CallCase{BoardKind::Forest, 13, "baby_deer1.mp3", 1.1}),
                         [](const auto& info) {
                             std::string s = info.param.clip;
                             std::replace_if(
                                 s.begin(), s.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return s;
                         });

// --- the board switch -----------------------------------------------------------

TEST_F(BoardFixture, FarmButtonOnTheFarmDoesNothing) {
    openBoard(BoardKind::Farm);
    Node* before = screen();
    tapItem(1);
    const double t0 = now();
    tapButton(animals()->farmButton);
    frames(2);
    EXPECT_EQ(screen(), before);
    EXPECT_TRUE(clipsSince(t0).empty()) << "no click, and the name keeps playing";
    EXPECT_EQ(board()->getNumberOfRunningActions(), 1);
}

// Mid-question the forest button silences the board at once and opens a
// fresh forest board in speak mode; input stays on.
TEST_F(BoardFixture, ForestButtonDuringAQuestionOpensTheForestInSpeakMode) {
    openBoard(BoardKind::Farm);
    tapButton(board()->findButton);
    advance(0.5);
    const Vec2 at = worldCentre(animals()->jungleButton);
    touchDesign(TouchPhase::Began, at.x, at.y);
    frames(1);
    const double tTap = now();
    auto clips = spokenSince(tTap - 0.6);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].file, LearningBoard::kQuestionClip);
    EXPECT_NEAR(clips[0].stop, tTap, 1e-9);
    EXPECT_EQ(filesOf(clipsSince(tTap)), std::vector<std::string>{LearningBoard::kClickClip});
    EXPECT_EQ(animals()->jungleButton->getOpacity(), 253);
    touchDesign(TouchPhase::Ended, at.x, at.y);
    frames(1);

    ASSERT_EQ(screenType(), "ForestAnimal");
    AnimalBoard* f = animals();
    EXPECT_EQ(f->boardMode, LearningBoard::kSpeak);
    EXPECT_EQ(f->speakButton->getOpacity(), 253);
    EXPECT_EQ(f->jungleButton->getOpacity(), 253);
    EXPECT_TRUE(f->needNewTarget);
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(events("touch-dispatch").empty());
    // Nothing of the farm's question follows on the forest.
    advance(3.0);
    EXPECT_TRUE(spokenSince(tTap).empty());

    // And back: a new farm board with nothing found.
    tapButton(f->farmButton);
    ASSERT_EQ(screenType(), "FarmAnimal");
    EXPECT_TRUE(board()->needNewTarget);
}

}  // namespace
