// Key presses from a window backend, handed to one hook. The engine itself
// gives keys no meaning: a desktop front end installs the hook, and without
// one every key is ignored. Touch input does not depend on it.
#pragma once

#include <functional>

namespace engine {

// Printable keys are their lower-case ASCII code ('a', '7', ' '); other keys
// are named below. Keys the backend cannot name arrive as Unknown.
enum class Key : int {
    Unknown = 0,
    Escape = 27,
    F1 = 0x10001,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

// The key of a printable character: letters fold to lower case.
constexpr Key keyOfChar(char c) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return static_cast<Key>(static_cast<unsigned char>(c));
}

struct KeyEvent {
    Key key = Key::Unknown;
    bool pressed = true;  // false: released
    bool repeat = false;  // a key held down repeating its press
};

class Keyboard {
public:
    // Returns true when the hook used the key; the backend then does nothing
    // else with it.
    using Hook = std::function<bool(const KeyEvent&)>;
    // Replaces the hook ({} removes it). Main thread only, like every event.
    static void setHook(Hook hook);
    static bool hasHook();
    // Called by window backends (and tests). Returns the hook's answer, false
    // without a hook.
    static bool deliver(const KeyEvent& event);
};

}  // namespace engine
