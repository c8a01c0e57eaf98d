// The pixel hit test's question answered without drawing: would drawing a
// node alone into a cleared one-pixel target leave any non-zero byte there?
//
// The one-pixel test draws the node with its own position, anchor, rotation,
// skew and scale taken away, so that its local point `local` lies on the
// target's lower-left corner, then reads the pixel whose centre lies half a
// screen pixel further up and right. This answers from the sprites' decoded
// alpha through the inverse of each child's transform, as the GPU samples
// it (bilinear, edges clamped, times the vertex alpha), and says Unsure
// wherever it cannot be certain of matching the GPU bit for bit: a sample
// within a sliver of a polygon edge, a faint sum of texels near the rounding
// threshold, a blend other than the premultiplied or additive one, a node
// that draws something other than a sprite, or a texture whose texels it
// does not know. The caller then asks the GPU.
#pragma once

#include <cstdint>

#include "engine/core/Types.h"

namespace engine {

class Node;

enum class ProbeAnswer { Miss, Hit, Unsure };

struct ProbeTarget {
    // Design units per screen pixel, and where the target's one pixel lies:
    // its centre, in the node's local coordinates, is local + centreOffset.
    Vec2 centreOffset{0.5f, 0.5f};
    Vec2 unitsPerPixel{1.f, 1.f};
};

// The target the pixel hit test sets up on the director's view: a virtual
// viewport of the whole window that puts the visible origin on its pixel.
ProbeTarget hitTestTarget();

// Opacities are the nodes' displayed ones, as their parents pass them down
// when the node is drawn in place.
ProbeAnswer probeDrawnPixel(const Node* node, const Vec2& local, const ProbeTarget& target);

}  // namespace engine
