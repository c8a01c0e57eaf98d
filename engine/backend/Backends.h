// Factories for the drawing surfaces, and the screenshot helper. Only
// engine/backend talks to EGL and SDL2; callers see plain GLViews.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/GLView.h"
#include "engine/core/Keyboard.h"

namespace engine {

// An OpenGL ES 2 context with no display (EGL surfaceless): the default
// framebuffer is an off-screen target of framePx. Returns nullptr (and logs
// why) when EGL or GLES2 cannot start.
std::unique_ptr<GLView> createHeadlessView(Size framePx = {1024.f, 768.f});
// A resizable SDL2 window with an OpenGL ES 2 context. Returns nullptr (and
// logs why) when no window can be opened.
std::unique_ptr<GLView> createWindowView(const std::string& title, Size framePx = {1024.f, 768.f},
                                         bool fullscreen = false);
// Reads the current view's default framebuffer and writes it as a PNG (top
// row first). Returns false (and logs) without a GL view or when the file
// cannot be written.
bool saveScreenshot(const std::string& pngPath);

// The engine's key for an SDL keycode (SDL_Keycode, passed as its integer):
// printable keys by their character, the keypad's digits as digits, F1-F12,
// Escape; Unknown for the rest.
Key keyOfSdlKeycode(int32_t sym);

}  // namespace engine
