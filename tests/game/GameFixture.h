// Launches the real game headless and drives it like a player: touches in
// design units, virtual time, then questions about the scene graph, the
// journal, the log and the settings file. Shared by every screen's tests.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameApplication.h"
#include "GameGlobals.h"
#include "NativeInterface.h"
#include "NeedsGL.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Touch.h"
#include "engine/platform/Platform.h"
#include "engine/render/Label.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

// While it lives, the host is still fetching every file but the menu's (as
// the browser may be); then everything is in again, as on the desktop.
struct FilesStillComing {
    using Set = engine::Platform::ResourceSet;
    FilesStillComing() {
        engine::Platform::setResourcesPending();
        engine::Platform::setResourcesIn(Set::Menu);
    }
    ~FilesStillComing() {
        for (Set s : {Set::Menu, Set::Screens, Set::Levels}) engine::Platform::setResourcesIn(s);
    }
};

class GameFixture : public ::testing::Test {
protected:
    // One frame of virtual time; timings in tests may be off by this much.
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        namespace fs = std::filesystem;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        tempDir_ = fs::temp_directory_path() / ("wimbrel-test-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(tempDir_);
        fs::create_directories(tempDir_);
        settingsPath_ = (tempDir_ / "settings.txt").string();

        engine::Director::destroyInstance();
        engine::Settings::reset();
        engine::Settings::setPath(settingsPath_);
        engine::Journal::clear();
        engine::Journal::setRecordLog(true);
        engine::Log::clear();
        engine::Log::setQuiet(true);
        engine::Random::seedAll(1);
        engine::AudioEngine::init(false);
        engine::TextureCache::setSearchPath(WIMBREL_TEST_RESOURCES);
        engine::AudioEngine::setSearchPath(WIMBREL_TEST_RESOURCES);
        NativeInterface::setHost(nullptr);
        ResetGameGlobals();
    }

    void TearDown() override {
        failOnUnexpectedErrorLines();
        endGame();
        engine::AudioEngine::end();
        engine::Settings::reset();
        NativeInterface::setHost(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }

    // Launches the game on a headless view of `frame` pixels (a view without
    // drawing where EGL is missing) and runs the first frame, which puts the
    // main menu on show.
    // With drawing off the view has no GL at all: frames cost next to
    // nothing, for tests that let minutes of game time pass.
    void launch(engine::Size frame = {1024.f, 768.f}, bool drawing = true) {
        ASSERT_TRUE(launchGame(makeView(frame, drawing)));
        // Frames are not drawn: the software rasteriser would dominate every
        // test, and no game logic depends on drawing. Hit tests still render
        // their own one-pixel passes; screenshot() draws on demand.
        director()->setDrawFrames(false);
        frames(1);
    }
    bool hasGL() const { return hasGL_; }

    // Whether this machine can make a GL context at all, asked once per
    // process: for fixtures that must skip in SetUp, before a helper that
    // needs GL runs (a skip inside a helper ends only the helper).
    static bool machineHasGL() {
        static const bool yes = engine::createHeadlessView({16.f, 16.f}) != nullptr;
        return yes;
    }

    // A headless view, or where EGL is missing one without drawing: the
    // view's line about it is expected then, so the tests that need no GL
    // still pass on such a machine.
    std::unique_ptr<engine::GLView> makeView(engine::Size frame, bool drawing) {
        std::unique_ptr<engine::GLView> view = drawing ? engine::createHeadlessView(frame) : nullptr;
        hasGL_ = view != nullptr;
        if (hasGL_) return view;
        if (drawing) expectErrorLine("headless view: cannot start OpenGL ES 2");
        return std::make_unique<engine::NullGLView>(frame);
    }

    // A bare running scene on a headless view, without the game: for helpers
    // and actions that only need a frame loop. Returns the scene's layer.
    engine::Layer* startEmptyScene(engine::Size frame = {1024.f, 768.f}) {
        director()->setOpenGLView(makeView(frame, true));
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* layer = engine::Layer::create();
        scene->addChild(layer);
        director()->runWithScene(scene);
        frames(1);
        return layer;
    }

    // Draws the scene as it stands and saves the screen as a PNG.
    static bool screenshot(const std::string& path) {
        director()->drawScene();
        return engine::saveScreenshot(path);
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    // The window's pixels as they stand, bottom row first.
    static std::vector<uint8_t> readScreen() {
        engine::GLView* view = director()->getOpenGLView();
        view->makeCurrent();
        view->bindDefaultFramebuffer();
        const engine::Size f = view->getFrameSize();
        std::vector<uint8_t> px(size_t(f.width) * size_t(f.height) * 4);
        glReadPixels(0, 0, GLsizei(f.width), GLsizei(f.height), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    static void advance(double seconds) { director()->advance(seconds); }
    static void frames(int n) { director()->runFrames(n); }
    static double now() { return director()->time(); }

    // Touches in design units (the window's world coordinates, origin at the
    // bottom left, before any layer's squeeze). Delivered at the next frame.
    static void touchDesign(engine::TouchPhase phase, float x, float y, int id = 0) {
        director()->input().queueTouch(phase, id, engine::Vec2(x, y));
    }
    // Delivers a touch at once, outside any frame, so a test can look at the
    // screen before the next frame switches scenes.
    static void touchNow(engine::TouchPhase phase, float x, float y, int id = 0) {
        director()->getEventDispatcher()->dispatchTouch(phase, id, engine::Vec2(x, y),
                                                        director()->touchScenes());
    }
    // Down, one frame, up, one frame: the tap has been handled on return.
    static void tapDesign(float x, float y, int id = 0) {
        touchDesign(engine::TouchPhase::Began, x, y, id);
        frames(1);
        touchDesign(engine::TouchPhase::Ended, x, y, id);
        frames(1);
    }
    static void tapDesign(const engine::Vec2& p, int id = 0) { tapDesign(p.x, p.y, id); }
    // Holds for `seconds` (from the frame the finger lands) and lifts; the
    // release has been handled on return.
    static void holdDesign(float x, float y, double seconds, int id = 0) {
        touchDesign(engine::TouchPhase::Began, x, y, id);
        frames(1);
        advance(seconds - kFrame);
        touchDesign(engine::TouchPhase::Ended, x, y, id);
        frames(1);
    }

    // --- the scene graph ---------------------------------------------------
    static engine::Scene* runningScene() { return director()->getRunningScene(); }
    // The screen: the running scene's first layer.
    static engine::Node* screen() {
        engine::Scene* s = runningScene();
        if (!s) return nullptr;
        for (engine::Node* c : s->getChildren())
            if (dynamic_cast<engine::Layer*>(c)) return c;
        return nullptr;
    }
    static std::string screenType() {
        engine::Node* s = screen();
        return s ? s->typeName() : "";
    }
    static void visit(engine::Node* root, const std::function<void(engine::Node*)>& fn) {
        if (!root) return;
        fn(root);
        for (engine::Node* c : root->getChildren()) visit(c, fn);
    }
    static std::vector<engine::Node*> findAll(const std::function<bool(engine::Node*)>& pred,
                                              engine::Node* root = nullptr) {
        std::vector<engine::Node*> out;
        visit(root ? root : runningScene(), [&](engine::Node* n) {
            if (pred(n)) out.push_back(n);
        });
        return out;
    }
    static std::vector<engine::Node*> findAllByType(const std::string& type, engine::Node* root = nullptr) {
        return findAll([&](engine::Node* n) { return type == n->typeName(); }, root);
    }
    static engine::Node* findNodeByType(const std::string& type, engine::Node* root = nullptr) {
        auto all = findAllByType(type, root);
        return all.empty() ? nullptr : all.front();
    }
    static std::vector<engine::Sprite*> findAllByFile(const std::string& file, engine::Node* root = nullptr) {
        std::vector<engine::Sprite*> out;
        for (engine::Node* n : findAll(
                 [&](engine::Node* n) {
                     auto* s = dynamic_cast<engine::Sprite*>(n);
                     return s && s->getFileName() == file;
                 },
                 root))
            out.push_back(static_cast<engine::Sprite*>(n));
        return out;
    }
    static engine::Sprite* findSpriteByFile(const std::string& file, engine::Node* root = nullptr) {
        auto all = findAllByFile(file, root);
        return all.empty() ? nullptr : all.front();
    }
    static engine::Label* findLabelByText(const std::string& text, engine::Node* root = nullptr) {
        auto all = findAll(
            [&](engine::Node* n) {
                auto* l = dynamic_cast<engine::Label*>(n);
                return l && l->getString() == text;
            },
            root);
        return all.empty() ? nullptr : static_cast<engine::Label*>(all.front());
    }
    // Where a node sits on screen, in design units.
    static engine::Rect worldBox(const engine::Node* n) {
        const engine::Size cs = n->getContentSize();
        return n->getNodeToWorldTransform().applyToRect(engine::Rect(0.f, 0.f, cs.width, cs.height));
    }
    static engine::Vec2 worldCentre(const engine::Node* n) {
        const engine::Rect r = worldBox(n);
        return {r.getMidX(), r.getMidY()};
    }
    static void tapNode(const engine::Node* n, int id = 0) { tapDesign(worldCentre(n), id); }

    // --- the journal and the log -------------------------------------------
    static std::vector<engine::JournalEvent> events(const std::string& ev) {
        return engine::Journal::eventsOf(ev);
    }
    // Events of one kind whose text field `key` equals `value`.
    static std::vector<engine::JournalEvent> events(const std::string& ev, const std::string& key,
                                                    const std::string& value) {
        std::vector<engine::JournalEvent> out;
        for (const auto& e : engine::Journal::eventsOf(ev))
            if (e.getString(key) == value) out.push_back(e);
        return out;
    }
    static std::vector<engine::JournalEvent> eventsSince(double t, const std::string& ev) {
        std::vector<engine::JournalEvent> out;
        for (const auto& e : engine::Journal::eventsOf(ev))
            if (e.t >= t - 1e-9) out.push_back(e);
        return out;
    }
    // Names of the screens shown, in order.
    static std::vector<std::string> sceneNames() {
        std::vector<std::string> out;
        for (const auto& e : engine::Journal::eventsOf("scene")) out.push_back(e.getString("name"));
        return out;
    }
    static std::vector<std::string> effectFiles() {
        std::vector<std::string> out;
        for (const auto& e : engine::Journal::eventsOf("effect")) out.push_back(e.getString("file"));
        return out;
    }
    static bool logContains(const std::string& text) {
        for (const auto& l : engine::Log::lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
    // A test that means to cause error lines says so, by a part of their text;
    // any other error line fails the test when it ends.
    void expectErrorLine(const std::string& text) { expectedErrors_.push_back(text); }
    void failOnUnexpectedErrorLines() const {
        if (IsSkipped()) return;
        for (const auto& l : engine::Log::lines()) {
            if (l.level != engine::LogLevel::Error) continue;
            bool expected = false;
            for (const std::string& e : expectedErrors_)
                expected = expected || l.text.find(e) != std::string::npos;
            if (!expected) ADD_FAILURE() << "unexpected error line: " << l.text;
        }
    }
    static int errorLines() {
        int n = 0;
        for (const auto& l : engine::Log::lines())
            if (l.level == engine::LogLevel::Error) ++n;
        return n;
    }

    // --- the settings file -------------------------------------------------
    std::string settingsText() const {
        std::ifstream in(settingsPath_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    const std::string& settingsPath() const { return settingsPath_; }
    const std::filesystem::path& tempDir() const { return tempDir_; }

    // Ends this launch like the process would, keeping the settings file.
    void quitGame() {
        endGame();
        engine::Settings::reset();
        engine::Settings::setPath(settingsPath_);
        engine::Journal::clear();
        ResetGameGlobals();
    }

private:
    std::filesystem::path tempDir_;
    std::string settingsPath_;
    bool hasGL_ = false;
    std::vector<std::string> expectedErrors_;
};
