// The host bridge over JNI: static void methods of the host activity class,
// looked up by name and signature on every call, and the host's one native
// call back. Used on Android; the tests run it against a desktop JVM.
#pragma once

#include <jni.h>

#include <string>

#include "NativeInterface.h"

class JniHost : public NativeHost {
public:
    // hostClass in JNI form, e.g. "org/wimbrel/app/WimbrelActivity".
    JniHost(JavaVM* vm, std::string hostClass);

    bool callStaticVoidMethod(const char* name, const char* signature) override;
    bool callStaticVoidMethodWithLong(const char* name, const char* signature, int64_t arg) override;

    // Binds the host class's native nativeImageDownloaded(boolean) to
    // NativeInterface::nativeImageDownloaded. Returns false when the class
    // or the native declaration is missing.
    bool registerCallbacks();

    const std::string& hostClass() const { return hostClass_; }

private:
    // The calling thread's env, attaching the thread when needed; nullptr on failure.
    JNIEnv* env();
    bool callStatic(const char* name, const char* signature, const jvalue* args);

    JavaVM* vm_;
    std::string hostClass_;
};
