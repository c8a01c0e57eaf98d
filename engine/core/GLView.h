// The drawing surface a backend provides (SDL2 window, EGL headless target).
// It owns the GL context and maps view pixels to design units (exact fit:
// both axes stretched independently). Its events go to the ViewInput it is
// given, in design units.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/core/ViewInput.h"

namespace engine {

enum class ResolutionPolicy { ExactFit };

class GLView {
public:
    virtual ~GLView() = default;
    // Frame size in pixels.
    virtual Size getFrameSize() const = 0;
    virtual void setFrameSize(const Size& s);
    // Makes the context current and binds the default framebuffer.
    virtual void makeCurrent() = 0;
    virtual void bindDefaultFramebuffer() = 0;
    virtual void swapBuffers() = 0;
    // How many frames ago the default framebuffer's contents were drawn, as
    // they are now, before this frame draws: 1 for a target kept between
    // frames, 0 when unknown or undefined (the frame must be drawn whole).
    virtual int bufferAge() { return 0; }
    // Shows what was drawn since the last present. `drawn`: the only boxes
    // drawn into, so the only ones that can differ from the picture shown
    // before; null when the whole frame was drawn. Views that can show part
    // of a frame show only those.
    virtual void present(const std::vector<PixelRect>* drawn) {
        (void)drawn;
        swapBuffers();
    }
    // Pumps window events into the view's input (touches, keys, lifecycle);
    // returns false once the window was closed. Headless views return true.
    virtual bool pollEvents() { return true; }
    // Waits up to `seconds` for the next window event, then pumps every event
    // waiting, as pollEvents does. Views without events just sleep.
    virtual bool waitEvents(double seconds);
    virtual bool hasGL() const { return true; }
    virtual bool isWindowed() const { return false; }
    virtual void setFullscreen(bool) {}
    virtual bool isFullscreen() const { return false; }

    void setDesignResolutionSize(float w, float h, ResolutionPolicy p);
    Size getDesignResolutionSize() const { return design_; }
    // Pixels per design unit, per axis.
    float getScaleX() const;
    float getScaleY() const;
    Vec2 getVisibleOrigin() const { return {0.f, 0.f}; }
    Size getVisibleSize() const { return design_; }
    // View pixels (origin top-left) to world design units (origin bottom-left).
    Vec2 viewToWorld(const Vec2& view) const;
    Vec2 worldToView(const Vec2& world) const;

    // Where the view's events go (the director gives its own); until then
    // they go to a queue nobody reads.
    void setInput(ViewInput* input) { input_ = input ? input : &unread_; }
    ViewInput& input() const { return *input_; }

protected:
    Size design_{1024.f, 768.f};
    Size frame_{1024.f, 768.f};

private:
    ViewInput unread_;
    ViewInput* input_ = &unread_;
};

// A view with no GL at all: scenes run and visit, nothing is drawn. For tests
// of the core and for machines with no GL.
class NullGLView : public GLView {
public:
    explicit NullGLView(Size frame = {1024.f, 768.f}) { frame_ = frame; }
    Size getFrameSize() const override { return frame_; }
    void makeCurrent() override {}
    void bindDefaultFramebuffer() override {}
    void swapBuffers() override {}
    bool hasGL() const override { return false; }
};

}  // namespace engine
