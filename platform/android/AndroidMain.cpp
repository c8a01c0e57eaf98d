// The library's entry points on Android: the host activity loads the
// library, which makes the application object and points the host bridge at
// the activity class; SDL's Android port then calls SDL_main on the thread
// that becomes the engine's main thread, which runs the launch sequence and
// the frame loop as the desktop window does. Built only with the Android
// toolchain.
#ifdef ANDROID

#include <jni.h>

#include <memory>

#include "GameApplication.h"
#include "NativeInterface.h"
#include "WindowLoop.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/MixerAudioBackend.h"
#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "jni/JniHost.h"

#ifndef WIMBREL_HOST_ACTIVITY_CLASS
#define WIMBREL_HOST_ACTIVITY_CLASS "org/wimbrel/app/WimbrelActivity"
#endif

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    GameApplicationEntry();
    auto host = std::make_unique<JniHost>(vm, WIMBREL_HOST_ACTIVITY_CLASS);
    // Here, on the loading thread, the activity's class loader is reachable.
    host->registerCallbacks();
    NativeInterface::setHost(std::move(host));
    return JNI_VERSION_1_6;
}

// SDL's Java side (SDLActivity) looks this symbol up by name; SDL's own
// header stays in engine/backend, so it is declared here as SDL declares it.
extern "C" JNIEXPORT int SDL_main(int, char**) {
    using namespace engine;
    installMixerAudio();
    AudioEngine::init(true);
    // Full screen on the activity's surface; the frame follows the surface.
    std::unique_ptr<GLView> view = createWindowView("Wimbrel", Size(1024.f, 768.f), true);
    if (!view) {
        logError("android: no OpenGL ES 2 surface; the game cannot start");
        AudioEngine::end();
        return 1;
    }
    launchGame(std::move(view));

    // The desktop's loop: paced to the wall clock, touches delivered as they come.
    WindowLoop(Director::getInstance()).run();
    endGame();
    AudioEngine::end();
    return 0;
}

#endif  // ANDROID
