#include "engine/render/PixelProbe.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Closer than this to a polygon edge (in screen pixels) the rasteriser's
// own rounding decides; the GPU has to be asked.
constexpr double kEdgePixels = 1.0 / 64.0;
// Texture coordinates the GPU turns into texels within this much of a
// texel boundary may fall on either side of it.
constexpr double kTexelSlack = 1.0 / 64.0;
// A sampled alpha times the vertex alpha (0..255) at or above this writes a
// non-zero byte whatever the GPU's filter weights round to (8-bit weights
// move a 0-to-255 step by up to two units); below it, and above zero, the
// GPU decides.
constexpr double kSureAlpha = 6.0;

struct Walk {
    Vec2 sample;  // pixel centre, in the root's local units
    Vec2 unitsPerPixel;
    bool hit = false, unsure = false;

    // Where p lies, in pixels from the sample point.
    void toPixels(const Vec2& p, double* x, double* y) const {
        *x = (double(p.x) - sample.x) / unitsPerPixel.x;
        *y = (double(p.y) - sample.y) / unitsPerPixel.y;
    }

    // Every drawn node counts: over a cleared target, with these blends, one
    // non-zero fragment leaves the pixel non-zero whatever comes after it.
    void node(const Node* n, const AffineTransform& toRoot) {
        if (unsure || !n->isVisible()) return;
        const std::type_info& type = typeid(*n);
        if (type == typeid(Sprite)) {
            sprite(static_cast<const Sprite*>(n), toRoot);
        } else if (type != typeid(Node) && type != typeid(Layer) && type != typeid(Scene)) {
            unsure = true;  // draws in its own way
            return;
        }
        for (const Node* c : n->getChildren()) node(c, toRoot * c->getNodeToParentTransform());
    }

    void sprite(const Sprite* s, const AffineTransform& toRoot) {
        const Texture2D* tex = s->getTexture();
        const uint8_t opacity = s->getDisplayedOpacity();
        const Size size = s->getContentSize();
        if (!tex || opacity == 0 || size.width <= 0.f || size.height <= 0.f) return;  // draws nothing
        const BlendFunc blend = s->getBlendFunc();
        if (!(blend == BlendFunc::ALPHA_PREMULTIPLIED) && !(blend == BlendFunc::ADDITIVE)) {
            unsure = true;
            return;
        }
        if (!tex->knowsTexels() || tex->getPixelsWide() <= 0 || tex->getPixelsHigh() <= 0) {
            unsure = true;
            return;
        }

        // The quad as Sprite::draw makes it, in pixels around the sample.
        double blx, bly, brx, bry, tlx, tly;
        toPixels(toRoot.apply({0.f, 0.f}), &blx, &bly);
        toPixels(toRoot.apply({size.width, 0.f}), &brx, &bry);
        toPixels(toRoot.apply({0.f, size.height}), &tlx, &tly);
        const double e1x = brx - blx, e1y = bry - bly, e2x = tlx - blx, e2y = tly - bly;
        const double area = e1x * e2y - e1y * e2x;
        const double len1 = std::hypot(e1x, e1y), len2 = std::hypot(e2x, e2y);
        if (len1 < 1e-9 || len2 < 1e-9) return;  // no area: no fragment
        if (std::abs(area) < 1e-9) {
            unsure = true;
            return;
        }
        // The sample (0, 0) = bl + s * e1 + t * e2.
        const double s0 = (-blx * e2y + bly * e2x) / area;
        const double t0 = (-e1x * bly + e1y * blx) / area;
        // Signed distances to the four edges, in pixels, positive inside.
        const double toS = std::abs(area) / len2, toT = std::abs(area) / len1;
        const double inside = std::min({s0 * toS, (1.0 - s0) * toS, t0 * toT, (1.0 - t0) * toT});
        if (inside < -kEdgePixels) return;  // no fragment covers the pixel centre
        if (inside < kEdgePixels) {
            unsure = true;
            return;
        }

        // Texture coordinates as Sprite::draw assigns them, interpolated.
        const Rect r = s->getTextureRect();
        const double tw = tex->getPixelsWide(), th = tex->getPixelsHigh();
        double u0 = r.origin.x / tw, u1 = (r.origin.x + r.size.width) / tw;
        double v0 = r.origin.y / th, v1 = (r.origin.y + r.size.height) / th;
        if (s->isFlippedX()) std::swap(u0, u1);
        if (s->isFlippedY()) std::swap(v0, v1);
        const double u = u0 + s0 * (u1 - u0);
        const double v = v1 + t0 * (v0 - v1);  // v0 is the picture's top row
        const double value = sampleAlpha(tex, u * tw - 0.5, v * th - 0.5) * opacity / 255.0;
        if (value < 0) {
            unsure = true;
        } else if (value >= kSureAlpha) {
            hit = true;
        } else if (value > 0) {
            unsure = true;
        }
    }

    // Bilinear alpha (0..255) at texel coordinates (x, y), edges clamped;
    // 0 only when every texel the GPU could touch there is transparent, -1
    // when close to 0 without being sure.
    static double sampleAlpha(const Texture2D* tex, double x, double y) {
        const int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
        if (tex->isOpaque()) return 255.0;
        const std::vector<uint8_t>& a = tex->alphaMask();
        if (tex->isSolid()) return a.empty() ? 255.0 : double(a[0]);
        if (a.size() < size_t(w) * size_t(h)) return -1.0;
        auto at = [&](int ix, int iy) {
            ix = std::clamp(ix, 0, w - 1);
            iy = std::clamp(iy, 0, h - 1);
            return double(a[size_t(iy) * size_t(w) + size_t(ix)]);
        };
        const int xLo = int(std::floor(x - kTexelSlack)), xHi = int(std::floor(x + kTexelSlack)) + 1;
        const int yLo = int(std::floor(y - kTexelSlack)), yHi = int(std::floor(y + kTexelSlack)) + 1;
        bool any = false;
        for (int iy = yLo; iy <= yHi && !any; ++iy)
            for (int ix = xLo; ix <= xHi && !any; ++ix) any = at(ix, iy) > 0;
        if (!any) return 0.0;
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
        const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
        const double value = top * (1 - fy) + bottom * fy;
        // Some texel in reach is drawn: never report a certain zero.
        return value > 0 ? value : -1.0;
    }
};

}  // namespace

ProbeTarget hitTestTarget() {
    Director* d = Director::getInstance();
    const Size win = d->getWinSize(), px = d->getWinSizeInPixels();
    const Vec2 origin = d->getVisibleOrigin();
    ProbeTarget t;
    if (win.width <= 0.f || win.height <= 0.f || px.width <= 0.f || px.height <= 0.f) return t;
    // As RenderTexture places a virtual viewport of the whole window that
    // starts at the visible origin.
    const float sx = px.width / win.width, sy = px.height / win.height;
    const float vx = float(std::lround(-origin.x * sx)), vy = float(std::lround(-origin.y * sy));
    t.unitsPerPixel = Vec2(1.f / sx, 1.f / sy);
    // Pixel (0, 0)'s centre in world units, relative to the visible origin
    // where the node's touched point is put.
    t.centreOffset = Vec2((0.5f - vx) / sx - origin.x, (0.5f - vy) / sy - origin.y);
    return t;
}

ProbeAnswer probeDrawnPixel(const Node* node, const Vec2& local, const ProbeTarget& target) {
    if (!node) return ProbeAnswer::Miss;
    Walk w;
    w.sample = local + target.centreOffset;
    w.unitsPerPixel = target.unitsPerPixel;
    w.node(node, AffineTransform::identity());
    if (w.unsure) return ProbeAnswer::Unsure;
    return w.hit ? ProbeAnswer::Hit : ProbeAnswer::Miss;
}

}  // namespace engine
