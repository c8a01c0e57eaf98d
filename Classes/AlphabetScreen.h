// The 26 letters on two pages: 1-15 and 16-26.
#pragma once

#include <string>

#include "PagedBoard.h"

class AlphabetScreen : public PagedBoard {
public:
    static engine::Scene* createScene();
    bool init() override;
    const char* typeName() const override { return "AlphabetScreen"; }

    int firstPageCount() const override { return 15; }
    // Where letter i stands when its page is on show.
    static engine::Vec2 letterPosition(int i);

    static constexpr int kLetters = 26;
    static constexpr float kClipSlot = 1.2f;

protected:
    void playItemClip(int i) override;
    std::string nameClip(int i) const override;
};
