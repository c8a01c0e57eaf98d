// The letters and numbers boards: their layouts, the two pages, the page
// buttons and the busy gate on them, find mode asking only for items of the
// page on show, found items across paging and visits, and a whole round.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "LoadingScreen.h"
#include "MainScreen.h"

using namespace engine;

namespace {

constexpr float kMargin = 88.f;  // I5Width after launch
constexpr float kPage = 1024.f + kMargin;

struct PagedCase {
    BoardKind kind;
    int firstPage;  // items on page 0
    int items;
    const char* picture;  // printf pattern of the item pictures
};
std::ostream& operator<<(std::ostream& os, const PagedCase& c) { return os << boardName(c.kind); }

const PagedCase kPagedCases[] = {
    {BoardKind::Alphabet, 15, 26, "alphabets_%d.png"},
    {BoardKind::Numbers, 10, 20, "number_%d.png"},
};

class BoardPages : public BoardFixture, public ::testing::WithParamInterface<PagedCase> {
protected:
    static bool onScreen(const Node* n) { return n->getPositionX() >= 0.f && n->getPositionX() < 1024.f; }
    int itemsOnScreen() {
        int n = 0;
        for (int i = 1; i <= board()->itemCount(); ++i) n += onScreen(board()->item(i));
        return n;
    }
};

class BoardPagesNumbers : public BoardFixture {};

TEST_P(BoardPages, ItemsAndPageButtonsAtCreation) {
    const PagedCase& c = GetParam();
    openBoard(c.kind);
    PagedBoard* b = paged();
    ASSERT_EQ(b->itemCount(), c.items);
    for (int i = 1; i <= c.items; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, c.picture, i);
        EXPECT_EQ(b->item(i)->getFileName(), file);
        EXPECT_EQ(b->item(i)->getLocalZOrder(), 2);
        EXPECT_EQ(onScreen(b->item(i)), i <= c.firstPage) << i;
    }
    EXPECT_EQ(itemsOnScreen(), c.firstPage);

    struct Button {
        Sprite* node;
        const char* file;
        Vec2 pos;
        uint8_t opacity;
    };
    for (const Button& e : {Button{b->nextButton, "btn_next.png", {939.5f, 383.5f}, 255},
                            Button{b->prevButton, "btn_prev.png", {86.5f, 383.5f}, 150}}) {
        SCOPED_TRACE(e.file);
        EXPECT_EQ(e.node->getFileName(), e.file);
        EXPECT_EQ(e.node->getPosition(), e.pos);
        EXPECT_EQ(e.node->getOpacity(), e.opacity);
        EXPECT_EQ(e.node->getLocalZOrder(), 1);
    }

    // The previous button does nothing on the first page, not even a click.
    const double t0 = now();
    tapButton(b->prevButton);
    advance(0.3);
    EXPECT_TRUE(clipsSince(t0).empty());
    EXPECT_EQ(b->pageIndex, 0);
    EXPECT_EQ(itemsOnScreen(), c.firstPage);
}

TEST(BoardLayoutTables, AlphabetRowsOfFiveAndNumbersByHand) {
    // Letter i: column (i-1) mod 5, row ((i-1) mod 15) div 5.
    struct Place {
        int i;
        Vec2 at;
    };
    for (const Place& p :
         {Place{1, {186, 547}}, Place{5, {838, 547}}, Place{6, {186, 385}}, Place{15, {838, 223}},
          Place{16, {186, 547}}, Place{21, {186, 385}}, Place{25, {838, 385}}, Place{26, {186, 223}}}) {
        EXPECT_EQ(AlphabetScreen::letterPosition(p.i), p.at) << p.i;
    }
    ResetGameGlobals();
    I5Width = kMargin;
    for (const Place& p :
         {Place{1, {191, 534.5f}}, Place{10, {603, 234.5f}}, Place{11, {1237 + kMargin, 534}},
          Place{14, {1802.5f + kMargin, 531.5f}}, Place{20, {1619 + kMargin, 236}}}) {
        EXPECT_EQ(NumberScreen::numberPosition(p.i), p.at) << p.i;
    }
    ResetGameGlobals();
}

TEST_P(BoardPages, NextSlidesThePageAndPrevSlidesBack) {
    const PagedCase& c = GetParam();
    openBoard(c.kind);
    PagedBoard* b = paged();
    std::vector<Vec2> start;
    for (int i = 1; i <= c.items; ++i) start.push_back(b->item(i)->getPosition());

    double t0 = now();
    tapButton(b->nextButton);
    EXPECT_EQ(b->pageIndex, 1);
    EXPECT_EQ(filesOf(clipsSince(t0)), std::vector<std::string>{LearningBoard::kClickClip});
    EXPECT_EQ(b->nextButton->getOpacity(), 150);
    EXPECT_EQ(b->prevButton->getOpacity(), 255);
    advance(0.3);
    for (int i = 1; i <= c.items; ++i) {
        EXPECT_NEAR(b->item(i)->getPositionX(), start[size_t(i - 1)].x - kPage, 1e-2) << i;
        EXPECT_NEAR(b->item(i)->getPositionY(), start[size_t(i - 1)].y, 1e-3) << i;
    }
    EXPECT_EQ(itemsOnScreen(), c.items - c.firstPage);
    EXPECT_FLOAT_EQ(b->nextButton->getScaleX(), 1.f);

    // Next is used up on the second page.
    t0 = now();
    tapButton(b->nextButton);
    advance(0.3);
    EXPECT_TRUE(clipsSince(t0).empty());
    EXPECT_EQ(b->pageIndex, 1);

    tapButton(b->prevButton);
    advance(0.3);
    EXPECT_EQ(b->pageIndex, 0);
    EXPECT_EQ(b->nextButton->getOpacity(), 255);
    EXPECT_EQ(b->prevButton->getOpacity(), 150);
    for (int i = 1; i <= c.items; ++i)
        EXPECT_NEAR(b->item(i)->getPositionX(), start[size_t(i - 1)].x, 1e-2) << i;
}

TEST_P(BoardPages, PagingWhileBusyDoesNothingAndInFindModeAsksFromTheNewPage) {
    const PagedCase& c = GetParam();
    openBoard(c.kind);
    PagedBoard* b = paged();
    tapButton(b->findButton);
    ASSERT_LE(b->targetIndex, c.firstPage);
    advance(1.0);  // the question is still being asked
    double t0 = now();
    tapButton(b->nextButton);
    EXPECT_EQ(b->pageIndex, 0);
    EXPECT_EQ(clicksSince(t0), 0);
    EXPECT_EQ(b->item(1)->getNumberOfRunningActions(), 0);

    waitIdle();
    t0 = now();
    tapButton(b->nextButton);
    EXPECT_EQ(b->pageIndex, 1);
    const int target = b->targetIndex;
    EXPECT_GT(target, c.firstPage);
    EXPECT_LE(target, c.items);
    // The new question starts in the frame of the tap.
    waitIdle();
    auto clips = spokenSince(t0);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].file, LearningBoard::kQuestionClip);
    EXPECT_NEAR(clips[0].start, clipsSince(t0).at(0).start, 1e-9);
    EXPECT_EQ(clips[1].file,
              (c.kind == BoardKind::Alphabet ? "Alpha_" : "no_") + std::to_string(target) + ".mp3");

    // The next question stays on this page.
    findTarget();
    EXPECT_GT(b->targetIndex, c.firstPage);
    EXPECT_LE(b->targetIndex, c.items);
}

// Found items stay found across paging; a whole page found starts a new
// round instead of hanging; a new visit starts with nothing found.
// One board is enough for the long round: the smaller page of numbers.
TEST_F(BoardPagesNumbers, FoundFlagsSurvivePagingAndAFullRoundStartsOver) {
    const PagedCase& c = kPagedCases[1];
    openBoard(c.kind);
    PagedBoard* b = paged();
    tapButton(b->findButton);
    waitIdle();
    const int first = b->targetIndex;
    findTarget();

    tapButton(b->nextButton);
    waitIdle();
    tapButton(b->prevButton);
    waitIdle();
    ASSERT_EQ(b->pageIndex, 0);
    EXPECT_TRUE(b->foundFlags[size_t(first)]);

    std::set<int> asked = {first};
    int last = first;
    for (int k = 1; k < c.firstPage; ++k) {
        last = b->targetIndex;
        EXPECT_TRUE(asked.insert(last).second) << "asked twice for " << last;
        findTarget();
    }
    EXPECT_EQ(asked.size(), size_t(c.firstPage));
    // Every item of the page has been found: the board asked again at once.
    EXPECT_TRUE(logContains("new round"));
    EXPECT_GE(b->targetIndex, 1);
    EXPECT_LE(b->targetIndex, c.firstPage);
    EXPECT_NE(b->targetIndex, last) << "the new round opens with another item";
    for (int i = 1; i <= c.firstPage; ++i) EXPECT_FALSE(b->foundFlags[size_t(i)]) << i;
    const double t0 = now();
    findTarget();
    EXPECT_EQ(spokenSince(t0).size(), 4u) << "win, praise, question, name";

    // Home and back again through the menu: nothing found.
    tapButton(b->backButton);
    advance(6.0);
    ASSERT_EQ(screenType(), "MainScreen");
    auto* menu = static_cast<MainScreen*>(screen());
    tapNode(menu->levelButton("numbers"));
    advance(6.5);
    ASSERT_EQ(screenType(), "NumberScreen");
    for (int i = 1; i <= c.items; ++i) EXPECT_FALSE(board()->foundFlags[size_t(i)]) << i;
    EXPECT_TRUE(board()->needNewTarget);
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardPages, ::testing::ValuesIn(kPagedCases),
                         [](const auto& info) { return std::string(boardName(info.param.kind)); });

// Letter 26 stands alone in the bottom row of page 1 and speaks both clips.
TEST_F(BoardFixture, Letter26SpeaksBothClips) {
    openBoard(BoardKind::Alphabet);
    PagedBoard* b = paged();
    EXPECT_EQ(b->item(26)->getPosition(), Vec2(186.f + kPage, 223.f));
    tapButton(b->nextButton);
    advance(0.3);
    EXPECT_EQ(b->item(26)->getPosition(), Vec2(186.f, 223.f));
    for (int i = 16; i <= 25; ++i) EXPECT_GT(b->item(i)->getPositionY(), 300.f) << i;

    struct Mode {
        Sprite* button;
        const char* clip;
    };
    for (const Mode& m : {Mode{b->voiceButton, "Alpha_26_1.mp3"}, Mode{b->speakButton, "Alpha_26.mp3"}}) {
        SCOPED_TRACE(m.clip);
        tapButton(m.button);
        const double t0 = now();
        tapItem(26);
        advance(1.3);
        auto clips = clipsSince(t0);
        ASSERT_EQ(clips.size(), 1u);
        EXPECT_EQ(clips[0].file, m.clip);
        EXPECT_NEAR(clips[0].stop - clips[0].start, 1.2, 1.0 / 60.0 + 1e-6);
    }
}

}  // namespace
