#include "engine/render/PixelRead.h"

#include <GLES2/gl2.h>

#include <cstring>

namespace engine {

bool readPixelRGBA(int x, int y, uint8_t out[4]) {
    std::memset(out, 0, 4);
    // Earlier errors belong to someone else; drop them so ours is telling.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
    if (glGetError() != GL_NO_ERROR) {
        std::memset(out, 0, 4);
        return false;
    }
    return true;
}

}  // namespace engine
