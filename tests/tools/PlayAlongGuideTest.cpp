// The play-along scene's guide: the blinking frame is drawn behind the keys
// and the stage's front band, so what a child sees of it is what those leave
// uncovered. That part must be large, and bright against the stage behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "Contrast.h"
#include "PlayAlongKeys.h"

using namespace assettest;

namespace {

using testsupport::kPlayAlongKeyX;
using testsupport::kPlayAlongKeyY;

using testsupport::contrast;
using testsupport::luminance;

// Alpha of a picture centred at (cx, cy) under a layer point, 0 outside it.
int alphaAt(const Picture& p, double cx, double cy, double x, double y) {
    return p.alpha(int(std::floor(x - (cx - p.w / 2.0))), int(std::floor((cy + p.h / 2.0) - y)));
}

TEST(PlayAlongGuide, TheFrameShowsBoldAndBrightAroundEveryKey) {
    const Picture frame = loadPicture("select_key.png"), front = loadPicture("piano_songs_bg_front.png"),
                  back = loadPicture("piano_songs_bg_back.png"), wall = loadPicture("gameplay1_bg.png");
    ASSERT_GT(frame.w, 0);
    std::vector<Picture> keys;
    for (int k = 1; k <= 8; ++k) keys.push_back(loadPicture("btn_songs" + std::to_string(k) + ".png"));
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE("key " + std::to_string(k));
        const double cx = kPlayAlongKeyX[k - 1];
        int seen = 0, bright = 0, underBand = 0;
        std::vector<char> shown(size_t(frame.w) * size_t(frame.h), 0);
        for (int fy = 0; fy < frame.h; ++fy)
            for (int fx = 0; fx < frame.w; ++fx) {
                if (frame.alpha(fx, fy) < 200) continue;
                const double x = cx - frame.w / 2.0 + fx + 0.5, y = kPlayAlongKeyY + frame.h / 2.0 - fy - 0.5;
                if (x < 0 || y < 0 || x >= 1024 || y >= 768) continue;
                bool covered = false;
                for (int j = 1; j <= 8 && !covered; ++j)
                    covered = alphaAt(keys[size_t(j - 1)], kPlayAlongKeyX[j - 1], kPlayAlongKeyY, x, y) > 60;
                if (covered) continue;
                if (alphaAt(front, 512, 384, x, y) > 60) {
                    ++underBand;
                    continue;
                }
                ++seen;
                shown[size_t(fy) * size_t(frame.w) + size_t(fx)] = 1;
                // What lies behind it: the stage's case, else the wall.
                const int bx = int(x), by = 767 - int(y);
                const uint8_t* behind =
                    back.alpha(bx, by) > 128 ? back.px(bx, by) : wall.px(bx + (wall.w - 1024) / 2, by);
                const double lf = luminance(frame.px(fx, fy)), lb = luminance(behind);
                bright += contrast(lf, lb) >= 3.0;
            }
        // Bold: parts of it at least 13 pixels thick every way, not only thin strips.
        int bold = 0;
        for (int fy = 6; fy < frame.h - 6; ++fy)
            for (int fx = 6; fx < frame.w - 6; ++fx) {
                bool all = true;
                for (int dy = -6; dy <= 6 && all; ++dy)
                    for (int dx = -6; dx <= 6 && all; ++dx)
                        all = shown[size_t(fy + dy) * size_t(frame.w) + size_t(fx + dx)];
                bold += all;
            }
        // Its outline and arrow are dark on purpose; the rest, most of it, stands out.
        EXPECT_GE(seen, 3500);
        EXPECT_GE(bold, 600);
        EXPECT_GE(bright, seen * 6 / 10) << seen << " pixels seen";
        // Clear of the stage: next to nothing of it lies under the front band.
        EXPECT_LE(underBand, seen / 20);
    }
}

}  // namespace
