// Star bursts as XML property lists with the usual particle-designer keys.
// Every burst emits for a fraction of a second and its stars die within
// 1.5 s, so a system set to remove itself when finished goes away by itself.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Art.h"
#include "Manifest.h"

namespace assetgen {
namespace {

const char* kTexture = "particle_star.png";

// One burst's settings; what the plist has but a burst never changes is
// written as a constant in plist().
struct Burst {
    double duration;              // seconds the emitter runs
    double stars;                 // stars it sends in that time
    double angle, angleVariance;  // degrees, 90 straight up
    double speed, speedVariance;  // points per second
    double gravityY;              // points per second squared, up positive
    double life, lifeVariance;    // seconds a star lives
    double startSize, startSizeVariance, finishSize;
    double posVarianceX, posVarianceY;  // spread of the birth point
    double radialAccel = 0, tangentialAccel = 0;
    double rotationEnd;  // degrees at death; stars are born at 0 +- 180
    Rgb start, startVariance, finish;
};

std::string plist(const Burst& b) {
    // Stars are emitted at maxParticles / particleLifespan per second, so a
    // burst of N stars within `duration` needs room for N * life / duration.
    const double maxParticles = std::ceil(b.stars * b.life / b.duration);
    std::vector<std::pair<std::string, double>> reals = {
        {"duration", b.duration},
        {"maxParticles", maxParticles},
        {"emitterType", 0},
        {"angle", b.angle},
        {"angleVariance", b.angleVariance},
        {"speed", b.speed},
        {"speedVariance", b.speedVariance},
        {"gravityx", 0},
        {"gravityy", b.gravityY},
        {"particleLifespan", b.life},
        {"particleLifespanVariance", b.lifeVariance},
        {"startParticleSize", b.startSize},
        {"startParticleSizeVariance", b.startSizeVariance},
        {"finishParticleSize", b.finishSize},
        {"finishParticleSizeVariance", 0},
        {"rotationStart", 0},
        {"rotationStartVariance", 180},
        {"rotationEnd", b.rotationEnd},
        {"rotationEndVariance", 90},
        {"startColorRed", b.start.r},
        {"startColorGreen", b.start.g},
        {"startColorBlue", b.start.b},
        {"startColorAlpha", b.start.a},
        {"startColorVarianceRed", b.startVariance.r},
        {"startColorVarianceGreen", b.startVariance.g},
        {"startColorVarianceBlue", b.startVariance.b},
        {"startColorVarianceAlpha", 0},
        {"finishColorRed", b.finish.r},
        {"finishColorGreen", b.finish.g},
        {"finishColorBlue", b.finish.b},
        {"finishColorAlpha", b.finish.a},
        {"finishColorVarianceRed", 0},
        {"finishColorVarianceGreen", 0},
        {"finishColorVarianceBlue", 0},
        {"finishColorVarianceAlpha", 0},
        {"sourcePositionx", 0},
        {"sourcePositiony", 0},
        {"sourcePositionVariancex", b.posVarianceX},
        {"sourcePositionVariancey", b.posVarianceY},
        {"radialAcceleration", b.radialAccel},
        {"radialAccelVariance", 20},
        {"tangentialAcceleration", b.tangentialAccel},
        {"tangentialAccelVariance", 0},
        {"maxRadius", 0},
        {"maxRadiusVariance", 0},
        {"minRadius", 0},
        {"rotatePerSecond", 0},
        {"rotatePerSecondVariance", 0},
    };
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : reals) {
        char buf[64];
        const bool whole = std::fabs(value - std::round(value)) < 1e-9;
        const bool integer = key == "maxParticles" || key == "emitterType";
        if (integer)
            std::snprintf(buf, sizeof buf, "<integer>%d</integer>", int(std::lround(value)));
        else if (whole)
            std::snprintf(buf, sizeof buf, "<real>%d</real>", int(std::lround(value)));
        else
            std::snprintf(buf, sizeof buf, "<real>%.4f</real>", value);
        s += "    <key>" + key + "</key>\n    " + buf + "\n";
    }
    s += "    <key>blendFuncSource</key>\n    <integer>770</integer>\n";
    // Plain alpha blending: added light would vanish on the pale boards.
    s += "    <key>blendFuncDestination</key>\n    <integer>771</integer>\n";
    s += std::string("    <key>textureFileName</key>\n    <string>") + kTexture + "</string>\n";
    s += "</dict>\n</plist>\n";
    return s;
}

Asset particles(const char* name, const char* what, const Burst& b) {
    Asset a;
    a.name = name;
    a.description = what;
    a.kind = AssetKind::Particles;
    a.make = [b] { return plist(b); };
    return a;
}

}  // namespace

void addParticles(std::vector<Asset>& out) {
    // A big white star inside a thin dark edge: the tint colours the white,
    // the edge stays dark, so a star reads on pale walls, bright bars and
    // dark leaves alike without turning into a dark clump.
    out.push_back(picture(kTexture,
                          "Particle texture: a white star with a thin dark edge (tinted by each burst)", 32,
                          32, [](cairo_t* cr, int w, int h) {
                              star(cr, w / 2.0, h / 2.0 + 1, 15.2, 8.6, 5);
                              fillStroke(cr, pal::white, 1.2, Rgb::hex(0x140E20));
                          }));
    // A golden ring of stars flying out from the tapped menu button.
    out.push_back(particles("RightSel.plist",
                            "Menu button burst: 40 golden stars flying out all round, falling, fading",
                            {.duration = 0.2,
                             .stars = 40,
                             .angle = 90,
                             .angleVariance = 180,
                             .speed = 280,
                             .speedVariance = 80,
                             .gravityY = -320,
                             .life = 0.8,
                             .lifeVariance = 0.25,
                             .startSize = 34,
                             .startSizeVariance = 10,
                             .finishSize = 8,
                             .posVarianceX = 20,
                             .posVarianceY = 20,
                             .rotationEnd = 360,
                             .start = Rgb(1, 0.78, 0.1, 1),
                             .startVariance = Rgb(0, 0.1, 0.1, 0),
                             .finish = Rgb(1, 1, 1, 0)}));
    out.push_back(particles("StarParticles_1.plist", "Star burst 1: golden stars fountaining up and falling",
                            {.duration = 0.15,
                             .stars = 30,
                             .angle = 90,
                             .angleVariance = 60,
                             .speed = 330,
                             .speedVariance = 60,
                             .gravityY = -420,
                             .life = 0.9,
                             .lifeVariance = 0.3,
                             .startSize = 40,
                             .startSizeVariance = 8,
                             .finishSize = 6,
                             .posVarianceX = 24,
                             .posVarianceY = 18,
                             .rotationEnd = 270,
                             .start = Rgb(1, 0.84, 0.3, 1),
                             .startVariance = Rgb(0, 0.12, 0.1, 0),
                             .finish = Rgb(1, 0.95, 0.6, 0)}));
    out.push_back(particles("StarParticles_2.plist",
                            "Star burst 2: pink, lilac and blue stars popping all round",
                            {.duration = 0.12,
                             .stars = 28,
                             .angle = 90,
                             .angleVariance = 180,
                             .speed = 300,
                             .speedVariance = 50,
                             .gravityY = -150,
                             .life = 0.7,
                             .lifeVariance = 0.2,
                             .startSize = 38,
                             .startSizeVariance = 8,
                             .finishSize = 4,
                             .posVarianceX = 20,
                             .posVarianceY = 18,
                             .radialAccel = -60,
                             .rotationEnd = 360,
                             .start = Rgb(1, 0.74, 0.97, 1),
                             .startVariance = Rgb(0.05, 0.15, 0.05, 0),
                             .finish = Rgb(0.6, 0.7, 1, 0)}));
    out.push_back(particles("StarParticles_3.plist", "Star burst 3: green and cyan stars swirling up",
                            {.duration = 0.2,
                             .stars = 32,
                             .angle = 90,
                             .angleVariance = 70,
                             .speed = 290,
                             .speedVariance = 40,
                             .gravityY = 60,
                             .life = 1.0,
                             .lifeVariance = 0.3,
                             .startSize = 36,
                             .startSizeVariance = 8,
                             .finishSize = 10,
                             .posVarianceX = 30,
                             .posVarianceY = 14,
                             .tangentialAccel = 120,
                             .rotationEnd = 360,
                             .start = Rgb(0.62, 1, 0.74, 1),
                             .startVariance = Rgb(0.1, 0.1, 0.3, 0),
                             .finish = Rgb(0.6, 1, 1, 0)}));
}

}  // namespace assetgen
