#include "engine/core/GLView.h"

#include <chrono>
#include <thread>

#include "engine/core/Redraw.h"

namespace engine {

bool GLView::waitEvents(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return pollEvents();
}

// A new frame size needs a new picture, whichever view it is.
void GLView::setFrameSize(const Size& s) {
    if (!(s.width > 0 && s.height > 0) || s == frame_) return;
    frame_ = s;
    markRedraw();
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy) {
    if (!(w > 0) || !(h > 0)) return;  // keeps the old size; NaN fails both tests
    design_ = Size(w, h);
}

float GLView::getScaleX() const {
    Size f = getFrameSize();
    return design_.width > 0 ? f.width / design_.width : 1.f;
}

float GLView::getScaleY() const {
    Size f = getFrameSize();
    return design_.height > 0 ? f.height / design_.height : 1.f;
}

Vec2 GLView::viewToWorld(const Vec2& view) const {
    Size f = getFrameSize();
    float sx = f.width > 0 ? design_.width / f.width : 1.f;
    float sy = f.height > 0 ? design_.height / f.height : 1.f;
    return {view.x * sx, (f.height - view.y) * sy};
}

Vec2 GLView::worldToView(const Vec2& world) const {
    Size f = getFrameSize();
    float sx = getScaleX(), sy = getScaleY();
    return {world.x * sx, f.height - world.y * sy};
}

}  // namespace engine
