#include "KeyboardPlay.h"

#include <string>
#include <vector>

#include "NumberedName.h"
#include "Screens.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Sprite.h"

using namespace engine;

namespace {

// The layer of the screen on show and its keys in the screen table, if it takes keys.
Node* screenLayer(const KeyPieces** keys) {
    *keys = nullptr;
    Director* d = Director::existingInstance();
    Scene* scene = d ? d->getRunningScene() : nullptr;
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren()) {
        const ScreenRow* row = findScreen(child->typeName());
        if (!row || !row->keys.patterns) continue;
        *keys = &row->keys;
        return child;
    }
    return nullptr;
}

Rect worldBox(const Node* n) {
    const Size cs = n->getContentSize();
    return n->getNodeToWorldTransform().applyToRect(Rect(0.f, 0.f, cs.width, cs.height));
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

// A key taps pieces only: never a button or the teddy, whatever a layout does.
bool onButton(const Node* layer, const KeyPieces& keys, const Vec2& world) {
    for (Node* child : layer->getChildren()) {
        auto* s = dynamic_cast<Sprite*>(child);
        if (!s || !s->isVisible()) continue;
        for (const char* const* prefix = keys.buttons; prefix && *prefix; ++prefix)
            if (s->getFileName().rfind(*prefix, 0) == 0 && worldBox(s).containsPoint(world)) return true;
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
    const KeyPieces* keys;
    Node* layer = screenLayer(&keys);
    if (!layer || piece < 1 || piece > keys->pieces) return std::nullopt;

    std::vector<std::string> files;
    for (const char* const* pattern = keys->patterns; *pattern; ++pattern)
        files.push_back(numberedName(*pattern, piece));
    std::vector<Sprite*> candidates = spritesOf(layer, files);
    // A drum answers on its invisible touch area, which has the drum's
    // picture too; the visible drum is the piece.
    if (keys->hiddenPattern)
        for (Sprite* s : spritesOf(layer, {numberedName(keys->hiddenPattern, piece)}))
            if (!s->isVisible()) candidates.push_back(s);
    for (Sprite* s : candidates) {
        const Rect box = worldBox(s);
        const Vec2 centre(box.getMidX(), box.getMidY());
        // Parked pieces (keys 9 and 10, other instruments' areas) are far off-screen.
        if (!onScreen(centre) || onButton(layer, *keys, centre)) continue;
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
