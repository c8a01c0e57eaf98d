// The song list: 31 title buttons, eight to a page on four pages that slide
// sideways under two arrows. Picking a song records it for the play-along
// scene and leaves through the loading screen.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/core/Touch.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class SelectSongScreen : public engine::Layer {
public:
    static constexpr int kSongCount = 31;
    static constexpr int kPageCount = 4;
    static constexpr int kSongsPerPage = 8;

    static engine::Scene* createScene();
    bool init() override;
    const char* typeName() const override { return "SelectSongScreen"; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Sends one cloud across the sky (also the repeating timer's callback).
    void CreateCloud(float dt);

    // Where song j (1..31) sits before any paging, in the layer's coordinates.
    static engine::Vec2 SongButtonHome(int song);
    // One page width: paging moves every song button by this much.
    static float PageWidth();

    engine::Sprite* background = nullptr;
    engine::Sprite* titlePlate = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* nextArrow = nullptr;
    engine::Sprite* prevArrow = nullptr;
    std::array<engine::Sprite*, kSongCount> songButtons{};
    std::array<engine::Label*, kSongCount> songLabels{};
    // A picture of each song, for children who cannot read the titles yet:
    // a child of its button, in the round left end, so a tap on it picks
    // the song; the title takes the rest of the button.
    std::array<engine::Sprite*, kSongCount> songPictures{};
    static engine::Vec2 SongPicturePlace() { return {50.0f, 50.0f}; }
    // The part of the button beside the picture that the title is centred in.
    static constexpr float kTitleLeft = 92.0f, kTitleRight = 410.0f;
    int32_t page = 0;
    engine::Vec2 touchPoint;

private:
    void SlideSongs(float dx);
    void PressFeedback(engine::Node* node);
    static void AddIdleWobble(engine::Node* node);
};
