// The free-play scene: piano, xylophone, drum kit and their buttons.
#include <cmath>

#include "Art.h"
#include "Layout.h"
#include "Manifest.h"

namespace assetgen {
namespace {

// Indexed by n - 1 for bars and keys 1 to 8. The grey spares 9 and 10 have no entry, so every use
// must first check that n is at most 8.
const char* kNoteNames[8] = {"C", "D", "E", "F", "G", "A", "B", "C"};

// The floor reaches up to layer y 438, so the drum kit's back row (the
// cymbal stands and the toms, their feet at y 357 to 379) stands well out
// on it, clear of the skirting board.
constexpr double kFloorTop = 330;  // picture row of the floor's top edge

// Painted from the wall forwards: stripes and stars, then the window, floor, skirting board and
// rug. The window uses fixed picture coordinates, while the floor and rug follow w, h and
// kFloorTop.
void drawPlayroom(cairo_t* cr, int w, int h) {
    skyGradient(cr, w, h, Rgb::hex(0xE9D8FF), Rgb::hex(0xFFE3F1));
    // Wallpaper stripes and dots.
    for (int x = 0; x < w; x += 56) {
        // Each stripe is 22 wide in a step of 56, which leaves 34 of the gradient showing, and it
        // stops where the floor begins.
        setColor(cr, pal::white.alpha(0.28));
        cairo_rectangle(cr, x, 0, 22, kFloorTop);
        cairo_fill(cr);
    }
    // The seed is a constant. Star centres stay above row kFloorTop - 40 = 290 and radii below
    // about 12, so no star reaches the skirting board, which begins at row 312.
    Rng rng(11);
    for (int i = 0; i < 40; ++i) {
        star(cr, rng.range(0, w), rng.range(20, kFloorTop - 40), rng.range(6, 12), 3, 5, rng.range(0, 1));
        setColor(cr, pal::yellow.alpha(0.45));
        cairo_fill(cr);
    }
    // Window with the sky.
    roundedRect(cr, 1060, 90, 220, 200, 20);
    fillStroke(cr, pal::skyTop.lighter(0.3), 8, pal::woodDark);
    drawCloud(cr, 1140, 160, 110, 56);
    cairo_new_path(cr);
    // The glazing bars cross at the window's middle, 1060 + 110 and 90 + 100. They come after the
    // cloud so that it seems to be outside.
    cairo_move_to(cr, 1170, 90);
    cairo_line_to(cr, 1170, 290);
    cairo_move_to(cr, 1060, 190);
    cairo_line_to(cr, 1280, 190);
    strokeOnly(cr, 8, pal::woodDark);
    // Floor, boards wider apart towards the front, skirting board and a round rug.
    cairo_rectangle(cr, 0, kFloorTop, w, h - kFloorTop);
    setColor(cr, pal::wood.lighter(0.15));
    cairo_fill(cr);
    // The step grows before it is added, so the gaps widen towards the viewer: lines fall at 360,
    // 394.5, about 434 and so on. Swapping the two updates would make the first two gaps equal.
    for (double y = kFloorTop + 30, step = 30; y < h; step *= 1.15, y += step) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
        strokeOnly(cr, 2, pal::woodDark.alpha(0.35));
    }
    // Painted after both wall and floor, so it covers the seam between them; it occupies the 18
    // rows just above kFloorTop.
    cairo_rectangle(cr, 0, kFloorTop - 18, w, 18);
    fillStroke(cr, pal::white, 4);
    ellipse(cr, w / 2.0, h * 0.84, 600, 105);
    fillStroke(cr, pal::teal.lighter(0.3), 6);
    ellipse(cr, w / 2.0, h * 0.84, 500, 78);
    strokeOnly(cr, 6, pal::yellow);
}

// Xylophone bar n: falling length from the low C to the high C.
int barLength(int n) { return n <= 8 ? int(std::lround(330 - (n - 1) * 18.6)) : 200 - (n - 8) * 10; }
// Bars stand 82 or 83 units apart in kBarX, so this width leaves 8 or 9 between neighbours.
const int kBarWidth = 74;
// Bar centres in layer units, low C first. drawXylophoneFrame uses the first and last to place its
// end posts, so moving those bars moves the frame's ends too.
const double kBarX[8] = {117.5, 199.5, 282.5, 364.5, 447.5, 529.5, 612.5, 694.5};

// Draws bars 1 to 10, the last two grey and without a letter. The height passed in is the bar's
// length from barLength, so everything placed as a share of h moves with the bar's size.
void drawBar(cairo_t* cr, int w, int h, int n, bool pressed) {
    const Rgb c = n <= 8 ? pal::rainbow[n - 1] : pal::grey;
    const double lw = 5;
    if (pressed) {
        // The inset of 2.5 is half the outline's width, so the glowing rim reaches exactly to the
        // picture's edge. The unlit bar is inset by 4, which makes the struck one look slightly
        // larger in the same picture.
        roundedRect(cr, 2.5, 2.5, w - 5, h - 5, 18);
        fillStroke(cr, pal::yellow, lw);
        roundedRect(cr, 9, 9, w - 18, h - 18, 14);
        candyFill(cr, c.lighter(0.35), 3);
    } else {
        roundedRect(cr, 4, 4, w - 8, h - 8, 18);
        candyFill(cr, c, lw);
    }
    // Screws where the bar rests on the rails.
    for (double dy : {-0.32, 0.32}) {
        // The share 0.32 is also used in drawXylophoneFrame to place the beams. The two must
        // change together, or the screws would no longer lie on the rails.
        circle(cr, w / 2.0, h / 2.0 + dy * h, 6);
        fillStroke(cr, pal::grey.lighter(0.4), 3);
    }
    // Dark letters read on every bar colour, the light struck ones too; the
    // struck bar's star keeps above the letter.
    if (n <= 8) drawText(cr, kNoteNames[n - 1], w / 2.0, h * 0.63, 32, pal::outline);
    if (pressed) {
        // On the shortest lit bar, 200 high, the star spans about 54 to 98. That clears the upper
        // screw, which ends at 42, and the letter centred on 126.
        star(cr, w / 2.0, h * 0.38, 22, 9, 5);
        fillStroke(cr, pal::white, 3);
    }
}

void drawXylophoneFrame(cairo_t* cr, int w, int h) {
    // Frame coordinates: the frame's centre sits at (514.5, 314) in the layer.
    const double left = 514.5 - w / 2.0, bottom = 314 - h / 2.0;
    // These turn layer coordinates into picture coordinates, flipping y. At 960 by 420, left is
    // 34.5 and bottom 104, so bar 1's centre comes out at x = 83 and the bars' middle line at y =
    // 206.5.
    auto fx = [&](double x) { return x - left; };
    auto fy = [&](double y) { return h - (y - bottom); };
    const double y0 = fy(317.5);
    // The posts stand 50 outside the end bars' centres, which is 13 beyond a bar's half-width of
    // 37, so they stay visible beside the bars.
    const double x1 = fx(kBarX[0]) - 50, x8 = fx(kBarX[7]) + 50;
    // The bars rest on two beams under their screws; the beams close in as the bars get shorter.
    const double s1 = 0.32 * barLength(1) + 6, s8 = 0.32 * barLength(8) + 6;
    // Strokes one line twice: first in the outline colour, 10 wider, then in its own colour on
    // top, which leaves a rim of 5 along each side. The first stroke must preserve the path, or
    // the second would have nothing to draw.
    auto beam = [&](double ax, double ay, double bx, double by, double width, const Rgb& c) {
        cairo_new_path(cr);
        cairo_move_to(cr, ax, ay);
        cairo_line_to(cr, bx, by);
        setColor(cr, pal::outline);
        cairo_set_line_width(cr, width + 10);
        cairo_stroke_preserve(cr);
        setColor(cr, c);
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    };
    // Posts come first so that the rails lie over their ends, and the yellow bolts last. With bar
    // lengths of 330 and 200, the rails run from 111.6 off the middle line on the left to 70 on
    // the right.
    beam(x1, y0 - s1, x1, y0 + s1, 28, pal::woodDark);
    beam(x8, y0 - s8, x8, y0 + s8, 28, pal::woodDark);
    for (int d : {-1, 1}) {
        beam(x1, y0 + d * s1, x8, y0 + d * s8, 30, pal::wood);
        // A red felt strip along the top of each beam.
        beam(x1 + 10, y0 + d * s1, x8 - 10, y0 + d * s8, 8, pal::red);
    }
    for (double x : {x1, x8})
        for (int d : {-1, 1}) {
            // The exact comparison of doubles is sound here because x is a plain copy of x1 or x8.
            // It picks the half-spread for that end, so each bolt sits on a rail's end.
            circle(cr, x, y0 + d * (x == x1 ? s1 : s8), 9);
            fillStroke(cr, pal::yellow, 4);
        }
    // Two mallets resting on the right.
    for (int i = 0; i < 2; ++i) {
        // The head is at (bx, by) and the stick's lower end at (ex, ey). The right post is at x =
        // 710, and the sticks end at 740 and 830, so the mallets lie clear of the frame.
        const double bx = 800 + i * 70, by = 120 + i * 30, ex = 740 + i * 90, ey = 330;
        beam(bx, by, ex, ey, 9, pal::cream);
        circle(cr, bx, by, 26);
        candyFill(cr, i == 0 ? pal::pink : pal::blue, 5);
    }
}

void drawPianoBody(cairo_t* cr, int w, int h) {
    // Picture coordinates: the body's centre sits at (493.9, 330.789) in the layer;
    // the keys fan out from about (501, 525), their tops some 325 units away.
    const double left = 493.9 - w / 2.0, top = 330.789 + h / 2.0;
    // At 480 by 340 the keys' centre becomes about (247, -24), above the picture's top edge.
    // Everything that follows the keys is an arc around that point, so moving the body means
    // changing the layer centre above, not the arcs.
    const double fcx = 501 - left, fcy = top - 525;
    const double lw = 6;
    // An arched lid over the tune panel, the lower edge following the keys' arc.
    cairo_new_path(cr);
    cairo_move_to(cr, 22, 80);
    cairo_curve_to(cr, 22, 6, 110, 5, w / 2.0, 5);
    cairo_curve_to(cr, w - 110, 5, w - 22, 6, w - 22, 80);
    cairo_line_to(cr, w - 22, 215);
    // Angles from 48 to 132 degrees point downwards on screen, so this runs from lower right to
    // lower left. Cairo joins the current point to the arc's start with a straight line. The
    // lowest point is at about y = 321.
    cairo_arc(cr, fcx, fcy, 345, 48 * M_PI / 180, 132 * M_PI / 180);
    cairo_close_path(cr);
    candyFill(cr, pal::red, lw, 0.1);
    // The gold key bed the keys come out of.
    cairo_new_path(cr);
    // The inner edge runs one way and the outer edge back the other way, which makes a single
    // closed band. Its radii, 300 to 336, enclose the key tops at about 325, and the lid's edge at
    // 345 leaves a red margin below.
    cairo_arc(cr, fcx, fcy, 300, 50 * M_PI / 180, 130 * M_PI / 180);
    cairo_arc_negative(cr, fcx, fcy, 336, 128 * M_PI / 180, 52 * M_PI / 180);
    cairo_close_path(cr);
    fillStroke(cr, pal::yellow, 4);
    // The tune panel behind the five tune buttons and the mute button.
    ellipse(cr, 262, 122, 150, 104);
    fillStroke(cr, pal::cream, 5);
    // A ring 14 inside the panel's edge all round; both ellipses share a centre, so they must be
    // moved together.
    ellipse(cr, 262, 122, 136, 90);
    strokeOnly(cr, 3, pal::pink.lighter(0.3));
    (void)h;
}

// Depth comes from the order: ears, arms, body, feet, head, face, bow tie. Offsets from cx follow
// the width, but the heights are fixed pixels for the 176 high picture.
void drawTeddy(cairo_t* cr, int w, int h) {
    // Sitting, all of it inside the picture: arms at its sides, feet in front.
    const Rgb fur = pal::brown.lighter(0.15), muzzle = pal::cream;
    const double lw = 5, cx = w / 2.0;
    for (int d : {-1, 1}) {
        // The ears are drawn before the head, whose circle then hides their lower inner parts.
        circle(cr, cx + d * 36, 26, 17);
        fillStroke(cr, fur, lw);
        circle(cr, cx + d * 36, 26, 8);
        fillStroke(cr, pal::pink, 3);
    }
    // Arms first, so the body's outline closes over their shoulders.
    for (int d : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, cx + d * 46, 118);
        // The sign follows the side, so both arms lean with their lower ends outwards. Saving and
        // restoring around each arm keeps the shift and turn from adding up.
        cairo_rotate(cr, -d * 0.35);
        ellipse(cr, 0, 0, 14, 26);
        fillStroke(cr, fur, lw);
        cairo_restore(cr);
    }
    ellipse(cr, cx, 122, 44, 42);
    candyFill(cr, fur, lw);
    ellipse(cr, cx, 130, 27, 26);
    fillStroke(cr, muzzle, 4);
    for (int d : {-1, 1}) {
        // Feet go over the body, so they seem to stick out in front. With their outline they end
        // near y = 170, inside the picture.
        ellipse(cr, cx + d * 32, 154, 22, 14);
        fillStroke(cr, fur, lw);
        circle(cr, cx + d * 32, 154, 7);
        fillStroke(cr, muzzle, 3);
    }
    circle(cr, cx, 62, 42);
    candyFill(cr, fur, lw);
    ellipse(cr, cx, 78, 20, 15);
    fillStroke(cr, muzzle, 4);
    ellipse(cr, cx, 72, 7, 5);
    fillStroke(cr, pal::pupil, 2);
    for (int d : {-1, 1}) {
        circle(cr, cx + d * 16, 54, 6);
        fillStroke(cr, pal::pupil, 1);
        circle(cr, cx + d * 16 - 2, 52, 2);
        setColor(cr, pal::white);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    // With y pointing down, angles between 0 and pi are the lower half of the circle, so this arc
    // is a smile; 0.3 is trimmed off each end.
    cairo_arc(cr, cx, 80, 8, 0.3, M_PI - 0.3);
    strokeOnly(cr, 3);
    // Bow tie.
    polygon(cr, {cx, 104, cx - 20, 94, cx - 20, 114});
    fillStroke(cr, pal::blue, 3);
    polygon(cr, {cx, 104, cx + 20, 94, cx + 20, 114});
    fillStroke(cr, pal::blue, 3);
    // The knot hides the point where the two triangles meet, which is also where the head's circle
    // ends, at 62 + 42 = 104.
    circle(cr, cx, 104, 5);
    fillStroke(cr, pal::yellow, 3);
    (void)h;
}

// The cases follow the order of the patterns table in addInstrumentPictures, which supplies the
// descriptions; the default case serves 4.
void drawPattern(cairo_t* cr, int w, int h, int n) {
    const double cx = w / 2.0, cy = h / 2.0;
    switch (n) {
        case 1:
            star(cr, cx, cy + 2, 32, 14, 5);
            candyFill(cr, pal::yellow, 4);
            break;
        case 2:
            heart(cr, cx, cy + 4, 62);
            candyFill(cr, pal::pink, 4);
            break;
        case 3:
            iconMusicNote(cr, cx, cy, 62, pal::teal, 2.5);
            break;
        default:
            drawFlower(cr, cx, cy - 6, 18, pal::purple.lighter(0.2));
    }
}

void drawPianoKey(cairo_t* cr, int w, int h, int n, bool pressed) {
    // Narrow at the hanging top, wider and round at the bottom: the corners stay
    // transparent so a touch there falls through to the neighbouring key.
    const Rgb c = n <= 8 ? pal::rainbow[n - 1] : pal::grey;
    // Traces the key's outline with its edges moved inwards by in, so one shape gives both the
    // glow and the key inside it. The top edge is 7 narrower on each side than the bottom.
    auto keyPath = [&](double in) {
        cairo_new_path(cr);
        cairo_move_to(cr, 9 + in + 8, 2 + in);
        cairo_line_to(cr, w - 9 - in - 8, 2 + in);
        // Both control points sit on the corner itself, which gives a small tight rounding at the
        // top; the bottom curves spread theirs out for a broad round end.
        cairo_curve_to(cr, w - 9 - in, 2 + in, w - 9 - in, 2 + in, w - 9 - in, 10 + in);
        cairo_line_to(cr, w - 2 - in, h - 28);
        cairo_curve_to(cr, w - 2 - in, h - 4 - in, w - 10, h - 2 - in, w / 2.0, h - 2 - in);
        cairo_curve_to(cr, 10, h - 2 - in, 2 + in, h - 4 - in, 2 + in, h - 28);
        cairo_line_to(cr, 9 + in, 10 + in);
        cairo_curve_to(cr, 9 + in, 2 + in, 9 + in, 2 + in, 9 + in + 8, 2 + in);
        cairo_close_path(cr);
    };
    if (pressed) {
        // The yellow shape at inset 2 is partly covered by the key at inset 7, which leaves a lit
        // rim about 5 wide.
        keyPath(2);
        fillStroke(cr, pal::yellow, 5);
        keyPath(7);
        candyFill(cr, c.lighter(0.4), 3);
        star(cr, w / 2.0, h * 0.45, 16, 7, 5);
        fillStroke(cr, pal::white, 3);
    } else {
        keyPath(2.5);
        candyFill(cr, c, 5);
    }
    if (n <= 8) {
        // The disc is placed from the bottom edge rather than as a share of the height, so it
        // stays in the key's rounded end. Its letter takes a dark shade of the key's own colour.
        circle(cr, w / 2.0, h - 34, 17);
        fillStroke(cr, pal::white, 3);
        drawText(cr, kNoteNames[n - 1], w / 2.0, h - 34, 22, c.darker(0.6));
    }
}

void drawRoundButton(cairo_t* cr, int w, int h, const Rgb& c, bool pressed) {
    if (pressed)
        pressedRound(cr, w / 2.0, h / 2.0, w / 2.0, c);
    else
        roundBody(cr, w / 2.0, h / 2.0, w / 2.0, c);
}

// Here k is the number in the file name, 2 to 6. The colour is at k - 2 and the picture at k - 1,
// so k = 4 is tune 3: teal with the crescent moon.
void drawTuneButton(cairo_t* cr, int w, int h, int k, bool pressed) {
    // Each tune its own picture, so a child can ask for "the moon one".
    const Rgb colours[5] = {pal::pink, pal::orange, pal::teal, pal::blue, pal::purple};
    drawRoundButton(cr, w, h, colours[k - 2], pressed);
    // A raised button carries its picture 3 above the middle; a sunken one has it in the middle,
    // so the picture appears to move down with the press.
    const double cx = w / 2.0, cy = h / 2.0 - (pressed ? 0 : 3);
    switch (k - 1) {
        case 1:
            star(cr, cx, cy + 2, 20, 9, 5);
            fillStroke(cr, pal::yellow, 3);
            break;
        case 2:
            heart(cr, cx, cy + 3, 38);
            fillStroke(cr, pal::red, 3);
            break;
        case 3:
            // A crescent moon.
            cairo_new_path(cr);
            // Cairo adds a full turn when the end angle is smaller, so the outer arc sweeps 189
            // degrees round the left side. The inner arc goes backwards, also by the left, round a
            // centre further right, which hollows out the shape and leaves two points on the
            // right.
            cairo_arc(cr, cx - 2, cy, 17, 0.95 * M_PI / 2, -0.95 * M_PI / 2);
            cairo_arc_negative(cr, cx + 6, cy - 3, 13, -0.62 * M_PI, 0.62 * M_PI);
            cairo_close_path(cr);
            fillStroke(cr, pal::yellow, 3);
            break;
        case 4:
            drawSun(cr, cx, cy, 12);
            break;
        default:
            drawFlower(cr, cx, cy, 13, pal::white);
    }
}

void drawOption(cairo_t* cr, int w, int h, int which, bool pressed) {
    const Rgb c = pal::skyTop.lighter(0.25);
    if (pressed)
        pressedBody(cr, 0, 0, w, h, pal::yellow.lighter(0.3), 0.28);
    else
        buttonBody(cr, 0, 0, w, h, c, 0.28);
    // In a 100 high button the icon moves from 45 to 50 when pressed, matching the sunken face.
    // The order of the icons below must match the opt table in addInstrumentPictures.
    const double cy = pressed ? h / 2.0 : h * 0.45;
    if (which == 0) iconPiano(cr, w / 2.0, cy, 78);
    if (which == 1) iconXylophone(cr, w / 2.0, cy, 76);
    if (which == 2) iconDrum(cr, w / 2.0, cy + 4, 80);
}

// Drums ---------------------------------------------------------------------------------

enum class DrumKind { Shell, Cymbal, HiHat, Kick, Bongo };
// Read only for shells; drawDrum gives cymbals, the hi-hat and the bass drum fixed supports of
// their own, and bongos none.
enum class Stand { None, Tripod, Legs };

// The entries of kDrums fill these fields in order, so reordering them would change what each
// value means. The last three have defaults, which lets the kinds other than shells stop after the
// description.
struct Drum {
    int w, h;
    DrumKind kind;
    // Not read for cymbals and the hi-hat, which drawDrum paints yellow itself.
    Rgb colour;
    const char* what;
    Stand stand = Stand::None;
    // For example, 0.3 of the 120 high blue tom leaves 84 for the shell and 36 for the stand.
    double standHeight = 0;  // fraction of the picture below the shell
    double inset = 6;        // the shell's side from the picture's edge
};

// One kit, all standing on the playroom's floor: the same chrome stands,
// hoops and lugs throughout, each piece's feet on its picture's bottom edge.
const Drum kDrums[10] = {
    {190, 110, DrumKind::HiHat, pal::yellow, "hi-hat: two small golden cymbals on a chrome stand"},
    {140, 120, DrumKind::Shell, pal::blue, "high tom: a small blue drum on a chrome tripod", Stand::Tripod,
     0.3},
    {150, 130, DrumKind::Shell, pal::green, "middle tom: a green drum on a chrome tripod", Stand::Tripod,
     0.3},
    {200, 120, DrumKind::Cymbal, pal::yellow, "crash cymbal: a big tilted golden cymbal on a chrome stand"},
    // The snare stands just in front of the bass drum, clear of its rim.
    {150, 110, DrumKind::Shell, pal::white, "snare drum: a white drum with red hoops on a chrome tripod",
     Stand::Tripod, 0.32, 26},
    {200, 190, DrumKind::Kick, pal::red,
     "bass drum: a big red drum standing upright, its star face to the front, on two spurs with a pedal"},
    // The low and floor toms stand side by side; narrower than their
    // pictures, so neither hides the other.
    {160, 130, DrumKind::Shell, pal::purple, "low tom: a purple drum on three chrome legs", Stand::Legs, 0.22,
     22},
    {190, 170, DrumKind::Shell, pal::orange, "floor tom: a big orange drum on three chrome legs", Stand::Legs,
     0.18, 16},
    {100, 120, DrumKind::Bongo, pal::pink, "small bongo standing on the floor"},
    {110, 120, DrumKind::Bongo, pal::teal, "big bongo standing on the floor"},
};

const Rgb kChrome = pal::grey.lighter(0.3);

// A chrome rod with the house outline.
void rod(cairo_t* cr, double x1, double y1, double x2, double y2, double width) {
    cairo_new_path(cr);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    // The cap is part of the context's state, so it is set back to butt at the end; otherwise
    // later lines that rely on the usual cap would get round ends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, width + 5);
    cairo_stroke_preserve(cr);
    setColor(cr, kChrome);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// Where the piece meets the floor.
void floorShadow(cairo_t* cr, double cx, double y, double rx) {
    // Filled without an outline, and called first in each of drawDrum's cases so that the feet are
    // painted over it.
    ellipse(cr, cx, y, rx, 6);
    setColor(cr, pal::outline.alpha(0.22));
    cairo_fill(cr);
}

// Each case paints from the floor upwards: shadow, then supports, then the body that hides the
// supports' upper ends. Changing that order would show rod ends across the drum.
void drawDrum(cairo_t* cr, int w, int h, const Drum& d) {
    const double lw = 5;
    switch (d.kind) {
        case DrumKind::Shell: {
            const double hb = h * (1 - d.standHeight);  // the shell's part of the picture
            // Legs stand near the shell's sides while a tripod's feet are closer in, hence the
            // wider shadow under legs.
            floorShadow(cr, w / 2.0, h - 7, (w - 2 * d.inset) * (d.stand == Stand::Legs ? 0.47 : 0.34));
            if (d.stand == Stand::Tripod) {
                // The pole starts 12 above the shell's share of the picture. The shell's bottom
                // curve ends a little lower than that, so no gap shows between them.
                rod(cr, w / 2.0, hb - 12, w / 2.0, h - 12, 6);
                const double spread = (w - 2 * d.inset) * 0.36;
                rod(cr, w / 2.0, h - 22, w / 2.0 - spread, h - 5, 5);
                rod(cr, w / 2.0, h - 22, w / 2.0 + spread, h - 5, 5);
            } else if (d.stand == Stand::Legs) {
                // The outer legs stand 10 inside the shell's sides and their feet are pushed out
                // by 8 per cent of their distance from the middle. On the 160 wide low tom the
                // left leg goes from x = 32 to about 28, and the middle one stays upright.
                for (double x : {d.inset + 10, w / 2.0, w - d.inset - 10})
                    rod(cr, x, hb - 20, x + (x - w / 2.0) * 0.08, h - 6, 5);
            }
            const double l = d.inset, r = w - d.inset;
            // The head is an ellipse centred at 0.28 of the shell's height with a half-height of
            // 0.2, which leaves 0.08 above it for the outline.
            const double top = hb * 0.28, rx = (r - l) / 2, ry = hb * 0.2;
            cairo_new_path(cr);
            cairo_move_to(cr, l, top);
            cairo_line_to(cr, l, hb - ry - 6);
            cairo_curve_to(cr, l, hb - 4, r, hb - 4, r, hb - ry - 6);
            cairo_line_to(cr, r, top);
            cairo_close_path(cr);
            candyFill(cr, d.colour, lw);
            // White hoops would vanish on a near-white shell, so that one gets red. Blue is not
            // tested, so a very pale yellow shell would count as white too.
            const Rgb hoop = d.colour.r > 0.95 && d.colour.g > 0.95 ? pal::red : pal::white;
            for (int i = 0; i < 4; ++i) {
                // Four lugs, evenly spread from 12 inside the left side to 12 inside the right. On
                // the blue tom, with sides at 6 and 134, they fall at about 18, 53, 87 and 122.
                const double x = l + 12 + i * (r - l - 24) / 3.0;
                roundedRect(cr, x - 5, top + ry * 0.6, 10, hb * 0.3, 4);
                fillStroke(cr, kChrome, 3);
            }
            cairo_new_path(cr);
            // Follows the shell's bottom curve a few pixels higher up, so the hoop bends with the
            // drum.
            cairo_move_to(cr, l, hb - ry - 10);
            cairo_curve_to(cr, l, hb - 10, r, hb - 10, r, hb - ry - 10);
            strokeOnly(cr, 8, hoop);
            ellipse(cr, w / 2.0, top, rx, ry);
            fillStroke(cr, hoop, lw);
            // The skin is smaller than the hoop ellipse by 9 across and 7 down, which leaves a rim
            // in the hoop's colour. It needs ry above 7, so a shell must be more than 35 high.
            ellipse(cr, w / 2.0, top, rx - 9, ry - 7);
            fillStroke(cr, pal::cream, 3);
            break;
        }
        case DrumKind::Kick: {
            // Upright on two spurs, the pedal in front of it.
            const double r = 80, cx = w / 2.0, cy = r + 6;
            floorShadow(cr, cx, h - 7, w * 0.46);
            // The spurs start inside the drum's circle, about 69 from its centre, so the disc
            // painted next hides their upper ends.
            rod(cr, cx - r * 0.7, cy + r * 0.5, 12, h - 8, 6);
            rod(cr, cx + r * 0.7, cy + r * 0.5, w - 12, h - 8, 6);
            circle(cr, cx, cy, r);
            fillStroke(cr, d.colour, lw + 2);
            // The cream head is 16 smaller than the drum, which leaves a coloured hoop; the chrome
            // lugs below sit at r - 8, the middle of that hoop, one every 45 degrees.
            circle(cr, cx, cy, r - 16);
            candyFill(cr, pal::cream, lw);
            star(cr, cx, cy + 4, r * 0.55, r * 0.24, 5);
            candyFill(cr, pal::yellow, lw);
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                circle(cr, cx + (r - 8) * std::cos(a), cy + (r - 8) * std::sin(a), 5);
                fillStroke(cr, kChrome, 2.5);
            }
            // The beater's top laps 6 over the drum's lower edge, and the pedal is painted
            // afterwards to hide its foot.
            rod(cr, cx, h - 14, cx, cy + r - 6, 5);  // the beater
            roundedRect(cr, cx - 18, h - 20, 36, 14, 4);
            fillStroke(cr, pal::darkGrey, 3);  // the pedal
            break;
        }
        case DrumKind::Cymbal:
        case DrumKind::HiHat: {
            const bool hat = d.kind == DrumKind::HiHat;
            floorShadow(cr, w / 2.0, h - 7, 40);
            // The pole's top lies behind the cymbal painted over it, so the cymbal seems to rest
            // on it.
            rod(cr, w / 2.0, h * 0.4, w / 2.0, h - 12, 7);
            rod(cr, w / 2.0, h - 22, w / 2.0 - 32, h - 5, 5);
            rod(cr, w / 2.0, h - 22, w / 2.0 + 32, h - 5, 5);
            const int layers = hat ? 2 : 1;
            // Counts down so that the lower, slightly darker cymbal is painted first and the upper
            // one overlaps it. On the 110 high hi-hat they are centred at y = 49 and 33.
            for (int i = layers - 1; i >= 0; --i) {
                const double cy = hat ? h * 0.3 + i * 16 : h * 0.34;
                cairo_save(cr);
                cairo_translate(cr, w / 2.0, cy);
                // A negative angle turns anticlockwise on screen, so the crash cymbal's right side
                // is raised. The bell is drawn under the same transform and tilts with it.
                if (!hat) cairo_rotate(cr, -0.12);
                ellipse(cr, 0, 0, w / 2.0 - 10, hat ? 16 : 22);
                candyFill(cr, pal::yellow.darker(0.05 * i), lw);
                ellipse(cr, 0, -3, 18, 8);
                fillStroke(cr, pal::orange, 3);
                cairo_restore(cr);
            }
            break;
        }
        case DrumKind::Bongo: {
            floorShadow(cr, w / 2.0, h - 6, w * 0.32);
            // The heights 70 and 90 in the side curves are fixed pixels that suit the 120 high
            // picture, while the right side is mirrored from w, so the two bongo widths share the
            // shape.
            cairo_new_path(cr);
            cairo_move_to(cr, 8, 24);
            cairo_curve_to(cr, 8, 70, 26, 90, 28, h - 6);
            cairo_line_to(cr, w - 28, h - 6);
            cairo_curve_to(cr, w - 26, 90, w - 8, 70, w - 8, 24);
            cairo_close_path(cr);
            candyFill(cr, d.colour, lw);
            cairo_new_path(cr);
            // At this height the curved side has come in to about x = 12, so a band from 14 ends
            // on the body's outline.
            cairo_move_to(cr, 14, 60);
            cairo_line_to(cr, w - 14, 60);
            strokeOnly(cr, 6, pal::yellow);
            // The skin is drawn last to cover the straight line that closes the body's top at y =
            // 24.
            ellipse(cr, w / 2.0, 24, w / 2.0 - 8, 16);
            fillStroke(cr, pal::cream, lw);
            break;
        }
    }
}

}  // namespace

// Appends to whatever the list already holds. Each entry pairs a file name, a description and a
// size with the function that draws it, so a drawing's fixed pixel positions depend on the size
// given here.
void addInstrumentPictures(std::vector<Asset>& out) {
    out.push_back(picture("gameplay1_bg.png",
                          "Playroom: lilac striped wall with stars, a window, wooden floor and a rug",
                          kBackgroundWidth, kBackgroundHeight, drawPlayroom));
    out.push_back(picture("xylophone.png",
                          "Xylophone stand: wooden frame with two red rails and two mallets on the right",
                          960, 420, drawXylophoneFrame));
    out.push_back(picture("piano_keyboard.png",
                          "Red toy piano body with a gold key bed and a cream flower tune panel", 480, 340,
                          drawPianoBody));
    out.push_back(picture("piano_teddy.png",
                          "A brown teddy bear with a blue bow tie sitting beside the piano", 140, 176,
                          drawTeddy));
    // In the same order as drawPattern's cases: entry n - 1 describes what it draws for n.
    const char* patterns[4] = {"a yellow star", "a pink heart", "a teal music note", "a purple flower"};
    for (int n = 1; n <= 4; ++n)
        out.push_back(picture(numberedName("piano_patten%d.png", n),
                              std::string("Piano decoration: ") + patterns[n - 1], 72, 72,
                              [n](cairo_t* cr, int w, int h) { drawPattern(cr, w, h, n); }));
    out.push_back(picture("touchImgae.png",
                          "Touch marker: a small translucent dot (kept behind the background)", 16, 16,
                          [](cairo_t* cr, int w, int h) {
                              circle(cr, w / 2.0, h / 2.0, w / 2.0 - 1);
                              setColor(cr, pal::white.alpha(0.6));
                              cairo_fill(cr);
                          }));
    for (int n = 1; n <= 10; ++n) {
        // Although d is a reference, the lambda's capture copies the whole Drum, so the drawing
        // does not depend on the loop's variable. The same width and height set the picture's
        // size.
        const Drum& d = kDrums[n - 1];
        out.push_back(picture(numberedName("drum%d.png", n), numberedName("Drum %d, ", n) + d.what, d.w, d.h,
                              [d](cairo_t* cr, int w, int h) { drawDrum(cr, w, h, d); }));
    }
    for (int n = 1; n <= 10; ++n) {
        // The note name is looked up only in the branch for n up to 8, which keeps keys 9 and 10
        // from reading past the end of kNoteNames.
        const std::string what =
            n <= 8 ? numberedName("Piano key %d", n) + " (" + kNoteNames[n - 1] +
                         "), rainbow colour, hangs "
                         "from its top edge; narrow rounded top leaves the corners transparent"
                   : numberedName("Spare piano key %d (grey, parked off-screen)", n);
        out.push_back(picture(numberedName("btn_piano_keyboard%d.png", n), what, kPianoKeyWidth,
                              kPianoKeyHeight,
                              [n](cairo_t* cr, int w, int h) { drawPianoKey(cr, w, h, n, false); }));
    }
    // Only the eight playable keys get a lit picture. It has the same size as the unlit one, so
    // swapping them does not shift the key.
    for (int n = 1; n <= 8; ++n)
        out.push_back(picture(
            numberedName("btn_piano_keyboard%d_press.png", n),
            numberedName("Piano key %d lit: lighter colour, yellow glow and a white star", n), kPianoKeyWidth,
            kPianoKeyHeight, [n](cairo_t* cr, int w, int h) { drawPianoKey(cr, w, h, n, true); }));
    out.push_back(picture("btn_piano_mute_on.png",
                          "Tune panel mute button, tune audible: a speaker with sound waves", 72, 72,
                          [](cairo_t* cr, int w, int h) {
                              drawRoundButton(cr, w, h, pal::green, false);
                              iconSpeaker(cr, w / 2.0 + 3, h / 2.0 - 2, 44, pal::white, 2, true);
                          }));
    out.push_back(picture("btn_piano_mute_off.png",
                          "Tune panel mute button, silent: a grey speaker crossed out", 72, 72,
                          [](cairo_t* cr, int w, int h) {
                              drawRoundButton(cr, w, h, pal::grey, false);
                              iconSpeaker(cr, w / 2.0 + 1, h / 2.0 - 2, 44, pal::white, 2, false);
                          }));
    const char* kTunePictures[5] = {"a star", "a heart", "a crescent moon", "a sun", "a flower"};
    // The file number k starts at 2, the tune number in the description is k - 1, and the tables
    // are indexed by k - 2. A change of range has to be carried into drawTuneButton, which uses
    // the same offsets.
    for (int k = 2; k <= 6; ++k) {
        out.push_back(picture(numberedName("btn_piano_music%d.png", k),
                              numberedName("Tune button %d: a round button with its own picture (", k - 1) +
                                  kTunePictures[k - 2] + ")",
                              72, 72,
                              [k](cairo_t* cr, int w, int h) { drawTuneButton(cr, w, h, k, false); }));
        out.push_back(
            picture(numberedName("btn_piano_music%d_press.png", k),
                    numberedName("Tune button %d playing: yellow glowing rim, sunken, its picture", k - 1),
                    72, 72, [k](cairo_t* cr, int w, int h) { drawTuneButton(cr, w, h, k, true); }));
    }
    // These words go into both the file names and the descriptions, and their positions are passed
    // to drawOption to choose the icon.
    const char* opt[3] = {"piano", "xylophone", "drum"};
    for (int i = 0; i < 3; ++i) {
        // Top-row buttons sit 130 to 144 units apart.
        out.push_back(picture(std::string("btn_") + opt[i] + "_option.png",
                              std::string("Instrument button: a ") + opt[i] + " on light blue", 120, 100,
                              [i](cairo_t* cr, int w, int h) { drawOption(cr, w, h, i, false); }));
        out.push_back(picture(
            std::string("btn_") + opt[i] + "_option_press.png",
            std::string("Instrument button selected: the ") + opt[i] + " on a glowing yellow, sunken button",
            120, 100, [i](cairo_t* cr, int w, int h) { drawOption(cr, w, h, i, true); }));
    }
    for (int n = 1; n <= 10; ++n) {
        // Bar 1 is 330 long and bar 8 is 199.8 rounded to 200; the spares continue with 190 and
        // 180. The length becomes the picture's height.
        const int len = barLength(n);
        const std::string what = n <= 8 ? numberedName("Xylophone bar %d (", n) + kNoteNames[n - 1] +
                                              "), rainbow colour; bars "
                                              "get shorter as they go higher"
                                        : numberedName("Spare xylophone bar %d (grey, parked off-screen)", n);
        out.push_back(picture(numberedName("xylophone_btn%d.png", n), what, kBarWidth, len,
                              [n](cairo_t* cr, int w, int h) { drawBar(cr, w, h, n, false); }));
    }
    for (int n = 1; n <= 8; ++n)
        out.push_back(
            picture(numberedName("xylophone_btn%d_press.png", n),
                    numberedName("Xylophone bar %d struck: lighter, yellow glow and a white star", n),
                    kBarWidth, barLength(n), [n](cairo_t* cr, int w, int h) { drawBar(cr, w, h, n, true); }));
    const char* symbols[3] = {"a yellow eighth note", "pink beamed notes", "a blue eighth note with a star"};
    // Drawn at twice the size they start at on screen (88 x 112 units, then
    // shrinking to half), so they stay sharp all the way up.
    for (int n = 1; n <= 3; ++n)
        out.push_back(picture(numberedName("new_music_symbol%d.png", n),
                              std::string("Music symbol rising from the piano: ") + symbols[n - 1], 88, 112,
                              [n](cairo_t* cr, int, int) {
                                  // Everything after this is in half-size units, 44 by 56, so the
                                  // picture's own width and height are left unnamed. Line widths
                                  // double as well: 2 here is 4 pixels in the picture.
                                  cairo_scale(cr, 2, 2);
                                  const double w = 44, h = 56;
                                  if (n == 1) iconMusicNote(cr, w / 2.0, h / 2.0, 50, pal::yellow, 2);
                                  if (n == 2) iconBeamedNotes(cr, w / 2.0 + 2, h / 2.0 + 1, 41, pal::pink, 2);
                                  if (n == 3) {
                                      iconMusicNote(cr, w / 2.0 - 4, h / 2.0 + 2, 46, pal::blue, 2);
                                      // The small star is centred 11 from the top and right edges
                                      // with a radius of 9, which leaves room for its outline. The
                                      // note beside it is moved left and made smaller to make
                                      // space.
                                      star(cr, w - 11, 11, 9, 4, 5);
                                      fillStroke(cr, pal::yellow, 2);
                                  }
                              }));
}

}  // namespace assetgen
