// The song list driven like a player: the page geometry of all 31 buttons,
// paging with the arrows and their dimming, the deaf moments (a button in its
// slide or press), picking a song and coming back to the same page.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "LoadingScreen.h"
#include "PianoSelectedPlayScene.h"
#include "SelectSongScreen.h"
#include "SongBook.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"

using engine::Vec2;

namespace {

constexpr float kRowY[4] = {529.396f, 414.316f, 299.236f, 184.156f};
constexpr float kColumnX[2] = {292.0f, 736.168f};

class SelectSong : public GameFixture {
protected:
    // From a fresh launch through the main menu's songs button.
    SelectSongScreen* openSongList() {
        launch();
        engine::Sprite* songs = findSpriteByFile("btn_songs.png");
        EXPECT_NE(songs, nullptr);
        if (!songs) return nullptr;
        tapNode(songs);
        frames(1);
        return list();
    }
    static SelectSongScreen* list() { return dynamic_cast<SelectSongScreen*>(screen()); }

    // Taps an arrow and waits until its press and the slide are over.
    static void turnPage(engine::Node* arrow) {
        tapNode(arrow);
        advance(0.3);
    }
    static int clicks() { return int(events("effect", "file", "btn_1.mp3").size()); }
    // Where a point of the layer lies on screen (the layer is squeezed).
    static Vec2 onScreen(const SelectSongScreen* s, const Vec2& layerPoint) {
        return s->convertToWorldSpace(layerPoint);
    }
    static float pageWidth() { return 1024.0f + I5Width; }
};

TEST_F(SelectSong, LaysOutThirtyOneButtonsOnFourPages) {
    SelectSongScreen* s = openSongList();
    ASSERT_NE(s, nullptr);
    advance(0.2);
    EXPECT_FLOAT_EQ(I5Width, 88.0f);
    for (int song = 1; song <= 31; ++song) {
        SCOPED_TRACE("song " + std::to_string(song));
        const int slot = (song - 1) % 8;
        const int p = (song - 1) / 8;
        engine::Sprite* button = s->songButtons[song - 1];
        EXPECT_EQ(button->getFileName(), "btn_select_song.png");
        EXPECT_EQ(button->getLocalZOrder(), 2);
        EXPECT_NEAR(button->getPositionX(), kColumnX[slot % 2] + float(p) * pageWidth(), 1e-3);
        EXPECT_NEAR(button->getPositionY(), kRowY[slot / 2], 1e-3);
        engine::Label* label = s->songLabels[song - 1];
        ASSERT_EQ(label->getParent(), button);
        EXPECT_EQ(label->getString(), SongTitle(song));
        EXPECT_EQ(label->getLocalZOrder(), 3);
        // Centred in the plate beside the song's picture, at full size where
        // it fits there, else a little smaller, never squashed.
        EXPECT_NEAR(label->getPositionX(), (SelectSongScreen::kTitleLeft + SelectSongScreen::kTitleRight) / 2,
                    1e-3);
        EXPECT_NEAR(label->getPositionY(), button->getContentSize().height / 2, 1e-3);
        EXPECT_EQ(label->getScaleX(), label->getScaleY());
        const float room = SelectSongScreen::kTitleRight - SelectSongScreen::kTitleLeft;
        if (label->getContentSize().width <= room)
            EXPECT_EQ(label->getScaleX(), 1.0f);
        else
            EXPECT_NEAR(label->getScaleX() * label->getContentSize().width, room, 0.5f);
        EXPECT_GE(label->getScaleX(), 0.85f);
        // Only the first page is on screen.
        const Vec2 c = worldCentre(button);
        EXPECT_EQ(c.x > 0 && c.x < 1024, p == 0) << c.x;
    }
    EXPECT_EQ(s->getScaleX(), 0.85f);
    EXPECT_NEAR(s->backButton->getPositionX(), 84.713f - 88.0f, 1e-3);
    EXPECT_NEAR(s->nextArrow->getPositionX(), 989.0f + 88.0f, 1e-3);
    EXPECT_NEAR(s->prevArrow->getPositionX(), 35.0f - 88.0f, 1e-3);
}

// Each song button carries its song's picture as a child: the button keeps
// its place, size and title; the picture lies inside the button's touch box
// (a tap on any of it picks the song) and the title, however long, stays
// clear of it and inside the button too; never on another button.
TEST_F(SelectSong, EverySongButtonShowsItsPictureAndStaysAsItWas) {
    SelectSongScreen* s = openSongList();
    ASSERT_NE(s, nullptr);
    advance(0.2);
    for (int song = 1; song <= 31; ++song) {
        SCOPED_TRACE("song " + std::to_string(song));
        engine::Sprite* button = s->songButtons[size_t(song - 1)];
        engine::Sprite* picture = s->songPictures[size_t(song - 1)];
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getParent(), button);
        EXPECT_EQ(picture->getFileName(), "song_picture_" + std::to_string(song) + ".png");
        EXPECT_EQ(button->getContentSize(), engine::Size(422.f, 100.f));
        EXPECT_EQ(button->getAnchorPoint(), Vec2(0.5f, 0.5f));
        engine::Label* label = s->songLabels[size_t(song - 1)];
        EXPECT_EQ(label->getString(), SongTitle(song));
        // In the button's own units: its touch box is (0, 0) to its size.
        const engine::Rect pic = picture->getBoundingBox();
        const engine::Rect box(0.f, 0.f, 422.f, 100.f);
        EXPECT_GE(pic.getMinX(), box.getMinX());
        EXPECT_GE(pic.getMinY(), box.getMinY());
        EXPECT_LE(pic.getMaxX(), box.getMaxX());
        EXPECT_LE(pic.getMaxY(), box.getMaxY()) << "sticks out above its button";
        // A picture big enough to tell apart: most of the button's height.
        EXPECT_GE(pic.size.height, 0.7f * box.size.height);
        const engine::Rect title = label->getBoundingBox();
        EXPECT_GE(title.getMinX(), pic.getMaxX()) << "the title runs under the picture";
        EXPECT_LE(title.getMaxX(), box.getMaxX());
        // Never over another button's rectangle (in the layer, as laid out:
        // the idle wobble's skew and pulse aside).
        auto rest = [](const engine::Sprite* b) {
            const engine::Size cs = b->getContentSize();
            return engine::Rect(b->getPositionX() - cs.width / 2, b->getPositionY() - cs.height / 2, cs.width,
                                cs.height);
        };
        const engine::Rect home = rest(button);
        const engine::Rect onLayer(home.origin + pic.origin, pic.size);
        for (int other = 1; other <= 31; ++other) {
            if (other == song) continue;
            EXPECT_FALSE(onLayer.intersectsRect(rest(s->songButtons[size_t(other - 1)])))
                << "over song " << other;
        }
    }
    // A tap on the lower part of song 4's picture picks song 4.
    engine::Sprite* picture = s->songPictures[3];
    const Vec2 at = picture->convertToWorldSpace({25.f, 8.f});
    touchDesign(engine::TouchPhase::Began, at.x, at.y);
    frames(1);
    EXPECT_EQ(WhichRams, 4);
}

struct PickCase {
    int song;
    int expectedCount;
};
void PrintTo(const PickCase& c, std::ostream* os) {
    *os << "song " << c.song << " of " << c.expectedCount << " notes";
}

class PickSong : public SelectSong, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickSong, RecordsTheSongAndOpensThePlayAlongThroughTheLoadingScreen) {
    const PickCase c = GetParam();
    SelectSongScreen* s = openSongList();
    ASSERT_NE(s, nullptr);
    advance(0.2);
    const int page = (c.song - 1) / 8;
    for (int i = 0; i < page; ++i) turnPage(s->nextArrow);
    ASSERT_EQ(s->page, page);
    ASSERT_EQ(WhichSongLayer, page);

    engine::Sprite* button = s->songButtons[c.song - 1];
    const Vec2 at = worldCentre(button);
    ASSERT_TRUE(at.x > 0 && at.x < 1024 && at.y > 0 && at.y < 768) << at.x << "," << at.y;
    const int clicksBefore = clicks();
    touchDesign(engine::TouchPhase::Began, at.x, at.y);
    frames(1);
    EXPECT_EQ(WhichRams, c.song);
    EXPECT_EQ(TotalTap, c.expectedCount);
    EXPECT_EQ(TotalTap, SongNoteCount(c.song));
    EXPECT_EQ(WhichLevel, 2);
    EXPECT_EQ(clicks(), clicksBefore + 1);
    frames(2);
    EXPECT_EQ(screenType(), "LoadingScreen");
    advance(LoadingScreen::kWaitSeconds + 0.05);
    ASSERT_EQ(screenType(), "PianoSelectedPlayScene");
    auto* play = dynamic_cast<PianoSelectedPlayScene*>(screen());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->titleLabel->getString(), SongTitle(c.song));
}

INSTANTIATE_TEST_SUITE_P(Songs, PickSong,
                         ::testing::Values(PickCase{6, 52}, PickCase{31, 40}, PickCase{1, 42}),
                         [](const auto& info) { return "song" + std::to_string(info.param.song); });

TEST_F(SelectSong, ArrowsDimAtBothEndsAndDoNothingThere) {
    SelectSongScreen* s = openSongList();
    ASSERT_NE(s, nullptr);
    advance(0.2);
    struct PageLook {
        uint8_t next, prev;
    };
    const PageLook looks[4] = {{255, 150}, {255, 255}, {255, 255}, {150, 255}};
    auto expectPage = [&](int p) {
        SCOPED_TRACE("page " + std::to_string(p));
        EXPECT_EQ(s->page, p);
        EXPECT_EQ(WhichSongLayer, p);
        EXPECT_EQ(s->nextArrow->getOpacity(), looks[p].next);
        EXPECT_EQ(s->prevArrow->getOpacity(), looks[p].prev);
        // Song 8p+1 is in the top-left slot.
        EXPECT_NEAR(s->songButtons[8 * p]->getPositionX(), kColumnX[0], 1e-2);
    };
    expectPage(0);

    int before = clicks();
    turnPage(s->prevArrow);
    expectPage(0);
    EXPECT_EQ(clicks(), before);

    for (int p = 1; p <= 3; ++p) {
        turnPage(s->nextArrow);
        expectPage(p);
    }
    before = clicks();
    turnPage(s->nextArrow);
    expectPage(3);
    EXPECT_EQ(clicks(), before);

    for (int p = 2; p >= 0; --p) {
        turnPage(s->prevArrow);
        expectPage(p);
    }
}

TEST_F(SelectSong, QuickDoubleTapOnAnArrowTurnsOnePage) {
    SelectSongScreen* s = openSongList();
    ASSERT_NE(s, nullptr);
    advance(0.2);
    const int before = clicks();
    tapNode(s->nextArrow);
    advance(0.1);  // the arrow is still in its press
    tapNode(s->nextArrow);
    advance(0.5);
    EXPECT_EQ(s->page, 1);
    EXPECT_EQ(WhichSongLayer, 1);
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_NEAR(s->songButtons[8]->getPositionX(), kColumnX[0], 1e-2);
    EXPECT_EQ(s->prevArrow->getOpacity(), 255);
}

TEST_F(SelectSong, TapOnASongWhileTheButtonsSlideDoesNothing) {
    SelectSongScreen* s = openSongList();
    ASSERT_NE(s, nullptr);
    advance(0.2);
    const Vec2 topLeft = onScreen(s, Vec2(kColumnX[0], kRowY[0]));
    tapNode(s->nextArrow);
    // Two frames into the 0.1 s slide: whichever button is under the point is
    // running its slide besides its wobble.
    tapDesign(topLeft);
    frames(2);
    EXPECT_EQ(screenType(), "SelectSongScreen");
    EXPECT_EQ(WhichRams, 1);
    EXPECT_EQ(TotalTap, 0);

    // Once the slide is over the same spot picks song 9.
    advance(0.3);
    tapDesign(topLeft);
    EXPECT_EQ(WhichRams, 9);
    EXPECT_EQ(TotalTap, SongNoteCount(9));
}

TEST_F(SelectSong, EmptySlotOfTheLastPageReactsToNothing) {
    SelectSongScreen* s = openSongList();
    ASSERT_NE(s, nullptr);
    advance(0.2);
    for (int i = 0; i < 3; ++i) turnPage(s->nextArrow);
    ASSERT_EQ(s->page, 3);
    const int before = clicks();
    tapDesign(onScreen(s, Vec2(kColumnX[1], kRowY[3])));
    frames(2);
    EXPECT_EQ(screenType(), "SelectSongScreen");
    EXPECT_EQ(clicks(), before);
    EXPECT_EQ(WhichRams, 1);
    // Its neighbour, song 31, is live.
    tapDesign(onScreen(s, Vec2(kColumnX[0], kRowY[3])));
    EXPECT_EQ(WhichRams, 31);
}

TEST_F(SelectSong, BackFromThePlayAlongOfSong20ShowsPage2) {
    SelectSongScreen* s = openSongList();
    ASSERT_NE(s, nullptr);
    advance(0.2);
    turnPage(s->nextArrow);
    turnPage(s->nextArrow);
    tapNode(s->songButtons[19]);
    ASSERT_EQ(WhichRams, 20);
    advance(LoadingScreen::kWaitSeconds + 0.1);
    ASSERT_EQ(screenType(), "PianoSelectedPlayScene");
    advance(5.1);  // the scene takes no touches for its first 5 s
    auto* play = dynamic_cast<PianoSelectedPlayScene*>(screen());
    ASSERT_NE(play, nullptr);
    tapNode(play->backButton);
    frames(2);
    ASSERT_EQ(screenType(), "SelectSongScreen");
    s = list();
    advance(0.2);  // the restoring slide
    EXPECT_EQ(s->page, 2);
    EXPECT_EQ(WhichSongLayer, 2);
    EXPECT_EQ(s->nextArrow->getOpacity(), 255);
    EXPECT_EQ(s->prevArrow->getOpacity(), 255);
    // Song 20 is back in its slot on screen: row 1, right column.
    EXPECT_NEAR(s->songButtons[19]->getPositionX(), kColumnX[1], 1e-2);
    EXPECT_NEAR(s->songButtons[19]->getPositionY(), kRowY[1], 1e-2);
}

TEST_F(SelectSong, BackButtonLeavesThroughTheReturningLoadingScreen) {
    SelectSongScreen* s = openSongList();
    ASSERT_NE(s, nullptr);
    advance(0.2);
    const int before = clicks();
    tapNode(s->backButton);
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_FALSE(director()->getEventDispatcher()->isEnabled());
    advance(0.6);  // the 0.5 s fade
    EXPECT_EQ(screenType(), "LoadingScreenToLevel");
    advance(LoadingScreen::kWaitSeconds + 0.1);
    EXPECT_EQ(screenType(), "MainScreen");
    EXPECT_EQ(WhichSongLayer, 0);
}

TEST_F(SelectSong, TouchUpLogsThePointInTheLayer) {
    SelectSongScreen* s = openSongList();
    ASSERT_NE(s, nullptr);
    const Vec2 world(512.0f + 170.0f, 100.0f);
    const Vec2 inLayer = s->convertToNodeSpace(world);
    tapDesign(world);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Vec2(%.0f,%.0f)", inLayer.x, inLayer.y);
    EXPECT_TRUE(logContains(expected)) << expected;
    // The squeeze is about the centre: 170 units right of it are 200 in the layer.
    EXPECT_NEAR(inLayer.x, 712.0f, 0.01f);
}

struct MusicCase {
    bool musicOn;
    double volume;
};
void PrintTo(const MusicCase& c, std::ostream* os) { *os << "music " << (c.musicOn ? "on" : "off"); }

class ListMusic : public SelectSong, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(ListMusic, FollowsTheMusicSwitch) {
    launch();
    IsBgMusic = GetParam().musicOn;
    engine::Journal::clear();
    director()->replaceScene(SelectSongScreen::createScene());
    frames(2);
    ASSERT_EQ(screenType(), "SelectSongScreen");
    const auto tracks = events("music", "file", "bg.mp3");
    EXPECT_EQ(tracks.size(), GetParam().musicOn ? 1u : 0u);
    if (!tracks.empty()) {
        EXPECT_TRUE(tracks.front().getBool("loop"));
    }
    const auto volumes = events("music-volume");
    ASSERT_FALSE(volumes.empty());
    EXPECT_DOUBLE_EQ(volumes.back().getNumber("value", -1), GetParam().volume);
}

INSTANTIATE_TEST_SUITE_P(Switch, ListMusic, ::testing::Values(MusicCase{true, 1.0}, MusicCase{false, 0.0}),
                         [](const auto& info) { return info.param.musicOn ? "on" : "off"; });

TEST_F(SelectSong, CloudsFlyAtTheHeightOfTheirPicture) {
    SelectSongScreen* s = openSongList();
    ASSERT_NE(s, nullptr);
    auto clouds = [&] {
        std::vector<engine::Sprite*> out;
        for (engine::Node* n : s->getChildren()) {
            auto* sp = dynamic_cast<engine::Sprite*>(n);
            if (sp && sp->getFileName().rfind("cloud", 0) == 0) out.push_back(sp);
        }
        return out;
    };
    auto expectHeights = [&] {
        for (engine::Sprite* c : clouds()) {
            EXPECT_EQ(c->getPositionY(), c->getFileName() == "cloud1.png" ? 668.0f : 568.0f)
                << c->getFileName();
            EXPECT_EQ(c->getLocalZOrder(), 0);
        }
    };
    ASSERT_EQ(clouds().size(), 1u);
    expectHeights();
    // The next one comes after a whole 9 to 12 s.
    advance(8.9);
    EXPECT_EQ(clouds().size(), 1u);
    advance(3.2);
    EXPECT_EQ(clouds().size(), 2u);
    expectHeights();
}

}  // namespace
