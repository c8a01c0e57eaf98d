// Keyboard play on the desktop, through the engine's key hook on the real
// game: which key plays which piano key, xylophone bar, drum or song key,
// heard in the journal; held keys, repeats, quick taps, and keys that must do
// nothing (no button, no leaving, other screens).
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "KeyboardPlay.h"
#include "PianoSceneFixture.h"
#include "PianoSelectedPlayScene.h"
#include "SongBook.h"
#include "engine/core/Keyboard.h"

using engine::Key;
using engine::KeyEvent;
using engine::keyOfChar;

namespace {

bool press(Key k, bool repeat = false) { return engine::Keyboard::deliver(KeyEvent{k, true, repeat}); }
bool release(Key k) { return engine::Keyboard::deliver(KeyEvent{k, false, false}); }
bool press(char c, bool repeat = false) { return press(keyOfChar(c), repeat); }
bool release(char c) { return release(keyOfChar(c)); }

// Note effects ("%d_%d.mp3", "3_%d.mp3") in journal order.
std::vector<std::string> notes() {
    std::vector<std::string> out;
    for (const engine::JournalEvent& e : engine::Journal::eventsOf("effect")) {
        const std::string f = e.getString("file");
        if (f.size() >= 7 && f[1] == '_' && f[0] >= '1' && f[0] <= '3') out.push_back(f);
    }
    return out;
}

const engine::Size kFrameSize{320.f, 240.f};

std::string note(int instrument, int n) {
    return std::to_string(instrument) + "_" + std::to_string(n) + ".mp3";
}

TEST(KeyboardPlayKeys, DigitsAndTheHomeRowNamePieces) {
    const struct {
        char c;
        int piece;
    } cases[] = {{'1', 1}, {'5', 5}, {'8', 8}, {'9', 9}, {'0', 10}, {'a', 1}, {'S', 2}, {'d', 3}, {'f', 4},
                 {'g', 5}, {'h', 6}, {'J', 7}, {'k', 8}, {'l', 0},  {'q', 0}, {' ', 0}, {'-', 0}};
    for (const auto& c : cases) EXPECT_EQ(KeyboardPlay::pieceOfKey(keyOfChar(c.c)), c.piece) << c.c;
    EXPECT_EQ(KeyboardPlay::pieceOfKey(Key::F11), 0);
    EXPECT_EQ(KeyboardPlay::pieceOfKey(Key::Escape), 0);
    EXPECT_EQ(KeyboardPlay::pieceOfKey(Key::Unknown), 0);
}

TEST(KeyboardPlayKeys, TheHookLivesWithItsOwner) {
    EXPECT_FALSE(engine::Keyboard::hasHook());
    {
        KeyboardPlay keys;
        EXPECT_TRUE(engine::Keyboard::hasHook());
        // No director, no screen: nothing to play, so the key is left to the window.
        EXPECT_FALSE(press('1'));
    }
    EXPECT_FALSE(engine::Keyboard::hasHook());
    EXPECT_FALSE(press('1'));
}

class KeyboardFreePlay : public PianoSceneFixture {
protected:
    void TearDown() override {
        keys_.reset();
        PianoSceneFixture::TearDown();
    }
    // A small frame: the keys aim at the pieces wherever the view maps them,
    // and frames cost less to draw.
    void start(int instrument) {
        launch(kFrameSize);
        director()->replaceScene(PianoMovePlayScene::createScene());
        frames(1);
        scene = dynamic_cast<PianoMovePlayScene*>(screen());
        ASSERT_NE(scene, nullptr) << screenType();
        if (instrument != 1) switchTo(instrument);
        keys_ = std::make_unique<KeyboardPlay>();
        engine::Journal::clear();
    }
    // Down for two frames, up, two frames.
    static void strike(char c) {
        EXPECT_TRUE(press(c)) << c;
        frames(2);
        EXPECT_TRUE(release(c)) << c;
        frames(2);
    }
    std::unique_ptr<KeyboardPlay> keys_;
};

struct InstrumentCase {
    const char* name;
    int instrument;
    int pieces;  // 8 keys or bars, 10 drums
};
std::ostream& operator<<(std::ostream& os, const InstrumentCase& c) { return os << c.name; }

class KeyboardInstrument : public KeyboardFreePlay, public ::testing::WithParamInterface<InstrumentCase> {};

TEST_P(KeyboardInstrument, EachKeyPlaysItsPieceAndNothingElse) {
    const InstrumentCase& c = GetParam();
    start(c.instrument);
    const std::string digits = "1234567890", row = "asdfghjk";
    std::vector<std::string> expected;
    for (int n = 1; n <= 10; ++n) {
        const char d = digits[n - 1];
        if (n <= c.pieces) {
            strike(d);
            expected.push_back(note(c.instrument, n));
        } else {
            // Keys 9 and 10 are parked off-screen on the piano and the xylophone.
            EXPECT_FALSE(press(d)) << d;
            frames(2);
            EXPECT_FALSE(release(d)) << d;
        }
    }
    for (int n = 1; n <= 8; ++n) {
        strike(row[n - 1]);
        expected.push_back(note(c.instrument, n));
    }
    EXPECT_EQ(notes(), expected);
    // Only pieces were touched: no click, no switch, no scene left.
    EXPECT_TRUE(events("effect", "file", "btn_1.mp3").empty());
    EXPECT_EQ(WhichObject, c.instrument);
    advance(0.5);  // the back button leaves at the next frame
    EXPECT_EQ(screenType(), "PianoMovePlayScene");
    EXPECT_TRUE(sceneNames().empty());
}

TEST_P(KeyboardInstrument, AKeyPressedAndLetGoBetweenFramesStillSounds) {
    const InstrumentCase& c = GetParam();
    start(c.instrument);
    // Both events arrive in one batch from the window, before any frame:
    // the lift must not reach the screen in the frame of the press (a
    // xylophone bar would lose its note).
    EXPECT_TRUE(press('3'));
    EXPECT_TRUE(release('3'));
    frames(3);
    EXPECT_EQ(notes(), std::vector<std::string>{note(c.instrument, 3)});
    // The finger did lift: the next press plays again.
    EXPECT_TRUE(press('3'));
    frames(2);
    EXPECT_TRUE(release('3'));
    frames(2);
    EXPECT_EQ(notes(), (std::vector<std::string>{note(c.instrument, 3), note(c.instrument, 3)}));
    // In two batches, each delivered as it comes (the window loop does so
    // between frames): the press opens the next frame early, and the lift
    // must still wait until that frame has run.
    EXPECT_TRUE(press('3'));
    director()->deliverTouchesNow();
    EXPECT_TRUE(release('3'));
    director()->deliverTouchesNow();
    frames(3);
    EXPECT_EQ(notes().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Instruments, KeyboardInstrument,
                         ::testing::Values(InstrumentCase{"Piano", 1, 8}, InstrumentCase{"Xylophone", 2, 8},
                                           InstrumentCase{"Drums", 3, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardFreePlay, AHeldKeyStaysLitAndRepeatsNothing) {
    start(1);
    EXPECT_TRUE(press('4'));
    frames(2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(press('4', true));  // the window's key repeat
        frames(1);
    }
    EXPECT_TRUE(press('4'));  // a second press without a release
    frames(2);
    EXPECT_TRUE(scene->pressedKeys[3]->isVisible());
    EXPECT_FALSE(piece(4)->isVisible());
    EXPECT_EQ(notes(), std::vector<std::string>{note(1, 4)});
    EXPECT_TRUE(release('4'));
    frames(2);
    EXPECT_FALSE(scene->pressedKeys[3]->isVisible());
    EXPECT_TRUE(piece(4)->isVisible());
    EXPECT_EQ(piece(4)->getOpacity(), 255);
    EXPECT_FALSE(release('4'));  // already up
}

TEST_F(KeyboardFreePlay, TwoKeysHeldTogetherAreTwoFingers) {
    start(1);
    EXPECT_TRUE(press('2'));
    frames(1);
    EXPECT_TRUE(press('6'));
    frames(1);
    // A second finger takes the lit mark, like on a touch screen.
    EXPECT_TRUE(scene->pressedKeys[5]->isVisible());
    EXPECT_TRUE(release('6'));
    EXPECT_TRUE(release('2'));
    frames(2);
    EXPECT_EQ(notes(), (std::vector<std::string>{note(1, 2), note(1, 6)}));
    for (int m = 0; m < 8; ++m) EXPECT_FALSE(scene->pressedKeys[m]->isVisible()) << m + 1;
}

TEST_F(KeyboardFreePlay, KeysFollowTheInstrumentOnShow) {
    start(1);
    strike('1');
    switchTo(3);
    strike('0');
    switchTo(2);
    strike('k');
    switchTo(1);
    strike('h');
    EXPECT_EQ(notes(), (std::vector<std::string>{note(1, 1), note(3, 10), note(2, 8), note(1, 6)}));
}

TEST_F(KeyboardFreePlay, AKeyNeverPressesAButtonLyingOverItsPiece) {
    start(1);
    // Move the back button and the teddy over keys 1 and 2: those keys must
    // fall silent rather than leave the screen or wiggle the teddy.
    scene->backButton->setPosition(scene->convertToNodeSpace(worldCentre(piece(1))));
    scene->teddy->setPosition(scene->convertToNodeSpace(worldCentre(piece(2))));
    frames(1);
    for (char c : std::string("12")) {
        EXPECT_FALSE(press(c)) << c;
        frames(2);
        EXPECT_FALSE(release(c)) << c;
    }
    strike('8');  // far from both: still plays
    advance(0.5);
    EXPECT_EQ(notes(), std::vector<std::string>{note(1, 8)});
    EXPECT_EQ(scene->teddy->getNumberOfRunningActions(), 0);
    EXPECT_EQ(screenType(), "PianoMovePlayScene");
    EXPECT_TRUE(sceneNames().empty());
}

TEST_F(KeyboardFreePlay, OtherKeysAreLeftToTheWindow) {
    start(1);
    for (Key k : {Key::F11, Key::Escape, keyOfChar('q'), keyOfChar(' '), Key::Unknown}) {
        EXPECT_FALSE(press(k));
        frames(1);
        EXPECT_FALSE(release(k));
    }
    frames(2);
    EXPECT_TRUE(notes().empty());
    EXPECT_TRUE(engine::Journal::eventsOf("effect").empty());
}

class KeyboardPlayAlong : public GameFixture {
protected:
    void TearDown() override {
        keys_.reset();
        GameFixture::TearDown();
    }
    PianoSelectedPlayScene* open(int song) {
        launch(kFrameSize);
        WhichRams = song;
        TotalTap = SongNoteCount(song);
        WhichLevel = 2;
        director()->replaceScene(PianoSelectedPlayScene::createScene());
        frames(1);
        keys_ = std::make_unique<KeyboardPlay>();
        engine::Journal::clear();
        return dynamic_cast<PianoSelectedPlayScene*>(screen());
    }
    std::unique_ptr<KeyboardPlay> keys_;
};

TEST_F(KeyboardPlayAlong, KeysPressTheSongKeysInGuidedPlay) {
    const int song = 1;
    PianoSelectedPlayScene* s = open(song);
    ASSERT_NE(s, nullptr);
    // The scene's quiet start: a key is a touch like any other and goes unheard.
    EXPECT_TRUE(press('1'));
    frames(1);
    EXPECT_TRUE(release('1'));
    advance(5.5);
    ASSERT_TRUE(s->inputEnabled);
    EXPECT_TRUE(notes().empty());

    // Every other note on the home row, the rest on the digits; a wrong key
    // first each time, which flashes without a sound.
    const std::string row = "asdfghjk";
    const int count = std::min(SongNoteCount(song), 6);
    std::vector<std::string> expected;
    for (int i = 1; i <= count; ++i) {
        const int k = SongNote(song, i);
        ASSERT_EQ(s->expectedKey, k) << "note " << i;
        const int wrong = k == 8 ? 1 : k + 1;
        EXPECT_TRUE(press(char('0' + wrong)));
        frames(1);
        EXPECT_TRUE(release(char('0' + wrong)));
        frames(1);
        const char c = i % 2 ? char('0' + k) : row[k - 1];
        EXPECT_TRUE(press(c));
        frames(1);
        EXPECT_TRUE(release(c));
        expected.push_back(note(1, k));
        advance(0.3);  // the next key is shown 0.2 s after a right one
    }
    EXPECT_EQ(notes(), expected);
    EXPECT_EQ(s->guideStep, count + 1);
    // Keys 9 and 0 have no song key; nothing pressed the buttons.
    EXPECT_FALSE(press('9'));
    EXPECT_FALSE(press('0'));
    EXPECT_TRUE(events("effect", "file", "btn_1.mp3").empty());
    EXPECT_EQ(screenType(), "PianoSelectedPlayScene");
}

TEST_F(KeyboardPlayAlong, KeysMeanNothingOnOtherScreens) {
    launch(kFrameSize);
    keys_ = std::make_unique<KeyboardPlay>();
    engine::Journal::clear();
    for (char c : std::string("1234567890asdfghjk")) {
        EXPECT_FALSE(press(c)) << c;
        frames(1);
        EXPECT_FALSE(release(c)) << c;
    }
    advance(1.0);
    EXPECT_EQ(screenType(), "MainScreen");
    EXPECT_TRUE(engine::Journal::eventsOf("effect").empty());
}

}  // namespace
