/*
 * Forwards the game's host calls to one replaceable NativeHost and shows the host's download
 * result in a message box. hostSlot owns the host in use, which is a DesktopHost until setHost
 * installs another. The share and more-button calls go through it, while screen reports go
 * straight to Platform.
 */
#include "NativeInterface.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/platform/Platform.h"

namespace {

// With no host activity around, a call is only written to the journal.
class DesktopHost : public NativeHost {
public:
    bool callStaticVoidMethod(const char* name, const char*) override {
        engine::Platform::recordHostCall(name, "");
        return true;
    }
    bool callStaticVoidMethodWithLong(const char* name, const char*, int64_t arg) override {
        // The longest value, the lowest 64-bit integer, takes 20 characters and the terminator, so
        // 32 bytes hold any argument.
        char text[32];
        std::snprintf(text, sizeof text, "%" PRId64, arg);
        engine::Platform::recordHostCall(name, text);
        // No share sheet here: say where the picture is, to share by hand.
        if (std::string(name) == "OpenShareActivityWithScore")
            engine::Platform::messageBox(
                "Picture saved", std::string("The picture of the menu is saved as\n") +
                                     engine::Platform::writableDirectory() + NativeInterface::kSharePicture);
        return true;
    }
};

std::unique_ptr<NativeHost>& hostSlot() {
    // Built on first use, so a caller never meets an empty slot.
    static std::unique_ptr<NativeHost> host = std::make_unique<DesktopHost>();
    return host;
}

}  // namespace

void NativeInterface::setHost(std::unique_ptr<NativeHost> host) {
    // The assignment destroys the previous host, so a pointer taken earlier from host() must not
    // be used afterwards.
    hostSlot() = host ? std::move(host) : std::make_unique<DesktopHost>();
}

NativeHost* NativeInterface::host() { return hostSlot().get(); }

int64_t NativeInterface::scoreToLong(float score) {
    // NaN fails both range comparisons below and would reach the cast, where the result is
    // undefined.
    if (std::isnan(score)) return 0;
    const double t = std::trunc(double(score));
    // 2^63 is exactly representable; anything at or past it would overflow the cast.
    constexpr double kLimit = 9223372036854775808.0;
    if (t >= kLimit) return std::numeric_limits<int64_t>::max();
    // The comparison is strict because -2^63 itself fits the type, while +2^63 does not.
    if (t < -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(t);
}

void NativeInterface::hideMoreButton() { host()->callStaticVoidMethod("hideMoreButton", "()V"); }

void NativeInterface::OpenShareActivityWithScore(float score) {
    host()->callStaticVoidMethodWithLong("OpenShareActivityWithScore", "(J)V", scoreToLong(score));
}

void NativeInterface::GASetScreen(const char* screenName) {
    // A null name is reported as empty text.
    engine::Platform::setAnalyticsScreen(screenName ? screenName : "");
}

void NativeInterface::setMultiTouch(bool) {}

void NativeInterface::nativeImageDownloaded(bool success) {
    if (success) {
        engine::Platform::messageBox("Image Downloaded...", "Image has been downloaded to Gallery...");
    } else {
        engine::Platform::messageBox(
            "", "There is some problem in downloading the Image. Please try after some time.");
    }
}
