// Pieces of art that several pictures share: button bodies, scenery, icons.
#pragma once

#include "Canvas.h"

namespace assetgen {

// Outline width that suits a shape of this size.
double lineFor(double size);

// A rounded button filling (x, y, w, h), outline inside the box.
void buttonBody(cairo_t* cr, double x, double y, double w, double h, const Rgb& fill,
                double radiusFrac = 0.28);
void roundBody(cairo_t* cr, double cx, double cy, double r, const Rgb& fill);
// The pressed look: a glowing yellow rim and a darker, sunken body.
void pressedBody(cairo_t* cr, double x, double y, double w, double h, const Rgb& fill,
                 double radiusFrac = 0.28);
void pressedRound(cairo_t* cr, double cx, double cy, double r, const Rgb& fill);

// Scenery.
void skyGradient(cairo_t* cr, double w, double h, const Rgb& top, const Rgb& bottom);
void cloudShape(cairo_t* cr, double cx, double cy, double w, double h);
void drawCloud(cairo_t* cr, double cx, double cy, double w, double h);
void drawSun(cairo_t* cr, double cx, double cy, double r);
void drawHill(cairo_t* cr, double w, double h, double baseY, double amp, double phase, double waves,
              const Rgb& c);
void drawFlower(cairo_t* cr, double cx, double cy, double r, const Rgb& petals);
void drawTree(cairo_t* cr, double cx, double groundY, double size, const Rgb& leaves);
void drawPalm(cairo_t* cr, double cx, double groundY, double size);
void drawBush(cairo_t* cr, double cx, double cy, double w, double h, const Rgb& c);
void drawFence(cairo_t* cr, double x0, double x1, double groundY, double height);

// Icons, centred in an s x s square.
void iconPiano(cairo_t* cr, double cx, double cy, double s);
void iconXylophone(cairo_t* cr, double cx, double cy, double s);
void iconDrum(cairo_t* cr, double cx, double cy, double s);
void iconPaw(cairo_t* cr, double cx, double cy, double s, const Rgb& fill);
void iconLips(cairo_t* cr, double cx, double cy, double s);
void iconMagnifier(cairo_t* cr, double cx, double cy, double s);
void iconBarn(cairo_t* cr, double cx, double cy, double s);
void iconPalmTree(cairo_t* cr, double cx, double cy, double s);
void iconStarRate(cairo_t* cr, double cx, double cy, double s);
void iconShare(cairo_t* cr, double cx, double cy, double s);
void iconLock(cairo_t* cr, double cx, double cy, double s);
void iconHand(cairo_t* cr, double cx, double cy, double s);

}  // namespace assetgen
