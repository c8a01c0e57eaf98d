// The render queue. Nodes queue commands while the scene is visited; render()
// sorts them by global z (stable: ties keep queue order), batches consecutive
// quads that share texture, blend and shader into one draw call, and executes
// them. render() may be called at any time (mid-frame) to flush the queue at
// once. Commands live until the flush that executes them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

class Texture2D;
class RenderTexture;

struct V2F_C4B_T2F {
    Vec2 pos;       // world (design units)
    Color4B color;  // premultiplied by the node's displayed opacity
    float u = 0, v = 0;
};

struct Quad {
    V2F_C4B_T2F bl, br, tl, tr;
};

struct BlendFunc {
    uint32_t src = 1;       // GL_ONE: textures are premultiplied
    uint32_t dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};

enum class CommandType { Quads, Custom, Group };

// How a quad's texture is sampled.
enum class Shader : uint8_t {
    Textured,   // colour times the texture
    AlphaOnly,  // the texture is coverage only (glyph atlases)
};

struct RenderCommand {
    CommandType type = CommandType::Quads;
    float globalZ = 0.f;
    // Quads
    Texture2D* texture = nullptr;  // nullptr draws untextured colour
    BlendFunc blend;
    Shader shader = Shader::Textured;
    std::vector<Quad> quads;
    // Custom
    std::function<void()> func;
    // Group: index of a nested queue (render targets).
    int group = -1;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    bool initGL();

    // Quads with the node's world transform already applied.
    void addQuads(float globalZ, Texture2D* tex, const BlendFunc& blend, Shader shader, const Quad* quads,
                  size_t count);
    // Runs fn in queue order when the queue is executed.
    void addCustom(float globalZ, std::function<void()> fn);
    // Nested queues: commands added between push and pop go into the group.
    // onBegin runs before the group's commands and onEnd after them, whatever
    // their z (a render target binds itself in onBegin and restores in onEnd).
    int pushGroup(float globalZ, std::function<void()> onBegin = {}, std::function<void()> onEnd = {});
    void popGroup();

    // Executes and empties the queue. Commands queued while it runs (by a
    // custom command) wait for the next call.
    void render();

    // What renderScreen drew.
    struct ScreenPass {
        bool drawn = false;  // anything at all (nothing changed: nothing drawn)
        bool whole = false;  // the whole frame, not only boxes
        int boxes = 0;
        double area = 0;               // drawn pixels over the frame's
        std::vector<PixelRect> rects;  // the boxes drawn, when not whole
        int passes = 0;                // scissored passes they took (0: one unscissored)
        double fill = 0;               // pixels the quads wrote, over the frame's (about)
    };
    // Executes the queue as the frame for a screen-sized target of w x h
    // pixels whose contents are those of the frame drawn `age` frames ago
    // (0: unknown). Only the boxes where the queue differs from those frames
    // are cleared to `background` and drawn again (scissored), unless `whole`
    // is asked for, the contents are unknown, a command cannot be placed
    // (custom or nested), texels changed or the boxes cover most of the frame.
    ScreenPass renderScreen(int w, int h, int age, const Color4F& background, bool whole);
    // Forgets what the screen target holds: its next frame is drawn whole.
    void forgetScreen();
    // Opaque quads drawn without blending, and clears that the first quad
    // covers left out: the same pixels for less fill. Off: drawn as before.
    void setCutFill(bool on);
    // Quads of pictures with fully transparent margins cut to the texels
    // that can show (queued from then on): far less fill for the same
    // picture, give or take a level on some pixels, since the texture
    // coordinates are interpolated from other corners. Off: drawn as before.
    void setTightQuads(bool on);
    // Clears the framebuffer bound now (immediately, not queued).
    void clear(const Color4F& c);
    // The projection used for the current target (design units -> clip space).
    // Takes effect for the quads drawn after it.
    void setProjection(float width, float height);
    void pushProjection();
    void popProjection();

    // Counters since resetFrameStats.
    int drawCalls() const { return drawCalls_; }
    int quadCount() const { return quads_; }
    void resetFrameStats() {
        drawCalls_ = 0;
        quads_ = 0;
    }
    // What the queue holds right now (tests of batching without a GPU).
    size_t queuedCommands() const;
    // Draw calls the current queue would need.
    int predictDrawCalls() const;

    // Whether a GL context is current in this process. Backends set it when
    // they make their context; without it textures keep only their size.
    static bool contextAvailable();
    static void setContextAvailable(bool on);
    // Counts contexts made; GL names from an older one must not be touched.
    static uint64_t contextGeneration();

    // A context that was lost (a browser under memory pressure) and is back:
    // every GL name made before is gone. Makes the renderers' shaders and
    // buffers, every texture, atlas page and render target's framebuffer
    // again, in a new generation, and fills the textures from their copies.
    static void restoreContext();
    // Whether textures keep a CPU copy of their texels, for restoreContext
    // (off on the desktop, whose contexts are not lost). Set it before the
    // first texture is made.
    static void setKeepTexelCopies(bool on);
    static bool keepsTexelCopies();

private:
    void queueQuads(float globalZ, Texture2D* tex, const BlendFunc& blend, Shader shader, const Quad* quads,
                    size_t count);
    void remakeGL();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int drawCalls_ = 0, quads_ = 0;
};

}  // namespace engine
