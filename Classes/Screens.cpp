#include "Screens.h"

#include <algorithm>
#include <cstring>

#include "AlphabetScreen.h"
#include "FarmAnimal.h"
#include "ForestAnimal.h"
#include "LoadingScreen.h"
#include "MainScreen.h"
#include "NumberScreen.h"
#include "PianoMovePlayScene.h"
#include "PianoSelectedPlayScene.h"
#include "SelectSongScreen.h"

namespace {

// What a key must never press on the instrument screens: back, the
// instruments, play, mute, the tunes, the teddy.
constexpr const char* kInstrumentButtons[] = {
    "btn_back", "btn_piano_option", "btn_xylophone_option", "btn_drum_option", "btn_play",
    "btn_stop", "btn_piano_mute",   "btn_piano_music",      "piano_teddy",     nullptr};
// Each layout of free play gives its pieces their own pictures; a lit piano
// key hides its piece, which still marks the spot.
constexpr const char* kFreePlayPieces[] = {"btn_piano_keyboard%d.png", "xylophone_btn%d.png",
                                           "xylophone_btn%d_press.png", nullptr};
// A pressed key of the play-along shows its lit picture for a moment.
constexpr const char* kPlayAlongPieces[] = {"btn_songs%d.png", "btn_songs%d_press.png", nullptr};

constexpr TourTap kFreePlayTour[] = {{"btn_piano_keyboard4.png", ""},  // the pixel hit test
                                     {"btn_back.png", "MainScreen"}};
constexpr TourTap kSongsTour[] = {{"btn_select_song.png", "PianoSelectedPlayScene"},
                                  {"btn_back.png", "SelectSongScreen"},
                                  {"btn_back.png", "MainScreen"}};
constexpr TourTap kAnimalsTour[] = {{"btn_jungle_animal.png", "ForestAnimal"},
                                    {"btn_back.png", "MainScreen"}};
constexpr TourTap kBoardTour[] = {{"btn_back.png", "MainScreen"}};

constexpr ScreenRow kScreens[] = {
    {.name = "MainScreen", .create = MainScreen::createScene},
    {.name = "LoadingScreen", .create = LoadingScreen::createScene},
    {.name = "LoadingScreenToLevel", .create = LoadingScreenToLevel::createScene},
    {.name = "PianoMovePlayScene",
     .create = PianoMovePlayScene::createScene,
     .level = 1,
     .button = {"btn_piano.png", {192.032f, 222.357f}, "piano"},
     .keys = {kFreePlayPieces, "drum%d.png", kInstrumentButtons, 10},
     .tour = kFreePlayTour},
    {.name = "SelectSongScreen", .create = SelectSongScreen::createScene},
    {.name = "PianoSelectedPlayScene",
     .create = PianoSelectedPlayScene::createScene,
     .level = 2,
     .button = {"btn_songs.png", {351.968f, 162.357f}, "songs", "SelectSongScreen"},
     .keys = {kPlayAlongPieces, nullptr, kInstrumentButtons, 8},
     .tour = kSongsTour},
    {.name = "FarmAnimal",
     .create = FarmAnimal::createScene,
     .level = 3,
     .fadeIn = true,
     .button = {"btn_animal.png", {511.968f, 222.357f}, "animals"},
     .tour = kAnimalsTour},
    {.name = "ForestAnimal", .create = ForestAnimal::createScene},
    {.name = "AlphabetScreen",
     .create = AlphabetScreen::createScene,
     .level = 4,
     .fadeIn = true,
     .button = {"btn_abc.png", {671.968f, 162.357f}, "letters"},
     .tour = kBoardTour},
    {.name = "NumberScreen",
     .create = NumberScreen::createScene,
     .level = 5,
     .fadeIn = true,
     .button = {"btn_123.png", {831.968f, 222.357f}, "numbers"},
     .tour = kBoardTour},
    // Laid over the menu: the parents' gate and the settings panel.
    {.name = "PopUpScene", .create = nullptr},
    {.name = "SoundSetting", .create = nullptr},
};

}  // namespace

std::span<const ScreenRow> screens() { return kScreens; }

const ScreenRow* findScreen(const char* name) {
    for (const ScreenRow& row : kScreens)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

const ScreenRow* screenOfLevel(int level) {
    if (level == 0) return nullptr;
    for (const ScreenRow& row : kScreens)
        if (row.level == level) return &row;
    return nullptr;
}

int unknownLevel() {
    int highest = 0;
    for (const ScreenRow& row : kScreens) highest = std::max(highest, row.level);
    return highest + 1;
}
