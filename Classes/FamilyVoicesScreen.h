// The grown-ups' recording screen, opened from the settings panel over the
// main menu: every spoken item with its picture and record, play and delete
// buttons, a mark on the recorded ones, the "use family voices" switch and
// "delete all". Pictures only: nothing on it needs reading.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/VoiceCapture.h"
#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"
#include "engine/render/Sprite.h"

class FamilyVoicesScreen : public engine::Layer {
public:
    bool init() override;
    const char* typeName() const override { return "FamilyVoicesScreen"; }
    void onExit() override;
    void update(float dt) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    static constexpr int kColumns = 4;
    static constexpr int kRows = 3;
    static constexpr int kPerPage = kColumns * kRows;
    static int pageCount();

    // One cell of the grid, for the item on this page at `slot`.
    struct Cell {
        int item = -1;
        engine::Sprite* picture = nullptr;
        engine::Sprite* badge = nullptr;
        engine::Sprite* record = nullptr;
        engine::Sprite* play = nullptr;
        engine::Sprite* remove = nullptr;
        engine::Sprite* mark = nullptr;
    };

    void showPage(int page);
    int page() const { return page_; }
    const std::vector<Cell>& cells() const { return cells_; }
    // The item being recorded, or -1.
    int recording() const { return recording_; }

    void startRecording(int item);
    void stopRecording();
    void play(int item);
    void remove(int item);
    void toggleUse();
    void deleteAll();
    void close();

    engine::Sprite* useButton = nullptr;
    engine::Sprite* deleteAllButton = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* prevButton = nullptr;
    engine::Sprite* nextButton = nullptr;
    // Shown when there is no microphone or it was refused; a tap hides it.
    engine::Sprite* noMicrophone = nullptr;

private:
    void refreshMarks();
    void noMicrophoneFor(const std::string& why);
    engine::Vec2 touchPoint_;
    std::vector<Cell> cells_;
    int page_ = 0;
    int recording_ = -1;
    std::unique_ptr<engine::VoiceCapture> capture_;
    std::vector<int16_t> heard_;
    unsigned playing_ = 0;
    bool closing_ = false;
    unsigned shownRevision_ = 0;
};
