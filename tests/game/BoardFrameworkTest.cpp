// What every picture board shares, on the real game headless: the layout of
// the top row, taps on drawn and transparent pixels, the busy gate of the
// clip slots, the find game with its praise and try-again clips, the mode
// buttons and the way home.
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "LoadingScreen.h"
#include "MainScreen.h"

using namespace engine;

namespace {

// One frame at 60 Hz plus rounding slack. Clip starts and stops fall on frames, so a slot measured
// from the journal can miss its nominal length by up to a frame.
constexpr double kTol = 1.0 / 60.0 + 1e-6;
// The back button moves left by this and the right-hand buttons move right, in layer units before
// the squeeze. For example back sits at 44.758 - 88 = -43.242, which the 0.85 scale about x 512
// brings to about 40 on screen.
constexpr float kMargin = 88.f;  // I5Width after launch

// One board and an item of it with its two clips (voice empty: no voice mode).
struct TapCase {
    BoardKind kind;
    int item;
    const char* speakClip;
    // Seconds after which the board stops the clip, however long the recording is.
    double speakSlot;
    const char* voiceClip;
    double voiceSlot;
    // It must differ from item, since it also serves as the wrong answer when the find game
    // happens to ask for item.
    int other;  // a second item, for the busy gate
};
// gtest prints a failing parameter through this, for example AlphabetScreen_3, instead of dumping
// the struct's bytes.
std::ostream& operator<<(std::ostream& os, const TapCase& c) {
    return os << boardName(c.kind) << "_" << c.item;
}

const TapCase kTapCases[] = {
    {BoardKind::Alphabet, 3, "Alpha_3.mp3", 1.2, "Alpha_3_1.mp3", 1.2, 7},
    {BoardKind::Numbers, 8, "no_8.mp3", 1.2, "", 0, 2},
    {BoardKind::Farm, 1, "cow.mp3", 1.1, "cow1.mp3", 1.59, 9},
    {BoardKind::Forest, 16, "wolf.mp3", 1.1, "wolf1.mp3", 3.1, 3},
};

// The clip the find question names item i with.
std::string questionName(BoardKind k, int i) {
    switch (k) {
        case BoardKind::Alphabet:
            return "Alpha_" + std::to_string(i) + ".mp3";
        case BoardKind::Numbers:
            return "no_" + std::to_string(i) + ".mp3";
        case BoardKind::Farm:
            // Items count from 1 and the table from 0, so item 9 reads kTable[8].
            return FarmAnimal::kTable[i - 1].nameClip;
        case BoardKind::Forest:
            return ForestAnimal::kTable[i - 1].nameClip;
    }
    return "";
}

// The praise and try-again clips may be any of several, so the tests check membership of these
// sets and not one fixed name.
const std::set<std::string> kPraise = {"Awesome.mp3", "Congratulations.mp3", "How smart.mp3",
                                       "Perfect.mp3", "Thats amazing.mp3",   "You are the best.mp3"};
const std::set<std::string> kTryAgain = {"Its a wrong one.mp3", "No No No.mp3", "Nooo.mp3",
                                         "Not that one my dear.mp3", "Ooo Try again.mp3"};

class BoardTap : public BoardFixture, public ::testing::WithParamInterface<TapCase> {};

// --- layout -------------------------------------------------------------------

struct LayoutCase {
    BoardKind kind;
    int items;
    float speakX;  // before the margin
    bool voice;
    // In child order, because at equal z the one added later draws on top.
    std::vector<std::string> backgrounds;
};
std::ostream& operator<<(std::ostream& os, const LayoutCase& c) { return os << boardName(c.kind); }

class BoardLayout : public BoardFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(BoardLayout, TopRowAndStartState) {
    const LayoutCase& c = GetParam();
    openBoard(c.kind);
    LearningBoard* b = board();
    // An assert that fails inside openBoard leaves only openBoard, so the board pointer is checked
    // here before anything reads it.
    ASSERT_NE(b, nullptr);

    EXPECT_EQ(b->itemCount(), c.items);
    // The layer is squeezed in x alone, which is why layer x and design x differ away from the
    // middle while y stays the same.
    EXPECT_FLOAT_EQ(b->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(b->getScaleY(), 1.f);

    std::vector<std::string> bgs;
    // Backgrounds are recognised by z 0 and a position in the middle of the 1024 x 768 design
    // area, not by name, so an extra or missing one shows up in the comparison.
    for (Node* n : b->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(n);
            s && n->getLocalZOrder() == 0 && s->getPosition() == Vec2(512, 384))
            bgs.push_back(s->getFileName());
    EXPECT_EQ(bgs, c.backgrounds);

    struct Expect {
        const char* what;
        Sprite* node;
        const char* file;
        Vec2 pos;
        uint8_t opacity;
    };
    // The board starts in speak mode, so the highlight shares the speak button's position and
    // speak has opacity 253, the value of a selected speak or voice button.
    const Expect buttons[] = {
        {"back", b->backButton, "btn_back.png", {44.758f - kMargin, 718.f}, 255},
        {"speak", b->speakButton, "btn_speak.png", {c.speakX + kMargin, 715.5f}, 253},
        {"find", b->findButton, "btn_find_animal.png", {973.f + kMargin, 715.5f}, 255},
        {"highlight", b->modeHighlight, "btn_press.png", {c.speakX + kMargin, 715.5f}, 255},
    };
    for (const Expect& e : buttons) {
        SCOPED_TRACE(e.what);
        ASSERT_NE(e.node, nullptr);
        EXPECT_EQ(e.node->getFileName(), e.file);
        EXPECT_NEAR(e.node->getPositionX(), e.pos.x, 1e-3);
        EXPECT_NEAR(e.node->getPositionY(), e.pos.y, 1e-3);
        EXPECT_EQ(e.node->getOpacity(), e.opacity);
        EXPECT_EQ(e.node->getLocalZOrder(), 2);
        EXPECT_EQ(e.node->getParent(), b);
    }
    if (c.voice) {
        ASSERT_NE(b->voiceButton, nullptr);
        EXPECT_EQ(b->voiceButton->getFileName(), "btn_anuimal_voice.png");
        EXPECT_NEAR(b->voiceButton->getPositionX(), 881.f + kMargin, 1e-3);
        EXPECT_EQ(b->voiceButton->getOpacity(), 255);
    } else {
        EXPECT_EQ(b->voiceButton, nullptr);
        // A null field alone would not prove that no voice button is drawn, so the scene is
        // searched for its picture too.
        EXPECT_TRUE(findAllByFile("btn_anuimal_voice.png").empty());
    }
    // The highlight is drawn behind the mode buttons: same z, added first.
    const auto& kids = b->getChildren();
    // Index in the child list. A node that is no child would give the list's size, which the
    // parent check above has already reported.
    const auto at = [&](Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    EXPECT_LT(at(b->modeHighlight), at(b->speakButton));

    EXPECT_EQ(b->boardMode, LearningBoard::kSpeak);
    // Item numbers start at 1, so 0 means no target has been picked yet. Slot 0 of foundFlags is
    // likewise skipped below.
    EXPECT_EQ(b->targetIndex, 0);
    EXPECT_TRUE(b->needNewTarget);
    EXPECT_EQ(b->pageIndex, 0);
    for (int i = 1; i <= b->itemCount(); ++i) EXPECT_FALSE(b->foundFlags[size_t(i)]) << i;
    // The clip slots run as actions on the layer, so a count of 0 means idle. waitIdle and the
    // busy checks in the tests below depend on this.
    EXPECT_EQ(b->getNumberOfRunningActions(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, BoardLayout,
    ::testing::Values(
        LayoutCase{BoardKind::Alphabet, 26, 789.f, true, {"number_main_bg.png", "number_bg.png"}},
        LayoutCase{BoardKind::Numbers, 20, 881.f, false, {"number_main_bg.png", "number_bg.png"}},
        LayoutCase{BoardKind::Farm, 14, 789.f, true, {"farm_animal_bg.png"}},
        LayoutCase{BoardKind::Forest, 20, 789.f, true, {"jungle_bg.png"}}),
    [](const auto& info) { return std::string(boardName(info.param.kind)); });

// --- taps in speak and voice mode ----------------------------------------------

TEST_P(BoardTap, TransparentCornerDoesNothingDrawnPixelPlays) {
    const TapCase& c = GetParam();
    openBoard(c.kind);
    LearningBoard* b = board();

    // Some pictures fill their corners; the first item with a clear one will do.
    std::optional<Vec2> corner;
    int cornerItem = 0;
    // The corner is assigned inside the condition, so corner and cornerItem are set together and
    // the loop then ends. If items 1 and 2 fill their corners and 3 does not, cornerItem is 3 and
    // item 4 is not searched.
    for (int i = 1; i <= b->itemCount() && !corner; ++i)
        if (b->item(i)->getPositionX() < 1024.f && (corner = transparentCorner(i))) cornerItem = i;
    ASSERT_TRUE(corner.has_value()) << "no item with a transparent corner";
    const double t0 = now();
    tapDesign(*corner);
    // clipsSince counts clicks as well as speech, so a tap that reached a button would fail here
    // too.
    EXPECT_TRUE(clipsSince(t0).empty()) << "item " << cornerItem;
    EXPECT_TRUE(starBursts().empty());
    EXPECT_EQ(b->getNumberOfRunningActions(), 0);
    EXPECT_EQ(b->item(cornerItem)->getNumberOfRunningActions(), 0);

    const double t1 = now();
    tapItem(c.item);
    auto clips = clipsSince(t1);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].file, c.speakClip);
    // Stars at the item and a bounce on it.
    auto stars = starBursts();
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_EQ(stars[0]->getPosition(), b->item(c.item)->getPosition());
    // Well above the buttons' z of 2, so the stars draw over them.
    EXPECT_EQ(stars[0]->getLocalZOrder(), 100);
    EXPECT_TRUE(
        std::set<std::string>({"StarParticles_1.plist", "StarParticles_2.plist", "StarParticles_3.plist"})
            .count(stars[0]->getFileName()))
        << stars[0]->getFileName();
    // The bounce runs on the item and the clip slot on the layer. The two counts are separate, and
    // the bounce can end while the slot is still busy.
    EXPECT_EQ(b->item(c.item)->getNumberOfRunningActions(), 1);
    // The slot ends the clip, whatever the recording's length.
    advance(c.speakSlot + 0.1);
    // Read again because clipsSince returns a snapshot: the list taken right after the tap still
    // has stop at -1. For the cow this reads the journal about 1.2 s after the tap, past its 1.1 s
    // slot.
    clips = clipsSince(t1);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_NEAR(clips[0].stop - clips[0].start, c.speakSlot, kTol);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(b->item(c.item)->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(b->item(c.item)->getScaleY(), 1.f);
}

TEST_P(BoardTap, VoiceModePlaysTheSecondClip) {
    const TapCase& c = GetParam();
    openBoard(c.kind);
    LearningBoard* b = board();
    if (!*c.voiceClip) {
        // Where the other boards have their voice button this one has speak.
        ASSERT_EQ(b->voiceButton, nullptr);
        const double t0 = now();
        tapButton(b->speakButton);
        // Speak is already the selected mode, so its button gives no click, and the item tapped
        // next still plays its speak clip.
        EXPECT_EQ(clicksSince(t0), 0);
        tapItem(c.item);
        EXPECT_EQ(filesOf(clipsSince(t0)), std::vector<std::string>{c.speakClip});
        return;
    }
    const double t0 = now();
    tapButton(b->voiceButton);
    // Changing the mode gives the click and nothing else; no item speaks until it is tapped.
    EXPECT_EQ(filesOf(clipsSince(t0)), std::vector<std::string>{LearningBoard::kClickClip});
    EXPECT_EQ(b->boardMode, LearningBoard::kVoice);
    EXPECT_EQ(b->voiceButton->getOpacity(), 253);
    EXPECT_EQ(b->speakButton->getOpacity(), 255);
    EXPECT_EQ(b->modeHighlight->getPositionX(), b->voiceButton->getPositionX());

    const double t1 = now();
    tapItem(c.item);
    advance(c.voiceSlot + 0.1);
    auto clips = clipsSince(t1);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].file, c.voiceClip);
    EXPECT_NEAR(clips[0].stop - clips[0].start, c.voiceSlot, kTol);
}

TEST_P(BoardTap, SecondItemWithinTheSlotDoesNothing) {
    const TapCase& c = GetParam();
    openBoard(c.kind);
    // The search uses the pictures' current position and scale, so the point is worked out before
    // the first item starts to bounce.
    const Vec2 second = drawnPoint(c.other);
    const double t0 = now();
    tapItem(c.item);
    // The slot is timed from the clip's own start, so the time the tap took is subtracted from the
    // wait. at(0) throws if nothing played, which fails the test instead of reading past the end.
    const double started = clipsSince(t0).at(0).start;
    // Inside the slot (and after the first item's bounce): nothing.
    advance(c.speakSlot - 4 * (1.0 / 60.0) - (now() - started));
    // With a 1.2 s slot this comes about 1.133 s after the clip began, four frames before the end,
    // which leaves room for the tap itself to finish inside the slot.
    tapDesign(second);
    EXPECT_EQ(clipsSince(t0).size(), 1u);
    // The tap must be refused as a whole: neither a clip nor a bounce.
    EXPECT_EQ(board()->item(c.other)->getNumberOfRunningActions(), 0);
    // Once the slot is over the same tap plays.
    advance(0.1);
    const double t1 = now();
    tapDesign(second);
    auto clips = spokenSince(t1);
    ASSERT_EQ(clips.size(), 1u);
    // In speak mode an item plays the same clip that names it in the find question, so
    // questionName gives the expected file.
    EXPECT_EQ(clips[0].file, questionName(c.kind, c.other));
}

TEST_P(BoardTap, TouchUpLogsThePointInTheLayer) {
    const TapCase& c = GetParam();
    openBoard(c.kind);
    // A squeezed layer: design x 512 + 85 is layer x 612.
    tapDesign(512.f + 85.f, 300.f);
    // The squeeze pivots on x 512, so an offset of 85 on screen is 85 / 0.85 = 100 in the layer,
    // while y 300 is unchanged.
    EXPECT_TRUE(logContains("Vec2(612,300)"));
    EXPECT_NEAR(board()->touchPoint.x, 612.f, 1e-3);
    EXPECT_NEAR(board()->touchPoint.y, 300.f, 1e-3);
}

// --- the find game ---------------------------------------------------------------

TEST_P(BoardTap, RightItemGivesStarsWinPraiseAndANewQuestion) {
    const TapCase& c = GetParam();
    openBoard(c.kind);
    LearningBoard* b = board();
    const double t0 = now();
    tapButton(b->findButton);
    EXPECT_EQ(b->boardMode, LearningBoard::kFind);
    // Find keeps opacity 255 even when selected, unlike speak and voice, so the highlight's
    // position is what shows this mode.
    EXPECT_EQ(b->findButton->getOpacity(), 255);
    EXPECT_EQ(b->speakButton->getOpacity(), 255);
    EXPECT_EQ(b->modeHighlight->getPositionX(), b->findButton->getPositionX());
    // The target is picked at the tap, before the question has finished playing.
    const int first = b->targetIndex;
    ASSERT_GE(first, 1);
    ASSERT_LE(first, b->itemCount());
    waitIdle();
    // spokenSince leaves out the find button's click, so just the question and the item's name
    // remain.
    auto asked = spokenSince(t0);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].file, LearningBoard::kQuestionClip);
    EXPECT_NEAR(asked[0].stop - asked[0].start, 1.66, kTol);
    EXPECT_EQ(asked[1].file, questionName(c.kind, first));
    EXPECT_NEAR(asked[1].start, asked[0].stop, kTol);
    EXPECT_NEAR(asked[1].stop - asked[1].start, 1.2, kTol);

    const double t1 = now();
    tapItem(first);
    // The item counts as found at the tap, not at the end of the praise, so leaving the praise
    // early does not lose it.
    EXPECT_TRUE(b->foundFlags[size_t(first)]);
    auto stars = starBursts();
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_EQ(stars[0]->getPosition(), b->item(first)->getPosition());
    // Busy for the whole 7.44 s: a tap just before the end does nothing.
    advance(7.44 - 3 * (1.0 / 60.0) - (now() - t1));
    // Win, praise, question and name all hold the layer busy, and the next target is already
    // chosen while its question plays.
    EXPECT_EQ(b->getNumberOfRunningActions(), 1);
    const int second = b->targetIndex;
    EXPECT_NE(second, first);
    EXPECT_FALSE(b->foundFlags[size_t(second)]);
    // The count is compared before and after the tap, so any extra sound, even a click, would
    // show.
    const size_t heard = clipsSince(t1).size();
    tapItem(second);
    EXPECT_EQ(clipsSince(t1).size(), heard);
    advance(0.1);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0);

    auto clips = spokenSince(t1);
    ASSERT_EQ(clips.size(), 4u);
    // Times are measured from the win clip's start, so any delay between the touch and the first
    // sound does not count.
    const double start = clips[0].start;
    EXPECT_EQ(clips[0].file, LearningBoard::kWinClip);
    EXPECT_NEAR(clips[0].stop - start, 3.0, kTol);
    EXPECT_TRUE(kPraise.count(clips[1].file)) << clips[1].file;
    EXPECT_EQ(clips[2].file, LearningBoard::kQuestionClip);
    EXPECT_EQ(clips[3].file, questionName(c.kind, second));
    // Each clip follows the one before within a frame; the slots add up.
    const double ends[] = {3.0, 4.58, 6.24, 7.44};
    // The slots are 3.0 s for the win sound, 1.58 s for the praise, 1.66 s for the question and
    // 1.2 s for the name: 3.0 + 1.58 = 4.58, + 1.66 = 6.24, + 1.2 = 7.44.
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(clips[k].file);
        if (k > 0) {
            EXPECT_NEAR(clips[k].start, clips[k - 1].stop, kTol);
        }
        // Two frames of slack, because the small delays between clips can add up along the chain.
        EXPECT_NEAR(clips[k].stop - start, ends[k], 2 * kTol);
    }
}

TEST_P(BoardTap, WrongItemGivesOneTryAgainAndKeepsTheTarget) {
    const TapCase& c = GetParam();
    openBoard(c.kind);
    LearningBoard* b = board();
    tapButton(b->findButton);
    waitIdle();
    const int target = b->targetIndex;
    // The target can be any item, so the wrong one depends on it: on the alphabet board target 3
    // gives 7, and every other target gives 3.
    const int wrong = target == c.item ? c.other : c.item;
    const double t0 = now();
    tapItem(wrong);
    EXPECT_EQ(b->item(wrong)->getNumberOfRunningActions(), 1) << "the wrong item bounces";
    EXPECT_TRUE(starBursts().empty());
    // Well past the 1.8 s slot, so a question or second clip following the try-again would be
    // counted.
    advance(4.0);
    auto clips = clipsSince(t0);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_TRUE(kTryAgain.count(clips[0].file)) << clips[0].file;
    EXPECT_NEAR(clips[0].stop - clips[0].start, 1.8, kTol);
    EXPECT_EQ(b->targetIndex, target);
    EXPECT_FALSE(b->foundFlags[size_t(wrong)]);
    // With this false, the next tap on find repeats the question for the same target.
    EXPECT_FALSE(b->needNewTarget);
}

TEST_P(BoardTap, FindButtonWhenIdleAsksForTheSameTargetAgain) {
    const TapCase& c = GetParam();
    openBoard(c.kind);
    LearningBoard* b = board();
    tapButton(b->findButton);
    const int target = b->targetIndex;
    // While the question runs the find button is deaf.
    advance(1.0);
    double t0 = now();
    tapButton(b->findButton);
    // One second in, the 1.66 s question still holds the slot. The missing click shows that the
    // button ignores the tap completely.
    EXPECT_TRUE(clipsSince(t0).empty());
    waitIdle();
    t0 = now();
    tapButton(b->findButton);
    waitIdle();
    EXPECT_EQ(filesOf(spokenSince(t0)),
              (std::vector<std::string>{LearningBoard::kQuestionClip, questionName(c.kind, target)}));
    EXPECT_EQ(clicksSince(t0), 1);
    EXPECT_EQ(b->targetIndex, target);
}

TEST_P(BoardTap, SpeakDuringThePraiseStopsItAndFindAsksForANewTarget) {
    const TapCase& c = GetParam();
    openBoard(c.kind);
    LearningBoard* b = board();
    tapButton(b->findButton);
    waitIdle();
    const int found = b->targetIndex;
    const double tFound = now();
    tapItem(found);
    advance(3.5);  // into the praise
    const double t0 = now();
    tapButton(b->speakButton);
    auto clips = clipsSince(tFound);
    // The win sound ends at 3.0 s and the praise at 4.58 s, so the tap at about 3.5 s falls inside
    // the praise.
    ASSERT_EQ(clips.size(), 3u);  // win, praise, click
    EXPECT_TRUE(kPraise.count(clips[1].file));
    EXPECT_NEAR(clips[1].stop, t0, kTol) << "the praise stops at the tap";
    EXPECT_EQ(clips[2].file, LearningBoard::kClickClip);
    // Stopping the praise also drops the rest of the chain, which leaves the board idle and the
    // find button ready to answer below.
    EXPECT_EQ(b->getNumberOfRunningActions(), 0);
    EXPECT_EQ(b->boardMode, LearningBoard::kSpeak);
    // No question follows.
    advance(5.0);
    // About 3.9 s of the chain were left at the tap, so 5 s is enough for a surviving question to
    // be heard.
    EXPECT_TRUE(spokenSince(t0).empty());

    tapButton(b->findButton);
    // The found mark outlives the change of mode, so find moves on to an item not yet found.
    EXPECT_NE(b->targetIndex, found);
    EXPECT_TRUE(b->foundFlags[size_t(found)]);
}

// gtest expands the suite at start-up, so the BoardTap tests defined further down run for these
// cases too. The board's name is the test's suffix and must be unique: a second row for the same
// board would clash.
INSTANTIATE_TEST_SUITE_P(Boards, BoardTap, ::testing::ValuesIn(kTapCases),
                         [](const auto& info) { return std::string(boardName(info.param.kind)); });

// --- mode buttons ------------------------------------------------------------------

// Tapping the button of the selected mode gives no click and stops nothing,
// in both modes that can be selected.
TEST_P(BoardTap, SelectedModeButtonDoesNothing) {
    const TapCase& c = GetParam();
    openBoard(c.kind);
    LearningBoard* b = board();
    // Speak comes first because the board opens in that mode, so the loop taps a mode button just
    // for the switch to voice.
    std::vector<std::pair<Sprite*, int>> modes = {{b->speakButton, LearningBoard::kSpeak}};
    if (b->voiceButton) modes.push_back({b->voiceButton, LearningBoard::kVoice});
    for (auto [button, mode] : modes) {
        SCOPED_TRACE(mode);
        if (b->boardMode != mode) tapButton(button);
        // This waits for the layer's slot. An item's bounce is not part of that count, hence the
        // extra pause after it.
        waitIdle();
        advance(0.4);  // the item's last bounce is over
        tapItem(c.item);
        // Taken after the item's tap, so the item's own clip is not in the list. That it keeps
        // playing is shown by the layer's action still running.
        const double t0 = now();
        tapButton(button);
        EXPECT_TRUE(clipsSince(t0).empty()) << "no click, and the clip keeps playing";
        EXPECT_EQ(b->getNumberOfRunningActions(), 1);
        EXPECT_EQ(b->boardMode, mode);
        EXPECT_EQ(button->getOpacity(), 253);
    }
}

// --- back ------------------------------------------------------------------------

TEST_P(BoardTap, BackDuringAQuestionSilencesEverythingAtOnce) {
    const TapCase& c = GetParam();
    openBoard(c.kind);
    LearningBoard* b = board();
    tapButton(b->findButton);
    advance(0.5);
    // Only the touch down is sent, because the back button must act on that and not wait for the
    // release.
    touchDesign(TouchPhase::Began, worldCentre(b->backButton).x, worldCentre(b->backButton).y);
    frames(1);
    // Read after the frame, so the filter below keeps just the events stamped with that frame's
    // time.
    const double tBack = now();
    auto all = Journal::events();
    // In the frame of the touch: everything stops, input goes off, one click.
    std::vector<std::string> order;
    for (const auto& e : all) {
        if (e.t < tBack - 1e-9) continue;
        if (e.ev != "effect" && e.ev != "stop-effect" && e.ev != "stop-all-effects" &&
            e.ev != "touch-dispatch")
            continue;
        // An effect is listed by its file name, so the click can be counted and told apart from
        // the stops.
        order.push_back(e.ev == "effect" ? e.getString("file") : e.ev);
    }
    ASSERT_GE(order.size(), 3u);
    // The stop has to come before the click, or it would silence the click as well.
    EXPECT_EQ(order[0], "stop-all-effects");
    EXPECT_NE(std::find(order.begin(), order.end(), "touch-dispatch"), order.end());
    EXPECT_EQ(std::count(order.begin(), order.end(), std::string(LearningBoard::kClickClip)), 1);
    // Looks back over the half second of waiting, with some room to spare, to reach the question's
    // start. A single clip means the item's name, due after 1.66 s, never began.
    auto clips = spokenSince(tBack - 0.6);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].file, LearningBoard::kQuestionClip);
    // Far tighter than kTol: the question must stop in the very frame of the touch.
    EXPECT_NEAR(clips[0].stop, tBack, 1e-9);
    EXPECT_FALSE(director()->getEventDispatcher()->isEnabled());
    // The finger lifts on the back button while input is already off, so the scene change cannot
    // depend on the release.
    touchDesign(TouchPhase::Ended, 40.f, 718.f);
    frames(1);
    EXPECT_EQ(screenType(), "LoadingScreenToLevel");

    // No touch is taken on the way home.
    auto* loading = dynamic_cast<LoadingScreen*>(screen());
    ASSERT_NE(loading, nullptr);
    tapDesign(300.f, 300.f);
    // An unchanged zero point shows that the tap did not reach the loading screen.
    EXPECT_EQ(loading->touchPoint, Vec2());
    advance(5.5);
    EXPECT_EQ(screenType(), "MainScreen");
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    // openBoard clears the journal once the board is on show, so the list starts with the first
    // scene after it.
    EXPECT_EQ(sceneNames(), (std::vector<std::string>{"LoadingScreenToLevel", "MainScreen"}));
}

// --- routes ----------------------------------------------------------------------

struct RouteCase {
    int level;
    BoardKind kind;
};
void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << "level " << c.level << " to " << boardName(c.kind);
}
// Built on GameFixture because no picture is tapped here, so these tests do not need the GL check
// that BoardFixture makes.
class BoardRoute : public GameFixture, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(BoardRoute, LoadingScreenFadesIntoTheBoard) {
    launch();
    // Set before the loading scene is made, so the level is in place whenever that screen reads
    // it.
    WhichLevel = GetParam().level;
    director()->replaceScene(LoadingScreen::createScene());
    frames(1);
    const double t0 = now();
    advance(5.5 + 2.0 / 60.0);
    // At about 5.53 s the board is not yet the current screen and touch is still off; 0.6 s later,
    // at about 6.13 s, both must have changed.
    EXPECT_NE(screenType(), boardName(GetParam().kind));
    EXPECT_FALSE(director()->getEventDispatcher()->isEnabled());
    advance(0.6);
    EXPECT_EQ(screenType(), boardName(GetParam().kind));
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    EXPECT_GT(now() - t0, 5.5);
}

INSTANTIATE_TEST_SUITE_P(BoardLevels, BoardRoute,
                         ::testing::Values(RouteCase{3, BoardKind::Farm}, RouteCase{4, BoardKind::Alphabet},
                                           RouteCase{5, BoardKind::Numbers}),
                         [](const auto& info) { return std::string(boardName(info.param.kind)); });

}  // namespace
