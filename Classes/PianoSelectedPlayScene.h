// The play-along scene: an eight-key keyboard with a bird over every key.
// Guided play marks the next key of the chosen song and waits for it; the
// play button lets the scene play the song by itself with its rhythm.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/core/Touch.h"

namespace engine {
class Label;
class SkeletonAnimation;
class Sprite;
}  // namespace engine

class PianoSelectedPlayScene : public engine::Layer {
public:
    static constexpr int kKeyCount = 8;
    static constexpr int kKeyReady = 101;
    static constexpr int kKeyPlayed = 100;
    static constexpr int kPlayIdle = 101;
    static constexpr int kPlayDemo = 102;

    static engine::Scene* createScene();
    bool init() override;
    const char* typeName() const override { return "PianoSelectedPlayScene"; }

    // Centre of key k (1..8) in the layer's coordinates.
    static engine::Vec2 KeyPosition(int key);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Bird hint: hide every music symbol; show bird k's animation and one symbol.
    void HideSlot();
    void SHowSlot(int key);

    // Guided play and demonstration steps (timer callbacks ignore their argument).
    void CheckStartTouch(float dt);
    void ResetAll(float dt);
    void RandomNoGenerat(float dt);
    void PlaySongSelected();
    void PlaySong();

    engine::Sprite* background = nullptr;
    engine::Sprite* stageBack = nullptr;
    engine::Sprite* stageFront = nullptr;
    std::array<engine::Sprite*, kKeyCount> keys{};
    std::array<engine::SkeletonAnimation*, kKeyCount> birds{};
    engine::Sprite* keyHighlight = nullptr;
    engine::Sprite* titlePlate = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* pianoOption = nullptr;
    engine::Sprite* xylophoneOption = nullptr;
    engine::Sprite* playButton = nullptr;

    bool inputEnabled = false;
    bool demoPlaying = false;
    bool guideActive = false;
    bool touchPending = false;
    int32_t touchedKey = 0;
    int32_t guideStep = 0;
    int32_t expectedKey = 0;
    int32_t demoStep = 0;
    int32_t demoNote = 0;
    float demoTiming = 0.0f;

private:
    void KeyPressTest(int key, const engine::Vec2& point);
    void PlayStopToggle();
    // 1 piano, 2 xylophone: its option pressed, the other released.
    void ChooseInstrument(int which);
    void PlayNote(int key);
    static void PressFeedback(engine::Node* node);

    // The demonstration keeps its rhythm against the clock: each step is due
    // at a fixed time after the first note, so frame rounding cannot pile up
    // over a long song.
    double demoNextDue_ = 0.0;
};
