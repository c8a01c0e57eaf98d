// screentable: where the main menu's buttons are on a landscape screen, from
// the game's screen table, as JSON for the browser tests:
//   {"menu": {"piano": [240.03, 222.357], ..., "parents": [62.764, 699]}}
// Points are design units (1024 x 768, origin bottom left) after the menu's
// wide-screen squeeze, which is where a touch has to land.
#include <cstdio>

#include "GameGlobals.h"
#include "ScreenKit.h"
#include "Screens.h"

namespace {

// The menu's layer is squeezed about its centre.
double onScreenX(double x) { return 512.0 + (x - 512.0) * kWideScreenSqueeze; }

void point(const char* key, double x, double y, bool first) {
    std::printf("%s\n    \"%s\": [%.3f, %.3f]", first ? "" : ",", key, onScreenX(x), y);
}

}  // namespace

int main() {
    std::printf("{\"menu\": {");
    bool first = true;
    for (const ScreenRow& row : screens()) {
        if (!row.button.file) continue;
        point(row.button.key, row.button.at.x, row.button.at.y, first);
        first = false;
    }
    point(kParentsButton.key, kParentsButton.at.x - kWideScreenMargin, kParentsButton.at.y, first);
    std::printf("\n}}\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
}
