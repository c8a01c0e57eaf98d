// The one table of the game's screens: what each is called, how it is made,
// the level code the loading screen opens it for, its button on the main
// menu, and what the keyboard play and the monkey's tour need of it. The
// loading screen, the menu, the monkey, the keyboard play, the tests and the
// browser tests' coordinates all read it; a new screen is one row here.
#pragma once

#include <span>

#include "engine/core/Types.h"

namespace engine {
class Scene;
}  // namespace engine

// A picture to touch on the way round the screens, and the screen on show
// afterwards ("" for the same one).
struct TourTap {
    const char* file;
    const char* expect;
};

// The main menu's button for a screen.
struct MenuButton {
    const char* file = nullptr;  // none: the screen is reached another way
    engine::Vec2 at;             // centre in the menu's layer, before the squeeze
    const char* key = nullptr;   // short name for scripts and the browser tests
    // The row of the screen the button opens first, at once, instead of the
    // loading screen (the song list, where the song is picked); null: the
    // loading screen.
    const char* via = nullptr;
};

// Keys 1-9, 0 and the row A-K tap pieces on the screen on show: each
// pattern names a piece's picture by its number (printf "%d").
struct KeyPieces {
    const char* const* patterns = nullptr;  // null-terminated; null: the screen takes no keys
    // A hidden sprite of this pattern marks a piece too (a drum's touch area).
    const char* hiddenPattern = nullptr;
    // Pictures (by prefix) a key must never press, null-terminated.
    const char* const* buttons = nullptr;
    int pieces = 0;  // the highest piece number a key reaches
};

struct ScreenRow {
    const char* name;            // the screen layer's typeName()
    engine::Scene* (*create)();  // null for a layer laid over a screen
    int level = 0;               // the code that opens it from the loading screen; 0: none
    bool fadeIn = false;         // the loading screen fades into it
    MenuButton button{};         // on the main menu
    KeyPieces keys{};            // for the keyboard play
    // The monkey's taps once the button has opened what it opens, ending on the menu.
    std::span<const TourTap> tour{};
};

// Every screen, in the monkey's order; the menu's buttons in their order.
std::span<const ScreenRow> screens();

// The row of a screen by name, or of a level code; null when there is none.
const ScreenRow* findScreen(const char* name);
const ScreenRow* screenOfLevel(int level);
// A level code no row has (the loading screen then stays where it is).
int unknownLevel();

// The menu's buttons: at rest, and the largest their bounce makes them.
inline constexpr float kMenuButtonScale = 0.8f;
inline constexpr float kMenuButtonSwell = 0.9f;
// The for-parents button, at its place before the edge margin (I5Width).
inline constexpr MenuButton kParentsButton{"btn_for_parents.png", {71.477f, 699.f}, "parents"};
// The largest its pulse makes it.
inline constexpr float kParentsButtonSwell = 1.1f;
