// What the four picture boards (letters, numbers, farm and forest animals)
// share: the three modes held in the buttons' opacity, the layer's running
// clip as the busy gate, star bursts, the find game with praise and try-again
// clips, the button chain and the way home. A board adds its items, its clips
// and its extra buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ScreenKit.h"
#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"
#include "engine/render/Sprite.h"

class LearningBoard : public engine::Layer {
public:
    ~LearningBoard() override;
    bool init() override;
    // Nothing happens per frame on any board.
    void update(float dt) override;

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Draws a target when needed and asks for it.
    void FindAnimal();
    // Praise and the next question, or one try-again clip.
    void PlayVocals(bool right);
    // The bounce of a tapped item around base scale s.
    void animateButton(engine::Node* node, float s);
    // The engine's global touch switch, for every screen.
    void Touch_Enable();
    void Touch_Disable();

    // Modes, as held in boardMode.
    static constexpr int kSpeak = 1;
    static constexpr int kVoice = 2;
    static constexpr int kFind = 3;

    // Spoken clips and their slots.
    static constexpr const char* kQuestionClip = "can you please find.mp3";
    static constexpr float kQuestionSlot = 1.66f;
    static constexpr float kNameSlot = 1.2f;
    static constexpr const char* kWinClip = "word complite win sound.mp3";
    static constexpr float kWinSlot = 3.0f;
    static constexpr float kPraiseSlot = 1.58f;
    static constexpr float kTryAgainSlot = 1.8f;
    static constexpr const char* kClickClip = "btn_1.mp3";
    static const char* const kPraiseClips[6];
    static const char* const kTryAgainClips[5];

    // Item i (1-based) or nullptr.
    engine::Sprite* item(int i) const;
    int itemCount() const { return int(items.size()) - 1; }
    // The items the find game draws from right now (inclusive).
    virtual void findRange(int& first, int& last) const = 0;

    // State; every visit starts from these values.
    std::vector<engine::Sprite*> items{nullptr};  // items[i] is item i; slot 0 unused
    int boardMode = kSpeak;
    int targetIndex = 0;
    bool needNewTarget = true;
    std::vector<bool> foundFlags;  // foundFlags[i] for item i; slot 0 unused
    int pageIndex = 0;
    engine::Vec2 touchPoint;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* speakButton = nullptr;
    engine::Sprite* voiceButton = nullptr;  // none on the numbers board
    engine::Sprite* findButton = nullptr;
    engine::Sprite* modeHighlight = nullptr;

protected:
    LearningBoard() = default;

    // Building blocks, called by each board's init in its own order.
    engine::Sprite* addBackground(const char* file);
    void addBackButton();
    void addModeHighlight();
    // Speak at speakX, voice (when wanted) at 881 and find at 973, all plus I5Width.
    void addModeButtons(float speakX, bool withVoice);
    // Speak selected, the highlight behind it.
    void selectSpeakMode();
    engine::Sprite* addItem(const std::string& file, const engine::Vec2& position, int zOrder);
    void registerTouchListener();

    // The item's clip for speak or voice mode, as a slot on the layer.
    virtual void playItemClip(int i) = 0;
    // The name clip the question ends with.
    virtual std::string nameClip(int i) const = 0;
    // Page buttons, between the items and the button chain.
    virtual void touchPageButtons() {}
    // Buttons tested before the mode buttons; true when one acted.
    virtual bool touchBoardButtons() { return false; }
    // Whether the find button silences the board before it asks.
    virtual bool findStopsEverything() const { return false; }

    // Silences every effect and cancels every slot, question and praise.
    void stopEverything();
    void starBurst(engine::Node* at);
    void playClick();
    static bool contains(const engine::Node* button, const engine::Vec2& p);

private:
    void reactToItem(int i);
    bool touchModeButton(engine::Sprite* button, int mode);
    bool touchFindButton();
    bool touchBackButton();
    void storeTouch(engine::Touch* touch);
};
