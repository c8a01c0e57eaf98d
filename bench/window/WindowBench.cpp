#include "WindowBench.h"

#include <SDL.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "GameApplication.h"
#include "GameGlobals.h"
#include "HeadlessDriver.h"
#include "PianoMovePlayScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/MixerAudioBackend.h"
#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Settings.h"

using namespace engine;

bool WindowGame::start(Size window, std::string* error) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    useResourcesDir(WIMBREL_TEST_RESOURCES);
    settingsPath_ = "/tmp/wimbrel-bench-settings-" + std::to_string(getpid()) + ".txt";
    Settings::setPath(settingsPath_);
    installMixerAudio();
    AudioEngine::init(true);
    std::unique_ptr<GLView> view = createWindowView("Wimbrel", window, false);
    if (!view) {
        *error = "cannot open a window (is DISPLAY set?)";
        return false;
    }
    launchGame(std::move(view));
    loop_ = std::make_unique<WindowLoop>(Director::getInstance());
    return true;
}

WindowGame::~WindowGame() {
    loop_.reset();
    endGame();
    AudioEngine::end();
    if (!settingsPath_.empty()) std::remove(settingsPath_.c_str());
}

void WindowGame::runFor(double seconds, const std::function<bool()>& done) {
    const double end = engine::monotonicSeconds() + seconds;
    while (engine::monotonicSeconds() < end) {
        if (!loop_->step()) return;
        if (done && done()) return;
    }
}

Node* WindowGame::screen(const char* typeName) const {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return nullptr;
    for (Node* c : s->getChildren())
        if (std::string(c->typeName()) == typeName) return c;
    return nullptr;
}

PianoMovePlayScene* WindowGame::openFreePlayPiano() {
    WhichObject = 1;
    Director::getInstance()->replaceScene(PianoMovePlayScene::createScene());
    runFor(10.0, [&] { return screen("PianoMovePlayScene") != nullptr; });
    return static_cast<PianoMovePlayScene*>(screen("PianoMovePlayScene"));
}

bool WindowGame::open(const char* typeName, const std::function<Scene*()>& create) {
    Director::getInstance()->replaceScene(create());
    runFor(10.0, [&] { return screen(typeName) != nullptr; });
    return screen(typeName) != nullptr;
}

Vec2 WindowGame::rootPoint(Node* node) const {
    Director* d = Director::getInstance();
    Rect box = node->getBoundingBox();
    Vec2 centre(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    Vec2 world = node->getParent() ? node->getParent()->convertToWorldSpace(centre) : centre;
    Vec2 view = d->convertToUI(world);
    int wx = 0, wy = 0;
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) SDL_GetWindowPosition(w, &wx, &wy);
    return {view.x + float(wx), view.y + float(wy)};
}

bool parseWindowSize(const char* text, engine::Size* out) {
    int w = 0, h = 0;
    if (std::sscanf(text, "%dx%d", &w, &h) != 2 || w < 64 || h < 64) return false;
    *out = engine::Size(float(w), float(h));
    return true;
}

double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

double secondsSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which may hold spaces: state is field 3.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    unsigned long long start = 0;
    for (int i = 3; i <= 22 && rest >> field; ++i)
        if (i == 22) start = std::strtoull(field.c_str(), nullptr, 10);
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const double now = double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
    return now - double(start) / double(sysconf(_SC_CLK_TCK));
}
