// The skeleton runtime: pose sampling, track queues, skins, slot colour, and
// what it draws (quads and, with a GL context, pixels).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/skeleton/SkeletonAnimation.h"

using namespace engine;

namespace {

// Page 64 x 16: four 16 x 16 squares, red, green, blue, yellow.
const char* kAtlas =
    "page page.png\n"
    "size 64 16\n"
    "region red 0 0 16 16\n"
    "region green 16 0 16 16\n"
    "region blue 32 0 16 16\n"
    "region yellow 48 0 16 16\n";

// body at (50, 40); arm 20 to its right; the symbol sits on the arm.
const char* kSkeleton = R"({
  "size": {"width": 100, "height": 80},
  "bones": [
    {"name": "root", "parent": "", "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1},
    {"name": "body", "parent": "root", "x": 50, "y": 40, "rotation": 10, "scaleX": 1.5, "scaleY": 1},
    {"name": "arm", "parent": "body", "x": 20, "y": 0}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "body", "color": "ffffffff"},
    {"name": "music_symbol1", "bone": "arm", "attachment": "sym", "color": "ffffffff"}
  ],
  "skins": {
    "skin_1": {"body": {"body": {"region": "red", "x": 0, "y": 0, "rotation": 0, "width": 20, "height": 20}},
               "music_symbol1": {"sym": {"region": "yellow", "width": 10, "height": 10}}},
    "skin_2": {"body": {"body": {"region": "green", "width": 20, "height": 20}},
               "music_symbol1": {"sym": {"region": "blue", "width": 10, "height": 10}}}
  },
  "animations": {
    "pose": {"duration": 1.0, "bones": {"body": {
        "rotate": [{"time": 0.2, "angle": 0}, {"time": 1.0, "angle": 80}],
        "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1.0, "x": 10, "y": -20}],
        "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1.0, "x": 2, "y": 3}]}}},
    "animation2": {"duration": 0.5, "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 50}]}}},
    "animation3": {"duration": 0.3, "bones": {"arm": {"rotate": [{"time": 0, "angle": 100}, {"time": 0.3, "angle": 130}]}},
                   "slots": {"music_symbol1": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 0.3, "color": "ffffff00"}]}}}
  }
})";

struct Files {
    std::string dir;
    Files() {
        char tmpl[] = "/tmp/wimbrel-skeleton-XXXXXX";
        dir = mkdtemp(tmpl);
        write("bird.json", kSkeleton);
        write("bird.atlas", kAtlas);
        Image img;
        img.width = 64;
        img.height = 16;
        img.rgba.resize(64 * 16 * 4);
        const uint8_t colors[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = &img.rgba[size_t(y * 64 + x) * 4];
                const uint8_t* c = colors[x / 16];
                p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
            }
        img.savePNG(dir + "/page.png");
    }
    ~Files() { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
};

int countLines(const std::string& needle) {
    int n = 0;
    for (const LogLine& l : Log::lines())
        if (l.text.find(needle) != std::string::npos) ++n;
    return n;
}

class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
    void TearDown() override { Director::destroyInstance(); }
    SkeletonAnimation* bird(float scale = 1.f) {
        auto* s = SkeletonAnimation::createWithFile(files.path("bird.json"), files.path("bird.atlas"), scale);
        holder = s;
        return s;
    }
    void run(SkeletonAnimation* s, float seconds, float dt = 1.f / 60.f) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) s->update(dt);
    }
    Files files;
    RefPtr<SkeletonAnimation> holder;
};

TEST_F(SkeletonTest, BonePoseIsSampledBetweenKeys) {
    struct Case {
        float time;
        float rotation, x, y, scaleX, scaleY;
        Vec2 armOrigin;  // where the child bone ends up in node space
    };
    auto arm = [](float rot, float x, float y, float sx) {
        float r = rot * float(M_PI) / 180.f;
        return Vec2(x + 20.f * std::cos(r) * sx, y + 20.f * std::sin(r) * sx);
    };
    const Case cases[] = {
        // Before the first rotate key (0.2) the first key holds.
        {0.0f, 10.f, 50.f, 40.f, 1.5f, 1.f, arm(10, 50, 40, 1.5f)},
        {0.1f, 10.f, 51.f, 38.f, 1.65f, 1.2f, arm(10, 51, 38, 1.65f)},
        {0.6f, 50.f, 56.f, 28.f, 2.4f, 2.2f, arm(50, 56, 28, 2.4f)},
        {1.0f, 90.f, 60.f, 20.f, 3.f, 3.f, Vec2(60.f, 80.f)},
        {4.0f, 90.f, 60.f, 20.f, 3.f, 3.f, Vec2(60.f, 80.f)},  // after the last key it holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        SkeletonAnimation* s = bird();
        ASSERT_TRUE(s->isValid());
        s->setAnimation(0, "pose", false);
        if (c.time > 0) s->update(c.time);
        const SkeletonAnimation::BonePose* body = s->findBone("body");
        ASSERT_NE(body, nullptr);
        EXPECT_NEAR(body->rotation, c.rotation, 1e-3);
        EXPECT_NEAR(body->x, c.x, 1e-3);
        EXPECT_NEAR(body->y, c.y, 1e-3);
        EXPECT_NEAR(body->scaleX, c.scaleX, 1e-4);
        EXPECT_NEAR(body->scaleY, c.scaleY, 1e-4);
        Vec2 o = s->findBone("arm")->world.apply({0, 0});
        EXPECT_NEAR(o.x, c.armOrigin.x, 1e-3);
        EXPECT_NEAR(o.y, c.armOrigin.y, 1e-3);
    }
}

TEST_F(SkeletonTest, ScaleAtLoadScalesLengthsNotAngles) {
    SkeletonAnimation* s = bird(2.f);
    EXPECT_NEAR(s->findBone("body")->x, 100.f, 1e-4);
    EXPECT_NEAR(s->findBone("body")->rotation, 10.f, 1e-4);
    EXPECT_EQ(s->getSkeletonSize(), Size(200, 160));
    s->setSkin("skin_1");
    std::vector<Quad> quads;
    s->buildQuads(AffineTransform::identity(), 255, quads);
    ASSERT_EQ(quads.size(), 2u);
    // body quad: 20 wide scaled by 2, then by the bone's scaleX of 1.5
    EXPECT_NEAR(quads[0].br.pos.distance(quads[0].bl.pos), 60.f, 1e-3);
}

TEST_F(SkeletonTest, QueuedAnimationFollowsTheCurrentOne) {
    struct Case {
        const char* first;
        bool firstLoops;
        float queueAt;  // seconds into the first when the second is queued
        float delay;
        const char* second;
        float expectedSwitch;
    };
    const Case cases[] = {
        {"animation2", false, 0.f, 0.f, "animation3", 0.5f},     // one-shot, then the loop
        {"animation2", false, 0.f, 0.25f, "animation3", 0.75f},  // delay counts from its end
        {"animation2", false, 0.4f, 0.f, "animation3", 0.5f},
        {"animation3", true, 0.1f, 0.f, "animation2", 0.3f},  // a loop finishes the pass in progress
        {"animation3", true, 0.4f, 0.f, "animation2", 0.6f},
        {"animation3", true, 0.4f, 0.1f, "animation2", 0.7f},
    };
    const float dt = 1.f / 60.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second + " delay " + std::to_string(c.delay));
        SkeletonAnimation* s = bird();
        s->setAnimation(0, c.first, c.firstLoops);
        float t = 0, switched = -1;
        bool queued = false;
        for (int frame = 0; frame < 180; ++frame) {
            if (!queued && t >= c.queueAt - 1e-6f) {
                s->addAnimation(0, c.second, true, c.delay);
                queued = true;
            }
            s->update(dt);
            t += dt;
            if (switched < 0 && s->currentAnimation(0) == c.second) switched = t;
            if (switched < 0) {
                EXPECT_EQ(s->currentAnimation(0), c.first);
            }
        }
        EXPECT_NEAR(switched, c.expectedSwitch, dt + 1e-4f);
        EXPECT_EQ(s->currentAnimation(0), c.second);  // the queued loop goes on
        // The new one started at its own beginning: its time is the time since the switch.
        EXPECT_NEAR(s->trackTime(0), t - c.expectedSwitch, dt + 1e-4f);
    }
}

TEST_F(SkeletonTest, LoopingAnimationWrapsAndAnimatesSlotColour) {
    SkeletonAnimation* s = bird();
    s->setSkin("skin_1");
    s->setAnimation(0, "animation3", true);
    struct Step {
        float at;  // seconds since start
        float armRotation;
        int symbolAlpha;
    };
    // 0.3 s loop: rotation 100 -> 130, symbol fades 255 -> 0.
    const Step steps[] = {{0.15f, 115.f, 128}, {0.45f, 115.f, 128}, {0.6f + 0.075f, 107.5f, 191}};
    float t = 0;
    for (const Step& st : steps) {
        s->update(st.at - t);
        t = st.at;
        SCOPED_TRACE(st.at);
        EXPECT_NEAR(s->findBone("arm")->rotation, st.armRotation, 0.01);
        std::vector<Quad> quads;
        std::vector<int> slots;
        s->buildQuads(AffineTransform::identity(), 255, quads, &slots);
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_EQ(slots[1], 1);
        EXPECT_NEAR(quads[1].tl.color.a, st.symbolAlpha, 1);
    }
}

TEST_F(SkeletonTest, SkinSwitchChangesTheRegionsDrawn) {
    SkeletonAnimation* s = bird();
    struct Case {
        const char* skin;
        bool accepted;
        float bodyU0, symbolU0;  // left edge of the region on the page
    };
    const Case cases[] = {{"skin_1", true, 0.f, 0.75f},
                          {"skin_2", true, 0.25f, 0.5f},
                          {"skin_9", false, 0.25f, 0.5f},  // unknown: the old one stays
                          {"skin_1", true, 0.f, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        EXPECT_EQ(s->setSkin(c.skin), c.accepted);
        std::vector<Quad> quads;
        s->buildQuads(AffineTransform::identity(), 255, quads);
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_FLOAT_EQ(quads[0].bl.u, c.bodyU0);
        EXPECT_FLOAT_EQ(quads[0].br.u, c.bodyU0 + 0.25f);
        EXPECT_FLOAT_EQ(quads[0].tl.v, 0.f);  // top of the page
        EXPECT_FLOAT_EQ(quads[0].bl.v, 1.f);
        EXPECT_FLOAT_EQ(quads[1].bl.u, c.symbolU0);
    }
    EXPECT_EQ(countLines("has no skin 'skin_9'"), 1);
}

TEST_F(SkeletonTest, SlotColourAndNodeOpacityTintTheSlot) {
    SkeletonAnimation* s = bird();
    s->setSkin("skin_1");
    struct Case {
        float alpha;
        uint8_t opacity;
        int quads;
        int symbolAlpha;  // premultiplied: the colour channels follow
    };
    const Case cases[] = {{1.f, 255, 2, 255}, {0.5f, 255, 2, 128}, {1.f, 128, 2, 128},
                          {0.5f, 128, 2, 64}, {0.f, 255, 1, 0},    {0.f, 128, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " opacity " << int(c.opacity));
        // An orange tint; setting the alpha leaves the tint's colour alone.
        s->findSlot("music_symbol1")->color = Color4F(1.f, 0.5f, 0.f, 0.3f);
        ASSERT_TRUE(s->setSlotAlpha("music_symbol1", c.alpha));
        std::vector<Quad> quads;
        std::vector<int> slots;
        s->buildQuads(AffineTransform::identity(), c.opacity, quads, &slots);
        ASSERT_EQ(int(quads.size()), c.quads);
        EXPECT_EQ(slots[0], 0);
        if (c.quads == 2) {
            EXPECT_NEAR(quads[1].tr.color.a, c.symbolAlpha, 1);
            EXPECT_NEAR(quads[1].tr.color.r, c.symbolAlpha, 1);
            EXPECT_NEAR(quads[1].tr.color.g, c.symbolAlpha / 2, 1);
            EXPECT_EQ(quads[1].tr.color.b, 0);
            EXPECT_EQ(quads[0].tr.color, Color4B(c.opacity, c.opacity, c.opacity, c.opacity));
        }
    }
    EXPECT_FALSE(s->setSlotAlpha("no_such_slot", 0.f));
    EXPECT_EQ(s->findSlot("no_such_slot"), nullptr);
    ASSERT_NE(s->findSlot("music_symbol1"), nullptr);
    s->findSlot("music_symbol1")->color.a = 1.f;
    std::vector<Quad> quads;
    s->buildQuads(AffineTransform::identity(), 255, quads);
    EXPECT_EQ(quads.size(), 2u);
}

TEST_F(SkeletonTest, UnknownAnimationIsLoggedAndTheCurrentOneGoesOn) {
    SkeletonAnimation* s = bird();
    s->setAnimation(0, "animation3", true);
    s->addAnimation(0, "animation2", false);
    run(s, 0.1f);
    s->setAnimation(0, "flap", true);
    s->addAnimation(0, "nope", false);
    EXPECT_EQ(countLines("has no animation 'flap'"), 1);
    EXPECT_EQ(countLines("has no animation 'nope'"), 1);
    EXPECT_EQ(s->currentAnimation(0), "animation3");
    EXPECT_NEAR(s->trackTime(0), 0.1f, 1e-4);
    run(s, 0.25f);
    EXPECT_EQ(s->currentAnimation(0), "animation2");  // the earlier queue survived
    EXPECT_EQ(s->currentAnimation(1), "");
}

TEST_F(SkeletonTest, BadFilesGiveAnEmptyNodeAndALogLine) {
    struct Case {
        const char* what;
        std::string json, atlas;
        const char* line;
        bool valid;
    };
    std::string good = kSkeleton, atlas = kAtlas;
    const Case cases[] = {
        {"truncated json", good.substr(0, good.size() / 2), atlas, "skeleton: malformed JSON in", false},
        {"not an object", "[1, 2, 3]", atlas, "the top level is not an object", false},
        {"bones of the wrong type", R"({"bones": {"name": "root"}})", atlas, "skeleton: malformed skeleton",
         false},
        {"slot on an unknown bone", R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"wing"}]})",
         atlas, "names unknown bone 'wing'", false},
        {"child before parent", R"({"bones":[{"name":"a","parent":"b"},{"name":"b"}]})", atlas,
         "names parent 'b' before it", false},
        {"number as text", R"({"bones":[{"name":"root","x":"far"}]})", atlas, "", true},
        {"atlas region too short", good, "page page.png\nsize 64 16\nregion red 0 0 16\n",
         "bad region on line 3", false},
        {"atlas without page", good, "size 64 16\n", "no page line", false},
        {"atlas naming a missing page", good, "page gone.png\nsize 64 16\nregion red 0 0 16 16\n",
         "names missing page", true},
        {"region not in the atlas", good, "page page.png\nsize 64 16\nregion red 0 0 16 16\n",
         "region 'yellow' is not in the atlas", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        std::string tag = std::to_string(n++);
        files.write("bad" + tag + ".json", c.json);
        files.write("bad" + tag + ".atlas", c.atlas);
        auto* s = SkeletonAnimation::createWithFile(files.path("bad" + tag + ".json"),
                                                    files.path("bad" + tag + ".atlas"), 1.f);
        RefPtr<SkeletonAnimation> keep(s);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->isValid(), c.valid);
        if (*c.line) {
            EXPECT_GE(countLines(c.line), 1) << "expected a log line with: " << c.line;
        }
        // Every operation stays harmless on whatever came out.
        s->setSkin("skin_1");
        s->setAnimation(0, "animation3", true);
        s->addAnimation(0, "animation2", false);
        s->setSlotAlpha("music_symbol1", 0.f);
        s->update(0.5f);
        std::vector<Quad> quads;
        s->buildQuads(AffineTransform::identity(), 255, quads);
        if (!c.valid) {
            EXPECT_TRUE(quads.empty());
        }
    }
    Log::clear();
    auto* missing =
        SkeletonAnimation::createWithFile(files.path("absent.json"), files.path("bird.atlas"), 1.f);
    RefPtr<SkeletonAnimation> keep(missing);
    EXPECT_FALSE(missing->isValid());
    EXPECT_EQ(countLines("skeleton: cannot read " + files.path("absent.json")), 1);
}

// With a GL context: the drawn pixels.
class SkeletonDrawTest : public rendertest::RenderFixture {};

TEST_F(SkeletonDrawTest, DrawsSkinsAndHidesSlotsInPixels) {
    Files files;
    auto* s = SkeletonAnimation::createWithFile(files.path("bird.json"), files.path("bird.atlas"), 1.f);
    RefPtr<SkeletonAnimation> keep(s);
    ASSERT_TRUE(s->isValid());
    // A plain pose: body upright at (50, 40), symbol 20 to its right.
    s->clearTracks();
    std::string json = kSkeleton;
    struct Case {
        const char* skin;
        float symbolAlpha;
        rendertest::Rgba body, symbol;
    };
    const Case cases[] = {
        {"skin_1", 1.f, {255, 0, 0, 255}, {255, 255, 0, 255}},
        {"skin_2", 1.f, {0, 255, 0, 255}, {0, 0, 255, 255}},
        {"skin_2", 0.f, {0, 255, 0, 255}, {0, 0, 0, 0}},
        {"skin_1", 0.5f, {255, 0, 0, 255}, {128, 128, 0, 128}},
    };
    // The body bone is turned 10 degrees and stretched 1.5 wide: its centre
    // and the arm's origin are what stay put.
    Vec2 bodyAt = s->findBone("body")->world.apply({0, 0});
    Vec2 symbolAt = s->findBone("arm")->world.apply({0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skin << " alpha " << c.symbolAlpha);
        ASSERT_TRUE(s->setSkin(c.skin));
        s->setSlotAlpha("music_symbol1", c.symbolAlpha);
        std::vector<uint8_t> px = drawAlone(s, W, H);
        ASSERT_EQ(px.size(), size_t(W * H * 4));
        rendertest::Rgba body = at(px, W, H, int(bodyAt.x), int(bodyAt.y));
        rendertest::Rgba symbol = at(px, W, H, int(symbolAt.x), int(symbolAt.y));
        EXPECT_TRUE(rendertest::near(body, c.body, 3)) << body;
        EXPECT_TRUE(rendertest::near(symbol, c.symbol, 3)) << symbol;
        EXPECT_TRUE(rendertest::near(at(px, W, H, 150, 120), {0, 0, 0, 0}, 0));  // nothing elsewhere
    }
}

TEST_F(SkeletonDrawTest, MissingPageDrawsAPlaceholderWithoutCrashing) {
    Files files;
    files.write("nopage.atlas",
                "page gone.png\nsize 64 16\nregion red 0 0 16 16\nregion yellow 48 0 16 16\n");
    auto* s = SkeletonAnimation::createWithFile(files.path("bird.json"), files.path("nopage.atlas"), 1.f);
    RefPtr<SkeletonAnimation> keep(s);
    s->setSkin("skin_1");
    EXPECT_EQ(rendertest::logCount("names missing page " + files.path("gone.png")), 1);
    std::vector<uint8_t> px = drawAlone(s, W, H);
    Vec2 bodyAt = s->findBone("body")->world.apply({0, 0});
    rendertest::Rgba body = at(px, W, H, int(bodyAt.x), int(bodyAt.y));
    EXPECT_GT(body.a, 0) << "the placeholder shows where the bird is";
}

}  // namespace
