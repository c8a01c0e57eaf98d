// The library's entry point on Android: the host activity loads the library,
// which makes the application object and points the host bridge at the
// activity class. Built only with the Android toolchain.
#ifdef ANDROID

#include <jni.h>

#include <memory>

#include "GameApplication.h"
#include "NativeInterface.h"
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

#endif  // ANDROID
