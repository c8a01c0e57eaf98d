// Process-wide variables through which the screens talk. Plain globals, used
// on the main thread only, never saved: every launch starts from these values.
#pragma once

#include <cstdint>

extern int32_t WhichLevel;       // level the loading screen opens next (a code of Screens.h)
extern int32_t WhichObject;      // instrument: 1 piano, 2 xylophone, 3 drum kit
extern int32_t WhichRams;        // chosen song, 1..31
extern int32_t TotalTap;         // note count of the chosen song
extern int32_t WhichSongLayer;   // page of the song list, 0..3
extern bool IsBgMusic;           // music switch of the settings panel
extern bool isEffectOn;          // sound switch of the settings panel
extern bool IsBgMusicPlayScene;  // a free-play tune is audible
extern bool isIphone;            // wide-screen layout flag
extern float I5Width;            // edge-button margin in design units

// The edge-button margin of the wide-screen layout, which every device gets.
inline constexpr float kWideScreenMargin = 88.f;

// Settings keys written at launch.
inline constexpr const char* kKeyFirstTime = "IasAppLoadeFirstTime";
inline constexpr const char* kKeyCoins = "TotaleCoins";
inline constexpr const char* kKeyScaleRatio = "ScaleRatio";

// Puts every variable back to its start value (tests run many launches in
// one process).
void ResetGameGlobals();
