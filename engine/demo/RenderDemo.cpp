// A small windowed look at the renderer: a few sprites turning and fading, a
// TrueType label and a particle burst every second. Pictures are made at
// start-up, so it needs nothing but a display.
//   render_demo [--seconds S] [--screenshot FILE]
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "engine/backend/Views.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

void writeDisc(const std::string& path, int size, uint8_t r, uint8_t g, uint8_t b) {
    Image img;
    img.width = img.height = size;
    img.rgba.resize(size_t(size) * size_t(size) * 4);
    const float c = float(size) / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c) / c;
            uint8_t* p = &img.rgba[size_t(y * size + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = uint8_t(std::clamp(1.f - d, 0.f, 0.02f) * 50.f * 255.f);  // soft one-pixel edge
        }
    img.savePNG(path);
}

void writeStar(const std::string& path) {
    Image img;
    img.width = img.height = 32;
    img.rgba.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
            float a = std::max(0.f, 1.f - std::sqrt(dx * dx + dy * dy) / 16.f);
            uint8_t* p = &img.rgba[size_t(y * 32 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * a * 255.f);
        }
    img.savePNG(path);
}

void writeBurst(const std::string& path) {
    std::ofstream f(path);
    f << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>duration</key><real>0.2</real><key>maxParticles</key><integer>360</integer>
<key>emitterType</key><integer>0</integer><key>angle</key><real>90</real><key>angleVariance</key><real>180</real>
<key>speed</key><real>220</real><key>speedVariance</key><real>80</real>
<key>gravityx</key><real>0</real><key>gravityy</key><real>-300</real>
<key>particleLifespan</key><real>1.2</real><key>particleLifespanVariance</key><real>0.3</real>
<key>startParticleSize</key><real>28</real><key>startParticleSizeVariance</key><real>8</real>
<key>finishParticleSize</key><real>4</real>
<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.8</real><key>startColorBlue</key><real>0.2</real>
<key>startColorAlpha</key><real>1</real><key>startColorVarianceGreen</key><real>0.2</real>
<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>0.2</real><key>finishColorBlue</key><real>0.1</real>
<key>finishColorAlpha</key><real>0</real>
<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>
<key>textureFileName</key><string>star.png</string>
</dict></plist>
)";
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = -1;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shot = argv[++i];
    }
    char tmpl[] = "/tmp/wimbrel-demo-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string dir = tmpl;
    writeDisc(dir + "/red.png", 120, 230, 60, 60);
    writeDisc(dir + "/green.png", 120, 60, 200, 90);
    writeDisc(dir + "/blue.png", 120, 70, 110, 240);
    writeStar(dir + "/star.png");
    writeBurst(dir + "/burst.plist");
    TextureCache::setSearchPath(dir);

    auto view = createWindowView("Wimbrel render demo", Size(1024, 768), false);
    if (!view) return 1;
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
    Director* d = Director::getInstance();
    d->setOpenGLView(std::move(view));

    Scene* scene = Scene::create();
    LayerColor* sky = LayerColor::create(Color4B(30, 40, 80, 255));
    scene->addChild(sky, -10);
    const char* pictures[] = {"red.png", "green.png", "blue.png"};
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::create(pictures[i]);
        s->setPosition(260.f + 250.f * float(i), 330.f);
        s->setScale(1.f + 0.3f * float(i));
        s->runAction(RepeatForever::create(
            Sequence::create(ScaleTo::create(0.8f, 0.7f), ScaleTo::create(0.8f, 1.f + 0.3f * float(i)))));
        if (i == 1)
            s->runAction(
                RepeatForever::create(Sequence::create(FadeTo::create(1.f, 90), FadeTo::create(1.f, 255))));
        scene->addChild(s);
    }
    Label* title = Label::createWithTTF("Wimbrel: sprites, a label and particles",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 44);
    title->setPosition(512, 640);
    title->setTextColor(Color4B(255, 240, 200, 255));
    scene->addChild(title, 5);
    auto burst = [scene] {
        ParticleSystemQuad* p = ParticleSystemQuad::create("burst.plist");
        p->setPosition(512, 420);
        scene->addChild(p, 10);
    };
    scene->schedule([burst](float) { burst(); }, 1.0f, "burst");
    // A touch (or click) bursts where it lands.
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [scene](Touch* t, Event*) {
        Vec2 p = t->getLocation();
        std::printf("touch %d began at (%.0f, %.0f)\n", t->getId(), p.x, p.y);
        ParticleSystemQuad* ps = ParticleSystemQuad::create("burst.plist");
        ps->setPosition(p);
        scene->addChild(ps, 10);
        return true;
    };
    touches->onTouchEnded = [](Touch* t, Event*) {
        std::printf("touch %d ended at (%.0f, %.0f)\n", t->getId(), t->getLocation().x, t->getLocation().y);
    };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
    d->runWithScene(scene);
    burst();

    bool shotTaken = false;
    while (d->getOpenGLView()->pollEvents() && !d->quitRequested()) {
        auto t0 = std::chrono::steady_clock::now();
        d->mainLoop();
        if (!shot.empty() && !shotTaken && d->time() >= 1.3) {
            // Read after the swap: what the back buffer keeps depends on the driver.
            shotTaken = saveScreenshot(shot);
            std::printf("screenshot %s: %s\n", shot.c_str(), shotTaken ? "written" : "failed");
        }
        std::fflush(stdout);
        if (seconds >= 0 && d->time() >= seconds) break;
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
    }
    std::printf("frames %llu, last frame: %d draw calls, %d quads\n", (unsigned long long)d->frameCount(),
                d->lastFrameStats().drawCalls, d->lastFrameStats().quads);
    Director::destroyInstance();
    return 0;
}
