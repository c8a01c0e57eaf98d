#include "engine/render/RenderTexture.h"

#include <GLES2/gl2.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/render/Texture.h"

#if __has_include("engine/platform/Platform.h")
#include "engine/platform/Platform.h"
#define WIMBREL_HAVE_PLATFORM 1
#endif

namespace engine {

namespace {

std::string writableDir() {
#ifdef WIMBREL_HAVE_PLATFORM
    std::string dir = Platform::writableDirectory();
#else
    std::string dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        dir = std::string(xdg) + "/wimbrel";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = std::string(home) + "/.local/share/wimbrel";
    } else {
        dir = "/tmp/wimbrel";
    }
    // Create each missing level.
    for (size_t p = 1; p != std::string::npos; p = dir.find('/', p + 1))
        ::mkdir(dir.substr(0, p).c_str(), 0755);
    ::mkdir(dir.c_str(), 0755);
#endif
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// What a pass saves to restore afterwards.
struct SavedTarget {
    GLint fbo = 0;
    GLint viewport[4] = {0, 0, 0, 0};
};

}  // namespace

namespace {

// Never destroyed: targets held by other statics die after it at exit.
std::vector<RenderTexture*>& liveTargets() {
    static auto* all = new std::vector<RenderTexture*>;
    return *all;
}

}  // namespace

RenderTexture* RenderTexture::create(int widthPx, int heightPx) {
    auto* r = new RenderTexture();
    r->init();
    r->w_ = std::max(1, widthPx);
    r->h_ = std::max(1, heightPx);
    r->texture_ = Texture2D::createEmpty(r->w_, r->h_);
    r->texture_->retain();
    r->setContentSize(Size(float(r->w_), float(r->h_)));
    r->attach();
    liveTargets().push_back(r);
    r->autorelease();
    return r;
}

// A framebuffer with the texture as its colour.
bool RenderTexture::attach() {
    fbo_ = 0;
    if (!Renderer::contextAvailable() || !texture_->getName()) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo_);
    generation_ = Renderer::contextGeneration();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->getName(), 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) {
        logError("render texture: %dx%d framebuffer incomplete", w_, h_);
        glDeleteFramebuffers(1, &fbo_);
        fbo_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return ok;
}

void RenderTexture::remakeAfterContextLoss() {
    for (RenderTexture* r : liveTargets()) r->attach();
}

RenderTexture::~RenderTexture() {
    auto& all = liveTargets();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (fbo_ && Renderer::contextAvailable() && generation_ == Renderer::contextGeneration())
        glDeleteFramebuffers(1, &fbo_);
    if (texture_) texture_->release();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer) return;
    auto saved = std::make_shared<SavedTarget>();
    // Values, not `this`: the pass may run after the node is gone.
    const GLuint fbo = fbo_;
    const int w = w_, h = h_;
    const bool keep = keepMatrix_, virt = virtualViewport_;
    const Vec2 rtBegin = rtBegin_;
    const Rect fullRect = fullRect_, fullVp = fullViewport_;
    const bool clear = a >= 0.f;
    const Color4F colour(r * a, g * a, b * a, a);  // premultiplied like everything else
    auto onBegin = [=]() {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved->fbo);
        glGetIntegerv(GL_VIEWPORT, saved->viewport);
        renderer->pushProjection();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (virt && fullRect.size.width > 0 && fullRect.size.height > 0) {
            // The target is the window of a full screen that starts at rtBegin:
            // place the full viewport so that rtBegin lands on pixel (0, 0).
            float sx = fullVp.size.width / fullRect.size.width;
            float sy = fullVp.size.height / fullRect.size.height;
            float x = fullVp.origin.x - (rtBegin.x - fullRect.origin.x) * sx;
            float y = fullVp.origin.y - (rtBegin.y - fullRect.origin.y) * sy;
            glViewport(GLint(std::lround(x)), GLint(std::lround(y)), GLsizei(fullVp.size.width),
                       GLsizei(fullVp.size.height));
        } else {
            glViewport(0, 0, w, h);
        }
        if (!keep) renderer->setProjection(float(w), float(h));
        if (clear) renderer->clear(colour);
    };
    auto onEnd = [=]() {
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(saved->fbo));
        glViewport(saved->viewport[0], saved->viewport[1], saved->viewport[2], saved->viewport[3]);
        renderer->popProjection();
    };
    group_ = renderer->pushGroup(globalZ_, onBegin, onEnd);
}

void RenderTexture::begin() { beginWithClear(0, 0, 0, -1.f); }

void RenderTexture::end() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer || group_ < 0) return;
    renderer->popGroup();
    group_ = -1;
    markPixelsChanged();  // its pixels change when the queue runs
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect,
                                       const Rect& fullViewportPx) {
    virtualViewport_ = true;
    rtBegin_ = rtBegin;
    fullRect_ = fullRect;
    fullViewport_ = fullViewportPx;
}

bool RenderTexture::readPixels(std::vector<uint8_t>& rgba) const {
    rgba.clear();
    if (!fbo_ || !Renderer::contextAvailable()) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    std::vector<uint8_t> px(size_t(w_) * size_t(h_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    const size_t stride = size_t(w_) * 4;
    rgba.resize(px.size());
    for (int y = 0; y < h_; ++y)
        std::copy_n(&px[size_t(h_ - 1 - y) * stride], stride, &rgba[size_t(y) * stride]);
    return true;
}

bool RenderTexture::saveToFile(const std::string& fileName, Format fmt,
                               std::function<void(RenderTexture*, const std::string&)> done) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer || !fbo_) {
        logError("render texture: cannot save %s: no GL target", fileName.c_str());
        return false;
    }
    std::string path = !fileName.empty() && fileName[0] == '/' ? fileName : writableDir() + fileName;
    // Kept alive until the queued save has run.
    retain();
    renderer->addCustom(globalZ_, [this, path, fmt, done = std::move(done)]() {
        std::vector<uint8_t> px;
        bool ok = readPixels(px);
        if (ok) {
            // The target holds premultiplied colour; files want it straight.
            Image img;
            img.width = w_;
            img.height = h_;
            img.rgba = std::move(px);
            for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
                unsigned a = img.rgba[i + 3];
                if (a == 0 || a == 255) continue;
                for (int c = 0; c < 3; ++c)
                    img.rgba[i + c] = uint8_t(std::min(255u, (img.rgba[i + c] * 255u + a / 2) / a));
            }
            ok = fmt == Format::JPEG ? img.saveJPEG(path) : img.savePNG(path);
        }
        if (ok) {
            Journal::record("file-saved", {{"path", path}});
        } else {
            logError("render texture: cannot save %s", path.c_str());
        }
        if (ok && done) done(this, path);
        release();
    });
    return true;
}

}  // namespace engine
