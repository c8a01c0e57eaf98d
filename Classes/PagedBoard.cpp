#include "PagedBoard.h"

#include "GameGlobals.h"
#include "NodeHelpers.h"
#include "engine/core/Action.h"

using namespace engine;

float PagedBoard::pageWidth() { return 1024.f + I5Width; }

void PagedBoard::buildTop(float speakX, bool withVoice) {
    addBackground("number_main_bg.png");
    addBackground("number_bg.png");
    addBackButton();
    addModeHighlight();
    addModeButtons(speakX, withVoice);
    selectSpeakMode();
}

void PagedBoard::buildBottom() {
    // The page buttons stay put on wide screens.
    nextButton = createSprite(this, "btn_next.png", Vec2(939.5f, 383.5f), kNoTag, 1);
    prevButton = createSprite(this, "btn_prev.png", Vec2(86.5f, 383.5f), kNoTag, 1);
    registerTouchListener();
    prevButton->setOpacity(kUnavailable);
    boardMode = kSpeak;
    squeezeForWideScreen(this);
}

void PagedBoard::MoveButtons(bool forward) {
    const float dx = forward ? -pageWidth() : pageWidth();
    for (int i = 1; i <= itemCount(); ++i) items[size_t(i)]->runAction(MoveBy::create(0.1f, Vec2(dx, 0.f)));
}

void PagedBoard::findRange(int& first, int& last) const {
    if (pageIndex == 0) {
        first = 1;
        last = firstPageCount();
    } else {
        first = firstPageCount() + 1;
        last = itemCount();
    }
}

void PagedBoard::touchPageButtons() {
    // Independent tests; a page just turned leaves the other button's test
    // failing because the pressed one is still animating.
    turnPage(nextButton, prevButton, true);
    turnPage(prevButton, nextButton, false);
}

bool PagedBoard::turnPage(Sprite* pressed, Sprite* other, bool forward) {
    if (!contains(pressed, touchPoint)) return false;
    if (pressed->getNumberOfRunningActions() != 0 || other->getNumberOfRunningActions() != 0) return false;
    if (pressed->getOpacity() <= kPageButtonActsAbove || getNumberOfRunningActions() != 0) return false;
    stopEverything();
    pageIndex += forward ? 1 : -1;
    playClick();
    pressFeedback(pressed, 0.1f);
    MoveButtons(forward);
    other->setOpacity(kFree);
    pressed->setOpacity(kUnavailable);
    // The target must come from the page now on show.
    needNewTarget = true;
    if (boardMode == kFind) FindAnimal();
    return true;
}
