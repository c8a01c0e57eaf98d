#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// Every pixel the command covers ends up its own colour, whatever was under
// it: an opaque picture (or none) at full vertex alpha, blended over so that
// the destination counts (1 - source alpha) = 0 times. Drawn without
// blending, the pixels are the same.
bool coversOpaquely(const RenderCommand& c) {
    if (c.type != CommandType::Quads || c.shader != Shader::Textured || c.quads.empty()) return false;
    if (c.blend.dst != GL_ONE_MINUS_SRC_ALPHA || (c.blend.src != GL_ONE && c.blend.src != GL_SRC_ALPHA))
        return false;
    if (c.texture && !(c.texture->knowsTexels() && c.texture->isOpaque())) return false;
    for (const Quad& q : c.quads)
        for (const V2F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr})
            if (v->color.a != 255) return false;
    return true;
}

// The batch being collected: what it draws from and how.
struct BatchKey {
    bool open = false;
    const void* source = nullptr;
    const AtlasPage* page = nullptr;
    BlendFunc blend;
    Shader shader = Shader::Textured;
    bool opaque = false;  // drawn without blending

    // `cut`: opaque commands are told apart, to be drawn without blending.
    static BatchKey of(const RenderCommand& c, bool cut) {
        BatchKey k;
        k.open = true;
        k.source = sourceOf(c.texture);
        k.page = c.texture ? c.texture->atlasPage() : nullptr;
        k.blend = c.blend;
        k.shader = c.shader;
        k.opaque = cut && coversOpaquely(c);
        return k;
    }
    // Untextured quads join a page's batch: they sample its white texel.
    bool takes(const RenderCommand& c, bool cut) const {
        if (!open || !(c.blend == blend) || c.shader != shader) return false;
        const void* s = sourceOf(c.texture);
        if (!(s == source || (!c.texture && page))) return false;
        return !cut || opaque == coversOpaquely(c);
    }
};

// The one walk of a queue, for drawing and for counting alike, so the two
// agree on where batches break: in z order (stable), quads join the open
// batch while they share its source, blend and shader; a custom command or
// a nested group ends it. Group g runs between pass.begin(g) and pass.end(g).
std::vector<const RenderCommand*> sortedCommands(const Group& g) {
    std::vector<const RenderCommand*> order;
    order.reserve(g.cmds.size());
    for (const auto& c : g.cmds) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(),
                     [](const RenderCommand* a, const RenderCommand* b) { return a->globalZ < b->globalZ; });
    return order;
}

template <class Pass>
void walkOrder(const std::vector<Group>& gs, const std::vector<const RenderCommand*>& order, Pass& pass);

template <class Pass>
void walk(const std::vector<Group>& gs, size_t gi, Pass& pass) {
    walkOrder(gs, sortedCommands(gs[gi]), pass);
}

template <class Pass>
void walkOrder(const std::vector<Group>& gs, const std::vector<const RenderCommand*>& order, Pass& pass) {
    for (const RenderCommand* c : order) {
        switch (c->type) {
            case CommandType::Quads:
                if (c->quads.empty()) break;
                if (pass.key().open && !pass.key().takes(*c, pass.cut)) pass.close();
                if (!pass.key().open) {
                    pass.key() = BatchKey::of(*c, pass.cut);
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

// A box of framebuffer pixels, half-open; empty when x0 >= x1 or y0 >= y1.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    bool meets(const PixelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    PixelBox joined(const PixelBox& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

// One top-level command of a screen frame: what it draws and where.
struct ScreenItem {
    uint64_t hash = 0;
    PixelBox box;
    bool operator==(const ScreenItem& o) const {
        return hash == o.hash && box.x0 == o.box.x0 && box.y0 == o.box.y0 && box.x1 == o.box.x1 &&
               box.y1 == o.box.y1;
    }
};

uint64_t mixHash(uint64_t h, uint64_t v) {
    h ^= v;
    h *= 0x100000001b3ULL;
    h ^= h >> 29;
    return h;
}

// Everything a quad's pixels depend on besides the target's state and the
// texels: the command's texture, blend and shader, and the quad's vertices.
uint64_t hashCommandState(const RenderCommand& c) {
    uint64_t h = 0xcbf29ce484222325ULL;
    h = mixHash(h, uint64_t(reinterpret_cast<uintptr_t>(c.texture)));
    h = mixHash(h, (uint64_t(c.blend.src) << 32) | c.blend.dst);
    return mixHash(h, uint64_t(c.shader));
}

uint64_t hashQuad(uint64_t h, const Quad& q) {
    static_assert(sizeof(Quad) % 8 == 0, "hashed in words");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&q);
    for (size_t i = 0; i < sizeof(Quad); i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        h = mixHash(h, w);
    }
    return h;
}

// The pixels a quad can touch: its vertices' bounds, one pixel wider for
// rounding, clipped to the frame. A vertex that is not a number may touch any.
PixelBox boxOf(const Quad& q, float sx, float sy, int w, int h) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const V2F_C4B_T2F* p : {&q.bl, &q.br, &q.tl, &q.tr}) {
        const float x = p->pos.x * sx, y = p->pos.y * sy;
        if (!std::isfinite(x) || !std::isfinite(y)) return {0, 0, w, h};
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    auto clampTo = [](float v, int hi) { return int(std::max(0.f, std::min(float(hi), v))); };
    return {clampTo(std::floor(x0) - 1.f, w), clampTo(std::floor(y0) - 1.f, h),
            clampTo(std::ceil(x1) + 1.f, w), clampTo(std::ceil(y1) + 1.f, h)};
}

// Fewer, larger boxes: overlapping ones join, and then the pair whose join
// adds least area until at most `most` are left (each box is one pass).
void mergeBoxes(std::vector<PixelBox>& boxes, size_t most) {
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const PixelBox& b) { return b.empty(); }),
                boxes.end());
    if (boxes.size() > 64) {
        PixelBox all;
        for (const PixelBox& b : boxes) all = all.joined(b);
        boxes.assign(1, all);
        return;
    }
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < boxes.size() && !joined; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (boxes[i].meets(boxes[j])) {
                    boxes[i] = boxes[i].joined(boxes[j]);
                    boxes.erase(boxes.begin() + long(j));
                    joined = true;
                    break;
                }
        if (!joined && boxes.size() > most) {
            size_t bi = 0, bj = 1;
            long long best = -1;
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    const long long extra =
                        boxes[i].joined(boxes[j]).area() - boxes[i].area() - boxes[j].area();
                    if (best < 0 || extra < best) {
                        best = extra;
                        bi = i;
                        bj = j;
                    }
                }
            boxes[bi] = boxes[bi].joined(boxes[bj]);
            boxes.erase(boxes.begin() + long(bj));
            joined = true;
        }
    }
}

// What a pass over one more box costs, in pixels drawn: where joining two
// boxes draws fewer extra pixels than that, they are drawn as one.
constexpr long long kPassPixels = 4096;
constexpr size_t kMostBoxes = 16;

// The boxes' union as boxes that do not overlap (bands of equal spans,
// joined downwards), then joined pairwise while a join wastes fewer pixels
// than a pass costs, or while there are more than `most`. Each box is one
// scissored pass, so the union is drawn nearly once and nothing around it.
void coverBoxes(std::vector<PixelBox>& boxes, size_t most) {
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const PixelBox& b) { return b.empty(); }),
                boxes.end());
    if (boxes.size() > 256) {
        mergeBoxes(boxes, most);
        return;
    }
    std::vector<int> ys;
    ys.reserve(boxes.size() * 2);
    for (const PixelBox& b : boxes) ys.insert(ys.end(), {b.y0, b.y1});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<PixelBox> out;
    std::vector<std::pair<int, int>> spans, above;
    std::vector<size_t> open;  // the boxes of the band above, which this band may extend
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const int y0 = ys[k], y1 = ys[k + 1];
        spans.clear();
        for (const PixelBox& b : boxes)
            if (b.y0 <= y0 && b.y1 >= y1) spans.push_back({b.x0, b.x1});
        std::sort(spans.begin(), spans.end());
        size_t n = 0;
        for (const auto& sp : spans) {
            if (n && sp.first <= spans[n - 1].second) {
                spans[n - 1].second = std::max(spans[n - 1].second, sp.second);
            } else {
                spans[n++] = sp;
            }
        }
        spans.resize(n);
        if (!spans.empty() && spans == above) {
            for (size_t i : open) out[i].y1 = y1;
        } else {
            open.clear();
            for (const auto& sp : spans) {
                open.push_back(out.size());
                out.push_back({sp.first, y0, sp.second, y1});
            }
        }
        above.swap(spans);
    }
    while (out.size() > 1) {
        size_t bi = 0, bj = 1;
        long long best = 0;
        bool found = false;
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j) {
                const long long waste = out[i].joined(out[j]).area() - out[i].area() - out[j].area();
                if (!found || waste < best) {
                    best = waste;
                    bi = i;
                    bj = j;
                    found = true;
                }
            }
        if (best > kPassPixels && out.size() <= most) break;
        const PixelBox joined = out[bi].joined(out[bj]);
        // Boxes that fall inside the joined one would only be drawn twice.
        std::vector<PixelBox> kept;
        kept.reserve(out.size());
        for (size_t k = 0; k < out.size(); ++k) {
            const PixelBox& b = out[k];
            if (k == bi || k == bj) continue;
            if (b.x0 >= joined.x0 && b.y0 >= joined.y0 && b.x1 <= joined.x1 && b.y1 <= joined.y1) continue;
            kept.push_back(b);
        }
        kept.push_back(joined);
        out.swap(kept);
    }
    boxes.swap(out);
}

// The first quad drawn (after a clear) colours every pixel of the box
// itself: an opaque command whose first quad is an upright rectangle
// reaching at least half a pixel past the box's outer pixel centres. Then
// the clear before it changes nothing.
bool firstQuadCovers(const std::vector<const RenderCommand*>& cmds, const PixelBox& b, float sx, float sy) {
    if (cmds.empty() || !coversOpaquely(*cmds.front())) return false;
    const Quad& q = cmds.front()->quads.front();
    constexpr float kSlack = 1e-3f;
    if (std::fabs(q.bl.pos.x - q.tl.pos.x) > kSlack || std::fabs(q.br.pos.x - q.tr.pos.x) > kSlack ||
        std::fabs(q.bl.pos.y - q.br.pos.y) > kSlack || std::fabs(q.tl.pos.y - q.tr.pos.y) > kSlack)
        return false;
    const float x0 = std::min(q.bl.pos.x, q.br.pos.x) * sx, x1 = std::max(q.bl.pos.x, q.br.pos.x) * sx;
    const float y0 = std::min(q.bl.pos.y, q.tl.pos.y) * sy, y1 = std::max(q.bl.pos.y, q.tl.pos.y) * sy;
    return x0 <= float(b.x0) && x1 >= float(b.x1) && y0 <= float(b.y0) && y1 >= float(b.y1);
}

// A sprite's quad is a parallelogram: bl plus the edges es (to br) and et
// (to tl) reaches tr, so that its map from texture to screen is affine.
bool parallelogramEdges(const Quad& q, Vec2& es, Vec2& et) {
    constexpr float kSlack = 1e-3f;
    es = Vec2(q.br.pos.x - q.bl.pos.x, q.br.pos.y - q.bl.pos.y);
    et = Vec2(q.tl.pos.x - q.bl.pos.x, q.tl.pos.y - q.bl.pos.y);
    return !(std::fabs(q.tr.pos.x - (q.bl.pos.x + es.x + et.x)) > kSlack ||
             std::fabs(q.tr.pos.y - (q.bl.pos.y + es.y + et.y)) > kSlack);
}

// And its texture coordinates an upright rectangle on it: u runs along es
// by du, v along et by dv, neither of them zero.
bool uprightTexCoords(const Quad& q, float& du, float& dv) {
    if (q.bl.u != q.tl.u || q.br.u != q.tr.u || q.bl.v != q.br.v || q.tl.v != q.tr.v) return false;
    du = q.br.u - q.bl.u;
    dv = q.tl.v - q.bl.v;
    return du != 0.f && dv != 0.f;
}

// Where texture coordinates a to b fall along an edge whose coordinate runs
// from `origin` by `span`: the share lo to hi of the edge (within 0 to 1).
bool edgeShare(float a, float b, float origin, float span, float& lo, float& hi) {
    float p = (a - origin) / span, r = (b - origin) / span;
    if (p > r) std::swap(p, r);
    lo = std::max(p, 0.f);
    hi = std::min(r, 1.f);
    return lo < hi;
}

// Where a quad colours every pixel itself, whatever is under it: where its
// samples fall on the opaque block of its picture (a texel in from the
// block's edges, so that filtering never reaches a texel outside), at full
// vertex alpha, blended over. In pixels, a pixel in from the edges: the
// largest upright box inside that part of the quad. Empty where there is none.
PixelBox opaqueInside(const RenderCommand& c, const Quad& q, float sx, float sy, int w, int h) {
    if (c.type != CommandType::Quads || c.shader != Shader::Textured) return {};
    if (c.blend.dst != GL_ONE_MINUS_SRC_ALPHA || (c.blend.src != GL_ONE && c.blend.src != GL_SRC_ALPHA))
        return {};
    for (const V2F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr})
        if (v->color.a != 255) return {};
    // The quad is a parallelogram and its texture coordinates an upright
    // rectangle on it, as a sprite's are: the map from one to the other is affine.
    Vec2 es, et;
    if (!parallelogramEdges(q, es, et)) return {};
    float s0 = 0.f, s1 = 1.f, t0 = 0.f, t1 = 1.f;
    const Texture2D* tex = c.texture;
    if (tex && !tex->isSolid()) {
        float du = 0.f, dv = 0.f;
        if (!uprightTexCoords(q, du, dv)) return {};
        const std::array<int, 4> block = tex->opaqueBlock();
        const float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
        // Texel i's centre is at (i + 0.5) / size; a sample between the
        // centres of the block's first and last texels reads only the block.
        const float ua = (float(block[0]) + 1.5f) / tw, ub = (float(block[2]) - 1.5f) / tw;
        const float va = (float(block[1]) + 1.5f) / th, vb = (float(block[3]) - 1.5f) / th;
        if (ua >= ub || va >= vb) return {};
        if (!edgeShare(ua, ub, q.bl.u, du, s0, s1) || !edgeShare(va, vb, q.bl.v, dv, t0, t1)) return {};
    } else if (tex && !(tex->knowsTexels() && tex->isOpaque())) {
        return {};
    }
    auto at = [&](float s, float t) {
        return Vec2((q.bl.pos.x + s * es.x + t * et.x) * sx, (q.bl.pos.y + s * es.y + t * et.y) * sy);
    };
    const Vec2 c00 = at(s0, t0), c10 = at(s1, t0), c01 = at(s0, t1), c11 = at(s1, t1);
    // Mostly upright (turned less than 45 degrees either way): the s edges
    // run across, the t edges up.
    const Vec2 ds(c10.x - c00.x, c10.y - c00.y), dt(c01.x - c00.x, c01.y - c00.y);
    if (!(std::fabs(ds.x) > std::fabs(ds.y) && std::fabs(dt.y) > std::fabs(dt.x))) return {};
    const bool sRight = ds.x > 0.f, tUp = dt.y > 0.f;
    const Vec2& lb = sRight ? (tUp ? c00 : c01) : (tUp ? c10 : c11);
    const Vec2& lt = sRight ? (tUp ? c01 : c00) : (tUp ? c11 : c10);
    const Vec2& rb = sRight ? (tUp ? c10 : c11) : (tUp ? c00 : c01);
    const Vec2& rt = sRight ? (tUp ? c11 : c10) : (tUp ? c01 : c00);
    // Inside every edge of the parallelogram.
    const float x0 = std::max(lb.x, lt.x), x1 = std::min(rb.x, rt.x);
    const float y0 = std::max(lb.y, rb.y), y1 = std::min(lt.y, rt.y);
    if (!(x0 < x1 && y0 < y1)) return {};
    // Pixels whose centres lie a pixel or more inside.
    auto clampTo = [](float v, int hi) { return int(std::max(0.f, std::min(float(hi), v))); };
    PixelBox b{clampTo(std::ceil(x0 + 0.5f), w), clampTo(std::ceil(y0 + 0.5f), h),
               clampTo(std::floor(x1 - 1.5f) + 1.f, w), clampTo(std::floor(y1 - 1.5f) + 1.f, h)};
    return b.empty() ? PixelBox{} : b;
}

PixelBox intersection(const PixelBox& a, const PixelBox& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// About how many pixels the commands write inside `clip`: each quad's area,
// the share of its box that falls inside the clip (the fill a frame costs).
double fillOf(const std::vector<const RenderCommand*>& cmds, const PixelBox& clip, float sx, float sy, int w,
              int h) {
    double fill = 0;
    for (const RenderCommand* c : cmds)
        for (const Quad& q : c->quads) {
            const PixelBox b = boxOf(q, sx, sy, w, h);
            const long long boxArea = (long long)(b.x1 - b.x0) * (b.y1 - b.y0);
            if (boxArea <= 0) continue;
            const double ax = (q.br.pos.x - q.bl.pos.x) * sx, ay = (q.br.pos.y - q.bl.pos.y) * sy;
            const double bx = (q.tl.pos.x - q.bl.pos.x) * sx, by = (q.tl.pos.y - q.bl.pos.y) * sy;
            const double area = std::fabs(ax * by - ay * bx);
            fill += area * double(intersection(b, clip).area()) / double(boxArea);
        }
    return fill;
}

// One scissored pass of a frame drawn by boxes: the commands from `from` on
// that meet `box`, after a clear unless `covered` (an opaque quad among
// them colours every pixel of the box first).
struct BoxPass {
    PixelBox box;
    size_t from = 0;
    bool covered = false;
};

// The passes that draw box b from cmds[from...]. Where a quad colours a
// part of the box itself, nothing drawn before it shows there: that part is
// drawn from the quad on, without a clear, and the rest of the box around it
// in passes of its own. `boxes[i]` is the pixels cmds[i] can touch.
void splitAtOpaque(const PixelBox& b, const std::vector<const RenderCommand*>& cmds,
                   const std::vector<PixelBox>& boxes, size_t from, int depth, float sx, float sy, int w,
                   int h, std::vector<BoxPass>& out) {
    long long bestSaving = 0;
    size_t bestAt = 0;
    PixelBox bestPart;
    if (depth < 3) {
        for (size_t k = from + 1; k < cmds.size(); ++k) {
            if (!boxes[k].meets(b)) continue;
            for (const Quad& q : cmds[k]->quads) {
                const PixelBox part = intersection(opaqueInside(*cmds[k], q, sx, sy, w, h), b);
                if (part.area() < 2 * kPassPixels) continue;
                long long saving = 0;  // pixels that need not be drawn
                for (size_t j = from; j < k; ++j) saving += intersection(boxes[j], part).area();
                if (saving > bestSaving) {
                    bestSaving = saving;
                    bestAt = k;
                    bestPart = part;
                }
            }
        }
    }
    if (bestSaving < 2 * kPassPixels) {
        out.push_back({b, from, false});
        return;
    }
    // Every pass inside that part draws from the quad on, or from one above
    // it that covers its own part: the first quad covers each.
    const size_t first = out.size();
    splitAtOpaque(bestPart, cmds, boxes, bestAt, depth + 1, sx, sy, w, h, out);
    for (size_t i = first; i < out.size(); ++i) out[i].covered = true;
    const PixelBox around[] = {{b.x0, b.y0, b.x1, bestPart.y0},
                               {b.x0, bestPart.y1, b.x1, b.y1},
                               {b.x0, bestPart.y0, bestPart.x0, bestPart.y1},
                               {bestPart.x1, bestPart.y0, b.x1, bestPart.y1}};
    for (const PixelBox& a : around)
        if (!a.empty()) splitAtOpaque(a, cmds, boxes, from, depth + 1, sx, sy, w, h, out);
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
    float projectionW = 1024.f, projectionH = 768.f;

    // What the screen target holds: the last screen frame's commands and,
    // newest first, the boxes each recent frame changed (for targets that
    // hold an older frame).
    bool screenKnown = false;
    std::vector<ScreenItem> screenItems;
    std::vector<std::vector<PixelBox>> screenChanges;
    int screenW = 0, screenH = 0;
    float screenProjW = 0, screenProjH = 0;
    unsigned long long screenEpoch = 0;
    uint64_t screenGeneration = 0;  // a new context's framebuffer holds nothing known
    std::vector<Mat4> projectionStack;
    std::vector<Size> projectionSizes;

    // The batch being collected while executing.
    std::vector<Quad> batch;
    BatchKey batchKey;
    Texture2D* batchTexture = nullptr;
    bool cutFill = true;     // opaque quads unblended, clears that would be covered left out
    bool tightQuads = true;  // quads cut to their pictures' visible texels
    std::vector<Quad> cutQuads;

    Group& current() { return groups[size_t(stack.back())]; }

    // Keeps executed commands' quad storage for the next frame's.
    void recycle(std::vector<Group>& gs) {
        for (auto& g : gs)
            for (auto& c : g.cmds)
                if (c.quads.capacity() && spareQuads.size() < 256) spareQuads.push_back(std::move(c.quads));
    }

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
            if (batchKey.opaque) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                glBlendFunc(batchKey.blend.src, batchKey.blend.dst);
            }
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
        bool cut;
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
        bool cut;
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
        CountPass pass{cutFill, {}};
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
    markPixelsChanged();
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

namespace {

// A fully transparent texel adds nothing where the destination is kept as
// it is under a source of zero: the textured shader gives zero for it.
bool transparentAddsNothing(const Texture2D* tex, const BlendFunc& blend, Shader shader) {
    if (!tex || shader != Shader::Textured) return false;
    return blend.dst == GL_ONE_MINUS_SRC_ALPHA || blend.dst == GL_ONE || blend.dst == GL_ONE_MINUS_SRC_COLOR;
}

// The quad cut down to where its samples can meet a texel that is not fully
// transparent: a bilinear sample reads texels within half a texel of it, so
// the cut stays a texel out from the visible block, and is not made on a
// side where that block reaches the picture's edge (clamped samples past
// the edge read it). Only for a parallelogram whose texture coordinates are
// an upright rectangle on it, as a sprite's are; any other quad is kept.
// Returns false when nothing of the quad can show.
bool cutToVisible(const Texture2D& tex, Quad& q) {
    const std::array<int, 4> vis = tex.visibleBlock();
    const int tw = tex.getPixelsWide(), th = tex.getPixelsHigh();
    if (vis[0] >= vis[2] || vis[1] >= vis[3]) return false;
    if (vis[0] == 0 && vis[1] == 0 && vis[2] == tw && vis[3] == th) return true;
    for (const V2F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr})
        if (!std::isfinite(v->pos.x) || !std::isfinite(v->pos.y) || !std::isfinite(v->u) ||
            !std::isfinite(v->v))
            return true;
    Vec2 es, et;
    float du = 0.f, dv = 0.f;
    if (!uprightTexCoords(q, du, dv) || !parallelogramEdges(q, es, et)) return true;
    const float ua = vis[0] > 0 ? float(vis[0] - 1) / float(tw) : -INFINITY;
    const float ub = vis[2] < tw ? float(vis[2] + 1) / float(tw) : INFINITY;
    const float va = vis[1] > 0 ? float(vis[1] - 1) / float(th) : -INFINITY;
    const float vb = vis[3] < th ? float(vis[3] + 1) / float(th) : INFINITY;
    // Along each edge, the share of it (0 to 1) whose samples can show.
    float s0, s1, t0, t1;
    if (!edgeShare(ua, ub, q.bl.u, du, s0, s1) || !edgeShare(va, vb, q.bl.v, dv, t0, t1)) return false;
    if (s0 == 0.f && s1 == 1.f && t0 == 0.f && t1 == 1.f) return true;
    const Quad was = q;
    auto at = [&](V2F_C4B_T2F& out, const V2F_C4B_T2F& colour, float s, float t) {
        out.pos.x = was.bl.pos.x + s * es.x + t * et.x;
        out.pos.y = was.bl.pos.y + s * es.y + t * et.y;
        out.u = was.bl.u + s * du;
        out.v = was.bl.v + t * dv;
        out.color = colour.color;
    };
    at(q.bl, was.bl, s0, t0);
    at(q.br, was.br, s1, t0);
    at(q.tl, was.tl, s0, t1);
    at(q.tr, was.tr, s1, t1);
    return true;
}

}  // namespace

void Renderer::addQuads(float globalZ, Texture2D* tex, const BlendFunc& blend, Shader shader,
                        const Quad* quads, size_t count) {
    if (!quads || count == 0) return;
    if (impl_->tightQuads && transparentAddsNothing(tex, blend, shader)) {
        // Cut copies: the caller's quads are its own (a sprite keeps its quad).
        std::vector<Quad>& cut = impl_->cutQuads;
        cut.clear();
        for (size_t i = 0; i < count; ++i) {
            Quad q = quads[i];
            if (cutToVisible(*tex, q)) cut.push_back(q);
        }
        if (cut.empty()) return;
        return queueQuads(globalZ, tex, blend, shader, cut.data(), cut.size());
    }
    queueQuads(globalZ, tex, blend, shader, quads, count);
}

void Renderer::queueQuads(float globalZ, Texture2D* tex, const BlendFunc& blend, Shader shader,
                          const Quad* quads, size_t count) {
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
    // Drawn outside a screen frame, perhaps onto the screen's target.
    for (const auto& c : impl_->groups[0].cmds)
        if (c.type != CommandType::Group) impl_->screenKnown = false;
    std::vector<Group> gs;
    gs.swap(impl_->groups);
    impl_->groups.emplace_back();
    impl_->executing = true;
    Impl::DrawPass pass{*impl_, drawCalls_, quads_, impl_->cutFill};
    walk(gs, 0, pass);
    impl_->executing = false;
    if (impl_->gl) glBindBuffer(GL_ARRAY_BUFFER, 0);
    impl_->recycle(gs);
}

void Renderer::forgetScreen() { impl_->screenKnown = false; }

void Renderer::setCutFill(bool on) { impl_->cutFill = on; }

void Renderer::setTightQuads(bool on) { impl_->tightQuads = on; }

Renderer::ScreenPass Renderer::renderScreen(int w, int h, int age, const Color4F& background, bool whole) {
    ScreenPass out;
    Impl& r = *impl_;
    if (r.executing || w <= 0 || h <= 0) {
        clear(background);
        render();
        out.drawn = out.whole = true;
        out.area = 1;
        r.screenKnown = false;
        return out;
    }
    if (r.stack.size() > 1) {
        reportAssert("Renderer::renderScreen", "render target group still open; closing it");
        r.stack.resize(1);
    }
    if (r.gl) TextureAtlas::prepareForDraw();  // may change texels, so before the epoch is read

    std::vector<Group> gs;
    gs.swap(r.groups);
    r.groups.emplace_back();
    const std::vector<const RenderCommand*> order = sortedCommands(gs[0]);
    const float sx = r.projectionW != 0.f ? float(w) / r.projectionW : 1.f;
    const float sy = r.projectionH != 0.f ? float(h) / r.projectionH : 1.f;
    std::vector<ScreenItem> items;
    // One item a quad: a command may hold many sprites' quads, of which few move.
    std::vector<const RenderCommand*> drawn;  // quad commands, in order
    std::vector<PixelBox> drawnBoxes;         // and the pixels each can touch
    items.reserve(order.size());
    drawn.reserve(order.size());
    bool placeable = true;
    for (const RenderCommand* c : order) {
        if (c->type != CommandType::Quads) {
            placeable = false;
            continue;
        }
        if (c->quads.empty()) continue;
        const uint64_t state = hashCommandState(*c);
        PixelBox all;
        for (const Quad& q : c->quads) {
            items.push_back({hashQuad(state, q), boxOf(q, sx, sy, w, h)});
            all = all.joined(items.back().box);
        }
        drawn.push_back(c);
        drawnBoxes.push_back(all);
    }

    const bool sameTarget = r.screenKnown && age >= 1 && size_t(age) <= r.screenChanges.size() + 1 &&
                            w == r.screenW && h == r.screenH && r.projectionW == r.screenProjW &&
                            r.projectionH == r.screenProjH && pixelsEpoch() == r.screenEpoch &&
                            gGeneration == r.screenGeneration;
    std::vector<PixelBox> boxes;
    if (!whole && placeable && sameTarget) {
        // Where the two frames' command lists differ: both are walked in
        // step; at a mismatch, a command found again a few places on in the
        // other list means the ones skipped over came or went. What both
        // keep, in the same order, draws the same pixels; the boxes of all
        // else are redrawn.
        const std::vector<ScreenItem>& old = r.screenItems;
        constexpr size_t kLookAhead = 16;
        size_t i = 0, j = 0;
        while (i < old.size() || j < items.size()) {
            if (i < old.size() && j < items.size() && old[i] == items[j]) {
                ++i;
                ++j;
                continue;
            }
            size_t skipOld = kLookAhead + 1, skipNew = kLookAhead + 1;
            for (size_t k = 1; k <= kLookAhead && j < items.size() && i + k < old.size(); ++k)
                if (old[i + k] == items[j]) {
                    skipOld = k;
                    break;
                }
            for (size_t k = 1; k <= kLookAhead && i < old.size() && j + k < items.size(); ++k)
                if (items[j + k] == old[i]) {
                    skipNew = k;
                    break;
                }
            if (skipOld <= kLookAhead && skipOld <= skipNew) {
                for (size_t k = 0; k < skipOld; ++k) boxes.push_back(old[i + k].box);
                i += skipOld;
            } else if (skipNew <= kLookAhead) {
                for (size_t k = 0; k < skipNew; ++k) boxes.push_back(items[j + k].box);
                j += skipNew;
            } else {
                // Changed in place (or no match near): both boxes.
                if (i < old.size()) boxes.push_back(old[i++].box);
                if (j < items.size()) boxes.push_back(items[j++].box);
            }
        }
        std::vector<PixelBox> changed = boxes;
        coverBoxes(changed, kMostBoxes);
        // The target holds an older frame: what changed since then too.
        for (int a = 1; a < age; ++a)
            boxes.insert(boxes.end(), r.screenChanges[size_t(a - 1)].begin(),
                         r.screenChanges[size_t(a - 1)].end());
        coverBoxes(boxes, kMostBoxes);
        long long area = 0;
        for (const PixelBox& b : boxes) area += b.area();
        out.area = double(area) / (double(w) * double(h));
        // Past about half the frame, one whole pass costs less than the boxes'
        // several passes over every command.
        if (out.area > 0.5) {
            whole = true;
        } else {
            r.screenItems = std::move(items);
            if (!boxes.empty()) {
                r.screenChanges.insert(r.screenChanges.begin(), std::move(changed));
                if (r.screenChanges.size() > 3) r.screenChanges.pop_back();
            }
        }
    } else {
        whole = true;
    }

    r.executing = true;
    if (whole) {
        out.drawn = out.whole = true;
        out.boxes = 0;
        out.area = 1;
        r.screenItems = std::move(items);
        r.screenChanges.insert(r.screenChanges.begin(), std::vector<PixelBox>{PixelBox{0, 0, w, h}});
        if (r.screenChanges.size() > 3) r.screenChanges.pop_back();
        // Only quads: the frame can be drawn as one box, in passes.
        boxes.clear();
        if (placeable && r.cutFill) boxes.assign(1, PixelBox{0, 0, w, h});
    }
    if (whole && boxes.empty()) {
        if (r.gl) {
            glDisable(GL_SCISSOR_TEST);
            glClearColor(background.r, background.g, background.b, background.a);
            if (!(r.cutFill && firstQuadCovers(order, PixelBox{0, 0, w, h}, sx, sy)))
                glClear(GL_COLOR_BUFFER_BIT);
        }
        Impl::DrawPass pass{r, drawCalls_, quads_, r.cutFill};
        walkOrder(gs, order, pass);
        out.fill = fillOf(order, PixelBox{0, 0, w, h}, sx, sy, w, h) / (double(w) * double(h));
    } else if (!boxes.empty()) {
        if (r.gl) {
            glEnable(GL_SCISSOR_TEST);
            glClearColor(background.r, background.g, background.b, background.a);
        }
        std::vector<const RenderCommand*> inBox, inPass;
        std::vector<PixelBox> inBoxBoxes;
        std::vector<BoxPass> passes;
        for (const PixelBox& b : boxes) {
            // A command outside the box writes none of its pixels.
            inBox.clear();
            inBoxBoxes.clear();
            for (size_t i = 0; i < drawn.size(); ++i)
                if (drawnBoxes[i].meets(b)) {
                    inBox.push_back(drawn[i]);
                    inBoxBoxes.push_back(drawnBoxes[i]);
                }
            passes.clear();
            if (r.cutFill) {
                splitAtOpaque(b, inBox, inBoxBoxes, 0, 0, sx, sy, w, h, passes);
            } else {
                passes.push_back({b, 0, false});
            }
            for (const BoxPass& p : passes) {
                inPass.clear();
                for (size_t i = p.from; i < inBox.size(); ++i)
                    if (inBoxBoxes[i].meets(p.box)) inPass.push_back(inBox[i]);
                if (r.gl) {
                    glScissor(p.box.x0, p.box.y0, p.box.x1 - p.box.x0, p.box.y1 - p.box.y0);
                    if (!(p.covered || (r.cutFill && firstQuadCovers(inPass, p.box, sx, sy))))
                        glClear(GL_COLOR_BUFFER_BIT);
                }
                Impl::DrawPass pass{r, drawCalls_, quads_, r.cutFill};
                walkOrder(gs, inPass, pass);
                out.fill += fillOf(inPass, p.box, sx, sy, w, h) / (double(w) * double(h));
            }
            out.passes += int(passes.size());
            if (!whole) out.rects.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
        }
        if (r.gl) glDisable(GL_SCISSOR_TEST);
        if (!whole) {
            out.drawn = true;
            out.boxes = int(boxes.size());
        }
    }
    r.executing = false;
    if (r.gl) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnable(GL_BLEND);
    }
    r.screenKnown = true;
    r.screenW = w;
    r.screenH = h;
    r.screenProjW = r.projectionW;
    r.screenProjH = r.projectionH;
    r.screenEpoch = pixelsEpoch();
    r.screenGeneration = gGeneration;
    r.recycle(gs);
    return out;
}

void Renderer::clear(const Color4F& c) {
    if (!impl_->gl) return;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::setProjection(float width, float height) {
    impl_->projection = ortho(width, height);
    impl_->projectionW = width;
    impl_->projectionH = height;
}
void Renderer::pushProjection() {
    impl_->projectionStack.push_back(impl_->projection);
    impl_->projectionSizes.push_back({impl_->projectionW, impl_->projectionH});
}
void Renderer::popProjection() {
    if (impl_->projectionStack.empty()) return;
    impl_->projection = impl_->projectionStack.back();
    impl_->projectionStack.pop_back();
    impl_->projectionW = impl_->projectionSizes.back().width;
    impl_->projectionH = impl_->projectionSizes.back().height;
    impl_->projectionSizes.pop_back();
}

size_t Renderer::queuedCommands() const {
    size_t n = 0;
    for (const auto& g : impl_->groups) n += g.cmds.size();
    return n;
}

int Renderer::predictDrawCalls() const { return impl_->predict(); }

}  // namespace engine
