// One flag for the whole frame: set by anything that changes what the next
// frame would show (a node's look, the scene graph, a texture's pixels, the
// view), cleared by the director when it draws. A frame that finds it clear
// shows the same picture as the last one, so the director skips its draw
// and swap. Main thread only.
#pragma once

namespace engine {

namespace detail {
inline bool gRedraw = true;
inline unsigned long long gPixelsEpoch = 0;
}  // namespace detail

inline void markRedraw() { detail::gRedraw = true; }
// A texture's texels changed, or what the screen showed may be gone (an
// exposed window): pictures drawn by the same quads no longer look the same,
// so the next frame is drawn whole rather than only where quads moved.
inline void markPixelsChanged() {
    ++detail::gPixelsEpoch;
    detail::gRedraw = true;
}
inline unsigned long long pixelsEpoch() { return detail::gPixelsEpoch; }
inline bool redrawPending() { return detail::gRedraw; }
inline void clearRedraw() { detail::gRedraw = false; }

// Assigns and marks the frame when the value changes.
template <class T, class U>
inline void setAndMark(T& field, const U& value) {
    if (field == value) return;
    field = value;
    markRedraw();
}

}  // namespace engine
