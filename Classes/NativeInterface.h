// The game's single door to the host activity. Screens call these statics by
// name; where the calls go is decided by the host installed with setHost:
// the JNI host on Android, the desktop host (journal only) otherwise.
#pragma once

#include <cstdint>
#include <memory>

// What the bridge needs from a host. Both calls return false, having called
// nothing, when the host class or the method is missing.
class NativeHost {
public:
    virtual ~NativeHost() = default;
    // A static void method without arguments ("()V").
    virtual bool callStaticVoidMethod(const char* name, const char* signature) = 0;
    // A static void method with one 64-bit integer ("(J)V").
    virtual bool callStaticVoidMethodWithLong(const char* name, const char* signature, int64_t arg) = 0;
};

class NativeInterface {
public:
    // The picture the settings panel saves for sharing, in the writable directory.
    static constexpr const char* kSharePicture = "my_image.jpg";
    static void hideMoreButton();
    static void OpenShareActivityWithScore(float score);
    // Reports the screen on show to analytics (name and class are both the text).
    static void GASetScreen(const char* screenName);
    // Kept for the callers; touch handling is the same whatever is passed.
    static void setMultiTouch(bool enabled);
    // The host's one call back: the gallery save finished. Shows a message
    // box and touches no game state, so any thread may call it.
    static void nativeImageDownloaded(bool success);

    // Replaces the host (nullptr puts the desktop host back).
    static void setHost(std::unique_ptr<NativeHost> host);
    static NativeHost* host();

    // The score as the host's 64-bit integer: truncated toward zero
    // (2.9 -> 2, -2.9 -> -2); NaN gives 0 and values beyond the range saturate.
    static int64_t scoreToLong(float score);
};
