#include "AlphabetScreen.h"

#include "NodeHelpers.h"
#include "engine/core/Create.h"

using namespace engine;

Scene* AlphabetScreen::createScene() { return createSceneWith<AlphabetScreen>(); }

// Rows of five, three rows a page.
Vec2 AlphabetScreen::letterPosition(int i) {
    const int column = (i - 1) % 5;
    const int row = ((i - 1) % 15) / 5;
    return {186.f + 163.f * float(column), 768.f - 221.f - 162.f * float(row)};
}

bool AlphabetScreen::init() {
    if (!LearningBoard::init()) return false;
    buildTop(789.f, true);
    for (int i = 1; i <= kLetters; ++i) {
        Vec2 p = letterPosition(i);
        // The second page waits off the screen to the right.
        if ((i - 1) / 15 == 1) p.x += pageWidth();
        addItem("alphabets_" + std::to_string(i) + ".png", p, 2);
    }
    buildBottom();
    return true;
}

void AlphabetScreen::playItemClip(int i) {
    const std::string file =
        boardMode == kVoice ? "Alpha_" + std::to_string(i) + "_1.mp3" : "Alpha_" + std::to_string(i) + ".mp3";
    runAction(SoundAction::create(file, kClipSlot, 0));
}

std::string AlphabetScreen::nameClip(int i) const { return "Alpha_" + std::to_string(i) + ".mp3"; }
