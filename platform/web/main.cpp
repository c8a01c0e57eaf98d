// The page's entry: the same launch sequence as the desktop window, on the
// page's canvas, with Web Audio, the settings in localStorage, the family
// recordings in IndexedDB, the microphone through getUserMedia and the host
// bridge's share going to the browser's share sheet.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "GameApplication.h"
#include "KeyboardPlay.h"
#include "NativeInterface.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/Views.h"
#include "engine/backend/web/Web.h"
#include "engine/backend/web/WebAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

constexpr const char* kResources = "/resources";
constexpr const char* kWritable = "/home/web_user/wimbrel";

// The page is the host: calls are journaled as on the desktop, and the
// share hands the saved picture to the browser.
class WebHost : public NativeHost {
public:
    bool callStaticVoidMethod(const char* name, const char*) override {
        Platform::recordHostCall(name, "");
        return true;
    }
    bool callStaticVoidMethodWithLong(const char* name, const char*, int64_t arg) override {
        Platform::recordHostCall(name, std::to_string(arg));
        if (std::string(name) == "OpenShareActivityWithScore") {
            web::shareFile(Platform::writableDirectory() + NativeInterface::kSharePicture, "image/jpeg",
                           [](bool ok) {
                               if (!ok) log("share: the picture was not shared");
                           });
        }
        return true;
    }
};

}  // namespace

int main() {
    // Everything from the first line on reaches the page's journal.
    Journal::setRecordLog(true);
    Journal::setMemoryLimit(20000);
    web::exposeJournal();
    TextureCache::setSearchPath(kResources);
    AudioEngine::setSearchPath(kResources);
    Platform::setWritableDirectory(kWritable);
    // The page starts the game with the menu's files; the rest follow.
    Platform::setResourcesPending();
    Platform::setResourcesIn(Platform::ResourceSet::Menu);
    web::keepSettingsInLocalStorage(std::string(kWritable) + "/settings.txt");
    // Family recordings: kept in IndexedDB, back in the writable folder now.
    web::keepFilesInIndexedDB(kWritable);
    web::installWebCapture();
    web::installPageDialogs();
    NativeInterface::setHost(std::make_unique<WebHost>());
    AudioEngine::setDeviceFactory(createWebAudioBackend);
    AudioEngine::init(true);

    std::unique_ptr<GLView> view = createWindowView("Wimbrel");
    if (!view) {
        web::showNoWebGL();
        return 0;
    }
    launchGame(std::move(view));
    Director* director = Director::getInstance();
    static KeyboardPlay keys;  // number and letter keys play the instruments

    // Until the page has started the game, a touch is not taken. The page says
    // when (wimbrel_input_ready); the screens then wait for their own files
    // (Platform::resourcesIn).
    director->input().setOpen(false);
    // A still frame for the tests' shots; the real page has no such hook.
    static const uint64_t stopAt = std::strtoull(web::testQueryValue("stopAt").c_str(), nullptr, 10);
    auto heldAt = [](uint64_t frame) { return stopAt > 0 && frame >= stopAt; };
    // Touches reach their listeners in the event, as on the desktop: the
    // director opens the next frame early for them, so a key sounds now rather
    // than at the next animation frame, up to 16.7 ms later. Not past a still.
    director->input().setEventDoneHook([director, heldAt] {
        if (!heldAt(director->frameCount() + 1)) director->deliverTouchesNow();
    });
    web::runFrameLoop(heldAt);
    return 0;  // the runtime stays: the browser calls the frame loop
}

extern "C" EMSCRIPTEN_KEEPALIVE void wimbrel_input_ready() { Director::getInstance()->input().setOpen(true); }

// The tests' whole redraw of the frame on screen, every quad blended over a
// cleared frame, as the browser drew before frames were drawn by boxes: what
// a frame drawn by boxes must equal. Drawn now, in the caller's task, so the
// caller reads both pictures of one frame.
extern "C" EMSCRIPTEN_KEEPALIVE void wimbrel_test_draw_whole() {
    if (!web::underTest()) return;
    Director* d = Director::getInstance();
    const bool boxes = d->drawsDamage();
    d->setDamageDrawing(false);
    d->drawScene();
    d->setDamageDrawing(boxes);
}
