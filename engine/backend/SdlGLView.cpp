// A resizable SDL2 window with an OpenGL ES 2 context. Window events become
// touches and lifecycle calls on the view's input (finger ids: Pointers).
#include <GLES2/gl2.h>
#include <SDL.h>

#include <cmath>
#include <string>

#include "engine/backend/SdlKeys.h"
#include "engine/backend/Views.h"
#include "engine/backend/WindowMessageBox.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/render/Renderer.h"

// Last: on X11 it brings Xlib, whose macros (None, Bool...) clash with much.
#include <SDL_syswm.h>

namespace engine {

namespace {

// SDL falls back to drivers that show nothing when there is no display; a
// window nobody can see would run for ever. Only when asked for by name.
bool invisibleDriverNotAskedFor(std::string& why) {
    const char* current = SDL_GetCurrentVideoDriver();
    if (!current) return false;
    const std::string driver = current;
    if (driver != "offscreen" && driver != "dummy") return false;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && std::string(asked).find(driver) != std::string::npos) return false;
    why = "no display to show it on (SDL fell back to its " + driver +
          " video driver, which shows nothing; set DISPLAY or WAYLAND_DISPLAY, use --headless, or set "
          "SDL_VIDEODRIVER=" +
          driver + " to run invisibly anyway)";
    return true;
}

class SdlGLView : public GLView {
public:
    ~SdlGLView() override {
        if (context_) {
            Renderer::setContextAvailable(false);
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool init(const std::string& title, Size framePx, bool fullscreen, std::string& why) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = SDL_GetError();
            return false;
        }
        ownsVideo_ = true;
        if (invisibleDriverNotAskedFor(why)) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // The 2-D renderer tests neither depth nor stencil (SDL would give 16 bits of depth).
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // Touches arrive as fingers; synthetic mouse events would double them.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   int(framePx.width), int(framePx.height), flags);
        if (!window_) {
            why = SDL_GetError();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            why = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        SDL_GL_SetSwapInterval(1);
        Renderer::setContextAvailable(true);
        fullscreen_ = fullscreen;
        // The window system's own resize notices: SDL passes a resize on only
        // when it differs from the size SDL expected, which after a full-screen
        // switch may be a size the window never had.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        updateFrame();
        return true;
    }

    Size getFrameSize() const override { return frame_; }

    void setFrameSize(const Size& s) override {
        if (window_ && !fullscreen_) SDL_SetWindowSize(window_, int(s.width), int(s.height));
        updateFrame();
    }

    void makeCurrent() override { SDL_GL_MakeCurrent(window_, context_); }

    void bindDefaultFramebuffer() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, GLsizei(frame_.width), GLsizei(frame_.height));
    }

    void swapBuffers() override { SDL_GL_SwapWindow(window_); }
    bool isWindowed() const override { return true; }
    bool isFullscreen() const override { return fullscreen_; }

    void setFullscreen(bool on) override {
        if (!window_ || on == fullscreen_) return;
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
        updateFrame();
    }

    bool pollEvents() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        return !closed_;
    }

    // SDL sleeps on the display's connection, so an event ends the wait at once.
    bool waitEvents(double seconds) override {
        SDL_Event e;
        // Whole milliseconds, rounded up: the loop's deadline is met, never spun for.
        const int ms = seconds > 0 ? int(std::ceil(seconds * 1000.0)) : 0;
        if (ms > 0 ? SDL_WaitEventTimeout(&e, ms) : SDL_PollEvent(&e)) {
            handle(e);
            while (SDL_PollEvent(&e)) handle(e);
        }
        return !closed_;
    }

private:
    void handle(const SDL_Event& e) {
        ViewInput& in = input();
        switch (e.type) {
            case SDL_QUIT:
                in.quit();
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                window(e.window, in);
                break;
            case SDL_SYSWMEVENT:
                if (isResizeNotice(e.syswm)) updateFrame();
                break;
            // A phone or tablet (SDL's mobile ports) sends these instead of
            // minimise and restore.
            case SDL_APP_WILLENTERBACKGROUND:
                if (!minimised_) in.background();
                minimised_ = true;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (minimised_) in.foreground();
                minimised_ = false;
                updateFrame();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                key(e.key);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                pointers_.mouseDown(in, fromWindow(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                pointers_.mouseMove(in, fromWindow(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                pointers_.mouseUp(in, fromWindow(float(e.button.x), float(e.button.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                finger(e.tfinger, in);
                break;
            default:
                break;
        }
    }

    void window(const SDL_WindowEvent& w, ViewInput& in) {
        switch (w.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!minimised_) in.background();
                minimised_ = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                if (minimised_) in.foreground();
                minimised_ = false;
                updateFrame();
                markRedraw();
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                updateFrame();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                markRedraw();  // the window system may have lost what was shown
                break;
            case SDL_WINDOWEVENT_CLOSE:
                in.quit();
                closed_ = true;
                break;
            default:
                break;
        }
    }

    // Keys go to the engine's key hook first; F11 toggles full screen
    // unless the hook took it.
    void key(const SDL_KeyboardEvent& k) {
        KeyEvent ev;
        ev.key = keyOfSdlKeycode(k.keysym.sym);
        ev.pressed = k.type == SDL_KEYDOWN;
        ev.repeat = k.repeat != 0;
        if (input().key(ev)) return;
        if (ev.key == Key::F11 && ev.pressed && !ev.repeat) setFullscreen(!fullscreen_);
    }

    // Finger coordinates are normalised to the window.
    void finger(const SDL_TouchFingerEvent& f, ViewInput& in) {
        const Vec2 at = viewToWorld(Vec2(f.x * frame_.width, f.y * frame_.height));
        const Pointers::FingerKey key{f.touchId, f.fingerId};
        if (f.type == SDL_FINGERDOWN) {
            pointers_.fingerDown(in, key, at);
        } else if (f.type == SDL_FINGERMOTION) {
            pointers_.fingerMove(in, key, at);
        } else {
            pointers_.fingerUp(in, key, at);
        }
    }

    // Window points to drawable pixels (they differ on high-density screens),
    // with the sizes the last updateFrame read: no query per mouse event;
    // then to design units.
    Vec2 fromWindow(float x, float y) const {
        float sx = windowW_ > 0 ? frame_.width / float(windowW_) : 1.f;
        float sy = windowH_ > 0 ? frame_.height / float(windowH_) : 1.f;
        return viewToWorld(Vec2(x * sx, y * sy));
    }

    // The window's size as the window system has it. SDL keeps its own
    // idea, which on X with no window manager becomes the screen's size at a
    // switch to full screen although the window stays as it was. X11 has no
    // high-density scaling, so these are also the drawable's pixels.
    bool realWindowSize(int& w, int& h) const {
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
            XWindowAttributes a;
            if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) && a.width > 0 &&
                a.height > 0) {
                w = a.width;
                h = a.height;
                return true;
            }
        }
#endif
        (void)w;
        (void)h;
        return false;
    }

    bool isResizeNotice(const SDL_SysWMEvent& e) const {
#if defined(SDL_VIDEO_DRIVER_X11)
        return e.msg && e.msg->subsystem == SDL_SYSWM_X11 && e.msg->msg.x11.event.type == ConfigureNotify;
#else
        (void)e;
        return false;
#endif
    }

    // The frame follows the window; exact fit then stretches the design onto it.
    void updateFrame() {
        int w = 0, h = 0;
        if (realWindowSize(w, h)) {
            windowW_ = w;
            windowH_ = h;
        } else {
            SDL_GetWindowSize(window_, &windowW_, &windowH_);
            SDL_GL_GetDrawableSize(window_, &w, &h);
        }
        if (w > 0 && h > 0 && Size(float(w), float(h)) != frame_) {
            GLView::setFrameSize(Size(float(w), float(h)));
            markRedraw();
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool ownsVideo_ = false;
    bool fullscreen_ = false;
    bool minimised_ = false;
    bool closed_ = false;
    int windowW_ = 0, windowH_ = 0;  // in window points
    Pointers pointers_;
};

}  // namespace

Key keyOfSdlKeycode(int32_t sym) {
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<Key>(int(Key::F1) + (sym - SDLK_F1));
    if (sym == SDLK_ESCAPE) return Key::Escape;
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return keyOfChar(char('1' + (sym - SDLK_KP_1)));
    if (sym == SDLK_KP_0) return keyOfChar('0');
    // SDL names printable keys by their (lower-case) character.
    if (sym >= 32 && sym < 127) return keyOfChar(char(sym));
    return Key::Unknown;
}

std::unique_ptr<GLView> createWindowView(const std::string& title, Size framePx, bool fullscreen) {
    if (framePx.width < 1.f || framePx.height < 1.f) framePx = Size(1024.f, 768.f);
    auto view = std::make_unique<SdlGLView>();
    std::string why;
    if (!view->init(title, framePx, fullscreen, why)) {
        logError("window view: cannot open a %dx%d OpenGL ES 2 window: %s", int(framePx.width),
                 int(framePx.height), why.c_str());
        return nullptr;
    }
    installWindowMessageBox();  // native message boxes over this window from now on
    return view;
}

}  // namespace engine
