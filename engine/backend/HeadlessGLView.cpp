// OpenGL ES 2 with no display: an EGL surfaceless context (Mesa's llvmpipe
// on a CI machine) drawing into a framebuffer object of the frame size that
// stands in for the window.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>

#include "engine/backend/Views.h"
#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// Mesa's DRI driver keeps allocations reachable only from its own globals,
// and eglTerminate unloads it, which turns them into leaks. Pinning the
// loaded driver keeps it mapped for the life of the process, as it would be
// had the display never been terminated.
void pinLoadedDriDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            const size_t n = name ? std::strlen(name) : 0;
            if (n > 7 && std::strcmp(name + n - 7, "_dri.so") == 0 && std::strstr(name, "/dri/"))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Views share the process's one EGL display. The last view to go terminates
// it, which stops the driver's threads (llvmpipe's rasterisers, the shader
// cache's writer): left running at exit, they are what the leak checker's
// tracer trips over.
int gViewsOnDisplay = 0;

class HeadlessGLView : public GLView {
public:
    ~HeadlessGLView() override { shutdown(); }

    bool init(Size framePx, std::string& why) {
        const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (hasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
            auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
                eglGetProcAddress("eglGetPlatformDisplayEXT"));
            if (getPlatformDisplay)
                display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
        if (display_ == EGL_NO_DISPLAY) display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display_ == EGL_NO_DISPLAY) {
            why = "no EGL display";
            return false;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display_, &major, &minor)) {
            why = "eglInitialize failed (error 0x" + hex(eglGetError()) + ")";
            display_ = EGL_NO_DISPLAY;
            return false;
        }
        ++gViewsOnDisplay;
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            why = "no OpenGL ES API";
            return false;
        }
        const EGLint attrs[] = {EGL_RENDERABLE_TYPE,
                                EGL_OPENGL_ES2_BIT,
                                EGL_RED_SIZE,
                                8,
                                EGL_GREEN_SIZE,
                                8,
                                EGL_BLUE_SIZE,
                                8,
                                EGL_ALPHA_SIZE,
                                8,
                                EGL_SURFACE_TYPE,
                                EGL_DONT_CARE,
                                EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display_, attrs, &config, 1, &count) || count < 1) {
            // Surfaceless contexts need no config when the driver allows it.
            if (!hasExtension(eglQueryString(display_, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
                why = "no RGBA8 OpenGL ES 2 config";
                return false;
            }
            config = nullptr;
        }
        const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, ctxAttrs);
        if (context_ == EGL_NO_CONTEXT) {
            why = "eglCreateContext failed (error 0x" + hex(eglGetError()) + ")";
            return false;
        }
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            why = "surfaceless eglMakeCurrent failed (error 0x" + hex(eglGetError()) + ")";
            return false;
        }
        pinLoadedDriDrivers();
        Renderer::setContextAvailable(true);
        if (!makeTarget(framePx)) {
            why = "framebuffer of " + std::to_string(int(framePx.width)) + "x" +
                  std::to_string(int(framePx.height)) + " incomplete";
            return false;
        }
        return true;
    }

    Size getFrameSize() const override { return frame_; }

    void setFrameSize(const Size& s) override {
        if (s.width < 1.f || s.height < 1.f || s == frame_) return;
        if (context_ != EGL_NO_CONTEXT) makeTarget(s);
        GLView::setFrameSize(s);
        markRedraw();  // the new target holds no picture yet (makeTarget took the size already)
    }

    void makeCurrent() override {
        if (context_ != EGL_NO_CONTEXT) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
    }

    void bindDefaultFramebuffer() override {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, GLsizei(frame_.width), GLsizei(frame_.height));
    }

    // Nothing is shown; finishing keeps frame timings honest and the pixels ready.
    void swapBuffers() override { glFlush(); }
    // The framebuffer object is the screen: it keeps what was drawn.
    int bufferAge() override { return fbo_ ? 1 : 0; }

private:
    static std::string hex(EGLint v) {
        char buf[16];
        std::snprintf(buf, sizeof(buf), "%x", unsigned(v));
        return buf;
    }

    bool makeTarget(const Size& s) {
        int w = int(s.width), h = int(s.height);
        if (!fbo_) glGenFramebuffers(1, &fbo_);
        if (!color_) glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        frame_ = Size(float(w), float(h));
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return ok;
    }

    void shutdown() {
        if (context_ != EGL_NO_CONTEXT) {
            makeCurrent();
            if (fbo_) glDeleteFramebuffers(1, &fbo_);
            if (color_) glDeleteTextures(1, &color_);
            Renderer::setContextAvailable(false);
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
            context_ = EGL_NO_CONTEXT;
        }
        // Terminating the display under another view would pull its context
        // away, so only the last one does.
        if (display_ != EGL_NO_DISPLAY && --gViewsOnDisplay == 0) {
            eglTerminate(display_);
            eglReleaseThread();
        }
        display_ = EGL_NO_DISPLAY;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint fbo_ = 0, color_ = 0;
};

}  // namespace

std::unique_ptr<GLView> createHeadlessView(Size framePx) {
    if (framePx.width < 1.f || framePx.height < 1.f) framePx = Size(1024.f, 768.f);
    auto view = std::make_unique<HeadlessGLView>();
    std::string why;
    if (!view->init(framePx, why)) {
        logError("headless view: cannot start OpenGL ES 2: %s", why.c_str());
        return nullptr;
    }
    return view;
}

}  // namespace engine
