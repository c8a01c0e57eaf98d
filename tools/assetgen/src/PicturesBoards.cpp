// The learning boards: backgrounds, mode buttons, letter and number tiles.
#include <cmath>

#include "Art.h"
#include "Layout.h"
#include "Manifest.h"

namespace assetgen {
namespace {

// Layer x of a background pixel column: backgrounds are centred on x = 512.
double bgX(double layerX) { return layerX + (kBackgroundWidth - 1024) / 2.0; }
double bgY(double layerY) { return kBackgroundHeight - layerY; }

void drawBalloon(cairo_t* cr, double cx, double cy, double r, const Rgb& c) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy + r * 1.2);
    cairo_curve_to(cr, cx - 10, cy + r * 1.8, cx + 10, cy + r * 2.3, cx, cy + r * 3);
    strokeOnly(cr, 2.5);
    ellipse(cr, cx, cy, r, r * 1.2);
    candyFill(cr, c, 4);
    polygon(cr, {cx - 7, cy + r * 1.3, cx + 7, cy + r * 1.3, cx, cy + r * 1.17});
    fillStroke(cr, c, 3);
}

void drawLearningBackground(cairo_t* cr, int w, int h) {
    skyGradient(cr, w, h, Rgb::hex(0x8ED8FF), Rgb::hex(0xE6F8FF));
    drawCloud(cr, bgX(150), 130, 220, 100);
    drawCloud(cr, bgX(900), 110, 180, 84);
    drawHill(cr, w, h, 640, 26, 1.3, 3.0, pal::grass.lighter(0.3));
    drawHill(cr, w, h, 700, 18, 0.2, 4.0, pal::grass);
    const Rgb colours[6] = {pal::red, pal::yellow, pal::blue, pal::pink, pal::green, pal::purple};
    for (int i = 0; i < 3; ++i) {
        drawBalloon(cr, bgX(-40) + i * 48, 250 + i * 70, 30, colours[i]);
        drawBalloon(cr, bgX(1000) + i * 48, 230 + i * 80, 30, colours[i + 3]);
    }
}

void drawLearningBoard(cairo_t* cr, int w, int h) {
    (void)w;
    (void)h;
    // A cream board with a wooden frame behind the tiles (layer 92..932 x 134..648).
    const double x = bgX(92), y = bgY(648), bw = 840, bh = 514;
    roundedRect(cr, x, y, bw, bh, 40);
    candyFill(cr, pal::wood, 7, 0.05);
    roundedRect(cr, x + 22, y + 22, bw - 44, bh - 44, 24);
    fillStroke(cr, pal::cream, 5);
    // Faint squared paper.
    cairo_save(cr);
    roundedRect(cr, x + 24, y + 24, bw - 48, bh - 48, 22);
    cairo_clip(cr);
    for (double gx = x + 40; gx < x + bw; gx += 32) {
        cairo_new_path(cr);
        cairo_move_to(cr, gx, y);
        cairo_line_to(cr, gx, y + bh);
        strokeOnly(cr, 1.5, pal::blue.alpha(0.15));
    }
    for (double gy = y + 40; gy < y + bh; gy += 32) {
        cairo_new_path(cr);
        cairo_move_to(cr, x, gy);
        cairo_line_to(cr, x + bw, gy);
        strokeOnly(cr, 1.5, pal::blue.alpha(0.15));
    }
    cairo_restore(cr);
    for (int d : {0, 1}) {
        circle(cr, x + 22 + d * (bw - 44), y + 22, 9);
        fillStroke(cr, pal::red, 3);
    }
}

void drawFarm(cairo_t* cr, int w, int h) {
    skyGradient(cr, w, h, pal::skyTop, pal::skyBottom);
    drawSun(cr, bgX(745), bgY(712), 36);
    drawCloud(cr, bgX(120), 60, 180, 80);
    drawHill(cr, w, h, bgY(560), 30, 0.4, 2.6, pal::grass.lighter(0.3));
    // Barn and silo on the far hill.
    const double bx = bgX(300), by = bgY(600);
    // The silo: a tall metal tower, ringed with bands, under a red dome.
    const double sx = bx + 118, sw = 40, stop = by - 80;
    cairo_rectangle(cr, sx, stop, sw, by + 12 - stop);
    fillStroke(cr, Rgb::hex(0xC9D3E0), 5);
    for (double y = stop + 20; y < by + 4; y += 20) {
        cairo_new_path(cr);
        cairo_move_to(cr, sx + 2, y);
        cairo_line_to(cr, sx + sw - 2, y);
        strokeOnly(cr, 3, Rgb::hex(0x8E99AB));
    }
    cairo_new_path(cr);
    cairo_arc(cr, sx + sw / 2, stop, sw / 2 + 3, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    fillStroke(cr, pal::red, 5);
    roundedRect(cr, sx + sw / 2 - 5, stop - sw / 2 - 10, 10, 10, 3);
    fillStroke(cr, pal::red, 4);
    polygon(cr, {bx, by + 10, bx, by - 50, bx + 55, by - 95, bx + 110, by - 50, bx + 110, by + 10});
    candyFill(cr, pal::red, 5);
    roundedRect(cr, bx + 35, by - 30, 40, 40, 3);
    fillStroke(cr, pal::white, 4);
    drawHill(cr, w, h, bgY(470), 16, 2.2, 2.0, pal::grass);
    drawFence(cr, 0, w, bgY(455), 42);
    drawHill(cr, w, h, bgY(300), 12, 0.8, 1.6, pal::grass.darker(0.06));
    // A path winding down and a pond.
    cairo_new_path(cr);
    cairo_move_to(cr, bgX(330), bgY(455));
    cairo_curve_to(cr, bgX(300), bgY(300), bgX(560), bgY(250), bgX(500), -10 + h);
    cairo_line_to(cr, bgX(620), h + 10);
    cairo_curve_to(cr, bgX(690), bgY(250), bgX(390), bgY(300), bgX(370), bgY(455));
    cairo_close_path(cr);
    fillStroke(cr, Rgb::hex(0xF2D49B), 5);
    ellipse(cr, bgX(1030), bgY(90), 120, 40);
    fillStroke(cr, pal::blue.lighter(0.3), 5);
    Rng rng(23);
    for (int i = 0; i < 26; ++i) {
        const double fx = rng.range(60, w - 60), fy = rng.range(bgY(430), h - 20);
        const double px = (fx - bgX(1030)) / 140, py = (fy - bgY(90)) / 60;
        if (px * px + py * py < 1) continue;  // not on the pond
        drawFlower(cr, fx, fy, rng.range(6, 10), i % 2 ? pal::white : pal::yellow);
    }
}

void drawJungle(cairo_t* cr, int w, int h) {
    skyGradient(cr, w, h, Rgb::hex(0x9BE3C8), Rgb::hex(0xE8FFD9));
    drawHill(cr, w, h, bgY(600), 40, 0.9, 3.4, pal::green.darker(0.15));
    for (int i = 0; i < 7; ++i) drawPalm(cr, 60 + i * 210, bgY(560), 150 + (i % 3) * 14);
    drawHill(cr, w, h, bgY(520), 20, 2.0, 2.2, pal::green.lighter(0.15));
    // A river across the middle distance.
    cairo_new_path(cr);
    cairo_move_to(cr, -10, bgY(470));
    cairo_curve_to(cr, w * 0.3, bgY(500), w * 0.6, bgY(430), w + 10, bgY(470));
    cairo_line_to(cr, w + 10, bgY(430));
    cairo_curve_to(cr, w * 0.6, bgY(390), w * 0.3, bgY(460), -10, bgY(425));
    cairo_close_path(cr);
    fillStroke(cr, pal::blue.lighter(0.25), 5);
    drawHill(cr, w, h, bgY(250), 10, 0.4, 1.4, pal::grass.darker(0.05));
    for (int i = 0; i < 9; ++i) drawBush(cr, 40 + i * 165, h - 26, 150, 70, pal::green.darker(0.1 * (i % 2)));
    // Vines from the top.
    for (int i = 0; i < 12; ++i) {
        const double x = 30 + i * 118, len = 60 + (i * 37) % 70;
        cairo_new_path(cr);
        cairo_move_to(cr, x, 0);
        cairo_curve_to(cr, x - 12, len * 0.4, x + 12, len * 0.7, x, len);
        strokeOnly(cr, 5, pal::green.darker(0.25));
        ellipse(cr, x + 6, len, 9, 6);
        fillStroke(cr, pal::green, 2.5);
    }
}

void drawHighlight(cairo_t* cr, int w, int h) {
    // Only the rim outside the button shows: a dark ring with a yellow core,
    // which stands out on every board's pale sky.
    circle(cr, w / 2.0, h / 2.0, w / 2.0 - 3);
    setColor(cr, pal::yellow);
    cairo_fill(cr);
    circle(cr, w / 2.0, h / 2.0, w / 2.0 - 2);
    strokeOnly(cr, 3.5, pal::outline);
}

void drawModeButton(cairo_t* cr, int w, int h, int which) {
    const Rgb colours[5] = {pal::blue, pal::pink, pal::green, pal::yellow, pal::teal};
    roundBody(cr, w / 2.0, h / 2.0, w / 2.0, colours[which]);
    const double cx = w / 2.0, cy = h / 2.0 - 3;
    switch (which) {
        case 0:
            iconLips(cr, cx, cy, 50);
            break;
        case 1:
            // Any sound the board makes: a call, a word, a letter's name.
            iconSpeaker(cr, cx - 4, cy + 2, 44, pal::white, 2, true);
            break;
        case 2:
            iconMagnifier(cr, cx, cy, 50);
            break;
        case 3:
            iconBarn(cr, cx, cy, 48);
            break;
        default:
            iconPalmTree(cr, cx, cy, 50);
    }
}

const Rgb kTileColours[7] = {pal::red, pal::orange, pal::green, pal::teal, pal::blue, pal::purple, pal::pink};

void drawLetterTile(cairo_t* cr, int w, int h, int i) {
    const Rgb c = kTileColours[(i - 1) % 7];
    blob(cr, w / 2.0, h / 2.0, w / 2.0 - 5, h / 2.0 - 5, 1000 + i, 0.1, 9);
    candyFill(cr, c, 5);
    drawText(cr, std::string(1, char('A' + i - 1)), w / 2.0, h * 0.35, 54, pal::white, 9);
    // The small letter under it, big enough to read, dark in a white outline
    // (which stands out on every tile colour), well inside the blob.
    drawText(cr, std::string(1, char('a' + i - 1)), w / 2.0, h * 0.7, 40, pal::outline, 6, pal::white);
}

// Where dot k of n sits: rows of five, one row a group, the rows a little
// further apart than the dots in a row so the fives stand apart.
struct DotLayout {
    double r, pitch, rowPitch, top;
};

void drawNumberTile(cairo_t* cr, int w, int h, int n) {
    const Rgb c = kTileColours[(n + 2) % 7];
    const int rows = (n + 4) / 5;
    // Two rows of dots or more need a rounder blob to fit in.
    blob(cr, w / 2.0, h / 2.0, w / 2.0 - 5, h / 2.0 - 5, 2000 + n, rows > 1 ? 0.07 : 0.15, 10);
    candyFill(cr, c, 5);
    const std::string s = std::to_string(n);
    // The number takes less height where there are more rows of dots.
    const double size = rows <= 1 ? 70 : rows == 2 ? 60 : 34;
    const double numberY = rows <= 1 ? h * 0.4 : rows == 2 ? h * 0.34 : h * 0.24;
    drawText(cr, s, w / 2.0, numberY, size, pal::white, rows > 2 ? 8 : 9);
    const DotLayout L = rows <= 2 ? DotLayout{5.8, 14, 20, rows == 1 ? h * 0.74 : h * 0.6}
                                  : DotLayout{5.7, 13.1, 17.2, h * 0.415};
    for (int k = 0; k < n; ++k) {
        const int row = k / 5, inRow = std::min(5, n - row * 5);
        const double x = w / 2.0 + (k % 5 - (inRow - 1) / 2.0) * L.pitch;
        const double y = L.top + row * L.rowPitch;
        circle(cr, x, y, L.r);
        fillStroke(cr, pal::yellow, 2);
    }
}

}  // namespace

void addBoardPictures(std::vector<Asset>& out) {
    const int bw = kBackgroundWidth, bh = kBackgroundHeight;
    out.push_back(picture("number_main_bg.png",
                          "Letters and numbers boards: sky, clouds, hills and balloons at the sides", bw, bh,
                          drawLearningBackground));
    out.push_back(picture("number_bg.png",
                          "Letters and numbers boards: cream squared board in a wooden frame, "
                          "transparent around it",
                          bw, bh, drawLearningBoard));
    out.push_back(picture("farm_animal_bg.png",
                          "Farm: sky, red barn and silo on a hill, white fence, path and pond", bw, bh,
                          drawFarm));
    out.push_back(picture("jungle_bg.png", "Forest: palm trees, a river, bushes and hanging vines", bw, bh,
                          drawJungle));
    out.push_back(picture("btn_press.png",
                          "Glowing yellow halo drawn behind the selected mode or board button", 92, 92,
                          drawHighlight));
    struct Mode {
        const char* file;
        const char* what;
    };
    // Top-row buttons stand 92 units apart.
    const Mode modes[5] = {{"btn_speak.png", "Speak mode: a speech bubble with a smiling open mouth"},
                           {"btn_anuimal_voice.png", "Voice mode: a speaker with sound waves"},
                           {"btn_find_animal.png", "Find mode: a magnifying glass"},
                           {"btn_farm_animal.png", "Farm board button: a red barn"},
                           {"btn_jungle_animal.png", "Forest board button: a palm tree"}};
    for (int i = 0; i < 5; ++i)
        out.push_back(picture(modes[i].file, modes[i].what, 84, 84,
                              [i](cairo_t* cr, int w, int h) { drawModeButton(cr, w, h, i); }));
    // Columns stand 163 units apart; the tiles still clear the page arrows.
    for (int i = 1; i <= 26; ++i)
        out.push_back(picture(numberedName("alphabets_%d.png", i),
                              std::string("Letter tile '") + char('A' + i - 1) + "' with a small '" +
                                  char('a' + i - 1) + "', on a wobbly coloured blob",
                              124, 130, [i](cairo_t* cr, int w, int h) { drawLetterTile(cr, w, h, i); }));
    for (int n = 1; n <= 20; ++n)
        out.push_back(picture(numberedName("number_%d.png", n),
                              "Number tile '" + std::to_string(n) + "' on a wobbly coloured blob" + " with " +
                                  std::to_string(n) + " dots to count",
                              136, 136, [n](cairo_t* cr, int w, int h) { drawNumberTile(cr, w, h, n); }));
}

}  // namespace assetgen
