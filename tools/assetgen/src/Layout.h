// Sizes shared by several pictures and by the tests.
#pragma once

namespace assetgen {

// Screens squeeze their layer horizontally (to 0.75 at the least) about the
// centre of the 1024 x 768 design; a background this wide still fills the
// window then, and edge buttons pushed outwards still sit on scenery.
inline constexpr int kBackgroundWidth = 1366;
inline constexpr int kBackgroundHeight = 768;

// Free-play piano keys: hung from the top centre and rotated on an arc.
inline constexpr int kPianoKeyWidth = 64;
inline constexpr int kPianoKeyHeight = 184;

// Play-along keys, 8 in a row about 114 units apart.
inline constexpr int kSongKeyWidth = 104;
inline constexpr int kSongKeyHeight = 220;

// Song buttons: two columns 444 units apart, rows 115 apart, pulsing to 1.05;
// as wide as that allows, so the longest title fits at the font's full size.
inline constexpr int kSongButtonWidth = 422;
inline constexpr int kSongButtonHeight = 100;

// Pixel size of the bitmap font of the song titles, the size the labels ask
// for (bitmap labels draw at the font's own size); the longest title must
// fit a song button.
inline constexpr int kBitmapFontSize = 32;

}  // namespace assetgen
