// Free play on the piano, the xylophone and the drum kit. One layer and one
// set of sprites serve all three instruments: every sprite is made once and
// each layout re-images, moves, hides or parks them.
#pragma once

#include <cstdint>

#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"
#include "engine/render/Sprite.h"

class PianoMovePlayScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    const char* typeName() const override { return "PianoMovePlayScene"; }

    ~PianoMovePlayScene() override;
    void onEnter() override;
    void update(float dt) override;
    bool init() override;
    // Always true, so the move and up events of the touch come here too.
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Layouts; the float is the ignored elapsed time of a one-shot timer.
    void PianoScene(float dt);
    void InstrumentScene(float dt);
    void DrumScene(float dt);
    // Starts the switch to the instrument WhichObject names.
    void CommonScene(float dt);

    // Lights piano key n (1..8) and plays its note.
    void PianoTexture(int n);
    // Marks xylophone bar n (1..8); the next frame's update plays it.
    void StrikeBar(int n);
    void PressTuneButton(int k);  // k = 2..6
    void PressMuteButton();

    // Segment 1-2 against segment 3-4; parallel and collinear never meet.
    static bool lineLine(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    // Does the segment cross a side of the rectangle (corner rx, ry).
    static bool lineRect(float x1, float y1, float x2, float y2, float rx, float ry, float rw, float rh);
    // Even-odd rule; the polygon closes from the last vertex to the first.
    static bool polygonPoint(const engine::Vec2* vertices, int count, float px, float py);
    // Does the polygon touch the rectangle (an edge crosses it, or it lies inside).
    static bool polyRect(const engine::Vec2* vertices, int count, float rx, float ry, float rw, float rh);

    // Scene state, in the open so tests can look at it. Pieces, keys and
    // tune buttons are numbered from 1 (piece n is pieces[n - 1]; tune
    // button k is tuneButtons[k - 2]).
    uint32_t noteEffectIds[4][22] = {};
    engine::Vec2 touchPoint;
    engine::Sprite* pieces[10] = {};
    engine::Sprite* pressedKeys[8] = {};
    engine::Sprite* backButton = nullptr;
    engine::Sprite* pianoOption = nullptr;
    engine::Sprite* xylophoneOption = nullptr;
    engine::Sprite* drumOption = nullptr;
    engine::Sprite* muteButton = nullptr;
    engine::Sprite* tuneButtons[5] = {};
    engine::Sprite* drumHitAreas[10] = {};
    engine::Sprite* xylophoneFrame = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* pianoBody = nullptr;
    engine::Sprite* patterns[4] = {};
    engine::Sprite* teddy = nullptr;
    engine::Sprite* touchMarker = nullptr;
    int32_t currentNote = 0;
    bool isSwitching = false;
    bool isSoundPending = false;
    bool isTuneChosen = false;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;

private:
    void PressInstrumentButton(int which);
    void PlayPianoKeys(engine::Touch* touch);
    void PlayXylophoneBars(engine::Touch* touch);
    void PlayDrums();
    void ShowMusicSymbols();
    void ResetTunePanel();
    void HidePianoDecor();
};
