// Every screen, drawn as the window draws it (frames that show no change
// skipped): the picture on screen is always the one a full redraw gives, and
// the free-play instruments, where nothing moves, rest.
#include <GLES2/gl2.h>

#include <ostream>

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

// One screen to test. The scene is given as a function because the parameters are made before any
// test runs, while a scene can be built only after launch().
struct ScreenCase {
    const char* name;
    std::function<Scene*()> create;
    bool still;  // nothing on it moves once it is built (others may or may not)
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class RestingScreens : public GameFixture, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(RestingScreens, TheShownPictureIsAFullRedraw) {
    const ScreenCase& c = GetParam();
    launch();
    if (!hasGL()) SKIP_WITHOUT_GL("needs a GL view");
    director()->setDrawFrames(true);
    director()->replaceScene(c.create());
    // Two seconds let the new scene come up and settle, so that frames drawn while it is being
    // built are not counted below.
    advance(2.0);
    int presented = 0;
    director()->setFrameHook([&](const FrameStats& s) { presented += s.presented ? 1 : 0; });
    advance(1.0);
    // The hook holds a reference to the local counter, so it must be removed before the test
    // returns.
    director()->setFrameHook(nullptr);
    if (c.still) {
        EXPECT_EQ(presented, 0);
    }
    // The shown picture has to be read first, since the drawScene() call after it replaces what is
    // on screen.
    const std::vector<uint8_t> shown = readScreen();
    director()->drawScene();
    // Comparing inside EXPECT_TRUE makes a failure print the message alone and not the bytes of
    // the two pictures.
    EXPECT_TRUE(readScreen() == shown) << "the screen kept a stale picture";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RestingScreens,
    ::testing::Values(ScreenCase{"MainScreen", [] { return MainScreen::createScene(); }, false},
                      ScreenCase{"FreePlayPiano",
                                 [] {
                                     // The global is set when the test builds its scene. Set while
                                     // the list is made, it would be overwritten by the drums
                                     // case, which uses the same scene with 3.
                                     WhichObject = 1;
                                     return PianoMovePlayScene::createScene();
                                 },
                                 true},
                      ScreenCase{"FreePlayDrums",
                                 [] {
                                     WhichObject = 3;
                                     return PianoMovePlayScene::createScene();
                                 },
                                 true},
                      ScreenCase{"SelectSongScreen", [] { return SelectSongScreen::createScene(); }, false},
                      ScreenCase{"AlphabetScreen", [] { return AlphabetScreen::createScene(); }, false},
                      ScreenCase{"FarmAnimal", [] { return FarmAnimal::createScene(); }, false},
                      ScreenCase{"ForestAnimal", [] { return ForestAnimal::createScene(); }, false},
                      ScreenCase{"NumberScreen", [] { return NumberScreen::createScene(); }, false},
                      ScreenCase{"LoadingScreen",
                                 [] {
                                     WhichLevel = 1;
                                     return LoadingScreen::createScene();
                                 },
                                 false},
                      ScreenCase{"PianoSelectedPlayScene",
                                 [] {
                                     // Picking a song in the list normally records these two
                                     // values. The list is passed over here, so the song and its
                                     // note count are set by hand, and they must belong together:
                                     // song 1 has 42 notes.
                                     WhichRams = 1;
                                     TotalTap = SongNoteCount(1);
                                     return PianoSelectedPlayScene::createScene();
                                 },
                                 false}),
    [](const ::testing::TestParamInfo<ScreenCase>& i) { return std::string(i.param.name); });

}  // namespace
