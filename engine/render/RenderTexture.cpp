#include "engine/render/RenderTexture.h"

namespace engine {

RenderTexture* RenderTexture::create(int widthPx, int heightPx) {
    auto* r = new RenderTexture();
    r->w_ = widthPx;
    r->h_ = heightPx;
    r->autorelease();
    return r;
}
RenderTexture::~RenderTexture() = default;
void RenderTexture::beginWithClear(float, float, float, float) {}
void RenderTexture::begin() {}
void RenderTexture::end() {}
void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect,
                                       const Rect& fullViewportPx) {
    virtualViewport_ = true;
    rtBegin_ = rtBegin;
    fullRect_ = fullRect;
    fullViewport_ = fullViewportPx;
}
bool RenderTexture::readPixels(std::vector<uint8_t>& rgba) const {
    rgba.clear();
    return false;
}
bool RenderTexture::saveToFile(const std::string&, Format,
                               std::function<void(RenderTexture*, const std::string&)>) {
    return false;
}

}  // namespace engine
