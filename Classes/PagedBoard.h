// A learning board whose items lie on two pages that slide sideways (the
// letters and the numbers). The find game asks only for items of the page on
// show.
#pragma once

#include "LearningBoard.h"

class PagedBoard : public LearningBoard {
public:
    // Slides every item one page on: left when forward, back right otherwise.
    void MoveButtons(bool forward);

    void findRange(int& first, int& last) const override;
    // Items 1..firstPageCount() are on page 0, the rest on page 1.
    virtual int firstPageCount() const = 0;
    // How far a page lies from the next.
    static float pageWidth();

    engine::Sprite* nextButton = nullptr;
    engine::Sprite* prevButton = nullptr;

protected:
    // Both backgrounds, the back button, the highlight and the mode buttons
    // with speak selected.
    void buildTop(float speakX, bool withVoice);
    // The page buttons, the listener, the page marks and the squeeze.
    void buildBottom();
    void touchPageButtons() override;

private:
    bool turnPage(engine::Sprite* pressed, engine::Sprite* other, bool forward);
};
