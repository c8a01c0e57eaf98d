// Opens one of the picture boards on the headless game and finds where to
// touch it: a drawn pixel of an item that no earlier item covers, or a
// transparent corner of an item's picture, away from every button. The
// points come from the item's picture file, so the game's own pixel test
// decides the tap.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "AlphabetScreen.h"
#include "AnimalBoard.h"
#include "FarmAnimal.h"
#include "ForestAnimal.h"
#include "GameFixture.h"
#include "HitDetectHelper.h"
#include "LearningBoard.h"
#include "NeedsGL.h"
#include "NumberScreen.h"
#include "PagedBoard.h"
#include "engine/core/Transition.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"

enum class BoardKind { Alphabet, Numbers, Farm, Forest };

inline const char* boardName(BoardKind k) {
    switch (k) {
        case BoardKind::Alphabet:
            return "AlphabetScreen";
        case BoardKind::Numbers:
            return "NumberScreen";
        case BoardKind::Farm:
            return "FarmAnimal";
        case BoardKind::Forest:
            return "ForestAnimal";
    }
    return "?";
}
inline void PrintTo(BoardKind k, std::ostream* os) { *os << boardName(k); }

inline engine::Scene* makeBoardScene(BoardKind k) {
    switch (k) {
        case BoardKind::Alphabet:
            return AlphabetScreen::createScene();
        case BoardKind::Numbers:
            return NumberScreen::createScene();
        case BoardKind::Farm:
            return FarmAnimal::createScene();
        case BoardKind::Forest:
            return ForestAnimal::createScene();
    }
    return nullptr;
}

class BoardFixture : public GameFixture {
protected:
    // Every board test taps pixels, so a machine without GL skips them here:
    // a skip inside openBoard would end only openBoard, and the test would
    // go on with no board.
    void SetUp() override {
        GameFixture::SetUp();
        if (!machineHasGL()) SKIP_WITHOUT_GL("needs a GL view: the boards' taps are pixel tests");
    }

    // The shared pixel target belongs to this launch's GL context; a later
    // test in the same process gets a new one.
    void TearDown() override {
        HitDetectHelper::releaseShared();
        GameFixture::TearDown();
    }

    // Launches, then puts the board on show directly (touch input stays on).
    void openBoard(BoardKind kind) {
        launch();
        ASSERT_TRUE(hasGL());
        director()->replaceScene(makeBoardScene(kind));
        frames(1);
        ASSERT_EQ(screenType(), boardName(kind));
        engine::Journal::clear();
    }

    static LearningBoard* board() { return dynamic_cast<LearningBoard*>(screen()); }
    static PagedBoard* paged() { return dynamic_cast<PagedBoard*>(screen()); }
    static AnimalBoard* animals() { return dynamic_cast<AnimalBoard*>(screen()); }

    // --- where to touch ------------------------------------------------------

    // A point in design units on the middle of a solid patch of item i's
    // picture, which no item before it draws over (the earlier one would take
    // the tap) and no button covers.
    engine::Vec2 drawnPoint(int i) {
        auto found = searchItem(i, true);
        EXPECT_TRUE(found.has_value()) << "no free drawn pixel on item " << i;
        return found.value_or(engine::Vec2());
    }
    // A transparent corner of item i's rectangle that no other item draws on.
    std::optional<engine::Vec2> transparentCorner(int i) { return searchItem(i, false); }

    void tapItem(int i) { tapDesign(drawnPoint(i)); }
    void tapButton(const engine::Node* button) { tapDesign(worldCentre(button)); }

    // --- what was heard -----------------------------------------------------

    struct Clip {
        std::string file;
        double start = 0.0;
        double stop = -1.0;  // -1 while it still sounds
        int64_t handle = 0;
    };
    // Effects started at or after t, with the time their handle was stopped
    // (by handle, or by a stop of all effects).
    static std::vector<Clip> clipsSince(double t) {
        std::vector<Clip> out;
        for (const auto& e : engine::Journal::events()) {
            if (e.t < t - 1e-9) continue;
            if (e.ev == "effect") {
                out.push_back({e.getString("file"), e.t, -1.0, int64_t(e.getNumber("handle"))});
            } else if (e.ev == "stop-effect") {
                for (auto& c : out)
                    if (c.handle == int64_t(e.getNumber("handle")) && c.stop < 0) c.stop = e.t;
            } else if (e.ev == "stop-all-effects") {
                for (auto& c : out)
                    if (c.stop < 0) c.stop = e.t;
            }
        }
        return out;
    }
    static std::vector<std::string> filesOf(const std::vector<Clip>& clips) {
        std::vector<std::string> out;
        for (const auto& c : clips) out.push_back(c.file);
        return out;
    }
    // Spoken clips only: every effect but the button click.
    static std::vector<Clip> spokenSince(double t) {
        std::vector<Clip> out;
        for (auto& c : clipsSince(t))
            if (c.file != LearningBoard::kClickClip) out.push_back(c);
        return out;
    }
    static int clicksSince(double t) {
        int n = 0;
        for (auto& c : clipsSince(t)) n += c.file == LearningBoard::kClickClip;
        return n;
    }

    static std::vector<engine::ParticleSystemQuad*> starBursts() {
        std::vector<engine::ParticleSystemQuad*> out;
        for (engine::Node* n : screen()->getChildren())
            if (auto* p = dynamic_cast<engine::ParticleSystemQuad*>(n)) out.push_back(p);
        return out;
    }

    // Waits until the layer has no slot left, at most `limit` seconds.
    static double waitIdle(double limit = 20.0) {
        const double t0 = now();
        while (board()->getNumberOfRunningActions() != 0 && now() - t0 < limit) frames(1);
        return now() - t0;
    }

    // Finds the current target by a tap on it and waits the whole praise out.
    void findTarget() {
        const int target = board()->targetIndex;
        tapItem(target);
        ASSERT_TRUE(board()->foundFlags[size_t(target)]) << "target " << target << " not taken";
        waitIdle();
    }

private:
    struct Picture {
        engine::Image image;
        bool ok = false;
    };
    const Picture& picture(const std::string& file) {
        auto it = pictures_.find(file);
        if (it != pictures_.end()) return it->second;
        Picture& p = pictures_[file];
        p.ok = p.image.loadPNG(engine::TextureCache::fullPath(file));
        return p;
    }
    // Alpha of a sprite's picture under a world point, -1 outside it.
    int alphaAt(const engine::Sprite* s, const engine::Vec2& world) {
        const Picture& p = picture(s->getFileName());
        if (!p.ok) return -1;
        const engine::Vec2 local = s->convertToNodeSpace(world);
        const engine::Size cs = s->getContentSize();
        if (local.x < 0 || local.y < 0 || local.x >= cs.width || local.y >= cs.height) return -1;
        const int col = int(local.x / cs.width * float(p.image.width));
        const int row = int((cs.height - local.y) / cs.height * float(p.image.height));
        if (col < 0 || row < 0 || col >= p.image.width || row >= p.image.height) return -1;
        return p.image.rgba[size_t((row * p.image.width + col) * 4 + 3)];
    }
    // Drawn by any item in `items` (its picture, ignoring hidden eyelids).
    bool drawnByAny(const engine::Vec2& world, int from, int to) {
        for (int j = from; j <= to; ++j)
            if (alphaAt(board()->item(j), world) > 0) return true;
        return false;
    }
    bool onAButton(const engine::Vec2& world) {
        LearningBoard* b = board();
        std::vector<engine::Node*> buttons = {b->backButton, b->speakButton, b->voiceButton, b->findButton};
        if (auto* a = animals()) buttons.insert(buttons.end(), {a->farmButton, a->jungleButton});
        if (auto* pb = paged()) buttons.insert(buttons.end(), {pb->nextButton, pb->prevButton});
        const engine::Vec2 local = b->convertToNodeSpace(world);
        for (engine::Node* n : buttons)
            if (n && n->getBoundingBox().containsPoint(local)) return true;
        return false;
    }
    // Every pixel of an 11 x 11 design-unit patch around the point is drawn
    // (solid) or clear (transparent), so a pixel or two of filtering at any
    // screen size does not change the answer.
    bool patch(const engine::Sprite* s, const engine::Vec2& world, bool solid) {
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx) {
                const int a = alphaAt(s, world + engine::Vec2(float(dx), float(dy)));
                if (a < 0) return false;
                if (solid ? a < 250 : a != 0) return false;
            }
        return true;
    }
    std::optional<engine::Vec2> searchItem(int i, bool solid) {
        LearningBoard* b = board();
        engine::Sprite* s = b->item(i);
        if (!s) return std::nullopt;
        const engine::Size cs = s->getContentSize();
        std::vector<engine::Vec2> candidates;
        if (solid) {
            // From the middle outwards, on a 4-unit grid.
            const engine::Vec2 mid(cs.width / 2, cs.height / 2);
            for (float y = 4; y < cs.height - 4; y += 4)
                for (float x = 4; x < cs.width - 4; x += 4) candidates.push_back({x, y});
            std::stable_sort(candidates.begin(), candidates.end(),
                             [&](const engine::Vec2& a, const engine::Vec2& c) {
                                 return a.distance(mid) < c.distance(mid);
                             });
        } else {
            candidates = {{6, 6}, {cs.width - 6, 6}, {6, cs.height - 6}, {cs.width - 6, cs.height - 6}};
        }
        const engine::Size win = director()->getWinSize();
        for (const engine::Vec2& local : candidates) {
            const engine::Vec2 world = s->convertToWorldSpace(local);
            if (world.x < 4 || world.y < 4 || world.x > win.width - 4 || world.y > win.height - 4) continue;
            if (!patch(s, world, solid) || onAButton(world)) continue;
            const bool covered =
                solid ? drawnByAny(world, 1, i - 1)
                      : drawnByAny(world, 1, i - 1) || drawnByAny(world, i + 1, b->itemCount());
            if (!covered) return world;
        }
        return std::nullopt;
    }

    std::map<std::string, Picture> pictures_;
};
