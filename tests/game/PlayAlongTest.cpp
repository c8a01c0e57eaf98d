// The play-along scene driven like a player: the quiet first 5 s, guided play
// key by key with its marks and restarts, the demonstration with the song's
// rhythm and its stop, the instrument choice, the title and the birds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "PianoSelectedPlayScene.h"
#include "PlayAlongKeys.h"
#include "SongBook.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/skeleton/SkeletonAnimation.h"

using engine::Vec2;

namespace {

// Timings are judged to one frame, plus a hair for float sums.
constexpr double kTol = 1.0 / 60.0 + 1e-6;

// Fixture for the tests below. open() sets the song globals, shows the scene and takes its journal
// time as the zero point, and openAndStart() waits on from there until a key is marked. Tests then
// drive the scene with touches and compare two sources: the scene's own nodes and flags, and the
// timed journal of effects and log lines. Deadlines are mostly checked from both sides, two frames
// before and one frame after, so an event that comes early fails as well as one that comes late.
class PlayAlong : public GameFixture {
protected:
    // Launches, then opens the play-along scene of `song` the way the song
    // list leaves it (song number and note count set). Returns the scene.
    PianoSelectedPlayScene* open(int song) {
        launch();
        // The globals are set before createScene(), as the song list would have done by then; the
        // scene is given no song number as an argument.
        WhichRams = song;
        TotalTap = SongNoteCount(song);
        WhichLevel = 2;
        director()->replaceScene(PianoSelectedPlayScene::createScene());
        frames(1);
        // A failed cast is only an EXPECT here, since gtest's ASSERT macros need a function that
        // returns void. The null goes back to the caller, so each test asserts the pointer before
        // it uses it.
        auto* s = dynamic_cast<PianoSelectedPlayScene*>(screen());
        EXPECT_NE(s, nullptr);
        const auto shown = events("scene", "name", "PianoSelectedPlayScene");
        EXPECT_EQ(shown.size(), 1u);
        // The time comes from the journal's scene event rather than from now(), which is already a
        // frame later. now() only stands in when the event is missing, and the size check has
        // failed the test by then.
        shownAt_ = shown.empty() ? now() : shown.back().t;
        return s;
    }
    // Opens and waits until the first key is marked (5.3 s).
    PianoSelectedPlayScene* openAndStart(int song) {
        PianoSelectedPlayScene* s = open(song);
        if (s) advanceTo(shownAt_ + 5.3 + kTol);
        return s;
    }
    // Takes an absolute time and does nothing when it has already passed. Tests aim at a fixed
    // start plus an offset, so the frames used up by taps in between do not push the later checks
    // back.
    static void advanceTo(double t) {
        if (t > now()) advance(t - now());
    }
    double shownAt() const { return shownAt_; }

    // The key under the blinking frame, 0 when it is parked.
    static int markedKey(const PianoSelectedPlayScene* s) {
        // The comparison is exact: the frame counts as marking a key only when it stands on
        // precisely the point KeyPosition() gives. A parked frame matches none of the eight and
        // falls through to 0.
        for (int k = 1; k <= 8; ++k)
            if (s->keyHighlight->getPosition() == PianoSelectedPlayScene::KeyPosition(k)) return k;
        return 0;
    }
    // Presses key k: touch-down, one frame; the press has been judged on return.
    static void press(const PianoSelectedPlayScene* s, int k) {
        // Keys are numbered from 1 but stored from 0. No frame runs after the lift, so now() on
        // return is still the time of the frame that judged the touch-down, and tests use it as
        // the time of the press.
        const Vec2 at = worldCentre(s->keys[k - 1]);
        touchDesign(engine::TouchPhase::Began, at.x, at.y);
        frames(1);
        touchDesign(engine::TouchPhase::Ended, at.x, at.y);
    }
    // Note effects ("%d_%d.mp3" of an instrument) from time t on.
    static std::vector<engine::JournalEvent> notesSince(double t) {
        // A note name has one digit for the instrument and one for the key: "1_5.mp3" is 7
        // characters with '_' at index 1 and ".mp3" from index 3. The button click "btn_1.mp3" has
        // 9 and is left out. The length is tested first, so the indexing after it stays in range.
        std::vector<engine::JournalEvent> out;
        for (const auto& e : eventsSince(t, "effect")) {
            const std::string f = e.getString("file");
            if (f.size() == 7 && f[1] == '_' && f.substr(3) == ".mp3") out.push_back(e);
        }
        return out;
    }
    static std::string noteFile(int instrument, int key) {
        return std::to_string(instrument) + "_" + std::to_string(key) + ".mp3";
    }
    // Counts over the whole journal since launch, so a test takes the number before and after an
    // action and compares the two.
    static int clicks() { return int(events("effect", "file", "btn_1.mp3").size()); }
    static std::vector<double> overTimes() {
        std::vector<double> out;
        for (const auto& e : events("log", "text", "Over")) out.push_back(e.t);
        return out;
    }
    // Alpha of bird k's symbol slot s (1..3).
    static float symbolAlpha(PianoSelectedPlayScene* scene, int k, int s) {
        // A missing slot gives -1, which no real alpha equals, so it cannot pass for a hidden
        // symbol (0) or a shown one (1).
        engine::SkeletonAnimation::Slot* slot =
            scene->birds[k - 1]->findSlot("music_symbol" + std::to_string(s));
        return slot ? slot->color.a : -1.0f;
    }
    // Only a symbol at full alpha counts; one that is partly faded, or whose slot is missing, does
    // not.
    static int visibleSymbols(PianoSelectedPlayScene* scene, int k) {
        int n = 0;
        for (int s = 1; s <= 3; ++s) n += symbolAlpha(scene, k, s) == 1.0f ? 1 : 0;
        return n;
    }

private:
    // Journal time at which the scene was shown, set by open(); the 5 s and 5.3 s deadlines are
    // measured from it.
    double shownAt_ = 0.0;
};

// Checks the state right after opening, one frame in, before any input is accepted. Positions are
// those in the scene's own coordinates, so the 0.85 scale checked at the end does not enter into
// them.
TEST_F(PlayAlong, BuildsTheStageForTheChosenSong) {
    PianoSelectedPlayScene* s = open(13);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->titleLabel->getString(), "ABC SONG");
    EXPECT_EQ(s->titleLabel->getParent(), s->titlePlate);
    EXPECT_EQ(WhichLevel, 2);
    EXPECT_EQ(WhichObject, 1);
    const auto volumes = events("music-volume");
    ASSERT_FALSE(volumes.empty());
    // The last volume event counts, so the music must end up silent whatever was set earlier. The
    // default of -1 makes an event without a value fail instead of passing as 0.
    EXPECT_EQ(volumes.back().getNumber("value", -1), 0.0);
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE("key " + std::to_string(k));
        EXPECT_EQ(s->keys[k - 1]->getFileName(), "btn_songs" + std::to_string(k) + ".png");
        EXPECT_EQ(s->keys[k - 1]->getTag(), PianoSelectedPlayScene::kKeyReady);
        EXPECT_NEAR(s->keys[k - 1]->getPositionX(), testsupport::kPlayAlongKeyX[k - 1], 1e-3);
        EXPECT_NEAR(s->keys[k - 1]->getPositionY(), testsupport::kPlayAlongKeyY, 1e-3);
        EXPECT_EQ(s->birds[k - 1]->getSkin(), "skin_" + std::to_string(k));
        // The birds stand 115 apart from x = 0, so bird 8 is at 115 * 7 = 805.
        EXPECT_EQ(s->birds[k - 1]->getPosition(), Vec2(115.0f * float(k - 1), -70.0f));
        EXPECT_EQ(s->birds[k - 1]->currentAnimation(0), "animation1");
    }
    // The piano shows its pressed picture from the start because instrument 1 is the default
    // choice; the xylophone shows the normal one.
    EXPECT_EQ(s->pianoOption->getFileName(), "btn_piano_option_press.png");
    EXPECT_EQ(s->xylophoneOption->getFileName(), "btn_xylophone_option.png");
    EXPECT_EQ(s->playButton->getFileName(), "btn_play.png");
    EXPECT_EQ(s->playButton->getTag(), PianoSelectedPlayScene::kPlayIdle);
    // The left-hand buttons are moved 88 outwards to the left and the right-hand ones 88 to the
    // right: the back button ends at 84.758 - 88 = -3.242, the xylophone at 939.088 + 88 =
    // 1027.088.
    EXPECT_NEAR(s->backButton->getPositionX(), 84.758f - 88.0f, 1e-3);
    EXPECT_NEAR(s->pianoOption->getPositionX(), 808.933f + 88.0f, 1e-3);
    EXPECT_NEAR(s->xylophoneOption->getPositionX(), 939.088f + 88.0f, 1e-3);
    EXPECT_NEAR(s->playButton->getPositionX(), 214.912f - 88.0f, 1e-3);
    EXPECT_EQ(s->getScaleX(), 0.85f);
    EXPECT_EQ(markedKey(s), 0);
}

struct TitleCase {
    int song;
    const char* title;
};
// gtest finds this overload by the argument's type and uses it to print the parameter in its
// messages; without it the struct would appear as raw bytes. It has to stay in the same namespace
// as TitleCase.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << "song " << c.song << " " << c.title; }

class PlayAlongTitle : public PlayAlong, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(PlayAlongTitle, PlateShowsTheSongsTitle) {
    PianoSelectedPlayScene* s = open(GetParam().song);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->titleLabel->getString(), GetParam().title);
}

// The lambda turns the song number into the test's name suffix, such as "song13". gtest accepts
// only letters, digits and underscores there, and the suffixes must differ, so the title itself
// would not do.
INSTANTIATE_TEST_SUITE_P(Songs, PlayAlongTitle,
                         ::testing::Values(TitleCase{1, "TWINKLE TWINKLE"}, TitleCase{6, "MY H AT"},
                                           TitleCase{13, "ABC SONG"}, TitleCase{31, "HEAD, SHOULDERS"}),
                         [](const auto& info) { return "song" + std::to_string(info.param.song); });

// Taps all four buttons and all eight keys while input is still closed. At two frames a tap that
// is 24 frames or 0.4 s, so the round ends near 4.9 s, just inside the quiet time; more controls
// would need an earlier start.
TEST_F(PlayAlong, NothingReactsInTheFirstFiveSeconds) {
    PianoSelectedPlayScene* s = open(1);
    ASSERT_NE(s, nullptr);
    advanceTo(shownAt() + 4.5);  // twelve taps of two frames each follow
    std::vector<const engine::Node*> controls = {s->backButton, s->pianoOption, s->xylophoneOption,
                                                 s->playButton};
    for (const engine::Sprite* key : s->keys) controls.push_back(key);
    const size_t effectsBefore = events("effect").size();
    for (const engine::Node* n : controls) tapNode(n);
    // No new effect at all is allowed, which covers the button click as well as the notes.
    EXPECT_EQ(events("effect").size(), effectsBefore);
    EXPECT_EQ(screenType(), "PianoSelectedPlayScene");
    EXPECT_EQ(WhichObject, 1);
    EXPECT_EQ(s->xylophoneOption->getFileName(), "btn_xylophone_option.png");
    EXPECT_EQ(s->playButton->getTag(), PianoSelectedPlayScene::kPlayIdle);
    for (const engine::Sprite* key : s->keys) EXPECT_EQ(key->getNumberOfRunningActions(), 0);
    EXPECT_FALSE(s->inputEnabled);

    // Past 5 s the same buttons answer.
    advanceTo(shownAt() + 5.05);
    EXPECT_TRUE(s->inputEnabled);
    tapNode(s->xylophoneOption);
    EXPECT_EQ(WhichObject, 2);
}

class FirstMark : public PlayAlong, public ::testing::WithParamInterface<int> {};

// The mark must be absent two frames before 5.3 s and present one frame after it. Frame, expected
// key, bird animation and symbol are checked together, since they should all change in the same
// step.
TEST_P(FirstMark, FirstKeyIsMarkedFiveAndAThirdSecondsIn) {
    const int song = GetParam();
    PianoSelectedPlayScene* s = open(song);
    ASSERT_NE(s, nullptr);
    const int first = SongNote(song, 1);
    advanceTo(shownAt() + 5.3 - 2 * kFrame);
    EXPECT_EQ(markedKey(s), 0);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(visibleSymbols(s, k), 0) << k;
    advanceTo(shownAt() + 5.3 + kTol);
    EXPECT_EQ(markedKey(s), first);
    EXPECT_EQ(s->expectedKey, first);
    EXPECT_EQ(s->birds[first - 1]->currentAnimation(0), "animation2");
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(visibleSymbols(s, k), k == first ? 1 : 0) << k;
    // The frame blinks where it stands.
    std::vector<uint8_t> seen;
    // 40 frames are two thirds of a second, long enough to catch the frame both fully hidden (0)
    // and fully shown (255). The position is checked again afterwards, so blinking must not move
    // it.
    for (int i = 0; i < 40; ++i) {
        frames(1);
        seen.push_back(s->keyHighlight->getOpacity());
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), 0), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 255), seen.end());
    EXPECT_EQ(markedKey(s), first);
}

INSTANTIATE_TEST_SUITE_P(Songs, FirstMark, ::testing::Values(1, 2, 4, 11),
                         [](const auto& info) { return "song" + std::to_string(info.param); });

// A wrong key leaves the guide where it was: no note, same mark, same expected key, same step.
// Only the pressed key's picture changes for a moment.
TEST_F(PlayAlong, WrongKeyFlashesWithoutSound) {
    PianoSelectedPlayScene* s = openAndStart(1);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(markedKey(s), 1);
    const double t = now();
    press(s, 5);
    EXPECT_TRUE(notesSince(t).empty());
    EXPECT_EQ(markedKey(s), 1);
    EXPECT_EQ(s->expectedKey, 1);
    EXPECT_EQ(s->guideStep, 1);
    // Pressed picture from 0.1 s to 0.2 s after the press, then back.
    advanceTo(t + 0.15);
    EXPECT_EQ(s->keys[4]->getFileName(), "btn_songs5_press.png");
    advanceTo(t + 0.35);
    EXPECT_EQ(s->keys[4]->getFileName(), "btn_songs5.png");
    EXPECT_TRUE(notesSince(t).empty());
    EXPECT_EQ(markedKey(s), 1);
    // The lift is logged in the layer's coordinates: the key's own centre.
    const Vec2 p = s->keys[4]->getPosition();
    char line[64];
    // Touches are sent in world coordinates, but the logged text must hold the key's position
    // inside the layer, rounded to whole numbers. Logging the raw touch point would give other
    // numbers because the layer is scaled.
    std::snprintf(line, sizeof line, "Vec2(%.0f, %.0f)", p.x, p.y);
    EXPECT_TRUE(logContains(line)) << line;
}

TEST_F(PlayAlong, RightKeySoundsAtOnceAndTheNextIsMarkedAFifthLater) {
    PianoSelectedPlayScene* s = openAndStart(2);
    ASSERT_NE(s, nullptr);
    const int first = SongNote(2, 1);
    const int second = SongNote(2, 2);
    ASSERT_EQ(markedKey(s), first);
    press(s, first);
    // press() returns in the frame that judged the touch, so this is also the note's journal time.
    // That is why the tolerance below is 1e-9 and not a whole frame.
    const double pressedAt = now();
    auto notes = notesSince(pressedAt);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].getString("file"), noteFile(1, first));
    EXPECT_NEAR(notes[0].t, pressedAt, 1e-9);
    EXPECT_EQ(markedKey(s), 0);

    // Inside the 0.2 s the played key is deaf and another key only flashes.
    frames(3);
    // Three frames of waiting and one for each press put both extra presses within five frames,
    // about 0.08 s, of the first. They must neither sound nor delay the next mark, whose deadline
    // is still counted from pressedAt.
    press(s, first);
    // Picks a neighbour that is always a valid key and never the played one: 8 gives 7, 3 gives 4.
    const int other = first == 8 ? 7 : first + 1;
    press(s, other);
    EXPECT_EQ(notesSince(pressedAt).size(), 1u);
    EXPECT_EQ(markedKey(s), 0);

    advanceTo(pressedAt + 0.2 - 2 * kFrame);
    EXPECT_EQ(markedKey(s), 0);
    advanceTo(pressedAt + 0.2 + kTol);
    EXPECT_EQ(markedKey(s), second);
    EXPECT_EQ(s->guideStep, 2);
}

struct RestartCase {
    const char* name;
    double extraPressAfter;  // < 0: none
};
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class Restart : public PlayAlong, public ::testing::WithParamInterface<RestartCase> {};

// Plays song 1 to its end; the restart comes 1.0 s after the last press and
// marks key 1 0.3 s after that.
TEST_P(Restart, ComesOneSecondAfterTheLastPress) {
    PianoSelectedPlayScene* s = openAndStart(1);
    ASSERT_NE(s, nullptr);
    const double startedAt = now();
    // The loop waits 0.2 s plus a frame after every press but the last, so the next mark is up
    // before it is checked. The last press has no wait, which leaves now() at the moment the pause
    // begins.
    for (int i = 1; i <= TotalTap; ++i) {
        ASSERT_EQ(markedKey(s), SongNote(1, i)) << "note " << i;
        press(s, SongNote(1, i));
        if (i < TotalTap) advance(0.2 + kTol);
    }
    double lastPress = now();
    EXPECT_FALSE(s->guideActive);
    EXPECT_EQ(markedKey(s), 0);
    const auto notes = notesSince(startedAt);
    ASSERT_EQ(int(notes.size()), SongNoteCount(1));
    for (int i = 1; i <= SongNoteCount(1); ++i)
        EXPECT_EQ(notes[i - 1].getString("file"), noteFile(1, SongNote(1, i)));

    // With the extra press the deadline moves: about 0.6 s into the pause plus a frame for the
    // press, then a full second, puts the restart near 1.62 s after the song's last note. The
    // checks below would fail if the pause still ran from that note.
    if (GetParam().extraPressAfter >= 0) {
        advanceTo(lastPress + GetParam().extraPressAfter);
        press(s, 3);
        lastPress = now();
        // No key is expected until the restart: the press only flashes.
        EXPECT_TRUE(notesSince(lastPress).empty());
        EXPECT_GT(s->keys[2]->getNumberOfRunningActions(), 0);
    }
    // The restart has two stages that are checked apart: the guide becomes active at 1.0 s with no
    // key marked yet, and the mark follows at 1.3 s.
    advanceTo(lastPress + 1.0 - 2 * kFrame);
    EXPECT_FALSE(s->guideActive);
    advanceTo(lastPress + 1.0 + kTol);
    EXPECT_TRUE(s->guideActive);
    EXPECT_EQ(markedKey(s), 0);
    advanceTo(lastPress + 1.3 - 2 * kFrame);
    EXPECT_EQ(markedKey(s), 0);
    advanceTo(lastPress + 1.3 + kTol);
    EXPECT_EQ(markedKey(s), 1);
    EXPECT_TRUE(s->guideActive);
    EXPECT_EQ(s->guideStep, 1);
}

INSTANTIATE_TEST_SUITE_P(Pauses, Restart,
                         ::testing::Values(RestartCase{"untouched", -1.0},
                                           RestartCase{"pressed_in_the_pause", 0.6}),
                         [](const auto& info) { return std::string(info.param.name); });

// The demonstration keeps the song's rhythm: each note follows the last
// after its timing + 0.45 s (0.25 s for a timing of 0), and the end marker is
// read one more step after the last note, without drifting over a long song.
class Demonstration : public PlayAlong, public ::testing::WithParamInterface<int> {};

// Works out from the song book when each note should fall and holds the journal against it. For
// example, a timing of 0.07 gives a step of 0.07 + 0.45 = 0.52 s.
TEST_P(Demonstration, SoundsEveryNoteInTheSongsRhythm) {
    const int song = GetParam();
    PianoSelectedPlayScene* s = openAndStart(song);
    ASSERT_NE(s, nullptr);
    const int count = SongNoteCount(song);
    double expectedSpan = 0.0;
    for (int i = 1; i <= count; ++i) {
        const float d = SongTiming(song, i);
        expectedSpan += d != 0.0f ? double(d) + 0.45 : 0.25;
    }
    const double t = now();
    tapNode(s->playButton);
    EXPECT_EQ(s->playButton->getFileName(), "btn_stop.png");
    EXPECT_EQ(s->playButton->getTag(), PianoSelectedPlayScene::kPlayDemo);
    // The extra 0.1 s covers the frames of the tap and the rounding to frames, yet ends well
    // before guided play resumes, so the button and demo flags are still those of a finished
    // demonstration.
    advance(expectedSpan + 0.1);
    ASSERT_EQ(overTimes().size(), 1u);

    const auto notes = notesSince(t);
    ASSERT_EQ(int(notes.size()), count);
    // Due times are summed from the first note heard and never reset to a later one. Small delays
    // would therefore add up and show: even the last note has to be within one frame of its ideal
    // time.
    double due = notes[0].t;
    for (int i = 1; i <= count; ++i) {
        SCOPED_TRACE("note " + std::to_string(i));
        EXPECT_EQ(notes[i - 1].getString("file"), noteFile(1, SongNote(song, i)));
        EXPECT_NEAR(notes[i - 1].t, due, kTol);
        const float d = SongTiming(song, i);
        due += d != 0.0f ? double(d) + 0.45 : 0.25;
    }
    // The span includes the last note's own step, so "Over" must come one step after that note and
    // not together with it.
    EXPECT_NEAR(overTimes().front() - notes[0].t, expectedSpan, kTol);
    EXPECT_EQ(s->playButton->getFileName(), "btn_play.png");
    EXPECT_EQ(s->playButton->getTag(), PianoSelectedPlayScene::kPlayIdle);
    EXPECT_FALSE(s->demoPlaying);
}

INSTANTIATE_TEST_SUITE_P(Songs, Demonstration, ::testing::Values(8, 19),
                         [](const auto& info) { return "song" + std::to_string(info.param); });

TEST_F(PlayAlong, DemonstrationOfSong1EndsAfter23_49sAndGuidedPlayResumes) {
    PianoSelectedPlayScene* s = openAndStart(1);
    ASSERT_NE(s, nullptr);
    const double t = now();
    tapNode(s->playButton);
    // During a demonstration the instrument not in use is dimmed to 150 while the chosen one stays
    // at 255; both are full again once it is over.
    EXPECT_EQ(s->xylophoneOption->getOpacity(), 150);
    EXPECT_EQ(s->pianoOption->getOpacity(), 255);
    advance(23.6);
    const auto notes = notesSince(t);
    ASSERT_EQ(notes.size(), 42u);
    ASSERT_EQ(overTimes().size(), 1u);
    const double over = overTimes().front();
    EXPECT_NEAR(over - notes.front().t, 23.49, kTol);
    EXPECT_EQ(s->xylophoneOption->getOpacity(), 255);
    // The last note was key 1 too: what shows the new mark is the restart at
    // 0.5 s and bird 1 starting over at 0.8 s.
    advanceTo(over + 0.5 - 2 * kFrame);
    EXPECT_FALSE(s->guideActive);
    advanceTo(over + 0.8 - 2 * kFrame);
    EXPECT_TRUE(s->guideActive);
    // Bird 1 has been playing since the last note, so its track time is well past 0.5 s here. It
    // must fall to nearly zero within the next three frames, which shows that the animation was
    // started afresh.
    EXPECT_GT(s->birds[0]->trackTime(0), 0.5f);
    advanceTo(over + 0.8 + kTol);
    EXPECT_EQ(markedKey(s), 1);
    EXPECT_EQ(s->birds[0]->currentAnimation(0), "animation2");
    EXPECT_LT(s->birds[0]->trackTime(0), 2 * kTol);
    EXPECT_EQ(s->expectedKey, 1);
    EXPECT_EQ(visibleSymbols(s, 1), 1);
    EXPECT_EQ(notesSince(t).size(), 42u);
}

TEST_F(PlayAlong, DemonstrationLightsEachKeyForItsTiming) {
    PianoSelectedPlayScene* s = openAndStart(1);
    ASSERT_NE(s, nullptr);
    tapNode(s->playButton);
    // Song 1 starts 1 1 5: key 1 is pressed, then shows normal again after 0.07 s.
    EXPECT_EQ(s->keys[0]->getFileName(), "btn_songs1_press.png");
    EXPECT_EQ(markedKey(s), 1);
    EXPECT_EQ(visibleSymbols(s, 1), 1);
    advance(0.2);
    EXPECT_EQ(s->keys[0]->getFileName(), "btn_songs1.png");
    // The third note is due two steps of 0.07 + 0.45 = 0.52 s after the first, that is at 1.04 s;
    // the 0.2 s already run is taken off. One frame more makes sure the note has begun, while its
    // 0.07 s of pressed picture still lasts.
    advance(0.52 * 2 - 0.2 + kTol);
    EXPECT_EQ(markedKey(s), 5);
    EXPECT_EQ(s->keys[4]->getFileName(), "btn_songs5_press.png");
    // The child's keys are ignored meanwhile.
    const size_t notes = notesSince(0).size();
    // Key 5 is the very key that is marked, so it would sound if the child's input counted. The
    // two frames used here are far shorter than a step, so the demonstration adds no note of its
    // own.
    press(s, 5);
    frames(1);
    EXPECT_EQ(notesSince(0).size(), notes);
}

TEST_F(PlayAlong, StopSilencesTheDemonstrationAndMarksKey1AThirdLater) {
    PianoSelectedPlayScene* s = openAndStart(1);
    ASSERT_NE(s, nullptr);
    tapNode(s->playButton);
    advance(3.0);
    const size_t before = notesSince(0).size();
    ASSERT_GT(before, 3u);
    const Vec2 at = worldCentre(s->playButton);
    // The touch is sent by hand instead of with tapNode() so that stoppedAt is the frame in which
    // the touch-down took effect; the 0.3 s runs from there.
    touchDesign(engine::TouchPhase::Began, at.x, at.y);
    frames(1);
    const double stoppedAt = now();
    touchDesign(engine::TouchPhase::Ended, at.x, at.y);
    EXPECT_EQ(s->playButton->getFileName(), "btn_play.png");
    EXPECT_EQ(s->playButton->getTag(), PianoSelectedPlayScene::kPlayIdle);
    EXPECT_EQ(s->pianoOption->getOpacity(), 255);
    EXPECT_EQ(s->xylophoneOption->getOpacity(), 255);
    EXPECT_EQ(markedKey(s), 0);
    advanceTo(stoppedAt + 0.3 - 2 * kFrame);
    EXPECT_EQ(markedKey(s), 0);
    advanceTo(stoppedAt + 0.3 + kTol);
    EXPECT_EQ(markedKey(s), 1);
    // Three more seconds would hold several notes if the demonstration were still running. A
    // stopped one must also leave out the "Over" line that a finished one logs.
    advance(3.0);
    EXPECT_EQ(notesSince(0).size(), before);
    EXPECT_TRUE(overTimes().empty());
}

// The choice has to reach both ways of sounding a note, the child's press and the demonstration,
// and has to be reversible after a stop.
TEST_F(PlayAlong, XylophoneChoiceMovesNotesToInstrument2) {
    PianoSelectedPlayScene* s = openAndStart(1);
    ASSERT_NE(s, nullptr);
    tapNode(s->xylophoneOption);
    EXPECT_EQ(WhichObject, 2);
    EXPECT_EQ(s->pianoOption->getFileName(), "btn_piano_option.png");
    EXPECT_EQ(s->xylophoneOption->getFileName(), "btn_xylophone_option_press.png");
    double t = now();
    press(s, 1);
    auto notes = notesSince(t);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].getString("file"), "2_1.mp3");

    // Lets the next key be marked before the demonstration starts. Taking t afterwards keeps the
    // note just pressed out of the next list, which must begin again at the song's first note
    // although guided play had moved on.
    advance(0.3);
    t = now();
    tapNode(s->playButton);
    EXPECT_EQ(s->pianoOption->getOpacity(), 150);
    EXPECT_EQ(s->xylophoneOption->getOpacity(), 255);
    advance(2.0);
    notes = notesSince(t);
    ASSERT_GE(notes.size(), 3u);
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(notes[i].getString("file"), noteFile(2, SongNote(1, int(i) + 1)));

    // Back on the piano after a stop.
    tapNode(s->playButton);
    advance(0.3);
    tapNode(s->pianoOption);
    EXPECT_EQ(WhichObject, 1);
    EXPECT_EQ(s->pianoOption->getFileName(), "btn_piano_option_press.png");
    advance(0.3);
    ASSERT_EQ(s->expectedKey, 1);
    t = now();
    press(s, 1);
    notes = notesSince(t);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].getString("file"), "1_1.mp3");
}

TEST_F(PlayAlong, InstrumentButtonsIgnorePressesDuringADemonstration) {
    PianoSelectedPlayScene* s = openAndStart(1);
    ASSERT_NE(s, nullptr);
    tapNode(s->playButton);
    advance(0.5);
    // Counted after the play button was tapped, so only the two instrument taps can change the
    // number.
    const int clicksBefore = clicks();
    tapNode(s->xylophoneOption);
    advance(0.2);
    tapNode(s->pianoOption);
    EXPECT_EQ(clicks(), clicksBefore);
    EXPECT_EQ(WhichObject, 1);
    EXPECT_EQ(s->pianoOption->getFileName(), "btn_piano_option_press.png");
    EXPECT_EQ(s->xylophoneOption->getFileName(), "btn_xylophone_option.png");
    EXPECT_EQ(s->xylophoneOption->getOpacity(), 150);
    EXPECT_EQ(s->xylophoneOption->getNumberOfRunningActions(), 0);
    EXPECT_EQ(s->pianoOption->getNumberOfRunningActions(), 0);
    // Runs on for a while so that the check also covers notes played after the ignored taps; a
    // switch that took effect late would show up as a file starting with '2'.
    advance(2.0);
    for (const auto& n : notesSince(0)) EXPECT_EQ(n.getString("file")[0], '1');
}

TEST_F(PlayAlong, SlidingOntoTheExpectedKeyPressesIt) {
    PianoSelectedPlayScene* s = openAndStart(1);
    ASSERT_NE(s, nullptr);
    const double t = now();
    // Down on key 4 (a wrong key), then slide left across key 3 and 2 to key 1.
    const Vec2 from = worldCentre(s->keys[3]);
    touchDesign(engine::TouchPhase::Began, from.x, from.y);
    frames(1);
    // One frame after each move lets every key on the way be judged separately. Keys 4, 3 and 2
    // are wrong and only flash; key 1 is expected and gives the single note.
    for (int k = 3; k >= 1; --k) {
        const Vec2 at = worldCentre(s->keys[k - 1]);
        touchDesign(engine::TouchPhase::Moved, at.x, at.y);
        frames(1);
    }
    touchDesign(engine::TouchPhase::Ended, worldCentre(s->keys[0]).x, worldCentre(s->keys[0]).y);
    frames(1);
    const auto notes = notesSince(t);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].getString("file"), "1_1.mp3");
    for (int k = 1; k <= 4; ++k)
        EXPECT_GT(s->keys[k - 1]->getNumberOfRunningActions(), 0) << "key " << k << " flashed";
    // The step has already moved to 2 although the 0.2 s before the next mark has not passed: it
    // advances with the press, not with the mark.
    EXPECT_EQ(s->guideStep, 2);
}

TEST_F(PlayAlong, ShowingABirdHidesTheOthersSymbols) {
    PianoSelectedPlayScene* s = open(1);
    ASSERT_NE(s, nullptr);
    // Called directly during the quiet time, so nothing but these calls decides which symbols
    // show.
    s->SHowSlot(3);
    EXPECT_EQ(visibleSymbols(s, 3), 1);
    s->SHowSlot(5);
    EXPECT_EQ(visibleSymbols(s, 3), 0);
    EXPECT_EQ(visibleSymbols(s, 5), 1);
    for (int k : {1, 2, 4, 6, 7, 8}) EXPECT_EQ(visibleSymbols(s, k), 0) << k;
    EXPECT_EQ(s->birds[4]->currentAnimation(0), "animation2");
    // By now animation2 has ended on both birds and animation3 has taken over, also on bird 3,
    // whose symbol was hidden in between. Bird 5 keeps its symbol through the change.
    advance(4.5);  // guided play marks no key before 5.3 s
    EXPECT_EQ(s->birds[4]->currentAnimation(0), "animation3");
    EXPECT_EQ(s->birds[2]->currentAnimation(0), "animation3");
    EXPECT_EQ(visibleSymbols(s, 5), 1);
    // No key: every symbol hides, no bird starts.
    s->SHowSlot(0);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(visibleSymbols(s, k), 0) << k;
    // Bird 1 still plays what it was built with, so 0 is not taken for the first bird.
    EXPECT_EQ(s->birds[0]->currentAnimation(0), "animation1");
}

TEST_F(PlayAlong, BackStopsADemonstrationAndReturnsToTheSongList) {
    PianoSelectedPlayScene* s = openAndStart(1);
    ASSERT_NE(s, nullptr);
    tapNode(s->playButton);
    advance(1.0);
    tapNode(s->backButton);
    // Taken after the tap, so notes of the demonstration before it do not count. From here the
    // test reads only the journal and the current screen, not s, because its scene is being
    // replaced.
    const double leftAt = now();
    EXPECT_FALSE(events("stop-all-effects").empty());
    frames(2);
    EXPECT_EQ(screenType(), "SelectSongScreen");
    advance(2.0);
    EXPECT_TRUE(notesSince(leftAt).empty());
}

}  // namespace
