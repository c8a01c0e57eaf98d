// The engine's key hook and the window backend's key names.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/backend/SdlKeys.h"
#include "engine/core/Keyboard.h"

using engine::Key;
using engine::Keyboard;
using engine::KeyEvent;
using engine::keyOfChar;

namespace {

// SDL's keycodes: printable keys are their character; the others are their
// scancode with bit 30 set (SDL_SCANCODE_TO_KEYCODE).
constexpr int32_t sdlScancodeKey(int scancode) { return int32_t(1) << 30 | scancode; }

TEST(KeyboardHook, DeliversToTheHookUntilItIsRemoved) {
    EXPECT_FALSE(Keyboard::hasHook());
    EXPECT_FALSE(Keyboard::deliver(KeyEvent{keyOfChar('1'), true, false}));
    std::vector<KeyEvent> seen;
    Keyboard::setHook([&](const KeyEvent& e) {
        seen.push_back(e);
        return e.key == keyOfChar('1');
    });
    EXPECT_TRUE(Keyboard::deliver(KeyEvent{keyOfChar('1'), true, false}));
    EXPECT_FALSE(Keyboard::deliver(KeyEvent{Key::F11, false, true}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].key, Key::F11);
    EXPECT_FALSE(seen[1].pressed);
    EXPECT_TRUE(seen[1].repeat);
    Keyboard::setHook({});
    EXPECT_FALSE(Keyboard::deliver(KeyEvent{keyOfChar('1'), true, false}));
    EXPECT_EQ(seen.size(), 2u);
}

TEST(KeyboardHook, AHookMayRemoveItselfWhileItRuns) {
    int calls = 0;
    Keyboard::setHook([&](const KeyEvent&) {
        ++calls;
        Keyboard::setHook({});  // destroys the stored hook, not the running copy
        return calls == 1;
    });
    EXPECT_TRUE(Keyboard::deliver(KeyEvent{}));
    EXPECT_FALSE(Keyboard::deliver(KeyEvent{}));
    EXPECT_EQ(calls, 1);
}

TEST(KeyboardKeys, CharactersFoldToLowerCase) {
    EXPECT_EQ(keyOfChar('A'), keyOfChar('a'));
    EXPECT_EQ(keyOfChar('K'), static_cast<Key>('k'));
    EXPECT_EQ(keyOfChar('7'), static_cast<Key>('7'));
    EXPECT_NE(keyOfChar('a'), keyOfChar('s'));
}

TEST(KeyboardKeys, SdlKeycodesName) {
    const struct {
        int32_t sym;
        Key key;
    } cases[] = {
        {'a', keyOfChar('a')},
        {'k', keyOfChar('k')},
        {'1', keyOfChar('1')},
        {'0', keyOfChar('0')},
        {' ', keyOfChar(' ')},
        {27, Key::Escape},
        {sdlScancodeKey(58), Key::F1},
        {sdlScancodeKey(68), Key::F11},
        {sdlScancodeKey(69), Key::F12},
        {sdlScancodeKey(89), keyOfChar('1')},  // keypad 1
        {sdlScancodeKey(97), keyOfChar('9')},  // keypad 9
        {sdlScancodeKey(98), keyOfChar('0')},  // keypad 0
        {sdlScancodeKey(79), Key::Unknown},    // right arrow
        {sdlScancodeKey(70), Key::Unknown},    // print screen, just past F12
        {127, Key::Unknown},                   // delete
        {0, Key::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::keyOfSdlKeycode(c.sym), c.key) << std::hex << c.sym;
}

}  // namespace
