// The launched game with the free-play scene on show, and a finger that
// works in the scene layer's own coordinates (the layer is squeezed, so
// every point is carried into design units before it is touched).
#pragma once

#include <string>
#include <vector>

#include "GameFixture.h"
#include "HitDetectHelper.h"
#include "PianoMovePlayScene.h"
#include "engine/core/Journal.h"
#include "engine/render/Texture.h"

class PianoSceneFixture : public GameFixture {
protected:
    // The instruments' keys are pixel tests.
    void SetUp() override {
        GameFixture::SetUp();
        if (!machineHasGL()) SKIP_WITHOUT_GL("needs a GL view: the instruments' keys are pixel tests");
    }
    void TearDown() override {
        // While the GL context still lives.
        HitDetectHelper::releaseShared();
        GameFixture::TearDown();
    }

    // Launches, puts a new free-play scene on show and forgets what launch
    // recorded.
    void enterFreePlay() {
        launch();
        director()->replaceScene(PianoMovePlayScene::createScene());
        frames(1);
        scene = dynamic_cast<PianoMovePlayScene*>(screen());
        ASSERT_NE(scene, nullptr) << screenType();
        engine::Journal::clear();
        engine::Log::clear();
    }

    // Presses the button of instrument 1, 2 or 3 and waits for the layout.
    void switchTo(int which) {
        engine::Sprite* button = which == 1   ? scene->pianoOption
                                 : which == 2 ? scene->xylophoneOption
                                              : scene->drumOption;
        tapNode(button);
        advance(0.25);
    }

    engine::Sprite* piece(int n) const { return scene->pieces[n - 1]; }
    engine::Sprite* tuneButton(int k) const { return scene->tuneButtons[k - 2]; }

    // A node's local point in design units.
    static engine::Vec2 at(const engine::Node* n, const engine::Vec2& local) {
        return n->convertToWorldSpace(local);
    }
    static engine::Vec2 middleOf(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        return at(n, engine::Vec2(s.width * 0.5f, s.height * 0.5f));
    }
    // A point of the layer in design units.
    engine::Vec2 layerPoint(const engine::Vec2& p) const { return scene->convertToWorldSpace(p); }

    static void down(const engine::Vec2& w, int id = 0) {
        touchDesign(engine::TouchPhase::Began, w.x, w.y, id);
    }
    static void move(const engine::Vec2& w, int id = 0) {
        touchDesign(engine::TouchPhase::Moved, w.x, w.y, id);
    }
    static void up(const engine::Vec2& w, int id = 0) {
        touchDesign(engine::TouchPhase::Ended, w.x, w.y, id);
    }

    // The journal's effect and stop events in order, as "file" and
    // "stop <handle>" lines; click sounds left out.
    static std::vector<std::string> noteTrail() {
        std::vector<std::string> out;
        for (const engine::JournalEvent& e : engine::Journal::events()) {
            if (e.ev == "effect" && e.getString("file") != "btn_1.mp3")
                out.push_back(e.getString("file"));
            else if (e.ev == "stop-effect")
                out.push_back("stop " + std::to_string(int64_t(e.getNumber("handle"))));
        }
        return out;
    }
    static std::vector<std::string> notesPlayed() {
        std::vector<std::string> out;
        for (const std::string& f : effectFiles())
            if (f != "btn_1.mp3") out.push_back(f);
        return out;
    }
    static int clicks() {
        int n = 0;
        for (const std::string& f : effectFiles()) n += f == "btn_1.mp3";
        return n;
    }
    static std::vector<double> musicVolumes() {
        std::vector<double> out;
        for (const engine::JournalEvent& e : events("music-volume")) out.push_back(e.getNumber("value"));
        return out;
    }

    PianoMovePlayScene* scene = nullptr;
};
