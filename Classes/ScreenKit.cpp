#include "ScreenKit.h"

#include "GameGlobals.h"
#include "NodeHelpers.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Random.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

using namespace engine;

unsigned int playOnce(const std::string& file) {
    return AudioEngine::playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void pressFeedback(Node* button, float seconds, float depth) {
    button->runAction(Sequence::create(ScaleTo::create(seconds, depth), ScaleTo::create(seconds, 1.0f)));
}

void runIdleWobble(Node* button, float pause) {
    SkewBy* skew = SkewBy::create(0.2f, 0.f, 2.f);
    button->runAction(
        RepeatForever::create(Sequence::create(skew, skew->reverse(), DelayTime::create(pause),
                                               ScaleTo::create(0.1f, 1.05f), ScaleTo::create(0.1f, 1.0f))));
}

bool touchedAtRest(const Node* button, const Vec2& point, int restingActions) {
    return button->getBoundingBox().containsPoint(point) &&
           button->getNumberOfRunningActions() == restingActions;
}

void emptyTextureCache() {
    if (TextureCache* cache = Director::getInstance()->getTextureCache()) {
        cache->removeAllTextures();
        cache->removeUnusedTextures();
    }
}

void squeezeForWideScreen(Layer* layer, float scaleX) {
    if (isIphone) layer->setScaleX(scaleX);
}

Label* addTitle(Sprite* plate, const std::string& text) {
    Label* label = Label::createWithBMFont("font.fnt", "");
    const Size size = plate->getContentSize();
    label->setPosition(size.width * 0.5f, size.height * 0.5f);
    plate->addChild(label, 3);
    label->setString(text);
    return label;
}

void sendCloud(Node* layer) {
    const uint32_t r = Random::arc4random();
    const bool first = (r % 2u) == 0u;
    const float height = first ? 668.f : 568.f;
    Sprite* cloud = createSprite(layer, first ? "cloud1.png" : "cloud2.png", Vec2(-300.f, height), kNoTag, 0);
    cloud->runAction(Sequence::create(MoveTo::create(30.f, Vec2(1324.f, height)), RemoveSelf::create()));
}

float cloudInterval() { return float(Random::uniformInt(9, 12)); }
