// The browser's side of the engine: the canvas view, the frame loop and the
// page services. Only engine/backend/web talks to emscripten and the page;
// the web entry (platform/web) calls these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine::web {

// The page's message instead of the game, when the canvas gives no WebGL 1
// context (the page itself checks before it loads the game).
void showNoWebGL();

// Runs the director from the browser's animation frames, in whole steps of
// its animation interval; returns at once (the browser calls back). No frame
// runs while `heldAt` answers true for the frame count (a still for tests).
void runFrameLoop(std::function<bool(uint64_t frame)> heldAt = {});

// Hands every journal event to the page as the desktop's JSON line
// (window.wimbrelJournal, an array of strings).
void exposeJournal();

// The settings store in localStorage: `path` gets what the page kept, then
// every flush is written back, once.
void keepSettingsInLocalStorage(const std::string& path);

// The files the game keeps across visits (engine/platform/LastingFiles.h)
// in IndexedDB: those kept before are written under `root` (the writable
// directory) now, and every later keep or forget goes to the page.
void keepFilesInIndexedDB(const std::string& root);

// The microphone through getUserMedia (engine/audio/VoiceCapture.h).
void installWebCapture();

// The message box and the rating prompt as page dialogs.
void installPageDialogs();

// Offers a file to the system's share sheet (Web Share with the file where
// the browser can), else downloads it. `done` hears whether it went.
void shareFile(const std::string& path, const std::string& mimeType, std::function<void(bool)> done = {});

// The query string's value for `key` ("" when absent).
std::string queryValue(const std::string& key);
// The same, for the tests' hooks: "" unless the page runs under the browser
// tests (window.wimbrelTestHooks).
std::string testQueryValue(const std::string& key);
// Whether the page runs under the browser tests.
bool underTest();

}  // namespace engine::web
