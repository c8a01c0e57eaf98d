// Audio and skeleton costs: starting a cached effect on the SDL2_mixer
// backend (dummy driver) and on the null backend, and one frame of update +
// draw for the eight play-along birds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/MixerAudioBackend.h"
#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/SkeletonAnimation.h"

using namespace engine;

namespace {

std::string tempDir() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/wimbrel-bench-XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    return dir;
}

void put(std::ofstream& o, uint32_t v, int bytes) { o.write(reinterpret_cast<const char*>(&v), bytes); }

// A 0.3 s mono note as WAV, or the game's own click when the assets exist.
std::string effectFile() {
    std::string asset = std::string(WIMBREL_TEST_RESOURCES) + "/btn_1.mp3";
    if (std::filesystem::exists(asset)) return asset;
    std::string path = tempDir() + "/note.wav";
    std::vector<int16_t> pcm(13230);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(12000 * std::sin(double(i) * 0.0627));
    std::ofstream o(path, std::ios::binary);
    uint32_t bytes = uint32_t(pcm.size() * 2);
    o.write("RIFF", 4);
    put(o, 36 + bytes, 4);
    o.write("WAVEfmt ", 8);
    put(o, 16, 4), put(o, 1, 2), put(o, 1, 2), put(o, 44100, 4), put(o, 88200, 4), put(o, 2, 2),
        put(o, 16, 2);
    o.write("data", 4);
    put(o, bytes, 4);
    o.write(reinterpret_cast<const char*>(pcm.data()), bytes);
    return path;
}

void playEffect(benchmark::State& state, bool device) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log::setQuiet(true);
    installMixerAudio();
    AudioEngine::init(device);
    std::string file = effectFile();
    AudioEngine::preloadEffect(file);
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AudioEngine::playEffect(file));
        if (++n % 16 == 0) {  // a palm on the keyboard, then quiet again
            state.PauseTiming();
            AudioEngine::stopAllEffects();
            Journal::clear();
            state.ResumeTiming();
        }
    }
    state.SetLabel(AudioEngine::backend()->name());
    AudioEngine::end();
}

void BM_PlayCachedEffect_Mixer(benchmark::State& state) { playEffect(state, true); }
void BM_PlayCachedEffect_Null(benchmark::State& state) { playEffect(state, false); }
BENCHMARK(BM_PlayCachedEffect_Mixer);
BENCHMARK(BM_PlayCachedEffect_Null);

void BM_PlayAndStopEffect_Mixer(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log::setQuiet(true);
    installMixerAudio();
    AudioEngine::init(true);
    std::string file = effectFile();
    AudioEngine::preloadEffect(file);
    int n = 0;
    for (auto _ : state) {
        AudioEngine::stopEffect(AudioEngine::playEffect(file));
        if (++n % 4096 == 0) Journal::clear();
    }
    AudioEngine::end();
}
BENCHMARK(BM_PlayAndStopEffect_Mixer);

// A bird much like the play-along one: 10 bones, 8 slots, 2 skins.
void writeBird(const std::string& dir) {
    std::ofstream(dir + "/bird.atlas") << "page page.png\nsize 64 64\n"
                                          "region body 0 0 32 32\nregion wing 32 0 32 32\n"
                                          "region eye 0 32 16 16\nregion note 16 32 16 16\n";
    std::string bones = R"({"name":"root"},{"name":"body","parent":"root","x":50,"y":40})";
    std::string slots, skin, anim;
    const char* parts[] = {"head", "wingL",         "wingR",         "tail",
                           "eye",  "music_symbol1", "music_symbol2", "music_symbol3"};
    for (int i = 0; i < 8; ++i) {
        std::string p = parts[i];
        bones += R"(,{"name":")" + p + R"(","parent":")" + (i < 4 ? "body" : "head") + R"(","x":)" +
                 std::to_string(10 + i) + R"(,"y":5,"rotation":)" + std::to_string(i * 7) + "}";
        slots +=
            std::string(i ? "," : "") + R"({"name":")" + p + R"(","bone":")" + p + R"(","attachment":"a"})";
        skin += std::string(i ? "," : "") + R"(")" + p + R"(":{"a":{"region":")" +
                (i < 2   ? "body"
                 : i < 4 ? "wing"
                 : i < 5 ? "eye"
                         : "note") +
                R"(","width":20,"height":20}})";
        anim += std::string(i ? "," : "") + R"(")" + p +
                R"(":{"rotate":[{"time":0,"angle":0},{"time":0.5,"angle":20},{"time":1,"angle":0}],)"
                R"("translate":[{"time":0,"x":0,"y":0},{"time":1,"x":3,"y":4}]})";
    }
    std::ofstream(dir + "/bird.json")
        << R"({"size":{"width":100,"height":100},"bones":[)" << bones << R"(],"slots":[)" << slots
        << R"(],"skins":{"skin_1":{)" << skin << R"(},"skin_2":{)" << skin
        << R"(}},"animations":{"animation1":{"duration":1,"bones":{)" << anim << "}}}}";
}

void BM_EightBirdsUpdateAndDraw(benchmark::State& state) {
    Log::setQuiet(true);
    std::string res = WIMBREL_TEST_RESOURCES;
    std::string json = res + "/bird.json", atlas = res + "/bird.atlas";
    bool assets = std::filesystem::exists(json) && std::filesystem::exists(atlas);
    if (!assets) {
        writeBird(tempDir());
        json = tempDir() + "/bird.json";
        atlas = tempDir() + "/bird.atlas";
    }
    Director* director = Director::getInstance();
    auto view = createHeadlessView(Size(1024, 768));
    if (!view) {
        state.SkipWithError("no headless GL context");
        return;
    }
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
    director->setOpenGLView(std::move(view));
    Renderer& renderer = *director->getRenderer();
    std::vector<RefPtr<SkeletonAnimation>> birds;
    for (int k = 1; k <= 8; ++k) {
        RefPtr<SkeletonAnimation> b(SkeletonAnimation::createWithFile(json, atlas, 1.f));
        b->setSkin("skin_" + std::to_string(k <= 2 || assets ? k : 1));
        b->setAnimation(0, "animation1", true);
        b->setPosition(115.f * float(k - 1), assets ? -70.f : 300.f);
        birds.push_back(b);
    }
    int quads = 0;
    for (auto _ : state) {
        for (auto& b : birds) {
            b->update(1.f / 60.f);
            b->visit(renderer, AffineTransform::identity(), 255);
        }
        quads = renderer.quadCount();
        renderer.render();
        renderer.resetFrameStats();
    }
    state.SetLabel(assets ? "game bird assets" : "built-in bird fixture");
    state.counters["birds"] = 8;
    (void)quads;
    birds.clear();
    Director::destroyInstance();
}
BENCHMARK(BM_EightBirdsUpdateAndDraw);

// The runtime's own share of a frame, without the GL work: pose the bones
// and build the quads the renderer would get.
void BM_EightBirdsUpdateAndBuildQuads(benchmark::State& state) {
    Log::setQuiet(true);
    std::string res = WIMBREL_TEST_RESOURCES;
    std::string json = res + "/bird.json", atlas = res + "/bird.atlas";
    bool assets = std::filesystem::exists(json) && std::filesystem::exists(atlas);
    if (!assets) {
        writeBird(tempDir());
        json = tempDir() + "/bird.json";
        atlas = tempDir() + "/bird.atlas";
    }
    std::vector<RefPtr<SkeletonAnimation>> birds;
    for (int k = 1; k <= 8; ++k) {
        RefPtr<SkeletonAnimation> b(SkeletonAnimation::createWithFile(json, atlas, 1.f));
        b->setSkin("skin_" + std::to_string(k <= 2 || assets ? k : 1));
        b->setAnimation(0, "animation1", true);
        birds.push_back(b);
    }
    std::vector<Quad> quads;
    size_t total = 0;
    for (auto _ : state) {
        for (auto& b : birds) {
            b->update(1.f / 60.f);
            b->buildQuads(AffineTransform::identity(), 255, quads);
            total += quads.size();
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetLabel(assets ? "game bird assets" : "built-in bird fixture");
}
BENCHMARK(BM_EightBirdsUpdateAndBuildQuads);

}  // namespace

BENCHMARK_MAIN();
