#include "FamilyVoicesScreen.h"

#include <algorithm>

#include "FamilyVoices.h"
#include "NodeHelpers.h"
#include "ScreenKit.h"
#include "SoundSetting.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Create.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

constexpr float kLeft = 200.f, kTop = 560.f, kColumnStep = 208.f, kRowStep = 180.f;
// Room before the first word: a grown-up presses, then speaks.
constexpr float kLeadIn = 1.0f;

void click() { playOnce("btn.mp3"); }

bool inside(const Node* n, const Vec2& p) {
    return n && n->isVisible() && n->getBoundingBox().containsPoint(p);
}

void fitInto(Sprite* s, float w, float h) {
    const Size cs = s->getContentSize();
    if (cs.width <= 0 || cs.height <= 0) return;
    s->setScale(std::min({1.f, w / cs.width, h / cs.height}));
}

}  // namespace

int FamilyVoicesScreen::pageCount() { return int((familyvoices::items().size() + kPerPage - 1) / kPerPage); }

bool FamilyVoicesScreen::init() {
    if (!Layer::init()) return false;
    listenToTouches(this, TouchCancel::AsEnded);
    createSprite(this, "overlay.png", Vec2(512.f, 384.f), 0, 0);
    createSprite(this, "voices_bg.png", Vec2(512.f, 384.f), 0, 0);
    backButton = createSprite(this, "btn_back.png", Vec2(90.f, 690.f), 0, 2);
    useButton = createSprite(this, familyvoices::enabled() ? "voices_use_on.png" : "voices_use_off.png",
                             Vec2(512.f, 690.f), 0, 2);
    deleteAllButton = createSprite(this, "voices_delete_all.png", Vec2(920.f, 690.f), 0, 2);
    prevButton = createSprite(this, "btn_prev.png", Vec2(55.f, 380.f), 0, 2);
    nextButton = createSprite(this, "btn_next.png", Vec2(969.f, 380.f), 0, 2);
    noMicrophone = createSprite(this, "voices_no_mic.png", Vec2(512.f, 384.f), 0, 10);
    noMicrophone->setVisible(false);
    for (int i = 0; i < kPerPage; ++i) {
        const float cx = kLeft + kColumnStep * float(i % kColumns);
        const float cy = kTop - kRowStep * float(i / kColumns);
        Cell c;
        c.picture = createSprite(this, "voices_mark.png", Vec2(cx, cy + 25.f), 0, 1);
        c.badge = createSprite(this, "btn_speak.png", Vec2(cx - 78.f, cy + 50.f), 0, 3);
        c.badge->setScale(0.5f);
        c.record = createSprite(this, "voices_record.png", Vec2(cx - 62.f, cy - 55.f), 0, 2);
        c.play = createSprite(this, "voices_play.png", Vec2(cx, cy - 55.f), 0, 2);
        c.remove = createSprite(this, "voices_delete.png", Vec2(cx + 62.f, cy - 55.f), 0, 2);
        c.mark = createSprite(this, "voices_mark.png", Vec2(cx + 72.f, cy + 65.f), 0, 3);
        cells_.push_back(c);
    }
    showPage(0);
    scheduleUpdate();
    return true;
}

void FamilyVoicesScreen::showPage(int page) {
    if (recording_ >= 0) stopRecording();
    page_ = std::clamp(page, 0, pageCount() - 1);
    const auto& items = familyvoices::items();
    for (int i = 0; i < kPerPage; ++i) {
        Cell& c = cells_[size_t(i)];
        const size_t item = size_t(page_ * kPerPage + i);
        c.item = item < items.size() ? int(item) : -1;
        for (Sprite* s : {c.picture, c.badge, c.record, c.play, c.remove}) s->setVisible(c.item >= 0);
        if (c.item < 0) continue;
        c.picture->setTexture(items[item].picture);
        fitInto(c.picture, 150.f, 100.f);
        c.badge->setVisible(!items[item].badge.empty());
        if (!items[item].badge.empty()) c.badge->setTexture(items[item].badge);
        c.record->setTexture("voices_record.png");
    }
    prevButton->setVisible(page_ > 0);
    nextButton->setVisible(page_ + 1 < pageCount());
    refreshMarks();
}

void FamilyVoicesScreen::refreshMarks() {
    shownRevision_ = familyvoices::revision();
    for (Cell& c : cells_)
        c.mark->setVisible(c.item >= 0 && familyvoices::has(familyvoices::items()[size_t(c.item)].clip));
}

void FamilyVoicesScreen::startRecording(int item) {
    if (recording_ >= 0) stopRecording();
    if (playing_) AudioEngine::stopEffect(playing_);
    capture_ = VoiceCapture::create();
    std::string why;
    if (!capture_->start(familyvoices::kRate, &why)) {
        noMicrophoneFor(why);
        return;
    }
    heard_.clear();
    recording_ = item;
    for (Cell& c : cells_)
        if (c.item == item) c.record->setTexture("voices_stop.png");
}

void FamilyVoicesScreen::noMicrophoneFor(const std::string& why) {
    log("family voices: no microphone (%s)", why.c_str());
    if (capture_) capture_->stop();
    capture_.reset();
    if (recording_ >= 0)
        for (Cell& c : cells_)
            if (c.item == recording_) c.record->setTexture("voices_record.png");
    recording_ = -1;
    heard_.clear();
    noMicrophone->setVisible(true);
}

void FamilyVoicesScreen::stopRecording() {
    if (recording_ < 0) return;
    const int item = recording_;
    recording_ = -1;
    capture_->take(heard_);
    capture_->stop();
    capture_.reset();
    for (Cell& c : cells_)
        if (c.item == item) c.record->setTexture("voices_record.png");
    const familyvoices::Item& it = familyvoices::items()[size_t(item)];
    const std::vector<int16_t> take = familyvoices::processTake(heard_, it.slot);
    heard_.clear();
    if (take.empty()) {
        log("family voices: nothing heard for %s; the earlier recording stays", it.clip.c_str());
        return;
    }
    familyvoices::save(it.clip, take);
    refreshMarks();
}

void FamilyVoicesScreen::update(float) {
    // The host's store may put a recording back after a failed save.
    if (shownRevision_ != familyvoices::revision()) refreshMarks();
    if (recording_ < 0 || !capture_) return;
    std::string why;
    // The browser asks the grown-up first: a refusal comes later.
    if (capture_->failed(&why)) {
        noMicrophoneFor(why);
        return;
    }
    capture_->take(heard_);
    const float slot = familyvoices::items()[size_t(recording_)].slot;
    if (heard_.size() >= size_t((slot + kLeadIn) * familyvoices::kRate)) stopRecording();
}

void FamilyVoicesScreen::play(int item) {
    const familyvoices::Item& it = familyvoices::items()[size_t(item)];
    if (playing_) AudioEngine::stopEffect(playing_);
    // What the board would play: the recording, or the generated clip.
    const std::string path = familyvoices::pathFor(it.clip);
    playing_ = AudioEngine::playEffect(familyvoices::has(it.clip) ? path : it.clip);
}

void FamilyVoicesScreen::remove(int item) {
    familyvoices::remove(familyvoices::items()[size_t(item)].clip);
    refreshMarks();
}

void FamilyVoicesScreen::toggleUse() {
    familyvoices::setEnabled(!familyvoices::enabled());
    useButton->setTexture(familyvoices::enabled() ? "voices_use_on.png" : "voices_use_off.png");
}

void FamilyVoicesScreen::deleteAll() {
    if (recording_ >= 0) stopRecording();
    familyvoices::removeAll();
    refreshMarks();
}

void FamilyVoicesScreen::close() {
    if (closing_) return;
    closing_ = true;
    if (recording_ >= 0) stopRecording();
    // Back to the settings panel it was opened from. Removed at the next
    // step, not inside its own touch handler.
    if (Node* menu = getParent())
        if (Layer* panel = engine::create<SoundSetting>()) menu->addChild(panel, 50000, kPopUpTag);
    setVisible(false);
    runAction(RemoveSelf::create());
}

void FamilyVoicesScreen::onExit() {
    if (capture_) capture_->stop();
    capture_.reset();
    recording_ = -1;
    Layer::onExit();
}

bool FamilyVoicesScreen::onTouchBegan(Touch* touch, Event*) {
    touchPoint_ = convertToNodeSpace(touch->getLocation());
    const Vec2 p = touchPoint_;
    if (noMicrophone->isVisible()) {
        noMicrophone->setVisible(false);
        return true;
    }
    auto pressed = [&](Node* n) {
        pressFeedback(n, 0.1f);
        click();
    };
    if (inside(backButton, p)) {
        click();
        close();
    } else if (inside(useButton, p)) {
        pressed(useButton);
        toggleUse();
    } else if (inside(deleteAllButton, p)) {
        pressed(deleteAllButton);
        deleteAll();
    } else if (inside(prevButton, p)) {
        pressed(prevButton);
        showPage(page_ - 1);
    } else if (inside(nextButton, p)) {
        pressed(nextButton);
        showPage(page_ + 1);
    } else {
        for (Cell& c : cells_) {
            if (c.item < 0) continue;
            if (inside(c.record, p)) {
                // No click here: it would be heard in the take.
                if (recording_ == c.item)
                    stopRecording();
                else
                    startRecording(c.item);
                return true;
            }
            if (inside(c.play, p)) {
                pressFeedback(c.play, 0.1f);
                play(c.item);
                return true;
            }
            if (inside(c.remove, p)) {
                pressed(c.remove);
                remove(c.item);
                return true;
            }
        }
    }
    return true;
}

void FamilyVoicesScreen::onTouchMoved(Touch* touch, Event*) {
    touchPoint_ = convertToNodeSpace(touch->getLocation());
}

void FamilyVoicesScreen::onTouchEnded(Touch* touch, Event*) {
    touchPoint_ = convertToNodeSpace(touch->getLocation());
}
