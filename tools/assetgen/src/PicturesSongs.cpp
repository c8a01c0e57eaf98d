// The song list and the play-along scene.
#include <cmath>

#include "Art.h"
#include "Layout.h"
#include "Manifest.h"

namespace assetgen {
namespace {

const char* kNoteNames[8] = {"C", "D", "E", "F", "G", "A", "B", "C"};
const double kKeyX[8] = {108.692, 221.58, 336.093, 450.0, 564.075, 678.751, 792.632, 906.045};
// The band over the keys' upper ends, where the birds stand (layer units).
const double kBandBottom = 262, kBandTop = 318;

void drawSongKey(cairo_t* cr, int w, int h, int n, bool pressed) {
    const Rgb c = n <= 8 ? pal::rainbow[n - 1] : pal::grey;
    auto keyPath = [&](double in) {
        cairo_new_path(cr);
        cairo_move_to(cr, in, -20);
        cairo_line_to(cr, in, h - 40);
        cairo_curve_to(cr, in, h - in, in + 10, h - in, w / 2.0, h - in);
        cairo_curve_to(cr, w - in - 10, h - in, w - in, h - in, w - in, h - 40);
        cairo_line_to(cr, w - in, -20);
        cairo_close_path(cr);
    };
    if (pressed) {
        keyPath(3);
        fillStroke(cr, pal::yellow, 6);
        keyPath(10);
        candyFill(cr, c.lighter(0.4), 3);
        star(cr, w / 2.0, h * 0.45, 26, 11, 5);
        fillStroke(cr, pal::white, 4);
    } else {
        keyPath(3.5);
        candyFill(cr, c, 6);
    }
    if (n <= 8) {
        circle(cr, w / 2.0, h - 44, 24);
        fillStroke(cr, pal::white, 4);
        drawText(cr, kNoteNames[n - 1], w / 2.0, h - 44, 30, c.darker(0.6));
    }
}

void drawStageBack(cairo_t* cr, int w, int h) {
    auto Y = [h](double y) { return h - y; };
    roundedRect(cr, 22, Y(340), w - 44, 316, 40);
    candyFill(cr, pal::purple, 6, 0.06);
    roundedRect(cr, 44, Y(296), w - 88, 256, 18);
    fillStroke(cr, pal::outline.lighter(0.15), 4);
    // Little lights along the bottom of the case.
    for (int i = 0; i < 16; ++i) {
        circle(cr, 70 + i * 58.6, Y(32), 6);
        fillStroke(cr, pal::rainbow[i % 8].lighter(0.3), 2.5);
    }
}

void drawStageFront(cairo_t* cr, int w, int h) {
    auto Y = [h](double y) { return h - y; };
    roundedRect(cr, 14, Y(kBandTop), w - 28, kBandTop - kBandBottom, 22);
    candyFill(cr, pal::pink, 6);
    // A perch for each bird above its key.
    for (double x : kKeyX) {
        ellipse(cr, x, Y(kBandTop) + 6, 34, 9);
        fillStroke(cr, pal::yellow, 4);
    }
    for (int i = 0; i < 7; ++i) {
        const double x = (kKeyX[i] + kKeyX[i + 1]) / 2;
        iconMusicNote(cr, x, Y((kBandTop + kBandBottom) / 2), 30, pal::white, 1.5);
    }
}

// The guide is drawn behind its key and the stage's front band, so it is
// shaped to what those leave free: a thick bright rim in the gaps beside the
// key and a bar under it with an arrow pointing up at the key, starting below
// the band and ending on the case's bottom edge.
constexpr int kGuideWidth = kSongKeyWidth + 20, kGuideHeight = 283;

void drawKeyFrame(cairo_t* cr, int w, int h) {
    const double top = 48;  // just under the band
    roundedRect(cr, 2, top, w - 4, h - top - 2, 20);
    fillStroke(cr, pal::yellow.lighter(0.35), 3.5);
    // A shine along the rim.
    roundedRect(cr, 6.5, top + 4, w - 13, h - top - 10.5, 16);
    strokeOnly(cr, 2.5, pal::white.alpha(0.85));
    // Open where the key covers it.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    roundedRect(cr, 13, -10, w - 26, h - 30.5, 12);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // The arrow up at the key.
    const double cx = w / 2.0, tip = h - 29, base = h - 15;
    polygon(cr, {cx, tip, cx + 24, base, cx + 9, base, cx + 9, base + 9, cx - 9, base + 9, cx - 9, base,
                 cx - 24, base});
    fillStroke(cr, pal::red, 3);
}

void drawSongButton(cairo_t* cr, int w, int h) {
    // Plain, so the whole width is free for the title label.
    buttonBody(cr, 0, 0, w, h, Rgb::hex(0x2F86E0), 0.5);
}

void drawSongBanner(cairo_t* cr, int w, int h) {
    polygon(cr, {0.0, 30.0, 46.0, 30.0, 46.0, h - 12.0, 0.0, h - 12.0, 22.0, (h + 18) / 2.0});
    fillStroke(cr, pal::orange.darker(0.15), 5);
    polygon(cr, {double(w), 30.0, w - 46.0, 30.0, w - 46.0, h - 12.0, double(w), h - 12.0, w - 22.0,
                 (h + 18) / 2.0});
    fillStroke(cr, pal::orange.darker(0.15), 5);
    roundedRect(cr, 30, 6, w - 60, h - 26, 30);
    candyFill(cr, Rgb::hex(0xE8701A), 6);
    drawText(cr, "CHOOSE A SONG", w / 2.0, (h - 14) / 2.0, fitTextSize(cr, "CHOOSE A SONG", 38, w - 190),
             pal::white, 7);
    iconMusicNote(cr, 66, 44, 36, pal::yellow, 2);
    iconMusicNote(cr, w - 62, 44, 36, pal::yellow, 2);
}

}  // namespace

void addSongPictures(std::vector<Asset>& out) {
    out.push_back(picture("select_song_screen.png", "Song list banner: 'CHOOSE A SONG' on an orange ribbon",
                          460, 110, drawSongBanner));
    out.push_back(picture("btn_select_song.png",
                          "Song button and title plate: a wide blue pill (the title is a "
                          "label on it)",
                          kSongButtonWidth, kSongButtonHeight, drawSongButton));
    out.push_back(picture("piano_songs_bg_back.png",
                          "Play-along keyboard case behind the keys (purple, lights "
                          "along the bottom), transparent elsewhere",
                          1024, 768, drawStageBack));
    out.push_back(picture("piano_songs_bg_front.png",
                          "Play-along pink band over the keys' upper ends with a perch "
                          "for each bird, transparent elsewhere",
                          1024, 768, drawStageFront));
    for (int n = 1; n <= 10; ++n) {
        const std::string what =
            n <= 8 ? numberedName("Play-along key %d (", n) + kNoteNames[n - 1] + "), rainbow colour"
                   : numberedName("Spare play-along key %d (grey)", n);
        out.push_back(picture(numberedName("btn_songs%d.png", n), what, kSongKeyWidth, kSongKeyHeight,
                              [n](cairo_t* cr, int w, int h) { drawSongKey(cr, w, h, n, false); }));
    }
    for (int n = 1; n <= 8; ++n)
        out.push_back(
            picture(numberedName("btn_songs%d_press.png", n),
                    numberedName("Play-along key %d pressed: lighter, yellow glow and a white star", n),
                    kSongKeyWidth, kSongKeyHeight,
                    [n](cairo_t* cr, int w, int h) { drawSongKey(cr, w, h, n, true); }));
    out.push_back(picture("select_key.png",
                          "Blinking guide marking the next key: a thick bright yellow rim beside "
                          "the key and a bar under it with a red arrow pointing up at it",
                          kGuideWidth, kGuideHeight, drawKeyFrame));
    out.push_back(picture(
        "btn_play.png", "Play button: a white triangle on green", 100, 86, [](cairo_t* cr, int w, int h) {
            buttonBody(cr, 0, 0, w, h, pal::green, 0.32);
            polygon(cr, {w / 2.0 - 14, h * 0.43 - 20, w / 2.0 + 20, h * 0.43, w / 2.0 - 14, h * 0.43 + 20});
            fillStroke(cr, pal::white, 4);
        }));
    out.push_back(
        picture("btn_stop.png", "Stop button: a white square on red", 100, 86, [](cairo_t* cr, int w, int h) {
            buttonBody(cr, 0, 0, w, h, pal::red, 0.32);
            roundedRect(cr, w / 2.0 - 17, h * 0.43 - 17, 34, 34, 6);
            fillStroke(cr, pal::white, 4);
        }));
}

}  // namespace assetgen
