// The parents' gate: a small sum or product with a number pad, laid over the
// main menu. A right answer opens the settings panel; a wrong one shakes the
// gate and clears the entry; the close button just removes the gate.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"

class PopUpScene : public engine::Layer {
public:
    bool init() override;
    const char* typeName() const override { return "PopUpScene"; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Tags of the pad's keys that are not digits (digit keys carry their digit).
    static constexpr int kClearTag = 11;
    static constexpr int kCheckTag = 12;

    // Nodes, owned by the scene graph.
    engine::Sprite* overlay = nullptr;
    engine::Sprite* panel = nullptr;
    engine::Label* firstLabel = nullptr;
    engine::Label* secondLabel = nullptr;
    engine::Label* operatorLabel = nullptr;
    engine::Label* answerLabel = nullptr;
    // Indexed by picture number - 1 ("btn_1.png" .. "btn_12.png").
    engine::Sprite* padButtons[12] = {};
    engine::Sprite* closeButton = nullptr;

    int digits[2] = {0, 0};
    int digitCount = 0;
    int correctAnswer = 0;

private:
    void pressFeedback(engine::Sprite* button);
    void clearEntry();
    void checkAnswer();
    bool enterDigit(int pictureNumber, int digit);
};
