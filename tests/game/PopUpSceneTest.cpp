// The parents' gate: its question and layout, the pad's entry rules, the
// check, the close button, and how it sits on the main menu.
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "MainScreen.h"
#include "PopUpScene.h"
#include "ScreenKit.h"
#include "SoundSetting.h"
#include "engine/core/Create.h"

using engine::Node;
using engine::Sprite;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// These codes match the values of the third draw in seedForQuestion, so they have to stay within
// its 1 to 2 range.
constexpr int kSum = 1;
constexpr int kProduct = 2;

// A seed whose first three draws of the shared generator ask a (op) b.
uint32_t seedForQuestion(int a, int b, int op) {
    // This is a brute-force search. There are 8 * 8 * 2 = 128 different questions, so 100000 seeds
    // leave ample room to meet each one. The generator is left three draws into the seed that
    // matched, so a caller has to seed it again before the gate draws.
    for (uint32_t s = 0; s < 100000; ++s) {
        engine::Random::seedAll(s);
        // The three draws must keep the order and ranges of the gate's own: first number, second
        // number, operator. Separate statements fix that order; as operands of one expression they
        // could run in another.
        const int ra = engine::Random::uniformInt(2, 9);
        const int rb = engine::Random::uniformInt(2, 9);
        const int rop = engine::Random::uniformInt(1, 2);
        if (ra == a && rb == b && rop == op) return s;
    }
    // ADD_FAILURE does not stop the test. It goes on with seed 0, whose question is not the one
    // asked for, so later checks may fail as well; this message names the cause.
    ADD_FAILURE() << "no seed asks " << a << (op == kSum ? " + " : " * ") << b;
    return 0;
}

class PopUpSceneTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        launch();
        menu = dynamic_cast<MainScreen*>(screen());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use menu
        // without checking it.
        ASSERT_NE(menu, nullptr);
    }

    // Opens the gate the way the hold does, asking a (op) b.
    PopUpScene* openGate(int a, int b, int op) {
        // Seeding comes right before the gate is built. Any draw slipped in between would shift
        // the question away from (a, b, op).
        engine::Random::seedAll(seedForQuestion(a, b, op));
        // Calling the handler directly skips the three-second hold, which has a test of its own
        // further down.
        menu->OpenParents(0.f);
        frames(1);
        return currentGate();
    }
    // The search goes by type because the sound panel uses kPopUpTag too; a lookup by tag could
    // return the panel once the gate has gone. Null means that no gate is open, and several tests
    // rely on that.
    PopUpScene* currentGate() const {
        for (Node* c : menu->getChildren())
            if (auto* g = dynamic_cast<PopUpScene*>(c)) return g;
        return nullptr;
    }
    // Picture number 1..12 (10 is the zero key).
    void pressKey(PopUpScene* gate, int pictureNumber) { tapNode(gate->padButtons[pictureNumber - 1]); }
    // Digits 1 to 9 share their number with their picture, and only 0 needs mapping: {0, 7}
    // presses pictures 10 and 7. An empty list presses nothing.
    void enter(PopUpScene* gate, const std::vector<int>& digits) {
        for (int d : digits) pressKey(gate, d == 0 ? 10 : d);
    }
    static std::vector<std::string> effectsSince(double t) {
        std::vector<std::string> out;
        for (const auto& e : eventsSince(t, "effect")) out.push_back(e.getString("file"));
        return out;
    }
    static std::vector<std::string> logTextsSince(double t) {
        std::vector<std::string> out;
        // The small slack keeps a line logged at the very instant t from being lost to rounding.
        // Lines logged just before the call at that same instant are therefore included too.
        for (const auto& l : engine::Log::lines())
            if (l.time >= t - 1e-9) out.push_back(l.text);
        return out;
    }

    // A plain pointer into the running scene, usable only while that scene is alive.
    MainScreen* menu = nullptr;
};

// One expected pad key. The tag is the digit the key stands for, so it differs from the picture
// number only at picture 10, whose tag is 0.
struct PadRow {
    int picture;
    int tag;
    Vec2 position;
};

// The first four columns are 92.184 apart, but the fifth stands at 693.125, only 85.553 further
// on. The positions are therefore spelled out and not computed from a column number.
const PadRow kPadRows[] = {
    {1, 1, {331.02f, 454.472f}},   {2, 2, {423.204f, 454.472f}},   {3, 3, {515.388f, 454.472f}},
    {4, 4, {607.572f, 454.472f}},  {5, 5, {693.125f, 454.472f}},   {6, 6, {331.02f, 376.279f}},
    {7, 7, {423.204f, 376.279f}},  {8, 8, {515.388f, 376.279f}},   {9, 9, {607.572f, 376.279f}},
    {10, 0, {693.125f, 376.279f}}, {11, 11, {467.384f, 293.508f}}, {12, 12, {562.805f, 293.508f}},
};

}  // namespace

TEST_F(PopUpSceneTest, BuildsTheCardThePadAndTheQuestion) {
    // A fixed question makes the label texts and the answer, 7 + 8 = 15, known in advance.
    PopUpScene* gate = openGate(7, 8, kSum);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), gate);
    EXPECT_EQ(gate->getLocalZOrder(), 999);
    EXPECT_EQ(gate->getPosition(), Vec2(0.f, 0.f));

    struct SpriteRow {
        Sprite* sprite;
        const char* file;
        Vec2 position;
        int z;
    };
    const SpriteRow sprites[] = {
        {gate->overlay, "overlay.png", {512.f, 384.f}, 0},
        {gate->panel, "bg_check.png", {512.073f, 439.f}, 0},
        {gate->closeButton, "btn_home_shop.png", {512.f, 130.f}, 200},
    };
    for (const SpriteRow& r : sprites) {
        SCOPED_TRACE(r.file);
        // The fatal check has to come before the lines below, which read through the pointer.
        ASSERT_NE(r.sprite, nullptr);
        EXPECT_EQ(r.sprite->getParent(), gate);
        EXPECT_EQ(r.sprite->getFileName(), r.file);
        EXPECT_NEAR(r.sprite->getPositionX(), r.position.x, 1e-3f);
        EXPECT_NEAR(r.sprite->getPositionY(), r.position.y, 1e-3f);
        EXPECT_EQ(r.sprite->getLocalZOrder(), r.z);
    }
    for (const PadRow& r : kPadRows) {
        SCOPED_TRACE(r.picture);
        Sprite* key = gate->padButtons[r.picture - 1];
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->getParent(), gate);
        EXPECT_EQ(key->getFileName(), "btn_" + std::to_string(r.picture) + ".png");
        EXPECT_EQ(key->getTag(), r.tag);
        EXPECT_NEAR(key->getPositionX(), r.position.x, 1e-3f);
        EXPECT_NEAR(key->getPositionY(), r.position.y, 1e-3f);
        EXPECT_EQ(key->getLocalZOrder(), 0);
        EXPECT_EQ(key->getNumberOfRunningActions(), 0);
    }

    struct LabelRow {
        engine::Label* label;
        const char* text;
        Vec2 position;
    };
    const LabelRow labels[] = {
        {gate->firstLabel, "7", {344.478f, 538.f}},
        {gate->secondLabel, "8", {447.479f, 538.f}},
        {gate->operatorLabel, "+", {395.479f, 538.f}},
        {gate->answerLabel, "", {630.492f, 538.f}},
    };
    for (const LabelRow& r : labels) {
        SCOPED_TRACE(r.text);
        ASSERT_NE(r.label, nullptr);
        EXPECT_EQ(r.label->getParent(), gate);
        EXPECT_EQ(r.label->getString(), r.text);
        EXPECT_NEAR(r.label->getPositionX(), r.position.x, 1e-3f);
        EXPECT_NEAR(r.label->getPositionY(), r.position.y, 1e-3f);
        EXPECT_EQ(r.label->getLocalZOrder(), 0);
    }
    EXPECT_EQ(gate->correctAnswer, 15);
    EXPECT_EQ(gate->digitCount, 0);
    // The spelling in this text is the one the gate logs, so both have to change together.
    EXPECT_TRUE(logContains("CorrctAns = 15"));
    // Every picture and the font exist: nothing was reported missing.
}

TEST_F(PopUpSceneTest, QuestionsCoverTheirRangeAndTheProductsStarSitsLower) {
    std::set<int> firsts, seconds;
    std::set<std::string> operators;
    // The seeds 1000 to 1149 are fixed, so the run repeats exactly and the coverage counts after
    // the loop cannot fail by chance.
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        engine::Random::seedAll(1000u + uint32_t(i));
        // The gate is built and added by hand here, without OpenParents, so each pass costs no
        // frame.
        auto* gate = engine::create<PopUpScene>();
        ASSERT_NE(gate, nullptr);
        menu->addChild(gate, 999, kPopUpTag);
        const int a = std::stoi(gate->firstLabel->getString());
        const int b = std::stoi(gate->secondLabel->getString());
        const std::string op = gate->operatorLabel->getString();
        firsts.insert(a);
        seconds.insert(b);
        operators.insert(op);
        EXPECT_GE(a, 2);
        EXPECT_LE(a, 9);
        EXPECT_GE(b, 2);
        EXPECT_LE(b, 9);
        ASSERT_TRUE(op == "+" || op == "*") << op;
        // The expected answer is worked out from what the labels show, which ties the question the
        // player reads to the number the check compares with.
        EXPECT_EQ(gate->correctAnswer, op == "+" ? a + b : a * b);
        // The "*" is set 10 units below where the "+" goes.
        EXPECT_FLOAT_EQ(gate->operatorLabel->getPositionY(), op == "+" ? 538.f : 528.f);
        EXPECT_FLOAT_EQ(gate->operatorLabel->getPositionX(), 395.479f);
        // Every answer fits the two-digit entry.
        EXPECT_GE(gate->correctAnswer, 4);
        // The extremes are 2 + 2 = 4 (2 * 2 gives the same) and 9 * 9 = 81.
        EXPECT_LE(gate->correctAnswer, 81);
        // Reading the last log line works only while nothing else logs between building the gate
        // and this check.
        EXPECT_EQ(engine::Log::lines().back().text, "CorrctAns = " + std::to_string(gate->correctAnswer));
        gate->removeFromParent();
    }
    // With every number held to 2 to 9 above, eight distinct values mean that each of them came
    // up.
    EXPECT_EQ(firsts.size(), 8u);
    EXPECT_EQ(seconds.size(), 8u);
    EXPECT_EQ(operators.size(), 2u);
}

TEST_F(PopUpSceneTest, AFullHoldOpensTheGateUnderTheFingerAndLiftingKeepsIt) {
    const Vec2 p = worldCentre(menu->forParentsButton);
    touchDesign(TouchPhase::Began, p.x, p.y);
    frames(1);
    // Together with the frame before, this stops one frame short of three seconds, when the gate
    // must still be closed. The next two frames carry the hold one frame past the limit, so the
    // opening time is pinned from both sides.
    advance(3.0 - 2 * kFrame);
    EXPECT_EQ(currentGate(), nullptr);
    advance(2 * kFrame);
    PopUpScene* gate = currentGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), gate);
    EXPECT_EQ(gate->getLocalZOrder(), 999);
    // No seed is set in this test, so the question is unknown and the log is compared with the
    // gate's own answer.
    EXPECT_TRUE(logContains("CorrctAns = " + std::to_string(gate->correctAnswer)));
    // The finger was already down when the gate appeared beneath it. Lifting it must neither close
    // the gate nor count as a key press.
    touchDesign(TouchPhase::Ended, p.x, p.y);
    advance(0.5);
    EXPECT_EQ(currentGate(), gate);
    EXPECT_EQ(gate->getParent(), menu);
    EXPECT_EQ(gate->digitCount, 0);
    EXPECT_EQ(screenType(), "MainScreen");
}

TEST_F(PopUpSceneTest, LevelButtonsAreDeafWhileTheGateIsOpen) {
    PopUpScene* gate = openGate(3, 4, kSum);
    ASSERT_NE(gate, nullptr);
    for (Sprite* b : menu->levelButtons) {
        tapNode(b);
        EXPECT_EQ(WhichLevel, 0);
    }
    // A level change begun by one of the taps would get time to show before the scene is checked.
    advance(0.2);
    EXPECT_EQ(screenType(), "MainScreen");
    EXPECT_EQ(sceneNames(), std::vector<std::string>{"MainScreen"});
    // The dispatcher must still be on: the level buttons are to be deaf because of the gate, not
    // because touch input as a whole was switched off.
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    EXPECT_EQ(currentGate(), gate);
}

TEST_F(PopUpSceneTest, TheRightAnswerOpensThePanelAndTheGateVanishes) {
    PopUpScene* gate = openGate(7, 8, kSum);
    ASSERT_NE(gate, nullptr);
    // The extra reference keeps the gate alive after the menu lets go of it, so that its parent
    // can still be read below.
    engine::RefPtr<PopUpScene> held(gate);
    const double t0 = now();
    enter(gate, {1, 5});
    EXPECT_EQ(gate->answerLabel->getString(), "15");
    // Only the touch's beginning is sent, because the check has to act on touch down without
    // waiting for the lift. Index 11 is picture 12, the check key.
    touchDesign(TouchPhase::Began, worldCentre(gate->padButtons[11]).x, worldCentre(gate->padButtons[11]).y);
    frames(1);
    // Gone within the frame of the touch: the panel alone carries the tag now.
    EXPECT_EQ(gate->getParent(), nullptr);
    EXPECT_EQ(currentGate(), nullptr);
    Node* panel = menu->getChildByTag(kPopUpTag);
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->typeName(), "SoundSetting");
    EXPECT_EQ(panel->getLocalZOrder(), 50000);
    touchDesign(TouchPhase::Ended, 0.f, 0.f);
    frames(1);
    // Each press sounds the common click and then the key's own clip, so three presses make six
    // effects.
    EXPECT_EQ(effectsSince(t0), (std::vector<std::string>{"btn.mp3", "g6_tap_1.mp3", "btn.mp3",
                                                          "g6_tap_5.mp3", "btn.mp3", "g6_tap_12.mp3"}));
    const auto lines = logTextsSince(t0);
    const auto right = std::find(lines.begin(), lines.end(), "Ans IS Right");
    ASSERT_NE(right, lines.end());
    // This guards the step back to the line before, where the entered number has to be logged.
    ASSERT_NE(right, lines.begin());
    EXPECT_EQ(*(right - 1), "15");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Wrong Ans"), 0);
}

// A wrong entry: the digits pressed before the check, and the number the gate must log for them.
// The digits read left to right, so {5, 1} is 51, and no digits at all count as 0.
struct WrongCase {
    const char* name;
    std::vector<int> digits;
    const char* logged;
};
// GoogleTest finds this overload by its name and prints the case's name in messages in place of
// the raw bytes of the struct.
void PrintTo(const WrongCase& c, std::ostream* os) { *os << c.name; }

class PopUpWrongAnswerTest : public PopUpSceneTest, public ::testing::WithParamInterface<WrongCase> {};

TEST_P(PopUpWrongAnswerTest, ShakesClearsAndKeepsTheQuestion) {
    const WrongCase& c = GetParam();
    PopUpScene* gate = openGate(7, 8, kSum);
    ASSERT_NE(gate, nullptr);
    const Vec2 home = gate->getPosition();
    enter(gate, c.digits);
    // The time is taken after the digits are entered, so the sounds and log lines compared below
    // belong to the check alone.
    const double t0 = now();
    const Vec2 check = worldCentre(gate->padButtons[11]);
    touchDesign(TouchPhase::Began, check.x, check.y);
    frames(1);
    // The entry must be emptied and not just hidden. If 5 and 1 stayed stored, the retry at the
    // end would find no room for its digits.
    EXPECT_EQ(gate->digitCount, 0);
    EXPECT_EQ(gate->answerLabel->getString(), "");
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), gate);
    touchDesign(TouchPhase::Ended, check.x, check.y);
    // A jitter of up to 10 units each way for 1 s, then back in place.
    bool moved = false;
    // At twelve frames to 0.2 s, 55 frames last about 0.92 s, so the sampling ends before the
    // shake does; the 0.1 s after the loop takes it past the full second.
    for (int f = 0; f < 55; ++f) {
        frames(1);
        const Vec2 p = gate->getPosition();
        EXPECT_LE(std::abs(p.x - home.x), 10.f);
        EXPECT_LE(std::abs(p.y - home.y), 10.f);
        moved = moved || p != home;
    }
    // Without this, a gate that never moved would pass the limits above.
    EXPECT_TRUE(moved);
    advance(0.1);
    EXPECT_NEAR(gate->getPositionX(), home.x, 1e-3f);
    EXPECT_NEAR(gate->getPositionY(), home.y, 1e-3f);
    EXPECT_EQ(gate->getNumberOfRunningActions(), 0);

    const auto lines = logTextsSince(t0);
    const auto wrong = std::find(lines.begin(), lines.end(), "Wrong Ans");
    ASSERT_NE(wrong, lines.end());
    // The search ends at the verdict, so the number has to be logged before "Wrong Ans"; find
    // returns the end of its range when the text is absent.
    EXPECT_NE(std::find(lines.begin(), wrong, c.logged), wrong);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Ans IS Right"), 0);
    EXPECT_EQ(effectsSince(t0), (std::vector<std::string>{"btn.mp3", "g6_tap_12.mp3"}));
    // Same question, and the right answer still works.
    EXPECT_EQ(gate->firstLabel->getString(), "7");
    EXPECT_EQ(gate->secondLabel->getString(), "8");
    enter(gate, {1, 5});
    pressKey(gate, 12);
    EXPECT_EQ(currentGate(), nullptr);
    ASSERT_NE(menu->getChildByTag(kPopUpTag), nullptr);
    EXPECT_STREQ(menu->getChildByTag(kPopUpTag)->typeName(), "SoundSetting");
}

// The lambda turns each case's name into part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, PopUpWrongAnswerTest,
                         ::testing::Values(WrongCase{"Reversed", {5, 1}, "51"}, WrongCase{"Empty", {}, "0"},
                                           WrongCase{"OneDigit", {1}, "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopUpSceneTest, EachKeyPlaysItsOwnClipAndEntersItsDigit) {
    PopUpScene* gate = openGate(9, 9, kProduct);
    ASSERT_NE(gate, nullptr);
    for (int picture = 1; picture <= 10; ++picture) {
        SCOPED_TRACE(picture);
        const int digit = picture % 10;  // picture 10 is the zero key
        double t0 = now();
        pressKey(gate, picture);
        EXPECT_EQ(effectsSince(t0),
                  (std::vector<std::string>{"btn.mp3", "g6_tap_" + std::to_string(picture) + ".mp3"}));
        EXPECT_EQ(gate->digitCount, 1);
        EXPECT_EQ(gate->digits[0], digit);
        EXPECT_EQ(gate->answerLabel->getString(), std::to_string(digit));
        // The start time is taken anew so that the clear key's sounds are compared apart from the
        // digit's.
        t0 = now();
        pressKey(gate, 11);
        EXPECT_EQ(effectsSince(t0), (std::vector<std::string>{"btn.mp3", "g6_tap_11.mp3"}));
        EXPECT_EQ(gate->digitCount, 0);
        EXPECT_EQ(gate->answerLabel->getString(), "");
    }
    // A zero keeps its place in a two-digit entry.
    enter(gate, {0, 7});
    EXPECT_EQ(gate->answerLabel->getString(), "07");
}

TEST_F(PopUpSceneTest, AThirdDigitOnlyClicks) {
    PopUpScene* gate = openGate(7, 8, kSum);
    ASSERT_NE(gate, nullptr);
    enter(gate, {1, 5});
    advance(0.5);  // the presses are over
    const double t0 = now();
    pressKey(gate, 3);
    // A refused digit gives the common click without the key's own clip, and below it must not
    // start the key's dip either.
    EXPECT_EQ(effectsSince(t0), std::vector<std::string>{"btn.mp3"});
    EXPECT_EQ(gate->answerLabel->getString(), "15");
    EXPECT_EQ(gate->digitCount, 2);
    EXPECT_EQ(gate->padButtons[2]->getNumberOfRunningActions(), 0);
    // Clearing makes room again.
    pressKey(gate, 11);
    pressKey(gate, 3);
    EXPECT_EQ(gate->answerLabel->getString(), "3");
}

TEST_F(PopUpSceneTest, APressedKeyDipsTo097AndComesBack) {
    PopUpScene* gate = openGate(2, 2, kSum);
    ASSERT_NE(gate, nullptr);
    // The order matters. The question is 2 + 2, so the first key enters the right answer; clear
    // then removes it, and the check finds an empty entry and leaves the gate open. Without the
    // clear in between, the gate would close under the test.
    for (int picture : {4, 11, 12}) {  // a digit, clear and check
        SCOPED_TRACE(picture);
        Sprite* key = gate->padButtons[picture - 1];
        const Vec2 at = worldCentre(key);
        touchDesign(TouchPhase::Began, at.x, at.y);
        frames(1);
        EXPECT_EQ(key->getNumberOfRunningActions(), 1);
        touchDesign(TouchPhase::Ended, at.x, at.y);
        // Within a frame of 0.2 s: the dip's first step comes with the next frame.
        advance(0.2 - kFrame);
        // The scale may still be one frame short of its lowest point. One of twelve steps over
        // 0.03 is 0.0025, and the rest of the tolerance is for rounding.
        EXPECT_NEAR(key->getScaleX(), 0.97f, 0.03f / 12.f + 1e-4f);
        advance(0.2 + kFrame);
        EXPECT_FLOAT_EQ(key->getScaleX(), 1.f);
        EXPECT_EQ(key->getNumberOfRunningActions(), 0);
    }
}

TEST_F(PopUpSceneTest, CloseLeavesTheMenuAsItWasAndANewGateAsksAgain) {
    PopUpScene* gate = openGate(6, 7, kProduct);
    ASSERT_NE(gate, nullptr);
    // A digit is left in the entry on purpose, so that the next gate can be seen to start empty.
    enter(gate, {4});
    const double t0 = now();
    tapNode(gate->closeButton);
    EXPECT_EQ(effectsSince(t0), std::vector<std::string>{"btn.mp3"});
    EXPECT_EQ(currentGate(), nullptr);
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), nullptr);
    EXPECT_EQ(WhichLevel, 0);
    // Closing must not touch the sound settings either, since the panel behind the gate was never
    // reached.
    EXPECT_TRUE(IsBgMusic);
    EXPECT_TRUE(isEffectOn);

    PopUpScene* again = openGate(5, 3, kSum);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->digitCount, 0);
    EXPECT_EQ(again->answerLabel->getString(), "");
    EXPECT_EQ(again->correctAnswer, 8);
    again->removeFromParent();
    frames(1);

    // With the gate gone the menu answers again.
    tapNode(menu->levelButton("letters"));
    EXPECT_EQ(WhichLevel, 4);
}

TEST_F(PopUpSceneTest, ATouchThatClosesTheGateDoesNotReachTheMenuBelow) {
    PopUpScene* gate = openGate(6, 7, kProduct);
    ASSERT_NE(gate, nullptr);
    // A point on the close button that also lies on a level button, if any.
    const engine::Rect close = worldBox(gate->closeButton);
    // The centre of the close button serves when no level button overlaps it.
    Vec2 point(close.getMidX(), close.getMidY());
    for (Sprite* b : menu->levelButtons) {
        const engine::Rect r = worldBox(b);
        if (r.intersectsRect(close)) {
            // The overlap runs from the larger of the two lower edges to the smaller of the two
            // upper ones, and the point is its middle. Spans of 480 to 544 and 520 to 600, for
            // example, overlap from 520 to 544 and give 532.
            point =
                Vec2((std::max(r.getMinX(), close.getMinX()) + std::min(r.getMaxX(), close.getMaxX())) / 2,
                     (std::max(r.getMinY(), close.getMinY()) + std::min(r.getMaxY(), close.getMaxY())) / 2);
            break;
        }
    }
    tapDesign(point);
    advance(0.2);
    EXPECT_EQ(WhichLevel, 0);
    ASSERT_EQ(screenType(), "MainScreen");  // else `menu` is gone with its scene
    EXPECT_EQ(currentGate(), nullptr);
    // A single click is what the close button sounds by itself; a second entry would mean that
    // something else answered the tap too.
    EXPECT_EQ(effectFiles(), std::vector<std::string>{"btn.mp3"});
}
