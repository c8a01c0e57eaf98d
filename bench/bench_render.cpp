// Render costs on the headless GL context: a frame of 200 sprites, the
// one-pixel pass a pixel hit test makes, and decoding a screen-sized PNG.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

using namespace engine;

namespace {

std::string tempDir() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/wimbrel-bench-XXXXXX";
        return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
    }();
    return dir;
}

// Some texture to the picture, so the PNG compresses like real art rather than flat colour.
Image picture(int w, int h, uint8_t seed) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * size_t(h) * 4);
    uint32_t noise = seed * 2654435761u + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &img.rgba[size_t(y * w + x) * 4];
            p[0] = uint8_t(x * 255 / std::max(1, w - 1));
            p[1] = uint8_t(y * 255 / std::max(1, h - 1));
            p[2] = uint8_t(seed * 40 + ((noise >> 24) & 15));
            bool inside = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < (w / 2) * (h / 2);
            p[3] = inside ? 255 : 0;
        }
    return img;
}

bool startGL() {
    Director* d = Director::getInstance();
    if (d->getRenderer()) return true;
    Log::setQuiet(true);
    auto view = createHeadlessView(Size(1024, 768));
    if (!view) return false;
    d->setOpenGLView(std::move(view));
    TextureCache::setSearchPath(tempDir());
    return d->getRenderer() != nullptr;
}

// 200 sprites of 32 x 32 over the screen; textures: distinct pictures,
// run: consecutive sprites sharing one.
void BM_Frame200Sprites(benchmark::State& state) {
    if (!startGL()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int textures = int(state.range(0)), run = int(state.range(1));
    Director* d = Director::getInstance();
    for (int t = 0; t < textures; ++t)
        picture(32, 32, uint8_t(t)).savePNG(tempDir() + "/s" + std::to_string(t) + ".png");
    Scene* scene = Scene::create();
    for (int i = 0; i < 200; ++i) {
        Sprite* s = Sprite::create("s" + std::to_string((i / run) % textures) + ".png");
        s->setPosition(float(30 + (i % 20) * 48), float(40 + (i / 20) * 70));
        s->setRotation(float(i * 7 % 360));
        scene->addChild(s);
    }
    d->runWithScene(scene);
    d->runFrames(2);
    // The scene is still: without this every timed frame would be skipped.
    d->setSkipUnchangedFrames(false);
    for (auto _ : state) {
        d->mainLoop();
        glFinish();  // count the rasterising too, not just the queueing
    }
    state.counters["draw_calls"] = d->lastFrameStats().drawCalls;
    state.counters["quads"] = d->lastFrameStats().quads;
    Director::destroyInstance();
}
BENCHMARK(BM_Frame200Sprites)
    ->Args({1, 1})
    ->Args({20, 10})
    ->Args({20, 1})
    ->ArgNames({"textures", "run"})
    ->Unit(benchmark::kMicrosecond);

// The pixel hit test: a 1 x 1 target keeping the screen projection, one
// sprite drawn into it, a queued read, the queue run at once.
void BM_OnePixelPass(benchmark::State& state) {
    if (!startGL()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    Director* d = Director::getInstance();
    Renderer& r = *d->getRenderer();
    picture(128, 128, 3).savePNG(tempDir() + "/key.png");
    RefPtr<Sprite> s(Sprite::create("key.png"));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(-64, -64);
    RefPtr<RenderTexture> rt(RenderTexture::create(1, 1));
    rt->setKeepMatrix(true);
    rt->setVirtualViewport(Vec2(0, 0), Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
    uint8_t px[4] = {0, 0, 0, 0};
    int hits = 0;
    for (auto _ : state) {
        rt->beginWithClear(0, 0, 0, 0);
        s->visit(r, AffineTransform::identity(), 255);
        r.addCustom(0, [&] { glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px); });
        rt->end();
        r.render();
        hits += px[3] != 0;
    }
    if (hits != int(state.iterations())) state.SkipWithError("the pass missed the sprite's pixel");
    Director::destroyInstance();
}
BENCHMARK(BM_OnePixelPass)->Unit(benchmark::kMicrosecond);

void BM_DecodePng1024x768(benchmark::State& state) {
    std::string path = tempDir() + "/big.png";
    picture(1024, 768, 1).savePNG(path);
    state.counters["file_kB"] = double(std::filesystem::file_size(path)) / 1024.0;
    for (auto _ : state) {
        Image img;
        bool ok = img.loadPNG(path);
        benchmark::DoNotOptimize(img.rgba.data());
        if (!ok) state.SkipWithError("decode failed");
    }
}
BENCHMARK(BM_DecodePng1024x768)->Unit(benchmark::kMillisecond);

// Decode plus premultiply plus upload: what the cache does for a new picture.
void BM_TextureFromPng1024x768(benchmark::State& state) {
    if (!startGL()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    std::string path = tempDir() + "/big.png";
    picture(1024, 768, 1).savePNG(path);
    for (auto _ : state) {
        TextureCache cache;
        benchmark::DoNotOptimize(cache.addImage(path));
        // The picture decodes on a worker; this waits for it and uploads.
        TextureAtlas::prepareForDraw();
        AutoreleasePool::drain();
    }
    Director::destroyInstance();
}
BENCHMARK(BM_TextureFromPng1024x768)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
