// An off-screen render target. begin() redirects the commands queued after
// it into the target (a render-queue group) until end(). saveToFile writes
// the target's pixels as PNG or JPEG into the writable directory after the
// target has been rendered (at the next frame's render at the earliest) and
// then calls the callback with the full path.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;

class RenderTexture : public Node {
public:
    static RenderTexture* create(int widthPx, int heightPx);
    ~RenderTexture() override;
    const char* typeName() const override { return "RenderTexture"; }

    void beginWithClear(float r, float g, float b, float a);
    void begin();
    void end();
    // Keep the caller's projection (design units) instead of the target's own.
    void setKeepMatrix(bool keep) { keepMatrix_ = keep; }
    // A virtual viewport: the target stands for the part of a full screen of
    // fullViewportPx pixels at rtBegin (design units) of fullRect.
    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewportPx);
    // Reads back pixels after the target was rendered (top row first, RGBA).
    bool readPixels(std::vector<uint8_t>& rgba) const;
    enum class Format { PNG, JPEG };
    bool saveToFile(const std::string& fileName, Format fmt,
                    std::function<void(RenderTexture*, const std::string&)> done = {});
    Texture2D* getTexture() const { return texture_; }
    uint32_t framebuffer() const { return fbo_; }
    int pixelsWide() const { return w_; }
    int pixelsHigh() const { return h_; }
    // After a lost context (Renderer::restoreContext, its texture made
    // again): a new framebuffer on it. Its pixels are drawn again when used.
    static void remakeAfterContextLoss();

private:
    bool attach();

    Texture2D* texture_ = nullptr;
    uint32_t fbo_ = 0;
    int w_ = 0, h_ = 0;
    bool keepMatrix_ = false;
    bool virtualViewport_ = false;
    Vec2 rtBegin_;
    Rect fullRect_, fullViewport_;
    int group_ = -1;
    uint64_t generation_ = 0;  // the GL context fbo_ belongs to
};

}  // namespace engine
