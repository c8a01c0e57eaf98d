// The numbers 1 to 20 on two pages: 1-10 and 11-20. No voice mode.
#pragma once

#include <string>

#include "PagedBoard.h"

class NumberScreen : public PagedBoard {
public:
    static engine::Scene* createScene();
    bool init() override;
    const char* typeName() const override { return "NumberScreen"; }

    int firstPageCount() const override { return 10; }
    // Where number i is placed at creation (page 1 off the screen).
    static engine::Vec2 numberPosition(int i);

    static constexpr int kNumbers = 20;
    static constexpr float kClipSlot = 1.2f;

protected:
    void playItemClip(int i) override;
    std::string nameClip(int i) const override;
};
