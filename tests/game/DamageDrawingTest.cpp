// Frames drawn only where the picture changed, each against the same frame
// drawn whole: a walk through every screen, with taps and a resize, at
// several frame sizes. Any pixel left stale or drawn out of order shows, and
// so does any pixel that opaque quads drawn without blending get wrong.
#include <GLES2/gl2.h>

#include <ostream>
#include <sstream>

#include "AlphabetScreen.h"
#include "FarmAnimal.h"
#include "ForestAnimal.h"
#include "GameFixture.h"
#include "LoadingScreen.h"
#include "MainScreen.h"
#include "NumberScreen.h"
#include "PianoMovePlayScene.h"
#include "PianoSelectedPlayScene.h"
#include "SelectSongScreen.h"
#include "SongBook.h"

using namespace engine;

namespace {

// The name goes into failure messages. create runs when the walk reaches the stop, so the globals
// it sets are in place just before its scene is built.
struct Stop {
    const char* name;
    std::function<Scene*()> create;
};

// Built on the first call and shared by the three walks. It holds functions, not scenes, so each
// walk makes its own scenes.
const std::vector<Stop>& everyScreen() {
    static const std::vector<Stop> stops = {
        {"MainScreen", [] { return MainScreen::createScene(); }},
        {"FreePlayPiano",
         [] {
             // The three free play stops share one scene class and differ in this global alone, so
             // it must be set before createScene.
             WhichObject = 1;
             return PianoMovePlayScene::createScene();
         }},
        {"FreePlayXylophone",
         [] {
             WhichObject = 2;
             return PianoMovePlayScene::createScene();
         }},
        {"FreePlayDrums",
         [] {
             WhichObject = 3;
             return PianoMovePlayScene::createScene();
         }},
        {"SelectSongScreen", [] { return SelectSongScreen::createScene(); }},
        {"AlphabetScreen", [] { return AlphabetScreen::createScene(); }},
        {"FarmAnimal", [] { return FarmAnimal::createScene(); }},
        {"ForestAnimal", [] { return ForestAnimal::createScene(); }},
        {"NumberScreen", [] { return NumberScreen::createScene(); }},
        {"LoadingScreen",
         [] {
             WhichLevel = 1;
             return LoadingScreen::createScene();
         }},
        {"PianoSelectedPlayScene",
         [] {
             WhichRams = 1;
             TotalTap = SongNoteCount(1);
             return PianoSelectedPlayScene::createScene();
         }},
    };
    return stops;
}

struct WalkSize {
    const char* name;
    Size frame, resizedTo;  // the frame changes size halfway through the walk
};

void PrintTo(const WalkSize& w, std::ostream* os) { *os << w.name; }

class DamageDrawing : public GameFixture, public ::testing::WithParamInterface<WalkSize> {
protected:
    // Where the shown frame and a whole redraw differ first, or "".
    static std::string firstDifference(const std::vector<uint8_t>& shown, const std::vector<uint8_t>& whole) {
        // Read from the view on each call, since the walk resizes the frame and an old width would
        // turn the byte index into the wrong pixel.
        const int w = int(director()->getOpenGLView()->getFrameSize().width);
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != whole[i]) {
                size_t count = 0;
                // Bytes come four to a pixel. The step of 4 compares one channel of each later
                // pixel, hence the "about" in the message. In a 1024 wide frame a first difference
                // at byte 8213 is pixel 2053, reported as (5, 2).
                for (size_t j = i; j < shown.size(); j += 4) count += shown[j] != whole[j] ? 1 : 0;
                std::ostringstream os;
                os << "pixel (" << (i / 4) % size_t(w) << ", " << (i / 4) / size_t(w) << "), about " << count
                   << " pixels";
                return os.str();
            }
        return "";
    }
};

TEST_P(DamageDrawing, EveryFrameEqualsAWholeRedraw) {
    const WalkSize& size = GetParam();
    launch(size.frame);
    if (!hasGL()) SKIP_WITHOUT_GL("needs a GL view");
    ASSERT_TRUE(director()->drawsDamage());
    director()->setDrawFrames(true);

    std::string where;
    int compared = 0, partial = 0, faults = 0;
    director()->setFrameHook([&](const FrameStats& s) {
        // A frame that was not presented has no new picture to compare. After the fourth fault the
        // rest are skipped, so one cause does not flood the log.
        if (!s.presented || faults > 3) return;
        ++compared;
        partial += s.wholeFrame ? 0 : 1;
        // Must be read before the redraw below, which replaces the picture.
        const std::vector<uint8_t> shown = readScreen();
        // The reference is drawn as before: every quad blended, the frame cleared first.
        director()->getRenderer()->setCutFill(false);
        director()->drawScene();
        // Put back before the next frame, or the walk would go on testing the blended path against
        // itself.
        director()->getRenderer()->setCutFill(true);
        const std::string diff = firstDifference(shown, readScreen());
        if (!diff.empty()) {
            ++faults;
            ADD_FAILURE() << where << ", frame " << s.frame << " (" << (s.wholeFrame ? "whole" : "boxes")
                          << ", " << s.damageBoxes << " boxes): differs at " << diff;
        }
    });
    const auto& stops = everyScreen();
    for (size_t i = 0; i < stops.size(); ++i) {
        where = stops[i].name;
        // With eleven stops this is index 5: the first five screens run at the starting size, and
        // AlphabetScreen is the first one created at the new size.
        if (i == stops.size() / 2) director()->getOpenGLView()->setFrameSize(size.resizedTo);
        director()->replaceScene(stops[i].create());
        advance(0.6);
        // Read after the resize and the scene change, so the touch points below are fractions of
        // the size now in force.
        const Size win = director()->getWinSize();
        tapDesign(win.width * 0.5f, win.height * 0.5f);
        advance(0.3);
        touchDesign(TouchPhase::Began, win.width * 0.25f, win.height * 0.3f, 1);
        touchDesign(TouchPhase::Moved, win.width * 0.6f, win.height * 0.35f, 1);
        advance(0.2);
        touchDesign(TouchPhase::Ended, win.width * 0.6f, win.height * 0.35f, 1);
        advance(0.3);
    }
    // The hook holds references to this function's locals, so it must be gone before they are.
    director()->setFrameHook(nullptr);
    EXPECT_EQ(faults, 0);
    // The walk must have drawn by boxes, or it compared nothing of interest.
    EXPECT_GT(compared, 100);
    // For 400 compared frames, at least 101 must have been drawn by boxes.
    EXPECT_GT(partial, compared / 4) << partial << " of " << compared << " frames drawn by boxes";
}

INSTANTIATE_TEST_SUITE_P(Sizes, DamageDrawing,
                         ::testing::Values(WalkSize{"Design", {1024.f, 768.f}, {800.f, 600.f}},
                                           WalkSize{"Wide", {1366.f, 768.f}, {1024.f, 768.f}},
                                           WalkSize{"Odd", {641.f, 479.f}, {1280.f, 721.f}}),
                         [](const ::testing::TestParamInfo<WalkSize>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
