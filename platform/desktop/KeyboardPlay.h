// Playing the instruments from a computer keyboard. On the free-play screen
// keys 1-8 (and A S D F G H J K) play the piano keys or xylophone bars, and
// 1-9, 0 the ten drums; on the play-along screen the same keys press keys
// 1-8. A key is a finger that lands on the middle of the piece when the key
// goes down and lifts there when it comes up, never sliding: the screens'
// own touch handling does the rest, so touch play is unchanged. No key
// presses a button, so no key leaves a screen. Other screens ignore keys.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "engine/core/Keyboard.h"
#include "engine/core/Types.h"

class KeyboardPlay {
public:
    // Installs itself as the engine's key hook; the destructor removes it.
    KeyboardPlay();
    ~KeyboardPlay();
    KeyboardPlay(const KeyboardPlay&) = delete;
    KeyboardPlay& operator=(const KeyboardPlay&) = delete;

    // Handles one key event; true when the key played (or released) a piece.
    bool onKey(const engine::KeyEvent& event);

    // The piece a key stands for: 1-9 and 0 give 1..10, A S D F G H J K 1..8;
    // 0 for any other key.
    static int pieceOfKey(engine::Key key);
    // Where a tap for that piece lands on the screen on show, in world
    // coordinates (design units); nothing when the screen does not take keys
    // or the piece is not on show there.
    static std::optional<engine::Vec2> targetOfPiece(int piece);

    // First touch id used; the mouse is 0 and real fingers count from 1.
    static constexpr int kFirstTouchId = 1000;

private:
    struct Held {
        int touchId;
        engine::Vec2 at;         // design units
        uint64_t queuedAtFrame;  // the director's frames run when the down was queued
    };
    void release(engine::Key key);
    void liftLater(int touchId, engine::Vec2 at);

    std::map<engine::Key, Held> held_;
    std::set<int> lifting_;  // ids whose lift waits for the next frame
};
