// Which set of pictures the screen gets. The art exists at 1x (the 1024 x 768
// design size), 2x and 3x; 2x and 3x live in the subfolders "2x/" and "3x/"
// of the resources, under the same names. A frame loads the set nearest at
// or above its device pixels per design unit, so nothing is scaled up.
#pragma once

#include <string>

namespace engine {

inline constexpr int kMaxPictureDensity = 3;

// Device pixels per design unit r = max(frameW / 1024, frameH / 768); the
// smallest of 1, 2, 3 that is at least r - 0.01 (a frame a hair short of
// 2048 wide is still 2x), and 3 above that. Frame in device pixels.
int pictureDensityFor(float frameW, float frameH);

// The density pictures load at now (1 until a view says otherwise).
int pictureDensity();
void setPictureDensity(int density);

// `path` with the density's folder put in front of its file name:
// "dir/a.png" at 2 is "dir/2x/a.png"; at 1 the path as it is.
std::string densityPath(const std::string& path, int density);

}  // namespace engine
