#include "PopUpScene.h"

#include <cstdlib>
#include <string>

#include "MainScreen.h"
#include "NodeHelpers.h"
#include "ScreenKit.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {

constexpr const char* kFont = "ARLRDBD.TTF";
constexpr float kFontSize = 50.f;

struct PadKey {
    int tag;
    Vec2 position;
};

// By picture number 1 to 12; picture 10 is the zero key.
const PadKey kPad[12] = {
    {1, {331.02f, 454.472f}},  {2, {423.204f, 454.472f}},  {3, {515.388f, 454.472f}},
    {4, {607.572f, 454.472f}}, {5, {693.125f, 454.472f}},  {6, {331.02f, 376.279f}},
    {7, {423.204f, 376.279f}}, {8, {515.388f, 376.279f}},  {9, {607.572f, 376.279f}},
    {0, {693.125f, 376.279f}}, {11, {467.384f, 293.508f}}, {12, {562.805f, 293.508f}},
};

void playPadClip(int pictureNumber) { playOnce("g6_tap_" + std::to_string(pictureNumber) + ".mp3"); }

Label* addLabel(Node* parent, const std::string& text, const Vec2& position) {
    Label* label = Label::createWithTTF(text, kFont, kFontSize);
    label->setPosition(position);
    parent->addChild(label, 0);
    return label;
}

}  // namespace

bool PopUpScene::init() {
    if (!Layer::init()) return false;
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    const float sx = win.width / 1024.f;
    const float sy = win.height / 768.f;

    overlay = createSprite(this, "overlay.png", Vec2(win.width / 2.f, win.height / 2.f), kNoTag, 0);
    panel = createSprite(this, "bg_check.png", Vec2(512.073f * sx, 439.f * sy), kNoTag, 0);

    const int a = Random::uniformInt(2, 9);
    const int b = Random::uniformInt(2, 9);
    const int operation = Random::uniformInt(1, 2);
    correctAnswer = operation == 1 ? a + b : a * b;

    firstLabel = addLabel(this, std::to_string(a), Vec2(344.478f, 538.f));
    secondLabel = addLabel(this, std::to_string(b), Vec2(447.479f, 538.f));
    // The star glyph sits high in the font, so it is set lower to look centred.
    operatorLabel = operation == 1 ? addLabel(this, "+", Vec2(395.479f, 538.f))
                                   : addLabel(this, "*", Vec2(395.479f, 528.f));

    for (int k = 0; k < 12; ++k) {
        padButtons[k] =
            createSprite(this, "btn_" + std::to_string(k + 1) + ".png", kPad[k].position, kPad[k].tag, 0);
    }

    listenToTouches(this);

    digitCount = 0;
    answerLabel = addLabel(this, "", Vec2(630.492f, 538.f));

    log("CorrctAns = %d", correctAnswer);

    closeButton = createSprite(this, "btn_home_shop.png", Vec2(512.f, 130.f), kNoTag, 200);
    return true;
}

void PopUpScene::pressFeedback(Sprite* button) { ::pressFeedback(button, 0.2f, 0.97f); }

void PopUpScene::clearEntry() {
    digitCount = 0;
    answerLabel->setString("");
}

bool PopUpScene::onTouchBegan(Touch* touch, Event*) {
    if (getChildByTag(kPopUpTag)) return false;
    const Vec2 p = convertToNodeSpace(touch->getLocation());

    if (closeButton->getBoundingBox().containsPoint(p)) {
        playOnce("btn.mp3");
        // Removed by the frame's actions, after this touch has been delivered:
        // the close button overlaps the animals button, and the menu must
        // still see the gate when the same touch reaches it.
        runAction(RemoveSelf::create());
        return true;
    }

    for (int k = 0; k < 12; ++k) {
        Sprite* key = padButtons[k];
        if (!key->getBoundingBox().containsPoint(p)) continue;
        const int pictureNumber = k + 1;
        playOnce("btn.mp3");
        switch (key->getTag()) {
            case kClearTag:
                playPadClip(pictureNumber);
                pressFeedback(key);
                clearEntry();
                break;
            case kCheckTag:
                playPadClip(pictureNumber);
                pressFeedback(key);
                checkAnswer();
                break;
            default:
                return enterDigit(pictureNumber, key->getTag());
        }
        return true;
    }
    return true;
}

bool PopUpScene::enterDigit(int pictureNumber, int digit) {
    // The entry holds two digits, enough for every answer (4 to 81).
    if (digitCount >= 2) return false;
    playPadClip(pictureNumber);
    pressFeedback(padButtons[pictureNumber - 1]);
    digits[digitCount] = digit;
    ++digitCount;
    std::string text;
    for (int i = 0; i < digitCount; ++i) text += std::to_string(digits[i]);
    answerLabel->setString(text);
    return true;
}

void PopUpScene::checkAnswer() {
    // An empty entry reads as 0, which no question has as its answer.
    const int answer = int(std::strtol(answerLabel->getString().c_str(), nullptr, 10));
    log("%d", answer);
    if (answer == correctAnswer) {
        log("Ans IS Right");
        if (auto* menu = dynamic_cast<MainScreen*>(getParent())) menu->PopUpSoundCall(0.f);
        runAction(Sequence::create(EaseBackInOut::create(ScaleTo::create(0.f, 0.f)), RemoveSelf::create()));
        return;
    }
    clearEntry();
    runAction(FShake::actionWithDuration(1.0f, 10.f));
    log("Wrong Ans");
}

void PopUpScene::onTouchMoved(Touch*, Event*) {}

void PopUpScene::onTouchEnded(Touch*, Event*) {}
