// How the window's SDL key codes map onto the engine's keys.
#pragma once

#include <cstdint>

#include "engine/core/Keyboard.h"

namespace engine {

// The engine's key for an SDL keycode (SDL_Keycode, passed as its integer):
// printable keys by their character, the keypad's digits as digits, F1-F12,
// Escape; Unknown for the rest.
Key keyOfSdlKeycode(int32_t sym);

}  // namespace engine
