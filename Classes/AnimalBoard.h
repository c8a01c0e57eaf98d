// A learning board of animal pictures that blink, speak their names and make
// their calls, with two buttons that switch between the farm and the forest.
#pragma once

#include <string>
#include <vector>

#include "LearningBoard.h"

// One animal: its pictures, where it stands, where its eyes are (from the
// picture's left and top edges) and its two clips with their slots.
struct AnimalInfo {
    const char* eyesOpen;
    const char* eyesClosed;
    engine::Vec2 position;
    float ex, ey;
    const char* nameClip;
    float nameSlot;
    const char* callClip;
    float callSlot;
};

class AnimalBoard : public LearningBoard {
public:
    // Animal i's clip for the mode: the name when speaking, the call in voice
    // mode, nothing otherwise.
    void PlaySound(int i);

    void findRange(int& first, int& last) const override;
    const AnimalInfo& animal(int i) const { return table_[i - 1]; }
    engine::Sprite* eyelid(int i) const;

    std::vector<engine::Sprite*> eyelids{nullptr};  // eyelids[i] on animal i; slot 0 unused
    engine::Sprite* farmButton = nullptr;
    engine::Sprite* jungleButton = nullptr;
    engine::Sprite* boardHighlight = nullptr;

    static constexpr float kQuestionNameSlot = 1.2f;

protected:
    AnimalBoard(const AnimalInfo* table, int count, bool farm) : table_(table), count_(count), farm_(farm) {}
    // The whole board, in build order.
    void build(const char* background);
    void playItemClip(int i) override { PlaySound(i); }
    std::string nameClip(int i) const override { return animal(i).nameClip; }
    bool touchBoardButtons() override;

private:
    void startBlinking(engine::Sprite* lid);
    bool touchSwitch(engine::Sprite* button, bool toForest);

    const AnimalInfo* table_;
    int count_;
    bool farm_;
};
