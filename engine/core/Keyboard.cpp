#include "engine/core/Keyboard.h"

#include <utility>

namespace engine {

namespace {

Keyboard::Hook& hook() {
    static Keyboard::Hook h;
    return h;
}

}  // namespace

void Keyboard::setHook(Hook h) { hook() = std::move(h); }

bool Keyboard::hasHook() { return bool(hook()); }

bool Keyboard::deliver(const KeyEvent& event) {
    // A copy: the hook may replace itself while it runs.
    Hook h = hook();
    return h ? h(event) : false;
}

}  // namespace engine
