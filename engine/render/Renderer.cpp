#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

namespace engine {

namespace {

// GL takes an offset into the bound buffer as a pointer. Made from the
// integer, not by arithmetic on a null pointer (undefined behaviour).
const void* bufferOffset(size_t bytes) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes));
}

}  // namespace

const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE{GL_ONE, GL_ONE};

static_assert(sizeof(V2F_C4B_T2F) == 20, "vertex layout is uploaded as is");
static_assert(sizeof(Quad) == 80, "quad layout is uploaded as is");
static_assert(offsetof(V2F_C4B_T2F, color) == 8 && offsetof(V2F_C4B_T2F, u) == 12, "vertex layout");

namespace {

bool gContext = false;
uint64_t gGeneration = 0;
bool gKeepCopies = false;

// Never destroyed: a renderer held by another static dies after it at exit.
std::vector<Renderer*>& liveRenderers() {
    static auto* all = new std::vector<Renderer*>;
    return *all;
}

// 16-bit indices: 4 vertices per quad, so at most 16383 quads per draw call.
constexpr size_t kMaxQuadsPerDraw = 16383;

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Colour and texture are both premultiplied, so a plain product is right.
const char* kTexturedFragment = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Glyph atlases store coverage only.
const char* kAlphaFragment = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord).a;
}
)";

GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[512] = {0};
        glGetShaderInfoLog(s, sizeof(buf) - 1, nullptr, buf);
        logError("renderer: shader compile failed: %s", buf);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

struct Program {
    GLuint id = 0;
    GLint mvp = -1;
    GLint texture = -1;
};

Program link(const char* fs) {
    Program p;
    GLuint v = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint f = compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) return p;
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glBindAttribLocation(p.id, 0, "a_position");
    glBindAttribLocation(p.id, 1, "a_color");
    glBindAttribLocation(p.id, 2, "a_texCoord");
    glLinkProgram(p.id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[512] = {0};
        glGetProgramInfoLog(p.id, sizeof(buf) - 1, nullptr, buf);
        logError("renderer: program link failed: %s", buf);
        glDeleteProgram(p.id);
        p.id = 0;
        return p;
    }
    p.mvp = glGetUniformLocation(p.id, "u_mvp");
    p.texture = glGetUniformLocation(p.id, "u_texture");
    return p;
}

using Mat4 = std::array<float, 16>;

Mat4 ortho(float w, float h) {
    Mat4 m{};
    m[0] = w != 0.f ? 2.f / w : 1.f;
    m[5] = h != 0.f ? 2.f / h : 1.f;
    m[10] = -1.f;
    m[12] = -1.f;
    m[13] = -1.f;
    m[15] = 1.f;
    return m;
}

struct Group {
    std::vector<RenderCommand> cmds;
    std::function<void()> onBegin, onEnd;
};

// What a command draws from: packed pictures of one page batch together.
const void* sourceOf(const Texture2D* t) {
    if (!t) return nullptr;
    if (t->atlasPage()) return t->atlasPage();
    return t;
}

// The batch being collected: what it draws from and how.
struct BatchKey {
    bool open = false;
    const void* source = nullptr;
    const AtlasPage* page = nullptr;
    BlendFunc blend;
    Shader shader = Shader::Textured;

    static BatchKey of(const RenderCommand& c) {
        BatchKey k;
        k.open = true;
        k.source = sourceOf(c.texture);
        k.page = c.texture ? c.texture->atlasPage() : nullptr;
        k.blend = c.blend;
        k.shader = c.shader;
        return k;
    }
    // Untextured quads join a page's batch: they sample its white texel.
    bool takes(const RenderCommand& c) const {
        if (!open || !(c.blend == blend) || c.shader != shader) return false;
        const void* s = sourceOf(c.texture);
        return s == source || (!c.texture && page);
    }
};

// The one walk of a queue, for drawing and for counting alike, so the two
// agree on where batches break: in z order (stable), quads join the open
// batch while they share its source, blend and shader; a custom command or
// a nested group ends it. Group g runs between pass.begin(g) and pass.end(g).
template <class Pass>
void walk(const std::vector<Group>& gs, size_t gi, Pass& pass) {
    std::vector<const RenderCommand*> order;
    order.reserve(gs[gi].cmds.size());
    for (const auto& c : gs[gi].cmds) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(),
                     [](const RenderCommand* a, const RenderCommand* b) { return a->globalZ < b->globalZ; });
    for (const RenderCommand* c : order) {
        switch (c->type) {
            case CommandType::Quads:
                if (c->quads.empty()) break;
                if (pass.key().open && !pass.key().takes(*c)) pass.close();
                if (!pass.key().open) {
                    pass.key() = BatchKey::of(*c);
                    pass.open(*c);
                }
                pass.add(*c);
                break;
            case CommandType::Custom:
                pass.close();
                pass.custom(*c);
                break;
            case CommandType::Group: {
                pass.close();
                if (c->group <= 0 || size_t(c->group) >= gs.size()) break;
                const Group& g = gs[size_t(c->group)];
                pass.begin(g);
                walk(gs, size_t(c->group), pass);
                pass.end(g);
                break;
            }
        }
    }
    pass.close();
}

}  // namespace

struct Renderer::Impl {
    // groups[0] is the frame's own queue.
    std::vector<Group> groups{1};
    std::vector<int> stack{0};
    std::vector<std::vector<Quad>> spareQuads;  // reused command storage
    bool gl = false;
    bool executing = false;
    bool warnedReentry = false;

    Program programs[2];
    GLuint vbo = 0, ibo = 0, white = 0;
    Mat4 projection = ortho(1024.f, 768.f);
    std::vector<Mat4> projectionStack;

    // The batch being collected while executing.
    std::vector<Quad> batch;
    BatchKey batchKey;
    Texture2D* batchTexture = nullptr;

    Group& current() { return groups[size_t(stack.back())]; }

    std::vector<Quad> takeQuadStorage() {
        if (spareQuads.empty()) return {};
        std::vector<Quad> v = std::move(spareQuads.back());
        spareQuads.pop_back();
        v.clear();
        return v;
    }

    void flush(int& drawCalls, int& quadCount) {
        if (batch.empty()) return;
        if (gl) {
            const Program& p = programs[batchKey.shader == Shader::AlphaOnly ? 1 : 0];
            glUseProgram(p.id);
            glUniformMatrix4fv(p.mvp, 1, GL_FALSE, projection.data());
            glUniform1i(p.texture, 0);
            glActiveTexture(GL_TEXTURE0);
            GLuint tex = batchTexture && batchTexture->getName() ? batchTexture->getName() : white;
            glBindTexture(GL_TEXTURE_2D, tex);
            glEnable(GL_BLEND);
            glBlendFunc(batchKey.blend.src, batchKey.blend.dst);
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.size() * sizeof(Quad)), batch.data(),
                         GL_STREAM_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
            glEnableVertexAttribArray(2);
        }
        for (size_t first = 0; first < batch.size(); first += kMaxQuadsPerDraw) {
            size_t n = std::min(kMaxQuadsPerDraw, batch.size() - first);
            if (gl) {
                // 16-bit indices restart at each chunk, so the attributes move instead.
                const size_t base = first * sizeof(Quad);
                const GLsizei stride = sizeof(V2F_C4B_T2F);
                glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                                      bufferOffset(base + offsetof(V2F_C4B_T2F, pos)));
                glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                      bufferOffset(base + offsetof(V2F_C4B_T2F, color)));
                glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                      bufferOffset(base + offsetof(V2F_C4B_T2F, u)));
                glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
            }
            ++drawCalls;
            quadCount += int(n);
        }
        batch.clear();
        batchKey = BatchKey();
    }

    // Appends a command's quads, their texture coordinates mapped into the
    // page for packed pictures (and onto its white texel for untextured ones).
    void append(const RenderCommand& cmd) {
        const size_t first = batch.size();
        batch.insert(batch.end(), cmd.quads.begin(), cmd.quads.end());
        const AtlasPage* page = batchKey.page;
        if (!page || page->pixelsWide() <= 0 || page->pixelsHigh() <= 0) return;
        const float pw = float(page->pixelsWide()), ph = float(page->pixelsHigh());
        if (!cmd.texture || cmd.texture->isSolid()) {
            // One texel draws it all: the page's white one, or the picture's.
            const float u = (cmd.texture ? float(cmd.texture->atlasX()) + 0.5f : page->whiteTexelX()) / pw;
            const float v = (cmd.texture ? float(cmd.texture->atlasY()) + 0.5f : page->whiteTexelY()) / ph;
            for (size_t i = first; i < batch.size(); ++i)
                for (V2F_C4B_T2F* p : {&batch[i].bl, &batch[i].br, &batch[i].tl, &batch[i].tr}) {
                    p->u = u;
                    p->v = v;
                }
            return;
        }
        const float sx = float(cmd.texture->getPixelsWide()) / pw,
                    sy = float(cmd.texture->getPixelsHigh()) / ph;
        const float ox = float(cmd.texture->atlasX()) / pw, oy = float(cmd.texture->atlasY()) / ph;
        for (size_t i = first; i < batch.size(); ++i)
            for (V2F_C4B_T2F* p : {&batch[i].bl, &batch[i].br, &batch[i].tl, &batch[i].tr}) {
                p->u = ox + p->u * sx;
                p->v = oy + p->v * sy;
            }
    }

    // Draws the queue: the walk with every batch sent to GL.
    struct DrawPass {
        Impl& r;
        int& drawCalls;
        int& quadCount;
        BatchKey& key() { return r.batchKey; }
        void open(const RenderCommand& c) { r.batchTexture = c.texture; }
        void add(const RenderCommand& c) { r.append(c); }
        void close() { r.flush(drawCalls, quadCount); }
        void custom(const RenderCommand& c) {
            if (c.func) c.func();
        }
        void begin(const Group& g) {
            if (g.onBegin) g.onBegin();
        }
        void end(const Group& g) {
            if (g.onEnd) g.onEnd();
        }
    };

    // Counts the queue's draw calls: the same walk, running nothing.
    struct CountPass {
        BatchKey batchKey;
        size_t pending = 0;
        int calls = 0;
        BatchKey& key() { return batchKey; }
        void open(const RenderCommand&) {}
        void add(const RenderCommand& c) { pending += c.quads.size(); }
        void close() {
            calls += int((pending + kMaxQuadsPerDraw - 1) / kMaxQuadsPerDraw);
            pending = 0;
            batchKey = BatchKey();
        }
        void custom(const RenderCommand&) {}
        void begin(const Group&) {}
        void end(const Group&) {}
    };

    int predict() const {
        CountPass pass;
        walk(groups, 0, pass);
        return pass.calls;
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) { liveRenderers().push_back(this); }

Renderer::~Renderer() {
    auto& all = liveRenderers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (impl_->gl && gContext) {
        for (auto& p : impl_->programs)
            if (p.id) glDeleteProgram(p.id);
        glDeleteBuffers(1, &impl_->vbo);
        glDeleteBuffers(1, &impl_->ibo);
        glDeleteTextures(1, &impl_->white);
    }
}

bool Renderer::contextAvailable() { return gContext; }
void Renderer::setContextAvailable(bool on) {
    if (on && !gContext) ++gGeneration;
    gContext = on;
}
uint64_t Renderer::contextGeneration() { return gGeneration; }

void Renderer::setKeepTexelCopies(bool on) { gKeepCopies = on; }
bool Renderer::keepsTexelCopies() { return gKeepCopies; }

void Renderer::restoreContext() {
    gContext = false;
    setContextAvailable(true);  // a new generation: no old name is deleted or drawn with
    for (Renderer* r : liveRenderers()) r->remakeGL();
    Texture2D::remakeAfterContextLoss();  // before the render targets, which attach them
    TextureAtlas::remakeAfterContextLoss();
    RenderTexture::remakeAfterContextLoss();
    markRedraw();
}

void Renderer::remakeGL() {
    if (!impl_->gl) return;  // never made: initGL makes it when asked
    impl_->gl = false;
    for (auto& p : impl_->programs) p = Program{};
    impl_->vbo = impl_->ibo = impl_->white = 0;
    initGL();
}

bool Renderer::initGL() {
    if (impl_->gl) return true;
    if (!gContext || !glGetString(GL_VERSION)) {
        logError("renderer: no GL context; nothing will be drawn");
        return false;
    }
    impl_->programs[0] = link(kTexturedFragment);
    impl_->programs[1] = link(kAlphaFragment);
    if (!impl_->programs[0].id || !impl_->programs[1].id) return false;

    glGenBuffers(1, &impl_->vbo);
    glGenBuffers(1, &impl_->ibo);
    std::vector<GLushort> idx(kMaxQuadsPerDraw * 6);
    for (size_t q = 0; q < kMaxQuadsPerDraw; ++q) {
        GLushort v = GLushort(q * 4);
        // bl, br, tl / tr, tl, br
        GLushort tri[6] = {
            v, GLushort(v + 1), GLushort(v + 2), GLushort(v + 3), GLushort(v + 2), GLushort(v + 1)};
        std::memcpy(&idx[q * 6], tri, sizeof(tri));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl_->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(GLushort)), idx.data(),
                 GL_STATIC_DRAW);

    // Untextured colour samples this.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &impl_->white);
    glBindTexture(GL_TEXTURE_2D, impl_->white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // flipped sprites reverse the winding
    glEnable(GL_BLEND);
    impl_->gl = true;
    return true;
}

void Renderer::addQuads(float globalZ, Texture2D* tex, const BlendFunc& blend, Shader shader,
                        const Quad* quads, size_t count) {
    if (!quads || count == 0) return;
    auto& cmds = impl_->current().cmds;
    // Consecutive quads of one kind at one z share a command; the sort keeps
    // them together anyway.
    if (!cmds.empty()) {
        RenderCommand& last = cmds.back();
        if (last.type == CommandType::Quads && last.globalZ == globalZ && last.texture == tex &&
            last.blend == blend && last.shader == shader) {
            last.quads.insert(last.quads.end(), quads, quads + count);
            return;
        }
    }
    RenderCommand c;
    c.type = CommandType::Quads;
    c.globalZ = globalZ;
    c.texture = tex;
    c.blend = blend;
    c.shader = shader;
    c.quads = impl_->takeQuadStorage();
    c.quads.assign(quads, quads + count);
    cmds.push_back(std::move(c));
}

void Renderer::addCustom(float globalZ, std::function<void()> fn) {
    RenderCommand c;
    c.type = CommandType::Custom;
    c.globalZ = globalZ;
    c.func = std::move(fn);
    impl_->current().cmds.push_back(std::move(c));
}

int Renderer::pushGroup(float globalZ, std::function<void()> onBegin, std::function<void()> onEnd) {
    int id = int(impl_->groups.size());
    RenderCommand c;
    c.type = CommandType::Group;
    c.globalZ = globalZ;
    c.group = id;
    impl_->current().cmds.push_back(std::move(c));
    Group g;
    g.onBegin = std::move(onBegin);
    g.onEnd = std::move(onEnd);
    impl_->groups.push_back(std::move(g));
    impl_->stack.push_back(id);
    return id;
}

void Renderer::popGroup() {
    if (impl_->stack.size() <= 1) {
        reportAssert("Renderer::popGroup", "no group to pop");
        return;
    }
    impl_->stack.pop_back();
}

void Renderer::render() {
    if (impl_->executing) {
        if (!impl_->warnedReentry) logWarning("renderer: render() called while rendering; deferred");
        impl_->warnedReentry = true;
        return;
    }
    if (impl_->stack.size() > 1) {
        reportAssert("Renderer::render", "render target group still open; closing it");
        impl_->stack.resize(1);
    }
    // Take the queue out: commands queued by custom callbacks go to the next call.
    // Pictures loaded since the last pass reach GL now, in one upload per page.
    if (impl_->gl) TextureAtlas::prepareForDraw();
    std::vector<Group> gs;
    gs.swap(impl_->groups);
    impl_->groups.emplace_back();
    impl_->executing = true;
    Impl::DrawPass pass{*impl_, drawCalls_, quads_};
    walk(gs, 0, pass);
    impl_->executing = false;
    if (impl_->gl) glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (auto& g : gs)
        for (auto& c : g.cmds)
            if (c.quads.capacity() && impl_->spareQuads.size() < 256)
                impl_->spareQuads.push_back(std::move(c.quads));
}

void Renderer::clear(const Color4F& c) {
    if (!impl_->gl) return;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::setProjection(float width, float height) { impl_->projection = ortho(width, height); }
void Renderer::pushProjection() { impl_->projectionStack.push_back(impl_->projection); }
void Renderer::popProjection() {
    if (impl_->projectionStack.empty()) return;
    impl_->projection = impl_->projectionStack.back();
    impl_->projectionStack.pop_back();
}

size_t Renderer::queuedCommands() const {
    size_t n = 0;
    for (const auto& g : impl_->groups) n += g.cmds.size();
    return n;
}

int Renderer::predictDrawCalls() const { return impl_->predict(); }

}  // namespace engine
