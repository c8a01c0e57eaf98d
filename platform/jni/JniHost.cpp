#include "JniHost.h"

#include <utility>

#include "engine/core/Log.h"

namespace {

// A missing class or method leaves an exception pending; the game goes on
// without the feature, so the exception must not reach the next JNI call.
bool clearPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

void JNICALL onImageDownloaded(JNIEnv*, jobject, jboolean success) {
    NativeInterface::nativeImageDownloaded(success == JNI_TRUE);
}

}  // namespace

JniHost::JniHost(JavaVM* vm, std::string hostClass) : vm_(vm), hostClass_(std::move(hostClass)) {}

JNIEnv* JniHost::env() {
    if (!vm_) return nullptr;
    void* raw = nullptr;
    const jint got = vm_->GetEnv(&raw, JNI_VERSION_1_6);
    if (got == JNI_OK) return static_cast<JNIEnv*>(raw);
    if (got != JNI_EDETACHED) return nullptr;
    JNIEnv* attached = nullptr;
    if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) return nullptr;
    return attached;
}

bool JniHost::callStatic(const char* name, const char* signature, const jvalue* args) {
    JNIEnv* e = env();
    if (!e) return false;
    jclass cls = e->FindClass(hostClass_.c_str());
    if (!cls) {
        clearPendingException(e);
        engine::log("host: no class %s, %s skipped", hostClass_.c_str(), name);
        return false;
    }
    jmethodID method = e->GetStaticMethodID(cls, name, signature);
    if (!method) {
        clearPendingException(e);
        e->DeleteLocalRef(cls);
        engine::log("host: no method %s%s, skipped", name, signature);
        return false;
    }
    e->CallStaticVoidMethodA(cls, method, args);
    if (clearPendingException(e)) engine::log("host: %s threw", name);
    e->DeleteLocalRef(cls);
    return true;
}

bool JniHost::callStaticVoidMethod(const char* name, const char* signature) {
    jvalue none;
    none.j = 0;
    return callStatic(name, signature, &none);
}

bool JniHost::callStaticVoidMethodWithLong(const char* name, const char* signature, int64_t arg) {
    jvalue v;
    v.j = static_cast<jlong>(arg);
    return callStatic(name, signature, &v);
}

bool JniHost::registerCallbacks() {
    JNIEnv* e = env();
    if (!e) return false;
    jclass cls = e->FindClass(hostClass_.c_str());
    if (!cls) {
        clearPendingException(e);
        return false;
    }
    JNINativeMethod methods[] = {{const_cast<char*>("nativeImageDownloaded"), const_cast<char*>("(Z)V"),
                                  reinterpret_cast<void*>(&onImageDownloaded)}};
    const bool ok = e->RegisterNatives(cls, methods, 1) == JNI_OK;
    clearPendingException(e);
    e->DeleteLocalRef(cls);
    return ok;
}
