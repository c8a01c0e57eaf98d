// The drawing surfaces the platform entries make and hand to the director.
// Only engine/backend talks to EGL and SDL2; callers see plain GLViews.
#pragma once

#include <memory>
#include <string>

#include "engine/core/GLView.h"

namespace engine {

// An OpenGL ES 2 context with no display (EGL surfaceless): the default
// framebuffer is an off-screen target of framePx. Returns nullptr (and logs
// why) when EGL or GLES2 cannot start.
std::unique_ptr<GLView> createHeadlessView(Size framePx = {1024.f, 768.f});
// A resizable SDL2 window with an OpenGL ES 2 context. Returns nullptr (and
// logs why) when no window can be opened.
std::unique_ptr<GLView> createWindowView(const std::string& title, Size framePx = {1024.f, 768.f},
                                         bool fullscreen = false);

// How many threads Mesa's software rasteriser (llvmpipe) may draw a window
// with, on a machine of `cores`, for LP_NUM_THREADS; empty: Mesa's own
// choice (a thread a core), and always when `asked` (the variable as found)
// is set. On six cores and more two are left for the mixer's thread and the
// display server: a frame's burst on every core otherwise kept the mixer
// waiting for one, for whole buffers.
std::string softwareRasterThreads(int cores, const char* asked);

}  // namespace engine
