// Main menu, loading screens, parents' gate and settings panel.
#include <cmath>

#include "Art.h"
#include "Layout.h"
#include "Manifest.h"

namespace assetgen {
namespace {

// bg.png is shown squeezed across: to 0.85 on the menu and the song list,
// to 0.75 on the loading screens. Round things are drawn this much wider,
// so they look round under both (0.94 and 1.06 of their height).
constexpr double kBgWiden = 1.2527;  // 1 / sqrt(0.75 * 0.85)

// Runs `draw` stretched across by kBgWiden about x = cx.
template <class F>
void widened(cairo_t* cr, double cx, F draw) {
    cairo_save(cr);
    cairo_translate(cr, cx, 0);
    cairo_scale(cr, kBgWiden, 1);
    cairo_translate(cr, -cx, 0);
    draw();
    cairo_restore(cr);
}

// The loading screens write "LOADING..." in white across the middle of the
// bottom band; the front hill there is a deep green, dark enough for the
// caption, and its flowers keep to the sides.
const Rgb kFrontHill = Rgb::hex(0x2E7D36);
constexpr double kCaptionFree = 250;  // half-width of the flowerless middle

void drawMenuBackground(cairo_t* cr, int w, int h) {
    skyGradient(cr, w, h, pal::skyTop, pal::skyBottom);
    widened(cr, 1150, [&] { drawSun(cr, 1150, 118, 62); });
    // Rainbow hint behind the hills.
    widened(cr, 280, [&] {
        for (int i = 0; i < 6; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, 280, 560, 300 - i * 15, M_PI, 2 * M_PI);
            setColor(cr, pal::rainbow[i].alpha(0.35));
            cairo_set_line_width(cr, 15);
            cairo_stroke(cr);
        }
    });
    drawHill(cr, w, h, 520, 40, 0.6, 3.2, pal::grass.lighter(0.35));
    drawHill(cr, w, h, 585, 32, 2.0, 2.4, pal::grass);
    widened(cr, 140, [&] { drawTree(cr, 140, 560, 150, pal::green); });
    widened(cr, 1250, [&] { drawTree(cr, 1250, 548, 130, pal::green.darker(0.08)); });
    drawHill(cr, w, h, 632, 10, 1.0, 4.0, kFrontHill);
    const Rgb petals[4] = {pal::pink, pal::white, pal::purple.lighter(0.3), pal::red.lighter(0.2)};
    Rng rng(7);
    for (int i = 0; i < 22; ++i) {
        const double x = 20 + i * 62 + rng.range(-12, 12);
        const double y = 700 + rng.range(-10, 30), r = rng.range(8, 13);
        if (std::fabs(x - w / 2.0) < kCaptionFree) continue;
        widened(cr, x, [&] { drawFlower(cr, x, y, r, petals[i % 4]); });
    }
}

void drawTitle(cairo_t* cr, int w, int h) {
    // The banner's lower edge arcs upwards in the middle, a little above the
    // eight title keys that hang behind it.
    auto edge = [](double x) { return std::min(246.0, 216.0 + 31.0 * std::pow((x - 300.0) / 175.0, 2)); };
    const double lw = 6;
    cairo_new_path(cr);
    cairo_move_to(cr, 40, 150);
    cairo_curve_to(cr, 40, 40, 160, 14, 300, 14);
    cairo_curve_to(cr, 440, 14, 560, 40, 560, 150);
    cairo_curve_to(cr, 560, 200, 540, 230, 500, 246);
    for (int x = 490; x >= 110; x -= 10) cairo_line_to(cr, x, edge(x));
    cairo_curve_to(cr, 60, 230, 40, 200, 40, 150);
    cairo_close_path(cr);
    candyFill(cr, pal::purple, lw);
    // Inner plate.
    roundedRect(cr, 80, 58, 440, 130, 60);
    fillStroke(cr, pal::cream, 4);
    const char* letters = "Wimbrel";
    const double size = 92;
    double total = textWidth(cr, letters, size);
    double x = w / 2.0 - total / 2;
    for (int i = 0; letters[i]; ++i) {
        const std::string ch(1, letters[i]);
        const double cw = textWidth(cr, ch, size);
        cairo_save(cr);
        cairo_translate(cr, x + cw / 2, 122 + (i % 2 ? -5 : 5));
        cairo_rotate(cr, (i % 2 ? 0.06 : -0.06));
        drawText(cr, ch, 0, 0, size, pal::rainbow[(i * 3) % 8], 10);
        cairo_restore(cr);
        x += cw;
    }
    iconMusicNote(cr, 62, 70, 56, pal::yellow, 2.5);
    iconBeamedNotes(cr, 540, 72, 56, pal::pink, 2.5);
    star(cr, 300, 30, 16, 7, 5);
    fillStroke(cr, pal::yellow, 3);
    (void)h;
}

void drawTitleKey(cairo_t* cr, int w, int h, int k) {
    const double lw = 3.5;
    cairo_new_path(cr);
    cairo_move_to(cr, 3, -10);
    cairo_line_to(cr, 3, h - 18);
    cairo_curve_to(cr, 3, h - 4, 8, h - 3, w / 2.0, h - 3);
    cairo_curve_to(cr, w - 8, h - 3, w - 3, h - 4, w - 3, h - 18);
    cairo_line_to(cr, w - 3, -10);
    cairo_close_path(cr);
    candyFill(cr, pal::rainbow[k - 1], lw);
}

void drawLevelButton(cairo_t* cr, int w, int h, const Rgb& c, const char* caption, int icon) {
    buttonBody(cr, 0, 0, w, h, c, 0.3);
    const double cx = w / 2.0, cy = h * 0.4;
    switch (icon) {
        case 0:
            iconPiano(cr, cx, cy, 100);
            break;
        case 1:
            iconMusicNote(cr, cx - 22, cy, 70, pal::yellow, 3);
            iconBeamedNotes(cr, cx + 26, cy + 4, 62, pal::white, 3);
            break;
        case 2:
            iconPaw(cr, cx, cy + 4, 96, pal::cream);
            break;
        case 3:
            for (int i = 0; i < 3; ++i) {
                const double bx = cx - 44 + i * 44, by = cy + (i == 1 ? -8 : 6);
                roundedRect(cr, bx - 21, by - 21, 42, 42, 8);
                fillStroke(cr, pal::rainbow[(i * 3 + 1) % 8], 4);
                drawText(cr, std::string(1, char('A' + i)), bx, by, 30, pal::white, 5);
            }
            break;
        default:
            for (int i = 0; i < 3; ++i) {
                const double bx = cx - 42 + i * 42, by = cy + (i == 1 ? -8 : 6);
                drawText(cr, std::string(1, char('1' + i)), bx, by, 54, pal::rainbow[(i * 2 + 2) % 8], 8);
            }
    }
    const double size = fitTextSize(cr, caption, 26, w - 34);
    drawText(cr, caption, cx, h * 0.76, size, pal::white, 6);
}

void drawForParents(cairo_t* cr, int w, int h) {
    buttonBody(cr, 0, 0, w, h, Rgb::hex(0x178A7F), 0.3);
    // The lock keeps to its own column, clear of the words' outlines.
    iconLock(cr, 25, h * 0.44, 30);
    drawText(cr, "FOR", 84, h * 0.28, 17, pal::white, 4);
    drawText(cr, "PARENTS", 84, h * 0.56, fitTextSize(cr, "PARENTS", 17, 70), pal::white, 4);
}

void drawOverlay(cairo_t* cr, int w, int h) {
    setColor(cr, Rgb::hex(0x1A1030, 0.6));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
}

void drawHoldHint(cairo_t* cr, int w, int h) {
    roundedRect(cr, 5, 5, w - 10, h - 10, 40);
    fillStroke(cr, pal::cream, 6);
    iconHand(cr, 80, h / 2.0, 96);
    drawText(cr, "HOLD FOR", 275, 62, 40, pal::orange, 7);
    drawText(cr, "3 SECONDS", 275, 112, 40, pal::blue, 7);
}

void drawCard(cairo_t* cr, int w, int h, const char* header, const Rgb& ribbon) {
    roundedRect(cr, 5, 16, w - 10, h - 21, 36);
    fillStroke(cr, pal::cream, 6);
    roundedRect(cr, w * 0.18, 4, w * 0.64, 56, 24);
    candyFill(cr, ribbon, 5);
    drawText(cr, header, w / 2.0, 33, fitTextSize(cr, header, 28, w * 0.58), pal::white, 6);
}

void drawGatePanel(cairo_t* cr, int w, int h) {
    drawCard(cr, w, h, "GROWN-UPS ONLY", Rgb::hex(0x178A7F));
    // The question strip: "a + b =" on the left, the answer box on the right;
    // dark, because the gate writes its numbers in white.
    roundedRect(cr, 60, 72, 270, 66, 22);
    fillStroke(cr, pal::purple, 4);
    drawText(cr, "=", 272, 105, 50, pal::white, 6);
    roundedRect(cr, 340, 70, 118, 70, 18);
    fillStroke(cr, pal::blue.darker(0.1), 4);
}

void drawPadButton(cairo_t* cr, int w, int h, int picture) {
    if (picture <= 10) {
        buttonBody(cr, 0, 0, w, h, Rgb::hex(0x2F86E0), 0.3);
        drawText(cr, std::to_string(picture % 10), w / 2.0, h * 0.43, 40, pal::white, 7);
    } else if (picture == 11) {
        buttonBody(cr, 0, 0, w, h, pal::red, 0.3);
        iconCross(cr, w / 2.0, h * 0.43, 40, pal::white, 3);
    } else {
        buttonBody(cr, 0, 0, w, h, pal::green, 0.3);
        iconCheck(cr, w / 2.0, h * 0.43, 40, pal::white, 3);
    }
}

void drawSettingButton(cairo_t* cr, int w, int h, int which, bool on) {
    const Rgb colours[4] = {pal::purple, pal::green, pal::blue, pal::pink};
    const Rgb c = on ? colours[which] : pal::grey;
    buttonBody(cr, 0, 0, w, h, c, 0.3);
    const double cx = w / 2.0, cy = h * 0.44;
    switch (which) {
        case 0:
            iconStarRate(cr, cx, cy, 60);
            break;
        case 1:
            iconShare(cr, cx, cy, 56);
            break;
        case 2:
            iconSpeaker(cr, cx + 4, cy, 58, on ? pal::white : pal::darkGrey.lighter(0.5), 2.5, on);
            break;
        default:
            iconMusicNote(cr, cx - 6, cy, 54, on ? pal::yellow : pal::darkGrey.lighter(0.5), 2.5);
            if (!on) iconCross(cr, cx + 18, cy + 8, 26, pal::red, 2.5);
    }
}

// A microphone on its stand; grey and crossed out when it is missing.
void iconMicrophone(cairo_t* cr, double cx, double cy, double s, const Rgb& fill) {
    roundedRect(cr, cx - s * 0.18, cy - s * 0.5, s * 0.36, s * 0.62, s * 0.18);
    fillStroke(cr, fill, 2.5);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy - s * 0.05, s * 0.3, 0.0, 3.14159265);
    cairo_move_to(cr, cx, cy + s * 0.25);
    cairo_line_to(cr, cx, cy + s * 0.42);
    cairo_move_to(cr, cx - s * 0.18, cy + s * 0.42);
    cairo_line_to(cr, cx + s * 0.18, cy + s * 0.42);
    strokeOnly(cr, s * 0.07, fill.darker(0.2));
}

void iconTriangle(cairo_t* cr, double cx, double cy, double s, const Rgb& fill) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.35, cy - s * 0.42);
    cairo_line_to(cr, cx + s * 0.45, cy);
    cairo_line_to(cr, cx - s * 0.35, cy + s * 0.42);
    cairo_close_path(cr);
    fillStroke(cr, fill, 2.5);
}

void addVoicesPictures(std::vector<Asset>& out) {
    out.push_back(picture("btn_family_voices.png", "Family voices button: a white microphone on orange", 96,
                          88, [](cairo_t* cr, int w, int h) {
                              buttonBody(cr, 0, 0, w, h, pal::orange, 0.3);
                              iconMicrophone(cr, w / 2.0, h * 0.46, 56, pal::white);
                          }));
    out.push_back(
        picture("voices_bg.png", "Family voices screen: a cream card over the menu", 1000, 720,
                [](cairo_t* cr, int w, int h) { buttonBody(cr, 4, 4, w - 8, h - 8, pal::cream, 0.05); }));
    out.push_back(
        picture("voices_record.png", "Record: a red dot on white", 56, 56, [](cairo_t* cr, int w, int h) {
            buttonBody(cr, 0, 0, w, h, pal::white, 0.3);
            circle(cr, w / 2.0, h / 2.0, w * 0.26);
            fillStroke(cr, pal::red, 2);
        }));
    out.push_back(picture("voices_stop.png", "Stop recording: a red square on yellow", 56, 56,
                          [](cairo_t* cr, int w, int h) {
                              buttonBody(cr, 0, 0, w, h, pal::yellow, 0.3);
                              roundedRect(cr, w * 0.28, h * 0.28, w * 0.44, h * 0.44, 3);
                              fillStroke(cr, pal::red, 2);
                          }));
    out.push_back(picture("voices_play.png", "Play the recording: a white triangle on green", 56, 56,
                          [](cairo_t* cr, int w, int h) {
                              buttonBody(cr, 0, 0, w, h, pal::green, 0.3);
                              iconTriangle(cr, w / 2.0, h / 2.0, 30, pal::white);
                          }));
    out.push_back(picture("voices_delete.png", "Delete the recording: a red cross on grey", 56, 56,
                          [](cairo_t* cr, int w, int h) {
                              buttonBody(cr, 0, 0, w, h, pal::grey, 0.3);
                              iconCross(cr, w / 2.0, h / 2.0, 28, pal::red, 2.5);
                          }));
    out.push_back(picture("voices_mark.png", "Recorded: a white tick on a green disc", 40, 40,
                          [](cairo_t* cr, int w, int h) {
                              roundBody(cr, w / 2.0, h / 2.0, w * 0.46, pal::green);
                              iconCheck(cr, w / 2.0, h / 2.0, 22, pal::white, 2.5);
                          }));
    for (bool on : {true, false})
        out.push_back(picture(on ? "voices_use_on.png" : "voices_use_off.png",
                              on ? "Family voices in use: a microphone with a speaker on green"
                                 : "Family voices not in use: a grey microphone crossed out",
                              120, 88, [on](cairo_t* cr, int w, int h) {
                                  buttonBody(cr, 0, 0, w, h, on ? pal::green : pal::grey, 0.3);
                                  iconMicrophone(cr, w * 0.32, h * 0.46, 52,
                                                 on ? pal::white : pal::darkGrey.lighter(0.5));
                                  if (on)
                                      iconSpeaker(cr, w * 0.7, h * 0.46, 40, pal::white, 2.5, true);
                                  else
                                      iconCross(cr, w * 0.68, h * 0.5, 34, pal::red, 3);
                              }));
    out.push_back(picture("voices_delete_all.png", "Delete every recording: three crosses on red", 120, 88,
                          [](cairo_t* cr, int w, int h) {
                              buttonBody(cr, 0, 0, w, h, pal::red, 0.3);
                              for (int i = 0; i < 3; ++i)
                                  iconCross(cr, w * (0.28 + 0.22 * i), h * 0.46, 24, pal::white, 2.5);
                          }));
    out.push_back(picture("voices_try_again.png", "Try again: a white arrow turning back on orange", 96, 88,
                          [](cairo_t* cr, int w, int h) {
                              buttonBody(cr, 0, 0, w, h, pal::orange, 0.3);
                              iconArrow(cr, w / 2.0, h * 0.46, 50, pal::white, 3, true);
                          }));
    out.push_back(picture("voices_no_mic.png", "No microphone: a grey microphone crossed out in red", 200,
                          200, [](cairo_t* cr, int w, int h) {
                              roundBody(cr, w / 2.0, h / 2.0, w * 0.46, pal::white);
                              iconMicrophone(cr, w / 2.0, h * 0.48, 120, pal::grey);
                              iconCross(cr, w / 2.0, h / 2.0, 130, pal::red, 5);
                          }));
}

}  // namespace

void addMenuPictures(std::vector<Asset>& out) {
    addVoicesPictures(out);
    const int bw = kBackgroundWidth, bh = kBackgroundHeight;
    out.push_back(picture(
        "bg.png", "Sunny sky, rainbow and green hills with flowers: main menu, loading screens, song list",
        bw, bh, drawMenuBackground));
    out.push_back(picture("title_1.png",
                          "The game's title 'Wimbrel' on a purple banner whose lower edge arcs over the "
                          "title keys",
                          600, 250, drawTitle));
    for (int k = 1; k <= 8; ++k)
        out.push_back(picture(numberedName("title_key%d.png", k),
                              numberedName("Title key %d, a small rainbow piano key peeking out under "
                                           "the title banner",
                                           k),
                              40, 96, [k](cairo_t* cr, int w, int h) { drawTitleKey(cr, w, h, k); }));
    out.push_back(picture("cloud1.png", "A big white cloud drifting across the sky", 260, 130,
                          [](cairo_t* cr, int w, int h) { drawCloud(cr, w / 2.0, h * 0.52, w, h); }));
    out.push_back(picture("cloud2.png", "A small white cloud drifting across the sky", 200, 100,
                          [](cairo_t* cr, int w, int h) { drawCloud(cr, w / 2.0, h * 0.52, w, h); }));
    struct Level {
        const char* file;
        const char* caption;
        Rgb colour;
        const char* what;
    };
    // Fills deep enough for the white captions (3 : 1 at the least).
    const Level levels[5] = {
        {"btn_piano.png", "PIANO", Rgb::hex(0xE84845), "piano button: a toy piano, 'PIANO'"},
        {"btn_songs.png", "SONGS", Rgb::hex(0x2F86E0), "songs button: music notes, 'SONGS'"},
        {"btn_animal.png", "ANIMALS", Rgb::hex(0x3A9E45), "animals button: a paw print, 'ANIMALS'"},
        {"btn_abc.png", "LETTERS", Rgb::hex(0xE8701A), "letters button: A B C blocks, 'LETTERS'"},
        {"btn_123.png", "NUMBERS", pal::purple.darker(0.06), "numbers button: 1 2 3, 'NUMBERS'"}};
    for (int i = 0; i < 5; ++i) {
        const Level lv = levels[i];
        // 176 at the buttons' largest pulse (0.9) stays clear of the neighbour 160 units away.
        out.push_back(picture(
            lv.file, std::string("Main menu ") + lv.what, 176, 176,
            [lv, i](cairo_t* cr, int w, int h) { drawLevelButton(cr, w, h, lv.colour, lv.caption, i); }));
    }
    out.push_back(picture("btn_for_parents.png", "For-parents button: a padlock, 'FOR PARENTS' (hold 3 s)",
                          130, 84, drawForParents));
    out.push_back(picture("overlay.png", "Translucent dark veil over the whole screen behind pop-ups", bw, bh,
                          drawOverlay));
    out.push_back(
        picture("btn_hold_for.png", "Hint card: a hand, 'HOLD FOR 3 SECONDS'", 460, 170, drawHoldHint));

    // Parents' gate.
    out.push_back(picture("bg_check.png",
                          "Parents' gate card 'GROWN-UPS ONLY' with the question strip, '=' and the "
                          "answer box",
                          560, 408, drawGatePanel));
    for (int k = 1; k <= 12; ++k) {
        const std::string what =
            k <= 10 ? "digit " + std::to_string(k % 10) : (k == 11 ? "clear (a cross)" : "check (a tick)");
        const int w = k <= 10 ? 80 : 88;  // digit keys sit 85.5 units apart at the closest
        out.push_back(picture(numberedName("btn_%d.png", k), "Parents' gate pad key: " + what, w, 72,
                              [k](cairo_t* cr, int w, int h) { drawPadButton(cr, w, h, k); }));
    }
    out.push_back(picture("btn_home_shop.png",
                          "Round home button: a little house (closes the gate and the settings)", 96, 96,
                          [](cairo_t* cr, int w, int h) {
                              roundBody(cr, w / 2.0, h / 2.0, w / 2.0, pal::orange);
                              iconHome(cr, w / 2.0, h * 0.46, 52, pal::white, 3);
                          }));

    // Settings panel.
    out.push_back(picture("settings_bg.png", "Settings card 'SETTINGS' holding the five parents' buttons",
                          520, 430,
                          [](cairo_t* cr, int w, int h) { drawCard(cr, w, h, "SETTINGS", pal::purple); }));
    struct Setting {
        const char* file;
        int which;
        bool on;
        const char* what;
    };
    const Setting settings[6] = {
        {"btn_rate.png", 0, true, "Rate button: a golden star"},
        {"btn_share.png", 1, true, "Share button: the share sign"},
        {"btn_sound_on.png", 2, true, "Sound effects on: a speaker with sound waves"},
        {"btn_sound_off.png", 2, false, "Sound effects off: a grey speaker crossed out"},
        {"btn_music_on.png", 3, true, "Music on: a yellow note on pink"},
        {"btn_music_off.png", 3, false, "Music off: a grey note crossed out"}};
    for (const Setting& s : settings)
        out.push_back(picture(s.file, s.what, 96, 88, [s](cairo_t* cr, int w, int h) {
            drawSettingButton(cr, w, h, s.which, s.on);
        }));

    // Shared navigation.
    out.push_back(picture("btn_back.png", "Back button: a white arrow pointing left on red", 88, 80,
                          [](cairo_t* cr, int w, int h) {
                              buttonBody(cr, 0, 0, w, h, pal::red, 0.32);
                              iconArrow(cr, w / 2.0, h * 0.43, 50, pal::white, 3, true);
                          }));
    for (bool left : {false, true})
        out.push_back(
            picture(left ? "btn_prev.png" : "btn_next.png",
                    left ? "Previous page: an arrow pointing left" : "Next page: an arrow pointing right", 70,
                    100, [left](cairo_t* cr, int w, int h) {
                        buttonBody(cr, 0, 0, w, h, pal::orange, 0.4);
                        iconArrow(cr, w / 2.0, h * 0.45, 48, pal::white, 3, left);
                    }));
}

}  // namespace assetgen
