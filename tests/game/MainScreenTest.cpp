// The main menu: layout, idle loops, level buttons, the for-parents hold.
#include <initializer_list>
#include <ostream>
#include <set>
#include <vector>

#include "GameFixture.h"
#include "LoadingScreen.h"
#include "MainScreen.h"
#include "ScreenKit.h"
#include "engine/core/Transition.h"
#include "engine/render/ParticleSystem.h"

using engine::Sprite;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// Each test starts on a freshly launched 1024 x 768 main menu. The menu pointer is raw and belongs
// to the running scene, so a test that lets a button change the scene must read positions and
// sprites from the menu before it runs the next frame.
class MainScreenTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Nothing here looks at pixels; frames without drawing are cheap.
        launch({1024.f, 768.f}, /*drawing=*/false);
        menu = dynamic_cast<MainScreen*>(screen());
        // A fatal failure in SetUp makes googletest skip the test body, which is why the tests use
        // the menu without checking it again.
        ASSERT_NE(menu, nullptr);
    }
    MainScreen* menu = nullptr;
};

// The menu's level buttons and more of its sprites.
std::vector<Sprite*> withLevelButtons(const MainScreen* menu, std::initializer_list<Sprite*> more) {
    // Works on a copy, so adding the extra sprites leaves the menu's own button list as it was.
    std::vector<Sprite*> all = menu->levelButtons;
    all.insert(all.end(), more);
    return all;
}

struct LayoutRow {
    const char* file;
    Vec2 position;
    int z;
    float scale;
};

}  // namespace

TEST_F(MainScreenTest, BuildsTheLayoutOfTheTable) {
    // Positions are in the menu's own coordinates, before its horizontal squeeze. The for-parents
    // button has x = 71.477 - 88 = -16.523, so its centre lies left of the menu's origin. The
    // overlay and the hint start at scale 0, which keeps them out of sight until a hold begins.
    const LayoutRow rows[] = {
        {"bg.png", {512.f, 384.f}, 0, 1.f},
        {"title_1.png", {512.415f, 559.643f}, 10, 1.f},
        {"btn_piano.png", {192.032f, 222.357f}, 0, 0.8f},
        {"btn_songs.png", {351.968f, 162.357f}, 0, 0.8f},
        {"btn_animal.png", {511.968f, 222.357f}, 0, 0.8f},
        {"btn_abc.png", {671.968f, 162.357f}, 0, 0.8f},
        {"btn_123.png", {831.968f, 222.357f}, 0, 0.8f},
        {"btn_for_parents.png", {71.477f - 88.f, 699.f}, 0, 1.f},
        {"overlay.png", {512.f, 384.f}, 999, 0.f},
        {"btn_hold_for.png", {512.f, 384.f}, 999, 0.f},
    };
    for (const LayoutRow& r : rows) {
        SCOPED_TRACE(r.file);
        auto found = findAllByFile(r.file, menu);
        // Exactly one sprite per picture: a second copy fails as surely as a missing one, and the
        // assert leaves the test before found[0] is read.
        ASSERT_EQ(found.size(), 1u);
        Sprite* s = found[0];
        EXPECT_EQ(s->getParent(), menu);
        EXPECT_NEAR(s->getPositionX(), r.position.x, 1e-3f);
        EXPECT_NEAR(s->getPositionY(), r.position.y, 1e-3f);
        EXPECT_EQ(s->getLocalZOrder(), r.z);
        EXPECT_FLOAT_EQ(s->getScaleX(), r.scale);
        EXPECT_FLOAT_EQ(s->getScaleY(), r.scale);
        EXPECT_EQ(s->getOpacity(), 255);
    }
    // The hint lies above the overlay: same z, added later.
    const auto& children = menu->getChildren();
    // Gives the place in the child list; a sprite that is not a child gets children.size(), one
    // past the last place.
    auto indexOf = [&](const Sprite* s) {
        return std::find(children.begin(), children.end(), s) - children.begin();
    };
    EXPECT_LT(indexOf(menu->overlay), indexOf(menu->holdHint));
    // The wide-screen squeeze about the centre.
    EXPECT_FLOAT_EQ(menu->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(menu->getScaleY(), 1.f);
    // The squeeze moves x only towards the centre: 192.032 is 319.968 left of 512, times 0.85 is
    // 271.973, so the button is seen at about 240.03.
    EXPECT_NEAR(worldCentre(menu->levelButton("piano")).x, 512.f + (192.032f - 512.f) * 0.85f, 0.5f);
    // Every bouncing button and the for-parents button run exactly their loop.
    for (Sprite* b : withLevelButtons(menu, {menu->forParentsButton, menu->title}))
        EXPECT_EQ(b->getNumberOfRunningActions(), 1);
    EXPECT_EQ(events("analytics", "kind", "screen").back().getString("name"), "Lorimel : MainScreen");
}

TEST_F(MainScreenTest, TitleKeysSitAtTheirDesignPointsAndRockWithTheTitle) {
    const Vec2 points[8] = {{336.906f, 425.122f}, {382.016f, 437.955f}, {431.126f, 449.603f},
                            {478.236f, 454.038f}, {525.346f, 456.298f}, {573.455f, 450.615f},
                            {620.565f, 441.065f}, {666.675f, 426.104f}};
    // The title is already rocking after the launch, while the design points hold for an upright
    // one. The angle is set to 0 for the comparison and put back before time runs on, so the
    // rocking checks below start from where the loop had left the title.
    const float rocking = menu->title->getRotation();
    menu->title->setRotation(0.f);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k + 1);
        Sprite* key = menu->titleKeys[k];
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->getFileName(), "title_key" + std::to_string(k + 1) + ".png");
        EXPECT_EQ(key->getParent(), menu->title);
        EXPECT_EQ(key->getLocalZOrder(), -1);
        // A key's position is relative to the title, so the title's transform is needed to compare
        // it with points given in menu coordinates.
        const Vec2 inMenu = menu->title->getNodeToParentTransform().apply(key->getPosition());
        EXPECT_NEAR(inMenu.x, points[k].x, 1e-2f);
        EXPECT_NEAR(inMenu.y, points[k].y, 1e-2f);
    }
    menu->title->setRotation(rocking);
    // Rocking: -3 degrees after 7 s, +3 after 7 more.
    advance(7.0);
    EXPECT_NEAR(menu->title->getRotation(), -3.f, 0.05f);
    advance(7.0);
    EXPECT_NEAR(menu->title->getRotation(), 3.f, 0.05f);
}

TEST_F(MainScreenTest, OneTitleKeyDipsEveryHalfSecond) {
    int dips = 0;
    // Holds each key's action count from the frame before. A dip is counted only on the step from
    // 0 to 1, so one that lasts many frames adds one and not one per frame.
    int busyBefore[8] = {};
    // 180 frames make 3 s at 60 frames a second. Stepping frame by frame is what lets the loop see
    // each dip begin and catch two keys moving at once.
    for (int frame = 0; frame < 180; ++frame) {
        frames(1);
        int busy = 0;
        for (int k = 0; k < 8; ++k) {
            const int n = menu->titleKeys[k]->getNumberOfRunningActions();
            EXPECT_LE(n, 1);
            if (n == 1 && busyBefore[k] == 0) ++dips;
            busyBefore[k] = n;
            busy += n;
        }
        EXPECT_LE(busy, 1) << "frame " << frame;  // a dip lasts 0.4 s, less than the period
    }
    EXPECT_EQ(dips, 6);  // 3 s at one every 0.5 s
}

using MainScreenLongRunTest = GameFixture;

// The suite is the bare GameFixture under another name, so nothing has been launched yet and the
// test does it itself.
TEST_F(MainScreenLongRunTest, CloudsKeepTheirHeightsAndLeave) {
    launch({1024.f, 768.f}, /*drawing=*/false);
    engine::Node* menu = screen();
    ASSERT_NE(menu, nullptr);
    std::set<std::string> seen;
    // Held, so a freed cloud's address cannot come back as a "new" one.
    std::vector<engine::RefPtr<engine::Node>> held;
    std::set<engine::Node*> clouds;
    // One look per second is enough: a cloud stays for 30 s, so it is met many times and cannot
    // slip by between two looks.
    for (int second = 0; second < 150; ++second) {
        for (const char* file : {"cloud1.png", "cloud2.png"}) {
            for (Sprite* c : findAllByFile(file, menu)) {
                seen.insert(file);
                // insert() reports true only for an address not met before, so each cloud is held
                // and counted once however many seconds it is seen.
                if (clouds.insert(c).second) held.emplace_back(c);
                EXPECT_FLOAT_EQ(c->getPositionY(), std::string(file) == "cloud1.png" ? 668.f : 568.f);
                // The range is the 1024 wide menu with 300 to spare on either side: -300 to 1024 +
                // 300 = 1324.
                EXPECT_GE(c->getPositionX(), -300.f);
                EXPECT_LE(c->getPositionX(), 1324.f);
                EXPECT_EQ(c->getLocalZOrder(), 0);
            }
        }
        // One every 9 to 12 s, each gone after its 30 s flight.
        EXPECT_LE(findAllByFile("cloud1.png", menu).size() + findAllByFile("cloud2.png", menu).size(), 4u);
        advance(1.0);
    }
    EXPECT_EQ(seen.size(), 2u);
    // The bounds follow from the 9 to 12 s between clouds, in whole numbers: at least 150 / 12 =
    // 12, and at most 150 / 9 + 1 = 17.
    EXPECT_GE(clouds.size(), 150u / 12u);
    EXPECT_LE(clouds.size(), 150u / 9u + 1u);
}

struct RouteCase {
    const char* button;
    int level;
};
// googletest calls this to print the parameter in its messages, in place of the struct's raw
// bytes.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.button << " to level " << c.level; }

class LevelButtonTest : public MainScreenTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(LevelButtonTest, PressLeavesWithItsLevel) {
    const RouteCase c = GetParam();
    Sprite* button = findSpriteByFile(c.button, menu);
    ASSERT_NE(button, nullptr);
    // Read before the touch, in menu coordinates, as the burst is a child of the menu too; the
    // touch itself needs the world centre.
    const Vec2 at = button->getPosition();
    const double t0 = now();
    // No frame is run between this touch and the checks up to the scene change, so they show what
    // the press does at once, while the menu and its button still exist.
    touchNow(TouchPhase::Began, worldCentre(button).x, worldCentre(button).y);
    EXPECT_EQ(WhichLevel, c.level);
    // The burst at the button, the click, and input off until the next screen.
    auto bursts = findAllByType("ParticleSystem", menu);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(static_cast<engine::ParticleSystemQuad*>(bursts[0])->getFileName(), "RightSel.plist");
    EXPECT_EQ(bursts[0]->getPosition(), at);
    // Input is off until the next screen; the song list is built right here
    // and switches it back on itself.
    EXPECT_EQ(director()->getEventDispatcher()->isEnabled(), c.level == 2);
    ASSERT_EQ(eventsSince(t0, "host").size(), 1u);
    EXPECT_EQ(eventsSince(t0, "host")[0].getString("call"), "hideMoreButton");
    std::vector<std::string> audio;
    // Both kinds of event are gathered in one pass because their order matters: the effects must
    // be stopped first, or the stop would cut off the click as well.
    for (const auto& e : engine::Journal::events())
        if (e.t >= t0 && (e.ev == "stop-all-effects" || e.ev == "effect"))
            audio.push_back(e.ev + e.getString("file"));
    EXPECT_EQ(audio, (std::vector<std::string>{"stop-all-effects", "effectbtn_1.mp3"}));
    EXPECT_EQ(button->getNumberOfRunningActions(), 2);  // bounce loop and press

    frames(1);
    // Level 2 goes straight to the song list; the other four levels pass through the loading
    // screen.
    const char* expected = c.level == 2 ? "SelectSongScreen" : "LoadingScreen";
    EXPECT_EQ(screenType(), expected);
    EXPECT_EQ(sceneNames().back(), expected);
    // The menu itself never touches the track (the song list does, by its own rules).
    if (c.level != 2) {
        EXPECT_TRUE(events("music-volume").empty());
    }
}

// The last argument names each case after its level, so the animal button's case ends in level_3.
INSTANTIATE_TEST_SUITE_P(Buttons, LevelButtonTest,
                         ::testing::Values(RouteCase{"btn_piano.png", 1}, RouteCase{"btn_songs.png", 2},
                                           RouteCase{"btn_animal.png", 3}, RouteCase{"btn_abc.png", 4},
                                           RouteCase{"btn_123.png", 5}),
                         [](const auto& info) { return "level_" + std::to_string(info.param.level); });

// While the host still fetches files, a button takes a touch only once
// what it opens can be shown: the loading screens and the parents' gate
// need theirs, the song list (a level) every level's.
TEST_F(MainScreenTest, AButtonWaitsForTheFilesOfWhatItOpens) {
    FilesStillComing coming;
    // Tries all five level buttons and a long hold, and expects no trace of them: same screen, no
    // level chosen, no pop-up, no click.
    auto deafToAll = [&](const char* when) {
        SCOPED_TRACE(when);
        for (Sprite* b : menu->levelButtons) {
            tapNode(b);
            frames(1);
        }
        const Vec2 parents = worldCentre(menu->forParentsButton);
        // 3.5 s is longer than the 3 s the gate asks for, so a hold that was too short cannot be
        // why it stays shut.
        holdDesign(parents.x, parents.y, 3.5);
        EXPECT_EQ(screenType(), "MainScreen");
        EXPECT_EQ(WhichLevel, 0);
        EXPECT_EQ(menu->getChildByTag(kPopUpTag), nullptr);
        EXPECT_TRUE(events("effect", "file", "btn_1.mp3").empty());
    };
    deafToAll("only the menu's files");
    // The files arrive in steps. With this set in, the numbers button works while the songs button
    // stays deaf, which shows that each button waits for its own needs and not for one common
    // signal.
    engine::Platform::setResourcesIn(engine::Platform::ResourceSet::Screens);
    tapNode(menu->levelButton("songs"));
    frames(1);
    EXPECT_EQ(screenType(), "MainScreen") << "the song list waits for the levels";
    tapNode(menu->levelButton("numbers"));
    frames(1);
    EXPECT_EQ(WhichLevel, 5);
    EXPECT_EQ(screenType(), "LoadingScreen");
}

TEST_F(MainScreenTest, TheParentsGateOpensOnceItsFilesAreIn) {
    FilesStillComing coming;
    engine::Platform::setResourcesIn(engine::Platform::ResourceSet::Screens);
    const Vec2 parents = worldCentre(menu->forParentsButton);
    touchDesign(TouchPhase::Began, parents.x, parents.y);
    frames(1);
    advance(3.5);
    EXPECT_NE(menu->getChildByTag(kPopUpTag), nullptr);
}

TEST_F(MainScreenTest, QuickDoubleTapChangesSceneOnce) {
    const Vec2 p = worldCentre(menu->levelButton("piano"));
    // Both taps are sent before the frame that follows, so the second finds the menu still there;
    // the third comes a frame later at the same point. Together they may make one click and one
    // scene change.
    for (int i = 0; i < 2; ++i) {
        touchDesign(TouchPhase::Began, p.x, p.y);
        touchDesign(TouchPhase::Ended, p.x, p.y);
    }
    frames(1);
    tapDesign(p);
    advance(0.5);
    EXPECT_EQ(sceneNames(), (std::vector<std::string>{"MainScreen", "LoadingScreen"}));
    EXPECT_EQ(events("effect", "file", "btn_1.mp3").size(), 1u);
}

TEST_F(MainScreenTest, AButtonInItsPressIsDeaf) {
    // Gives the button a second running action beside its bounce loop, the same count of two that
    // a real press shows in LevelButtonTest.
    menu->levelButton("piano")->runAction(engine::ScaleTo::create(0.2f, 0.9f));
    tapNode(menu->levelButton("piano"));
    EXPECT_EQ(WhichLevel, 0);
    EXPECT_EQ(screenType(), "MainScreen");
    EXPECT_TRUE(events("effect").empty());
}

TEST_F(MainScreenTest, APopUpChildSilencesTheMenu) {
    // A plain layer is enough: what silences the menu is a child with this tag, whatever its type.
    // Once it is removed, the letters button answers again.
    auto* popUp = engine::Layer::create();
    menu->addChild(popUp, 999, kPopUpTag);
    for (Sprite* b : withLevelButtons(menu, {menu->forParentsButton})) tapNode(b);
    EXPECT_EQ(WhichLevel, 0);
    EXPECT_EQ(screenType(), "MainScreen");
    EXPECT_TRUE(events("effect").empty());
    EXPECT_FLOAT_EQ(menu->holdHint->getScaleX(), 0.f);
    popUp->removeFromParent();
    tapNode(menu->levelButton("letters"));
    EXPECT_EQ(WhichLevel, 4);
}

TEST_F(MainScreenTest, ShortHoldOpensNothingAndTheHintLeaves) {
    const Vec2 p = worldCentre(menu->forParentsButton);
    touchDesign(TouchPhase::Began, p.x, p.y);
    frames(1);
    EXPECT_FLOAT_EQ(menu->overlay->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(menu->holdHint->getScaleX(), 1.f);
    EXPECT_EQ(events("effect", "file", "btn_1.mp3").size(), 1u);
    EXPECT_TRUE(menu->isScheduled("OpenParents"));
    // With the frame already run the finger has been down for 2.9 s, just short of the 3 s that
    // open the gate.
    advance(2.9 - kFrame);
    touchDesign(TouchPhase::Ended, p.x, p.y);
    frames(1);
    EXPECT_FALSE(menu->isScheduled("OpenParents"));
    advance(0.5);
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), nullptr);
    // 0.8 s after the release the overlay and the hint vanish.
    advance(0.8 - 0.5 - 2 * kFrame);
    // The time since the release is now one frame plus 0.5 s plus 0.3 s less two frames, that is
    // 0.8 s less one frame, so both must still show. Three more frames pass the mark by two.
    EXPECT_FLOAT_EQ(menu->holdHint->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(menu->overlay->getScaleX(), 1.f);
    advance(3 * kFrame);
    EXPECT_FLOAT_EQ(menu->holdHint->getScaleX(), 0.f);
    EXPECT_FLOAT_EQ(menu->overlay->getScaleX(), 0.f);
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), nullptr);
    EXPECT_EQ(screenType(), "MainScreen");
}

// A touch the system takes away (a call, a gesture) ends the hold as a lift does.
TEST_F(MainScreenTest, ACancelledHoldOpensNothing) {
    const Vec2 p = worldCentre(menu->forParentsButton);
    touchDesign(TouchPhase::Began, p.x, p.y);
    frames(1);
    ASSERT_TRUE(menu->isScheduled("OpenParents"));
    advance(1.0);
    touchDesign(TouchPhase::Cancelled, p.x, p.y);
    frames(1);
    EXPECT_FALSE(menu->isScheduled("OpenParents"));
    // 1 s held and 3 s more go well past the moment the gate would have opened, so a timer left
    // running would show itself here.
    advance(3.0);
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), nullptr);
    EXPECT_FLOAT_EQ(menu->holdHint->getScaleX(), 0.f);
}

TEST_F(MainScreenTest, FullHoldOpensTheGateWhileTheFingerIsDown) {
    const Vec2 p = worldCentre(menu->forParentsButton);
    touchDesign(TouchPhase::Began, p.x, p.y);
    frames(1);
    // Counting the first frame, this stops one frame short of 3 s; the three frames below end two
    // frames past it. The gate must open between the two.
    advance(3.0 - 2 * kFrame);
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), nullptr);
    EXPECT_FLOAT_EQ(menu->holdHint->getScaleX(), 1.f);
    advance(3 * kFrame);
    // The hold's overlay gives way to the gate.
    EXPECT_FLOAT_EQ(menu->holdHint->getScaleX(), 0.f);
    EXPECT_FLOAT_EQ(menu->overlay->getScaleX(), 0.f);
    engine::Node* gate = menu->getChildByTag(kPopUpTag);
    ASSERT_NE(gate, nullptr);
    EXPECT_STREQ(gate->typeName(), "PopUpScene");
    EXPECT_EQ(gate->getLocalZOrder(), 999);
    touchDesign(TouchPhase::Ended, p.x, p.y);
    advance(1.0);
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), gate);  // lifting does not close it
}

TEST_F(MainScreenTest, PopUpSoundCallOpensTheSettingsPanelOnTop) {
    // Puts the overlay and the hint in the state of a running hold, so that the zero scales below
    // prove the call hid them.
    menu->holdHint->setScale(1.f);
    menu->overlay->setScale(1.f);
    menu->PopUpSoundCall(0.f);
    engine::Node* panel = menu->getChildByTag(kPopUpTag);
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->typeName(), "SoundSetting");
    EXPECT_EQ(panel->getLocalZOrder(), 50000);
    EXPECT_FLOAT_EQ(menu->holdHint->getScaleX(), 0.f);
    EXPECT_FLOAT_EQ(menu->overlay->getScaleX(), 0.f);
    // The panel carries the same tag as the parents' gate, so the level buttons are deaf under it
    // too.
    tapNode(menu->levelButton("numbers"));
    EXPECT_EQ(WhichLevel, 0);
}

TEST_F(MainScreenTest, TouchUpsDoNotStackPulseLoops) {
    // The button starts with one action. If each of the six touch-ups added a loop of its own, the
    // count below would be 7 and not 2.
    for (int i = 0; i < 6; ++i) tapDesign(900.f, 600.f);  // open sky
    advance(1.0);
    // The wiggle loop and one pulse loop.
    EXPECT_EQ(menu->forParentsButton->getNumberOfRunningActions(), 2);
}

TEST_F(MainScreenTest, ANewMenuLeavesASilencedTrackSilentAndResetsTheSongPage) {
    engine::AudioEngine::setBackgroundMusicVolume(0.f);
    WhichSongLayer = 3;
    const double t0 = now();
    // Goes back through the loading screen so that a second menu is built; from here on the
    // fixture's menu pointer refers to the old one and is not used.
    director()->replaceScene(LoadingScreenToLevel::createScene());
    advance(5.5 + 2 * kFrame);
    ASSERT_EQ(screenType(), "MainScreen");
    EXPECT_EQ(WhichSongLayer, 0);
    // Counting from a frame after t0 leaves out anything journaled at t0 itself, before the new
    // menu exists.
    EXPECT_TRUE(eventsSince(t0 + kFrame, "music").empty());
    EXPECT_TRUE(eventsSince(t0 + kFrame, "music-volume").empty());
    EXPECT_FLOAT_EQ(engine::AudioEngine::getBackgroundMusicVolume(), 0.f);
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
}
