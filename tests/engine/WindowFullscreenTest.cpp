// The window's drawn frame follows the X window's real size through F11,
// also on an X server with no window manager, where a request for full
// screen leaves the window as it was. Needs an X display; the ctest
// `window.fullscreen` runs it under a bare Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"

// Last: Xlib's macros (None, Bool, Status...) would clash with the rest.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

using namespace engine;

namespace {

// The size the X server gives the window, asked of the server itself.
Size realSize(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    XSync(info.info.x11.display, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return {};
    return {float(a.width), float(a.height)};
}

void pressF11() {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_F11;
        e.key.keysym.scancode = SDL_SCANCODE_F11;
        SDL_PushEvent(&e);
    }
}

// Events for a while, as the frame loop would handle them.
void settle(GLView* view) {
    for (int i = 0; i < 20; ++i) {
        view->pollEvents();
        SDL_Delay(15);
    }
}

TEST(WindowFullscreen, TheFrameIsTheWindowsRealSizeThroughF11) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") || !driver || std::string(driver) != "x11")
        GTEST_SKIP() << "needs an X display (SDL_VIDEODRIVER=x11)";
    Director::getInstance();
    std::unique_ptr<GLView> view = createWindowView("fullscreen test", {1024.f, 768.f}, false);
    ASSERT_NE(view, nullptr);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    settle(view.get());
    EXPECT_EQ(view->getFrameSize(), realSize(window));
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE("F11 press " + std::to_string(press));
        pressF11();
        settle(view.get());
        const Size real = realSize(window);
        ASSERT_GT(real.width, 0.f);
        EXPECT_EQ(view->getFrameSize(), real);
    }
}

}  // namespace

TEST(WindowRaster, SoftwareRasterThreadsLeaveTwoCoresOnBigMachinesAndHonourAChoice) {
    struct Case {
        int cores;
        const char* asked;
        std::string threads;
    };
    const Case cases[] = {
        {1, nullptr, ""},    {2, nullptr, ""},    {4, nullptr, ""}, {5, nullptr, ""}, {6, nullptr, "4"},
        {15, nullptr, "13"}, {64, nullptr, "62"}, {15, "3", ""},    {15, "", "13"},   {0, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::softwareRasterThreads(c.cores, c.asked), c.threads)
            << c.cores << " cores, asked " << (c.asked ? c.asked : "nothing");
}
