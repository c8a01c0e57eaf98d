#include "NumberScreen.h"

#include "GameGlobals.h"
#include "NodeHelpers.h"
#include "engine/core/Create.h"

using namespace engine;

namespace {

// Each page's rows of 4, 4 and 2, placed by hand; page 1 without its offset.
const Vec2 kPlaces[NumberScreen::kNumbers] = {
    {191.f, 534.5f}, {394.5f, 534.f},  {597.5f, 534.f},  {801.f, 534.f},    {203.f, 383.f},
    {403.f, 382.f},  {603.f, 382.f},   {802.5f, 381.5f}, {403.f, 237.5f},   {603.f, 234.5f},
    {1237.f, 534.f}, {1425.5f, 534.f}, {1614.f, 534.f},  {1802.5f, 531.5f}, {1248.5f, 381.f},
    {1433.f, 381.f}, {1618.f, 381.f},  {1803.f, 381.f},  {1434.f, 236.f},   {1619.f, 236.f},
};

}  // namespace

Scene* NumberScreen::createScene() { return createSceneWith<NumberScreen>(); }

Vec2 NumberScreen::numberPosition(int i) {
    Vec2 p = kPlaces[i - 1];
    if (i > 10) p.x += I5Width;
    return p;
}

bool NumberScreen::init() {
    if (!LearningBoard::init()) return false;
    // Speak takes the place the voice button has on the other boards.
    buildTop(881.f, false);
    for (int i = 1; i <= kNumbers; ++i) addItem("number_" + std::to_string(i) + ".png", numberPosition(i), 2);
    buildBottom();
    return true;
}

// Speak is the only mode besides find here.
void NumberScreen::playItemClip(int i) { runAction(SoundAction::create(nameClip(i), kClipSlot, 0)); }

std::string NumberScreen::nameClip(int i) const { return "no_" + std::to_string(i) + ".mp3"; }
