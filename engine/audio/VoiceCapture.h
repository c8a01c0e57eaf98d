// The microphone: 16-bit mono samples at a rate the caller asks for. A
// device backend registers a factory (the desktop's SDL2 capture does
// through installSdlCapture); without one every start fails, which the game
// shows as "no microphone".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class VoiceCapture {
public:
    virtual ~VoiceCapture() = default;
    // Opens the device and starts listening; false with the reason in *why.
    virtual bool start(int rate, std::string* why) = 0;
    // Moves what was heard since the last call to the end of `out`.
    virtual void take(std::vector<int16_t>& out) = 0;
    virtual void stop() = 0;
    // A capture may fail after it started: the browser asks the grown-up
    // first, who may refuse, or finds no microphone. True once it has, with
    // the reason in *why; the desktop's device either opens or not.
    virtual bool failed(std::string* why) {
        (void)why;
        return false;
    }

    using Factory = std::unique_ptr<VoiceCapture> (*)();
    static void setFactory(Factory factory);
    // A fresh capture from the registered factory, or the null one.
    static std::unique_ptr<VoiceCapture> create();
};

// Hears nothing: there is no microphone.
class NullVoiceCapture : public VoiceCapture {
public:
    bool start(int rate, std::string* why) override;
    void take(std::vector<int16_t>& out) override { (void)out; }
    void stop() override {}
};

}  // namespace engine
