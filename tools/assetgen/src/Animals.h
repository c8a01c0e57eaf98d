// The 34 animals of the farm and forest boards: pictures, eyelids, clips.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

struct Animal {
    const char* openFile;    // eyes-open picture
    const char* closedFile;  // eyes-closed picture (the eyelid sprite)
    const char* label;       // name written under the drawing and spoken
    const char* nameClip;
    const char* callClip;
    double callSlot;  // seconds the board lets the call play
    int w, h;         // picture size
    double ex, ey;    // eye centre, from the picture's left and top edge
    double eyeR;      // eye radius
    double eyeGap;    // 0: one eye seen from the side; else distance between two eyes
    Rgb lid;          // skin around the eye, the colour of the closed lid
    void (*draw)(cairo_t*, const Animal&);
    const char* looks;    // what the drawing shows
    double shrink = 1;    // the drawing's scale about the eye, where neighbours stand close
    double tagText = 15;  // the name tag's text size, smaller where a neighbour stands close
};

const std::vector<Animal>& farmAnimals();
const std::vector<Animal>& forestAnimals();

// Size of the eyes-closed picture of an animal.
int eyelidWidth(const Animal& a);
int eyelidHeight(const Animal& a);

}  // namespace assetgen
