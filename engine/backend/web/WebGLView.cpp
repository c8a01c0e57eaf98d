// The page's canvas with a WebGL 1 context, drawn by the GLES2 renderer as
// it is. The canvas holds device pixels (CSS size times the device pixel
// ratio) and follows the window. Touches, the mouse and keys go to the
// view's input (finger ids: Pointers); the page going out of sight is the
// app going to the background. On a page taller than wide
// the page turns the canvas a quarter turn, so the frame stays landscape;
// touches are turned back here. A lost context is made again whole.
// Frames are drawn by boxes over the last one, kept in the drawing buffer;
// a new canvas size or a restored context starts over whole.
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "engine/backend/Views.h"
#include "engine/backend/web/Web.h"
#include "engine/core/Director.h"
#include "engine/core/FrameSteps.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

constexpr const char* kCanvas = "#canvas";

// The browser's frames, in whole steps of the director's interval
// (FrameSteps); only the last step of a callback is drawn.
struct FrameLoop {
    FrameSteps steps;
    std::function<bool(uint64_t)> heldAt;  // the frames the page holds still
    bool announced = false;
    bool stoppedAt(uint64_t frame) const { return heldAt && heldAt(frame); }
};
FrameLoop gLoop;

// clang-format off
EM_JS(void, jsFrameDrawn, (double frame), {
    if (Module.wimbrel && Module.wimbrel.frameDrawn) Module.wimbrel.frameDrawn(frame);
});
// clang-format on

// Work time of one frame callback (ms) and the frames run, for the page's
// frame statistics and its tests.
// clang-format off
EM_JS(void, jsFrameTime, (double ms, double frame), {
    Module.wimbrel.frame = frame;
    var t = Module.wimbrel.frameTimes || (Module.wimbrel.frameTimes = []);
    t.push(ms);
    if (t.length > 1200) t.splice(0, t.length - 1200);
});
// clang-format on

// Frames presented, and of them those drawn by boxes, for the tests.
// clang-format off
EM_JS(void, jsPresented, (int boxes), {
    var w = Module.wimbrel;
    w.framesPresented = (w.framesPresented || 0) + 1;
    if (boxes) w.framesByBoxes = (w.framesByBoxes || 0) + 1;
});
// clang-format on

// What the page's visibility did to the app, for the page (and its tests).
// clang-format off
EM_JS(void, jsLifecycle, (const char* what), {
    (Module.wimbrel.lifecycle || (Module.wimbrel.lifecycle = [])).push(UTF8ToString(what));
});

EM_JS(void, jsShowNoWebGL, (), {
    if (window.wimbrelShowNoWebGL) window.wimbrelShowNoWebGL();
});

// The canvas's own CSS box, before any turn the page gives it, and the turn:
// 1 a quarter turn clockwise, -1 anticlockwise, 0 none.
EM_JS(int, jsCanvasBox, (double* w, double* h), {
    var c = Module.canvas;
    var r = c.getBoundingClientRect();
    var turn = 0;
    var t = getComputedStyle(c).transform;
    if (t && t !== 'none' && window.DOMMatrix) {
        var m = new DOMMatrix(t);
        if (Math.abs(m.a) < 0.5) turn = m.b > 0 ? 1 : -1;
    }
    HEAPF64[w >> 3] = turn ? r.height : r.width;
    HEAPF64[h >> 3] = turn ? r.width : r.height;
    Module.wimbrel.turn = turn;
    return turn;
});

// clang-format on

// A printable key by its character, F1-F12, Escape; the rest Unknown.
Key keyOfDomKey(const char* key) {
    const std::string k = key;
    if (k.size() == 1 && static_cast<unsigned char>(k[0]) >= 32 && static_cast<unsigned char>(k[0]) < 127)
        return keyOfChar(k[0]);
    if (k == "Escape") return Key::Escape;
    if (k.size() >= 2 && k.size() <= 3 && k[0] == 'F') {
        const int n = std::atoi(k.c_str() + 1);
        if (n >= 1 && n <= 12) return static_cast<Key>(int(Key::F1) + n - 1);
    }
    return Key::Unknown;
}

class WebGLView : public GLView {
public:
    ~WebGLView() override {
        if (context_ > 0) {
            Renderer::setContextAvailable(false);
            emscripten_webgl_destroy_context(context_);
        }
    }

    bool init(std::string& why) {
        // A lost context is given its textures back from these copies.
        Renderer::setKeepTexelCopies(true);
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 1;
        attrs.minorVersion = 0;
        attrs.alpha = EM_FALSE;  // an opaque surface, like a window
        // The 2-D renderer tests neither depth nor stencil: no buffers for them.
        attrs.depth = EM_FALSE;
        attrs.stencil = EM_FALSE;
        attrs.antialias = EM_FALSE;
        attrs.premultipliedAlpha = EM_TRUE;
        // Frames drawn by boxes need the last frame's pixels: the browser
        // clears the drawing buffer after showing it unless asked to keep it.
        // On SwiftShader keeping it and drawing by boxes took 0.43-0.75 of
        // the CPU of drawing whole (docs/performance.md);
        // `?frames=whole`, under the tests only, draws as before, to compare.
        boxes_ = web::testQueryValue("frames") != "whole";
        attrs.preserveDrawingBuffer = boxes_ ? EM_TRUE : EM_FALSE;
        attrs.failIfMajorPerformanceCaveat = EM_FALSE;
        context_ = emscripten_webgl_create_context(kCanvas, &attrs);
        if (context_ <= 0) {
            why = "no WebGL 1 context on the canvas";
            return false;
        }
        emscripten_webgl_make_context_current(context_);
        Renderer::setContextAvailable(true);
        updateFrame();

        emscripten_set_webglcontextlost_callback(kCanvas, this, EM_FALSE, onContextLost);
        emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_FALSE, onContextRestored);

        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onResize);
        emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
        emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
        emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);
        emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
        emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
        emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
        emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE,
                                                 onFullscreen);
        return true;
    }

    Size getFrameSize() const override { return frame_; }
    void setFrameSize(const Size&) override { updateFrame(); }  // the page decides the size
    void makeCurrent() override { emscripten_webgl_make_context_current(context_); }
    void bindDefaultFramebuffer() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, GLsizei(frame_.width), GLsizei(frame_.height));
    }
    void swapBuffers() override {}  // the browser presents when the frame callback returns
    // The drawing buffer holds the last frame drawn when it is kept, until
    // the canvas is resized (a new, cleared buffer) or the context is lost.
    int bufferAge() override {
        int canvasW = 0, canvasH = 0;
        emscripten_get_canvas_element_size(kCanvas, &canvasW, &canvasH);
        if (canvasW != heldW_ || canvasH != heldH_) held_ = false;
        return boxes_ && held_ && Renderer::contextAvailable() ? 1 : 0;
    }
    void present(const std::vector<PixelRect>* drawn) override {
        jsPresented(drawn ? 1 : 0);
        held_ = boxes_;
        emscripten_get_canvas_element_size(kCanvas, &heldW_, &heldH_);
    }
    bool isWindowed() const override { return true; }
    bool isFullscreen() const override { return fullscreen_; }
    void setFullscreen(bool on) override {
        if (on == fullscreen_) return;
        // Browsers allow this only in answer to a gesture: a request made
        // elsewhere waits for the next one.
        if (on)
            emscripten_request_fullscreen(kCanvas, EM_TRUE);
        else
            emscripten_exit_fullscreen();
    }

private:
    // The canvas's CSS box times the device pixel ratio, in whole pixels.
    void updateFrame() {
        double cssW = 0, cssH = 0;
        turn_ = jsCanvasBox(&cssW, &cssH);
        const double dpr = emscripten_get_device_pixel_ratio();
        const int w = std::max(1, int(std::lround(cssW * dpr)));
        const int h = std::max(1, int(std::lround(cssH * dpr)));
        cssW_ = cssW > 0 ? cssW : 1;
        cssH_ = cssH > 0 ? cssH : 1;
        int canvasW = 0, canvasH = 0;
        emscripten_get_canvas_element_size(kCanvas, &canvasW, &canvasH);
        if (w != canvasW || h != canvasH) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            held_ = false;
        }
        if (w != int(frame_.width) || h != int(frame_.height)) GLView::setFrameSize(Size(float(w), float(h)));
    }

    // CSS pixels on the page, from the canvas's top left as shown, to design
    // units: turned back first when the page shows it turned.
    Vec2 toWorld(double x, double y) const {
        double u = x, v = y;
        if (turn_ > 0) {  // its top left at the screen's top right
            u = y;
            v = cssH_ - x;
        } else if (turn_ < 0) {  // its top left at the screen's bottom left
            u = cssW_ - y;
            v = x;
        }
        return viewToWorld(Vec2(float(u * frame_.width / cssW_), float(v * frame_.height / cssH_)));
    }

    // The browser took the context (memory pressure, a switch of apps).
    // Asking for it back prevents the default; until it returns frames go
    // on, drawing nothing, and touches and sounds still work.
    static EM_BOOL onContextLost(int, const void*, void* self) {
        static_cast<WebGLView*>(self)->held_ = false;
        Renderer::setContextAvailable(false);
        jsLifecycle("context lost");
        return EM_TRUE;
    }

    static EM_BOOL onContextRestored(int, const void*, void* self) {
        auto* v = static_cast<WebGLView*>(self);
        emscripten_webgl_make_context_current(v->context_);
        v->held_ = false;  // a restored context starts with a cleared buffer
        Renderer::restoreContext();
        // The same picture at once, not at the next frame, which may be a
        // step further on (or never come, at a still frame).
        v->input().redrawNow();
        jsLifecycle("context restored");
        return EM_TRUE;
    }

    static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* self) {
        static_cast<WebGLView*>(self)->updateFrame();
        return EM_FALSE;
    }

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto* v = static_cast<WebGLView*>(self);
        ViewInput& in = v->input();
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const Vec2 at = v->toWorld(double(t.targetX), double(t.targetY));
            const Pointers::FingerKey finger{0, t.identifier};
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                v->pointers_.fingerDown(in, finger, at);
            } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                v->pointers_.fingerMove(in, finger, at);
            } else {
                v->pointers_.fingerUp(in, finger, at, type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
            }
        }
        in.eventDone();
        return EM_TRUE;  // no scrolling, zooming or mouse events made from the touch
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto* v = static_cast<WebGLView*>(self);
        ViewInput& in = v->input();
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            if (e->button != 0) return EM_FALSE;
            if (v->pointers_.mouseDown(in, v->toWorld(double(e->targetX), double(e->targetY))))
                in.eventDone();
            return EM_TRUE;
        }
        if (!v->pointers_.isMouseDown()) return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            v->pointers_.mouseMove(in, v->toWorld(double(e->targetX), double(e->targetY)));
            in.eventDone();
            return EM_TRUE;
        }
        if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) {
            // Heard on the window, so a button let go outside the canvas
            // still lifts the finger, where it was last seen.
            v->pointers_.mouseUp(in, v->pointers_.lastMousePoint());
            in.eventDone();
            return EM_FALSE;
        }
        return EM_FALSE;
    }

    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
        auto* v = static_cast<WebGLView*>(self);
        KeyEvent ev;
        ev.key = keyOfDomKey(e->key);
        ev.pressed = type == EMSCRIPTEN_EVENT_KEYDOWN;
        ev.repeat = e->repeat != 0;
        if (ev.key == Key::Unknown || !v->input().isOpen()) return EM_FALSE;
        if (v->input().key(ev)) {
            v->input().eventDone();  // the keys play pieces by touches
            return EM_TRUE;
        }
        if (ev.key == Key::F11 && ev.pressed && !ev.repeat) {
            v->setFullscreen(!v->fullscreen_);
            return EM_TRUE;
        }
        return EM_FALSE;  // the browser's own keys keep working
    }

    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        auto* v = static_cast<WebGLView*>(self);
        if (e->hidden && !v->hidden_) {
            v->hidden_ = true;
            jsLifecycle(v->input().background() ? "background, still running" : "background");
        } else if (!e->hidden && v->hidden_) {
            v->hidden_ = false;
            jsLifecycle(v->input().foreground() ? "foreground" : "foreground, still stopped");
            v->updateFrame();
        }
        return EM_FALSE;
    }

    static EM_BOOL onFullscreen(int, const EmscriptenFullscreenChangeEvent* e, void* self) {
        auto* v = static_cast<WebGLView*>(self);
        v->fullscreen_ = e->isFullscreen != 0;
        v->updateFrame();
        return EM_FALSE;
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    double cssW_ = 1, cssH_ = 1;
    int turn_ = 0;
    bool fullscreen_ = false, hidden_ = false;
    bool boxes_ = false;  // frames drawn by boxes over a kept drawing buffer
    bool held_ = false;   // the drawing buffer holds the last frame presented
    int heldW_ = 0, heldH_ = 0;
    Pointers pointers_;
};

EM_BOOL onAnimationFrame(double now, void* data) {
    auto* loop = static_cast<FrameLoop*>(data);
    Director* d = Director::getInstance();
    const int steps = loop->steps.advance(now, double(d->getAnimationInterval()) * 1000.0);
    if (loop->stoppedAt(d->frameCount())) return EM_TRUE;
    const double begin = emscripten_get_now();
    for (int i = 0; i < steps; ++i) {
        if (loop->stoppedAt(d->frameCount())) break;
        d->mainLoop(i == steps - 1);
    }
    if (steps > 0) jsFrameTime(emscripten_get_now() - begin, double(d->frameCount()));
    if (steps > 0 && !loop->announced) {
        loop->announced = true;
        jsFrameDrawn(double(d->frameCount()));
    }
    return EM_TRUE;
}

}  // namespace

std::unique_ptr<GLView> createWindowView(const std::string&, Size, bool fullscreen) {
    auto view = std::make_unique<WebGLView>();
    std::string why;
    if (!view->init(why)) {
        logError("web: %s", why.c_str());
        return nullptr;
    }
    if (fullscreen) view->setFullscreen(true);
    return view;
}

namespace web {

void showNoWebGL() { jsShowNoWebGL(); }

void runFrameLoop(std::function<bool(uint64_t frame)> heldAt) {
    gLoop.heldAt = std::move(heldAt);
    emscripten_request_animation_frame_loop(onAnimationFrame, &gLoop);
}

}  // namespace web

}  // namespace engine
