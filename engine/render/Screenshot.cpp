// The screenshot: the current view's framebuffer as a PNG.
#include "engine/render/Screenshot.h"

#include <GLES2/gl2.h>

#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

bool saveScreenshot(const std::string& pngPath) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view || !view->hasGL() || !Renderer::contextAvailable()) {
        logError("screenshot: no GL view, %s not written", pngPath.c_str());
        return false;
    }
    Size frame = view->getFrameSize();
    int w = int(frame.width), h = int(frame.height);
    if (w <= 0 || h <= 0) return false;
    view->makeCurrent();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    view->bindDefaultFramebuffer();
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));

    // GL rows run bottom-up; colours are premultiplied.
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(px.size());
    const size_t stride = size_t(w) * 4;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = &px[size_t(h - 1 - y) * stride];
        uint8_t* dst = &img.rgba[size_t(y) * stride];
        for (size_t i = 0; i < stride; i += 4) {
            unsigned a = src[i + 3];
            if (a == 255 || a == 0) {
                dst[i] = src[i];
                dst[i + 1] = src[i + 1];
                dst[i + 2] = src[i + 2];
            } else {
                for (int c = 0; c < 3; ++c)
                    dst[i + c] = uint8_t(std::min(255u, (src[i + c] * 255u + a / 2) / a));
            }
            dst[i + 3] = uint8_t(a);
        }
    }
    if (!img.savePNG(pngPath)) {
        logError("screenshot: cannot write %s", pngPath.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
