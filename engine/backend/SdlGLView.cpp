// A resizable SDL2 window with an OpenGL ES 2 context. Window events become
// touches and lifecycle calls on the view's input (finger ids: Pointers).
// No Xlib through EGL's headers: only the handles are needed here.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/SdlKeys.h"
#include "engine/backend/Views.h"
#include "engine/backend/WindowMessageBox.h"
#include "engine/core/Director.h"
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
        // Read when the GL library makes its first context, so before that.
        const std::string threads =
            softwareRasterThreads(int(std::thread::hardware_concurrency()), std::getenv("LP_NUM_THREADS"));
        if (!threads.empty()) {
            setenv("LP_NUM_THREADS", threads.c_str(), 1);
            log("window: a software rasteriser would draw on %s threads, two cores being left for the sound "
                "and the display",
                threads.c_str());
        }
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
        glBindFramebuffer(GL_FRAMEBUFFER, keptTarget() ? kept_.fbo : 0);
        glViewport(0, 0, GLsizei(frame_.width), GLsizei(frame_.height));
    }

    void swapBuffers() override { present(nullptr); }

    void present(const std::vector<PixelRect>* drawn) override {
        if (!checked_) findKeeping();
        const Director* d = Director::existingInstance();
        const bool boxes = d && d->drawsDamage();
        drawnW_ = int(frame_.width);
        drawnH_ = int(frame_.height);
        switch (keeping_) {
            case Keeping::CopyOut:
                // Swapping would leave the back buffer undefined; copying leaves it as drawn.
                if (boxes && copyOut(drawn)) {
                    backHolds_ = true;
                    return;
                }
                SDL_GL_SwapWindow(window_);
                backHolds_ = false;
                return;
            case Keeping::Age:
            case Keeping::Preserved:
                if (!(drawn && swapWithDamage(*drawn))) SDL_GL_SwapWindow(window_);
                backHolds_ = true;
                return;
            case Keeping::OwnTarget:
                if (kept_.fbo && kept_.inUse) composite();
                SDL_GL_SwapWindow(window_);
                return;
        }
    }

    // How old the back buffer's contents are: as reported (buffer age), 1
    // where the back buffer is known to hold the last frame drawn (kept
    // through swaps as asked, or never swapped), 0 when undefined.
    int bufferAge() override {
        if (!checked_) findKeeping();
        switch (keeping_) {
            case Keeping::OwnTarget:
                if (kept_.inUse) {
                    const bool fresh = kept_.fresh;
                    kept_.fresh = false;
                    return fresh ? 0 : 1;
                }
                return 0;
            case Keeping::Preserved:
            case Keeping::CopyOut:
                // A window resized since the last frame has a new back buffer,
                // whatever SDL has told us so far.
                if (!backHolds_ || !sameSizeAsDrawn()) return 0;
                return 1;
            case Keeping::Age:
                break;
        }
        if (glx_.age) {
            void* dpy = glx_.display();
            const unsigned long drawable = glx_.drawable();
            if (!dpy || !drawable) return 0;
            unsigned int age = 0;
            glx_.query(dpy, drawable, 0x20F4 /* GLX_BACK_BUFFER_AGE_EXT */, &age);
            return int(age);
        }
        EGLint age = 0;
        EGLDisplay dpy = eglGetCurrentDisplay();
        EGLSurface surf = eglGetCurrentSurface(EGL_DRAW);
        if (dpy == EGL_NO_DISPLAY || surf == EGL_NO_SURFACE) return 0;
        return eglQuerySurface(dpy, surf, EGL_BUFFER_AGE_EXT, &age) ? int(age) : 0;
    }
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
    // How frames drawn by boxes find the last frame's pixels, best first.
    enum class Keeping {
        Age,        // the back buffer's age is reported (EGL or GLX)
        Preserved,  // EGL keeps the back buffer through a swap, asked for and confirmed
        CopyOut,    // GLX copies boxes of the back buffer onto the window; no swap at all
        OwnTarget,  // none of these: a target of our own, copied whole onto the back buffer
    };

    struct Glx {
        void* (*display)() = nullptr;
        unsigned long (*drawable)() = nullptr;
        void (*query)(void*, unsigned long, int, unsigned int*) = nullptr;
        const char* (*extensions)(void*, int) = nullptr;
        void (*copySubBuffer)(void*, unsigned long, int, int, int, int) = nullptr;
        bool age = false;
    };

    // Without a buffer age the frames are drawn into a target of our own,
    // which keeps its pixels, and copied whole onto the back buffer to show.
    struct KeptTarget {
        GLuint fbo = 0, texture = 0, program = 0, vbo = 0;
        int w = 0, h = 0;
        uint64_t generation = 0;
        bool inUse = false, fresh = true, failed = false;
    };

    bool keptTarget() {
        if (!checked_) findKeeping();
        const Director* d = Director::existingInstance();
        kept_.inUse = keeping_ == Keeping::OwnTarget && !kept_.failed && d && d->drawsDamage();
        if (!kept_.inUse) return false;
        const int w = int(frame_.width), h = int(frame_.height);
        if (kept_.fbo && kept_.w == w && kept_.h == h && kept_.generation == Renderer::contextGeneration())
            return true;
        makeKeptTarget(w, h);
        return kept_.inUse;
    }

    void makeKeptTarget(int w, int h) {
        if (kept_.generation == Renderer::contextGeneration()) {
            if (kept_.fbo) glDeleteFramebuffers(1, &kept_.fbo);
            if (kept_.texture) glDeleteTextures(1, &kept_.texture);
        }
        if (!kept_.program || kept_.generation != Renderer::contextGeneration()) {
            kept_.program = blitProgram();
            glGenBuffers(1, &kept_.vbo);
            const float corners[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
            glBindBuffer(GL_ARRAY_BUFFER, kept_.vbo);
            glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        kept_.generation = Renderer::contextGeneration();
        kept_.w = w;
        kept_.h = h;
        kept_.fresh = true;
        glGenTextures(1, &kept_.texture);
        glBindTexture(GL_TEXTURE_2D, kept_.texture);
        // Nearest at pixel centres: the copy is exact.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &kept_.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, kept_.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept_.texture, 0);
        if (!kept_.program || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logWarning("window: no target of its own; every frame is drawn whole");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &kept_.fbo);
            glDeleteTextures(1, &kept_.texture);
            kept_.fbo = kept_.texture = 0;
            kept_.failed = true;
            kept_.inUse = false;
        }
    }

    static GLuint blitProgram() {
        const char* vs =
            "attribute vec2 a_position;\nvarying mediump vec2 v_uv;\n"
            "void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
        const char* fs =
            "precision mediump float;\nvarying mediump vec2 v_uv;\nuniform sampler2D u_texture;\n"
            "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";
        GLuint p = glCreateProgram();
        for (auto [type, src] :
             {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
            GLuint sh = glCreateShader(type);
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            glAttachShader(p, sh);
            glDeleteShader(sh);
        }
        glBindAttribLocation(p, 0, "a_position");
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(p);
            return 0;
        }
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "u_texture"), 0);
        return p;
    }

    // One full-screen quad, without blending: the kept pixels as they are.
    void composite() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, GLsizei(frame_.width), GLsizei(frame_.height));
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glUseProgram(kept_.program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, kept_.texture);
        glBindBuffer(GL_ARRAY_BUFFER, kept_.vbo);
        glDisableVertexAttribArray(1);
        glDisableVertexAttribArray(2);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnable(GL_BLEND);
    }

    // The boxes drawn, or the whole window, copied from the back buffer onto it.
    bool copyOut(const std::vector<PixelRect>* drawn) {
        void* dpy = glx_.display();
        const unsigned long drawable = glx_.drawable();
        if (!dpy || !drawable) return false;
        if (!drawn) {
            glx_.copySubBuffer(dpy, drawable, 0, 0, int(frame_.width), int(frame_.height));
        } else {
            for (const PixelRect& r : *drawn) glx_.copySubBuffer(dpy, drawable, r.x, r.y, r.w, r.h);
            // Nothing copied still ends the frame's drawing, as a swap would.
            if (drawn->empty()) glFlush();
        }
        return true;
    }

    bool swapWithDamage(const std::vector<PixelRect>& drawn) {
        if (drawn.empty() || !eglSwapWithDamage_) return false;
        EGLDisplay dpy = eglGetCurrentDisplay();
        EGLSurface surf = eglGetCurrentSurface(EGL_DRAW);
        if (dpy == EGL_NO_DISPLAY || surf == EGL_NO_SURFACE) return false;
        std::vector<EGLint> rects;
        rects.reserve(drawn.size() * 4);
        for (const PixelRect& r : drawn) rects.insert(rects.end(), {r.x, r.y, r.w, r.h});
        return eglSwapWithDamage_(dpy, surf, rects.data(), EGLint(drawn.size())) == EGL_TRUE;
    }

    bool sameSizeAsDrawn() {
        int w = 0, h = 0;
        if (!realWindowSize(w, h)) SDL_GL_GetDrawableSize(window_, &w, &h);
        if (w == int(frame_.width) && h == int(frame_.height) && w == drawnW_ && h == drawnH_) return true;
        updateFrame();
        return false;
    }

    static bool listed(const char* list, const char* name) {
        if (!list) return false;
        const size_t n = std::strlen(name);
        for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
            if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
        return false;
    }

    // Asks the context SDL made (EGL or GLX) what it can promise about the
    // back buffer, and takes the best way it offers; nothing is assumed that
    // no query confirmed.
    void findKeeping() {
        checked_ = true;
        keeping_ = Keeping::OwnTarget;
        EGLDisplay d = eglGetCurrentContext() != EGL_NO_CONTEXT ? eglGetCurrentDisplay() : EGL_NO_DISPLAY;
        // WIMBREL_FRAME_TARGET=own takes the target of its own whatever the
        // context offers: the way that needs nothing of it, for comparison.
        const char* forced = SDL_getenv("WIMBREL_FRAME_TARGET");
        if (forced && std::string(forced) == "own") {
            logAt(LogLevel::Info, "window: WIMBREL_FRAME_TARGET=own");
        } else if (d != EGL_NO_DISPLAY) {
            findEglKeeping(d);
        } else {
            findGlxKeeping();
        }
        static const char* const names[] = {"the back buffer's age", "a back buffer kept through swaps",
                                            "boxes copied onto the window",
                                            "a target of its own, copied whole"};
        logAt(LogLevel::Info, "window: frames drawn by boxes keep their pixels by %s%s", names[int(keeping_)],
              eglSwapWithDamage_ ? ", shown by damage" : "");
    }

    void findEglKeeping(EGLDisplay d) {
        const char* ext = eglQueryString(d, EGL_EXTENSIONS);
        if (listed(ext, "EGL_KHR_swap_buffers_with_damage"))
            eglSwapWithDamage_ = reinterpret_cast<PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC>(
                eglGetProcAddress("eglSwapBuffersWithDamageKHR"));
        else if (listed(ext, "EGL_EXT_swap_buffers_with_damage"))
            eglSwapWithDamage_ = reinterpret_cast<PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC>(
                eglGetProcAddress("eglSwapBuffersWithDamageEXT"));
        if (listed(ext, "EGL_EXT_buffer_age")) {
            keeping_ = Keeping::Age;
            return;
        }
        // A preserved back buffer only where the surface's config offers it,
        // and only once the surface says it took the setting.
        EGLSurface surf = eglGetCurrentSurface(EGL_DRAW);
        EGLint id = 0, types = 0, behaviour = 0, count = 0;
        EGLConfig config = nullptr;
        if (surf == EGL_NO_SURFACE || !eglQuerySurface(d, surf, EGL_CONFIG_ID, &id)) return;
        const EGLint wanted[] = {EGL_CONFIG_ID, id, EGL_NONE};
        if (!eglChooseConfig(d, wanted, &config, 1, &count) || count != 1 ||
            !eglGetConfigAttrib(d, config, EGL_SURFACE_TYPE, &types) ||
            !(types & EGL_SWAP_BEHAVIOR_PRESERVED_BIT))
            return;
        if (eglSurfaceAttrib(d, surf, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) &&
            eglQuerySurface(d, surf, EGL_SWAP_BEHAVIOR, &behaviour) && behaviour == EGL_BUFFER_PRESERVED)
            keeping_ = Keeping::Preserved;
    }

    void findGlxKeeping() {
        // SDL loaded GLX already; only looked up, never loaded here.
        for (const char* lib : {"libGLX.so.0", "libGL.so.1"}) {
            void* h = dlopen(lib, RTLD_LAZY | RTLD_NOLOAD);
            if (!h) continue;
            Glx g;
            g.display = reinterpret_cast<void* (*)()>(dlsym(h, "glXGetCurrentDisplay"));
            g.drawable = reinterpret_cast<unsigned long (*)()>(dlsym(h, "glXGetCurrentDrawable"));
            g.query = reinterpret_cast<void (*)(void*, unsigned long, int, unsigned int*)>(
                dlsym(h, "glXQueryDrawable"));
            g.extensions =
                reinterpret_cast<const char* (*)(void*, int)>(dlsym(h, "glXQueryExtensionsString"));
            dlclose(h);  // still loaded by SDL
            if (!g.display || !g.drawable || !g.query || !g.extensions || !g.display()) continue;
            const char* ext = g.extensions(g.display(), 0);
            g.age = listed(ext, "GLX_EXT_buffer_age");
            if (listed(ext, "GLX_MESA_copy_sub_buffer"))
                g.copySubBuffer = reinterpret_cast<void (*)(void*, unsigned long, int, int, int, int)>(
                    SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
            glx_ = g;
            if (g.age)
                keeping_ = Keeping::Age;
            else if (g.copySubBuffer)
                keeping_ = Keeping::CopyOut;
            return;
        }
    }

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
                markPixelsChanged();
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                updateFrame();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                markPixelsChanged();  // the window system may have lost what was shown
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
    bool checked_ = false;
    Keeping keeping_ = Keeping::OwnTarget;
    bool backHolds_ = false;       // the back buffer holds the last frame drawn
    int drawnW_ = 0, drawnH_ = 0;  // the back buffer's size when it was last shown
    PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC eglSwapWithDamage_ = nullptr;
    Glx glx_;
    KeptTarget kept_;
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

std::string softwareRasterThreads(int cores, const char* asked) {
    if (asked && *asked) return {};
    if (cores < 6) return {};
    return std::to_string(cores - 2);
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
