#include "KeyboardPlay.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Sprite.h"

using namespace engine;

namespace {

// The screens that take keys, by their layer's class.
enum class Screen { None, FreePlay, PlayAlong };

Node* screenLayer(Screen* which) {
    *which = Screen::None;
    Director* d = Director::existingInstance();
    Scene* scene = d ? d->getRunningScene() : nullptr;
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren()) {
        const std::string type = child->typeName();
        if (type == "PianoMovePlayScene") *which = Screen::FreePlay;
        if (type == "PianoSelectedPlayScene") *which = Screen::PlayAlong;
        if (*which != Screen::None) return child;
    }
    return nullptr;
}

Rect worldBox(const Node* n) {
    const Size cs = n->getContentSize();
    return n->getNodeToWorldTransform().applyToRect(Rect(0.f, 0.f, cs.width, cs.height));
}

std::string named(const char* format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// The layer's sprites showing one of `files` (directly under the layer,
// where both screens keep their pieces).
std::vector<Sprite*> spritesOf(const Node* layer, const std::vector<std::string>& files) {
    std::vector<Sprite*> out;
    for (Node* child : layer->getChildren()) {
        auto* s = dynamic_cast<Sprite*>(child);
        if (!s) continue;
        for (const std::string& f : files)
            if (s->getFileName() == f) out.push_back(s);
    }
    return out;
}

bool onScreen(const Vec2& p) {
    const Size win = Director::getInstance()->getWinSize();
    return p.x >= 0.f && p.y >= 0.f && p.x <= win.width && p.y <= win.height;
}

// A key taps pieces only: never a button (back, instruments, play, mute,
// tunes) or the teddy, whatever a layout does.
bool onButton(const Node* layer, const Vec2& world) {
    static const char* const kButtons[] = {"btn_back",        "btn_piano_option", "btn_xylophone_option",
                                           "btn_drum_option", "btn_play",         "btn_stop",
                                           "btn_piano_mute",  "btn_piano_music",  "piano_teddy"};
    for (Node* child : layer->getChildren()) {
        auto* s = dynamic_cast<Sprite*>(child);
        if (!s || !s->isVisible()) continue;
        for (const char* prefix : kButtons)
            if (s->getFileName().rfind(prefix, 0) == 0 && worldBox(s).containsPoint(world)) return true;
    }
    return false;
}

}  // namespace

KeyboardPlay::KeyboardPlay() {
    Keyboard::setHook([this](const KeyEvent& e) { return onKey(e); });
}

KeyboardPlay::~KeyboardPlay() {
    Keyboard::setHook({});
    if (Director* d = Director::existingInstance()) d->getScheduler()->unscheduleAllForTarget(this);
}

int KeyboardPlay::pieceOfKey(Key key) {
    const int c = static_cast<int>(key);
    if (c >= '1' && c <= '9') return c - '0';
    if (c == '0') return 10;
    static const char kRow[] = "asdfghjk";
    for (int i = 0; kRow[i]; ++i)
        if (c == kRow[i]) return i + 1;
    return 0;
}

std::optional<Vec2> KeyboardPlay::targetOfPiece(int piece) {
    Screen which;
    Node* layer = screenLayer(&which);
    if (!layer || piece < 1 || piece > 10) return std::nullopt;

    std::vector<Sprite*> candidates;
    if (which == Screen::PlayAlong) {
        // A pressed key shows its lit picture for a moment.
        if (piece <= 8)
            candidates =
                spritesOf(layer, {named("btn_songs%d.png", piece), named("btn_songs%d_press.png", piece)});
    } else {
        // Each layout gives the pieces its own pictures, so the names say
        // which instrument is on show. A lit piano key hides its piece, which
        // still marks the spot. A drum answers on its invisible touch area,
        // which has the drum's picture too; the visible drum is the piece.
        candidates =
            spritesOf(layer, {named("btn_piano_keyboard%d.png", piece), named("xylophone_btn%d.png", piece),
                              named("xylophone_btn%d_press.png", piece)});
        for (Sprite* s : spritesOf(layer, {named("drum%d.png", piece)}))
            if (!s->isVisible()) candidates.push_back(s);
    }
    for (Sprite* s : candidates) {
        const Rect box = worldBox(s);
        const Vec2 centre(box.getMidX(), box.getMidY());
        // Parked pieces (keys 9 and 10, other instruments' areas) are far off-screen.
        if (!onScreen(centre) || onButton(layer, centre)) continue;
        return centre;
    }
    return std::nullopt;
}

bool KeyboardPlay::onKey(const KeyEvent& event) {
    Director* d = Director::existingInstance();
    if (!d || !d->getOpenGLView()) return false;
    if (!event.pressed) {
        if (!held_.count(event.key)) return false;
        release(event.key);
        return true;
    }
    const int piece = pieceOfKey(event.key);
    if (piece == 0) return false;
    if (event.repeat || held_.count(event.key)) return true;  // one note per press
    const std::optional<Vec2> target = targetOfPiece(piece);
    if (!target) return false;

    // A finger of its own per key, so two keys can be held together.
    auto taken = [&](int id) {
        if (lifting_.count(id)) return true;
        for (const auto& [key, h] : held_)
            if (h.touchId == id) return true;
        return false;
    };
    int id = kFirstTouchId;
    while (taken(id)) ++id;
    held_[event.key] = Held{id, *target, d->framesRun()};
    d->input().queueTouch(TouchPhase::Began, id, *target);
    return true;
}

void KeyboardPlay::release(Key key) {
    const Held h = held_.at(key);
    held_.erase(key);
    Director* d = Director::getInstance();
    if (d->framesRun() > h.queuedAtFrame) {
        d->input().queueTouch(TouchPhase::Ended, h.touchId, h.at);
    } else {
        liftLater(h.touchId, h.at);
    }
}

// A key let go before any frame has run since its press: lifting the finger
// in the same frame it lands would give a tap the screens cannot hear (a
// xylophone bar sounds in the frame after its touch), so the lift waits for
// the frame that delivers the press.
void KeyboardPlay::liftLater(int touchId, Vec2 at) {
    lifting_.insert(touchId);
    Director* d = Director::getInstance();
    d->getScheduler()->scheduleOnce(
        [this, touchId, at](float) {
            lifting_.erase(touchId);
            Director::getInstance()->input().queueTouch(TouchPhase::Ended, touchId, at);
        },
        this, 0.f, "keyboard-lift-" + std::to_string(touchId));
}
