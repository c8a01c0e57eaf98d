// Pictures and what is made from them: the texture cache and its purges,
// placeholders for bad files, render-texture saves, particles, menus,
// screenshots and the frame animation.
#include <gtest/gtest.h>

#include <fstream>

#include "RenderTestSupport.h"
#include "engine/core/Action.h"
#include "engine/render/Menu.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

class RenderResource : public RenderFixture {
protected:
    TextureCache& cache() { return *director()->getTextureCache(); }

    std::string plist(const std::string& name, const std::string& body) {
        writeText(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n" + body +
                            "</dict></plist>\n");
        return name;
    }
};

struct PurgeCase {
    const char* name;
    bool unusedOnly;
};
void PrintTo(const PurgeCase& c, std::ostream* os) { *os << c.name; }

class RenderResourcePurge : public RenderResource, public ::testing::WithParamInterface<PurgeCase> {};

TEST_P(RenderResourcePurge, FreesBytesOfTexturesNobodyHolds) {
    const PackingScope ownTextures(false);  // packed pages: RenderAtlasTest
    const size_t kBytes = 64 * 64 * 4;
    for (const char* f : {"a.png", "b.png", "c.png"}) solidPng(f, 64, 64, {1, 2, 3, 255});
    size_t base = Texture2D::liveBytes();
    Sprite* held = Sprite::create("a.png");
    held->setPosition(100, 75);
    scene_->addChild(held);
    cache().addImage("b.png");
    cache().addImage("c.png");
    AutoreleasePool::drain();
    EXPECT_EQ(Texture2D::liveBytes(), base + 3 * kBytes);
    EXPECT_EQ(cache().cachedCount(), 3u);

    if (GetParam().unusedOnly) {
        cache().removeUnusedTextures();
        EXPECT_EQ(cache().cachedCount(), 1u) << "the sprite's picture stays cached";
        EXPECT_EQ(cache().getTextureForKey("a.png"), held->getTexture());
    } else {
        cache().removeAllTextures();
        EXPECT_EQ(cache().cachedCount(), 0u);
    }
    EXPECT_EQ(Texture2D::liveBytes(), base + kBytes) << "b and c freed, a lives on in the sprite";
    frame();
    EXPECT_EQ(screen(100, 75), (Rgba{1, 2, 3, 255})) << "the held texture still draws";

    held->removeFromParent();
    frame();  // the sprite goes at the end of the frame
    if (GetParam().unusedOnly) cache().removeUnusedTextures();
    EXPECT_EQ(Texture2D::liveBytes(), base) << "freed when the last holder lets go";
    // Asking again loads afresh.
    EXPECT_FALSE(Sprite::create("a.png")->getTexture()->isPlaceholder());
}

INSTANTIATE_TEST_SUITE_P(Render, RenderResourcePurge,
                         ::testing::Values(PurgeCase{"remove_all", false}, PurgeCase{"remove_unused", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadPictureCase {
    const char* name;
    std::function<void(const std::string& dir)> make;  // writes "pic.png" (or not)
    const char* why;
};
void PrintTo(const BadPictureCase& c, std::ostream* os) { *os << c.name; }

class RenderResourceBadPicture : public RenderResource,
                                 public ::testing::WithParamInterface<BadPictureCase> {};

TEST_P(RenderResourceBadPicture, BecomesMagentaWithOneLogLine) {
    GetParam().make(dir_);
    Sprite* s = Sprite::create("pic.png");
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_TRUE(s->getTexture()->isPlaceholder());
    EXPECT_EQ(s->getContentSize(), Size(32, 32));
    EXPECT_EQ(logCount("texture: cannot load pic.png: "), 1);
    EXPECT_EQ(logCount(GetParam().why), 1) << GetParam().why;
    s->setPosition(100, 75);
    scene_->addChild(s);
    // Asking again, also after a purge, adds no line.
    scene_->addChild(Sprite::create("pic.png"));
    cache().removeAllTextures();
    Sprite::create("pic.png");
    frame();
    EXPECT_EQ(logCount("texture: cannot load pic.png"), 1);
    EXPECT_EQ(screen(100, 75), (Rgba{255, 0, 255, 255}));
}

// The browser may bring a file after a screen asked for it: the placeholder
// is not kept for good, the next ask finds the picture.
TEST_P(RenderResourceBadPicture, ThePictureLoadsOnceTheFileArrives) {
    GetParam().make(dir_);
    Sprite* before = Sprite::create("pic.png");
    ASSERT_TRUE(before->getTexture()->isPlaceholder());
    EXPECT_EQ(Sprite::create("pic.png")->getTexture(), before->getTexture())
        << "unchanged file: not read again";
    before->setPosition(40, 40);
    scene_->addChild(before);

    Image img;
    img.width = 48;
    img.height = 40;
    img.rgba.resize(size_t(48) * 40 * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = 0;
        img.rgba[i + 1] = 200;
        img.rgba[i + 2] = 0;
        img.rgba[i + 3] = 255;
    }
    ASSERT_TRUE(img.savePNG(dir_ + "/pic.png"));
    Sprite* after = Sprite::create("pic.png");
    ASSERT_NE(after->getTexture(), nullptr);
    EXPECT_FALSE(after->getTexture()->isPlaceholder());
    EXPECT_EQ(after->getContentSize(), Size(48, 40));
    EXPECT_EQ(cache().getTextureForKey("pic.png"), after->getTexture());
    after->setPosition(140, 90);
    scene_->addChild(after);
    frame();
    EXPECT_EQ(screen(140, 90), (Rgba{0, 200, 0, 255}));
    EXPECT_EQ(screen(40, 40), (Rgba{255, 0, 255, 255})) << "the sprite made before keeps its placeholder";
    EXPECT_EQ(logCount("texture: cannot load pic.png"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderResourceBadPicture,
    ::testing::Values(BadPictureCase{"missing", [](const std::string&) {}, "file not found"},
                      BadPictureCase{"truncated",
                                     [](const std::string& dir) {
                                         Image img;
                                         img.width = img.height = 64;
                                         img.rgba.assign(64 * 64 * 4, 200);
                                         for (size_t i = 0; i < img.rgba.size(); ++i)
                                             img.rgba[i] = uint8_t(i * 7);
                                         ASSERT_TRUE(img.savePNG(dir + "/full.png"));
                                         std::ifstream in(dir + "/full.png", std::ios::binary);
                                         std::string bytes((std::istreambuf_iterator<char>(in)), {});
                                         std::ofstream(dir + "/pic.png", std::ios::binary)
                                             << bytes.substr(0, bytes.size() / 2);
                                     },
                                     "pic.png: "},
                      BadPictureCase{"not_a_png",
                                     [](const std::string& dir) {
                                         std::ofstream(dir + "/pic.png") << "GIF89a definitely not a png";
                                     },
                                     "pic.png: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderResource, TruncatedPngSaysWhy) {
    Image img;
    img.width = img.height = 32;
    img.rgba.assign(32 * 32 * 4, 0);
    for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = uint8_t(i * 13);
    ASSERT_TRUE(img.savePNG(dir_ + "/full.png"));
    std::ifstream in(dir_ + "/full.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    Image out;
    std::string why;
    EXPECT_FALSE(
        out.loadPNGFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() / 2, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(out.width, 0);
    EXPECT_TRUE(out.rgba.empty());
    ASSERT_TRUE(out.loadPNGFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why));
    EXPECT_EQ(out.rgba, img.rgba) << "the whole file round-trips exactly";
}

struct SaveCase {
    const char* name;
    RenderTexture::Format format;
    int tolerance;
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class RenderResourceSave : public RenderResource, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(RenderResourceSave, SavedFileDecodesToTheDrawnColours) {
    const SaveCase& c = GetParam();
    // Left half red, right half blue, drawn into a 64 x 32 target.
    std::string pic = writePng("halves.png", 64, 32, [](int x, int) {
        return x < 32 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    });
    RefPtr<RenderTexture> rt(RenderTexture::create(64, 32));
    RefPtr<Sprite> s(Sprite::create(pic));
    s->setPosition(32, 16);
    rt->beginWithClear(0, 0, 0, 1);
    s->visit(renderer(), AffineTransform::identity(), 255);
    rt->end();
    std::string file =
        std::string("saved-") + c.name + (c.format == RenderTexture::Format::JPEG ? ".jpg" : ".png");
    std::string got;
    int calls = 0;
    ASSERT_TRUE(rt->saveToFile(dir_ + "/" + file, c.format, [&](RenderTexture* who, const std::string& path) {
        EXPECT_EQ(who, rt.get());
        got = path;
        ++calls;
    }));
    EXPECT_EQ(calls, 0) << "the callback waits for the render";
    frame();
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(got, dir_ + "/" + file);
    auto saved = Journal::eventsOf("file-saved");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].getString("path"), got);

    Image img;
    if (c.format == RenderTexture::Format::JPEG) {
        ASSERT_TRUE(Image::loadJPEG(got, img));
    } else {
        ASSERT_TRUE(img.loadPNG(got));
    }
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 32);
    auto px = [&](int x, int y) {
        const uint8_t* p = &img.rgba[size_t(y * 64 + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(near(px(10, 16), Rgba{255, 0, 0, 255}, c.tolerance)) << px(10, 16);
    EXPECT_TRUE(near(px(54, 16), Rgba{0, 0, 255, 255}, c.tolerance)) << px(54, 16);
}

INSTANTIATE_TEST_SUITE_P(Render, RenderResourceSave,
                         ::testing::Values(SaveCase{"jpeg", RenderTexture::Format::JPEG, 12},
                                           SaveCase{"png", RenderTexture::Format::PNG, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderResource, SaveIntoTheWritableDirectoryByName) {
    RefPtr<RenderTexture> rt(RenderTexture::create(8, 8));
    rt->beginWithClear(0, 1, 0, 1);
    rt->end();
    std::string got;
    ASSERT_TRUE(rt->saveToFile("render-test-save.png", RenderTexture::Format::PNG,
                               [&](RenderTexture*, const std::string& path) { got = path; }));
    frame();
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got.ends_with("/render-test-save.png")) << got;
    Image img;
    ASSERT_TRUE(img.loadPNG(got));
    EXPECT_EQ(img.rgba[1], 255);
    std::remove(got.c_str());
}

TEST_F(RenderResource, ScreenshotWritesTheFrameTopRowFirst) {
    Sprite* s = Sprite::create(solidPng("red.png", 20, 20, {255, 0, 0, 255}));
    s->setPosition(10, 140);  // top-left corner of the screen
    scene_->addChild(s);
    frame();
    ASSERT_TRUE(saveScreenshot(dir_ + "/shot.png"));
    Image img;
    ASSERT_TRUE(img.loadPNG(dir_ + "/shot.png"));
    ASSERT_EQ(img.width, W);
    ASSERT_EQ(img.height, H);
    EXPECT_EQ(img.rgba[size_t(5 * W + 5) * 4], 255) << "red at the top-left";
    EXPECT_EQ(img.rgba[size_t((H - 5) * W + 5) * 4], 0) << "nothing at the bottom-left";
}

// ---- particles

const char* kBurst = R"(<key>duration</key><real>0.5</real>
<key>maxParticles</key><integer>40</integer>
<key>emitterType</key><integer>0</integer>
<key>angle</key><real>90</real><key>angleVariance</key><real>0</real>
<key>speed</key><real>100</real><key>speedVariance</key><real>0</real>
<key>gravityx</key><real>0</real><key>gravityy</key><real>0</real>
<key>particleLifespan</key><real>1</real><key>particleLifespanVariance</key><real>0</real>
<key>startParticleSize</key><real>8</real><key>startParticleSizeVariance</key><real>0</real>
<key>finishParticleSize</key><real>8</real><key>finishParticleSizeVariance</key><real>0</real>
<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>1</real>
<key>startColorBlue</key><real>1</real><key>startColorAlpha</key><real>1</real>
<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>1</real>
<key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>1</real>
<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>
<key>textureFileName</key><string>dot.png</string>
)";

TEST_F(RenderResource, GravityBurstEmitsMovesAndRemovesItself) {
    solidPng("dot.png", 8, 8, {255, 255, 255, 255});
    ParticleSystemQuad* p = ParticleSystemQuad::create(plist("burst.plist", kBurst));
    p->setPosition(100, 20);
    scene_->addChild(p);
    EXPECT_EQ(logCount("particles:"), 0);
    // 40 particles over a 1 s life: 40 a second, for half a second.
    director()->advance(0.25);
    EXPECT_NEAR(p->getParticleCount(), 10, 2);
    EXPECT_TRUE(p->isActive());
    director()->advance(0.3);
    EXPECT_FALSE(p->isActive()) << "duration over";
    EXPECT_NEAR(p->getParticleCount(), 20, 2);
    // The first particles left upwards at 100 units a second: about 55 above the emitter.
    frame();
    EXPECT_EQ(screen(100, 20 + 54), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(screen(100, 20 - 10), (Rgba{0, 0, 0, 255})) << "nothing below the emitter";
    RefPtr<ParticleSystemQuad> keep(p);
    director()->advance(1.1);
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_EQ(p->getParent(), nullptr) << "removed itself once finished";
}

TEST_F(RenderResource, RadialEmitterStartsOnItsRadius) {
    solidPng("dot.png", 4, 4, {255, 255, 255, 255});
    ParticleSystemQuad* p = ParticleSystemQuad::create(plist(
        "ring.plist",
        "<key>duration</key><real>5</real><key>maxParticles</key><integer>30</integer>"
        "<key>emitterType</key><integer>1</integer><key>angle</key><real>0</real>"
        "<key>angleVariance</key><real>180</real><key>maxRadius</key><real>50</real>"
        "<key>minRadius</key><real>50</real><key>rotatePerSecond</key><real>0</real>"
        "<key>particleLifespan</key><real>3</real><key>startParticleSize</key><real>4</real>"
        "<key>finishParticleSize</key><real>-1</real><key>textureFileName</key><string>dot.png</string>"));
    p->setPosition(100, 75);
    p->setScale(0.5f);  // scales like any node: the ring shows at radius 25
    scene_->addChild(p);
    director()->advance(0.5);
    ASSERT_GT(p->getParticleCount(), 3);
    frame();
    int ringPixels = 0, inner = 0;
    for (int y = 30; y < 120; ++y)
        for (int x = 55; x < 145; ++x) {
            if (screen(x, y).r == 0) continue;
            float d = std::hypot(float(x) + 0.5f - 100.f, float(y) + 0.5f - 75.f);
            if (d > 21 && d < 29) ++ringPixels;
            if (d < 18) ++inner;
        }
    EXPECT_GT(ringPixels, 4);
    EXPECT_EQ(inner, 0);
    EXPECT_TRUE(p->isActive()) << "a 5 s burst still emits";
}

struct BadPlistCase {
    const char* name;
    std::string body;  // empty: no file at all
    const char* logText;
    bool finishes;  // an empty or finite system removes itself
};
void PrintTo(const BadPlistCase& c, std::ostream* os) { *os << c.name; }

class RenderResourceBadPlist : public RenderResource, public ::testing::WithParamInterface<BadPlistCase> {};

TEST_P(RenderResourceBadPlist, LogsAndGivesAUsableNode) {
    const BadPlistCase& c = GetParam();
    solidPng("dot.png", 8, 8, {255, 255, 255, 255});
    if (c.body == "<broken") {
        writeText("bad.plist", "<plist><dict><key>duration</key><real>1");
    } else if (!c.body.empty()) {
        plist("bad.plist", c.body);
    }
    ParticleSystemQuad* p = ParticleSystemQuad::create("bad.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_GE(logCount(c.logText), 1) << c.logText;
    p->setPosition(100, 75);
    p->setScale(2);
    scene_->addChild(p);
    RefPtr<ParticleSystemQuad> keep(p);
    director()->advance(3.0);
    if (c.finishes) {
        EXPECT_EQ(p->getParent(), nullptr) << "finished and removed itself";
    } else {
        EXPECT_EQ(p->getParent(), scene_);
        EXPECT_GT(p->getParticleCount(), 0) << "runs on with defaults";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderResourceBadPlist,
    ::testing::Values(
        BadPlistCase{"missing", "", "particles: cannot load bad.plist", true},
        BadPlistCase{"broken_xml", "<broken", "particles: cannot load bad.plist", true},
        BadPlistCase{"string_for_number",
                     "<key>duration</key><real>0.2</real><key>maxParticles</key><string>lots</string>"
                     "<key>particleLifespan</key><real>0.5</real>"
                     "<key>textureFileName</key><string>dot.png</string>",
                     "particles: bad.plist: maxParticles should be a number, found <string>", true},
        BadPlistCase{"number_for_string",
                     "<key>duration</key><real>0.2</real><key>maxParticles</key><integer>10</integer>"
                     "<key>particleLifespan</key><real>0.5</real>"
                     "<key>textureFileName</key><integer>7</integer>",
                     "particles: bad.plist: textureFileName should be a string, found <integer>", true},
        BadPlistCase{"garbage_number",
                     "<key>duration</key><real>soon</real><key>maxParticles</key><integer>10</integer>"
                     "<key>particleLifespan</key><real>0.5</real>",
                     "particles: bad.plist: duration is not a number", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderResource, WrongTypesFallBackToDefaults) {
    solidPng("dot.png", 8, 8, {255, 255, 255, 255});
    // speed is text: the default 0 keeps particles at the emitter.
    ParticleSystemQuad* p = ParticleSystemQuad::create(
        plist("slow.plist",
              "<key>duration</key><real>5</real><key>maxParticles</key><integer>20</integer>"
              "<key>speed</key><string>fast</string><key>particleLifespan</key><real>2</real>"
              "<key>startParticleSize</key><real>6</real>"
              "<key>textureFileName</key><string>dot.png</string>"));
    EXPECT_EQ(logCount("particles: slow.plist: speed should be a number"), 1);
    p->setPosition(100, 75);
    scene_->addChild(p);
    director()->advance(0.5);
    EXPECT_GT(p->getParticleCount(), 0);
    frame();
    EXPECT_GT(screen(100, 75).r, 200);
    EXPECT_EQ(screen(100, 90).r, 0) << "speed 0: nothing left the emitter";
}

// ---- menu

class RenderMenu : public RenderResource {
protected:
    void SetUp() override {
        RenderResource::SetUp();
        if (IsSkipped()) return;
        solidPng("n.png", 40, 20, {0, 255, 0, 255});
        solidPng("s.png", 40, 20, {255, 255, 0, 255});
        item_ = MenuItemImage::create("n.png", "s.png", [this](Ref* sender) {
            EXPECT_EQ(sender, item_);
            ++fired_;
        });
        Menu* menu = Menu::create(item_);
        menu->setPosition(0, 0);
        item_->setPosition(100, 75);  // box 80..120 x 65..85
        scene_->addChild(menu);
        frame();
    }
    void touch(TouchPhase phase, float x, float y) {
        director()->input().queueTouch(phase, 0, Vec2(x, y));
        frame();
    }
    MenuItemImage* item_ = nullptr;
    int fired_ = 0;
};

TEST_F(RenderMenu, FiresWhenTheTouchEndsOnTheItemItBeganOn) {
    EXPECT_EQ(screen(100, 75), (Rgba{0, 255, 0, 255}));
    touch(TouchPhase::Began, 90, 70);
    EXPECT_EQ(screen(100, 75), (Rgba{255, 255, 0, 255})) << "selected picture while pressed";
    touch(TouchPhase::Moved, 95, 72);
    touch(TouchPhase::Ended, 110, 80);
    EXPECT_EQ(fired_, 1);
    EXPECT_EQ(screen(100, 75), (Rgba{0, 255, 0, 255}));
}

TEST_F(RenderMenu, NoCallbackWhenTheTouchLeavesOrStartsElsewhere) {
    struct Path {
        Vec2 begin, end;
    } paths[] = {{{90, 70}, {150, 70}}, {{150, 70}, {100, 75}}, {{79, 75}, {100, 75}}};
    for (const Path& p : paths) {
        touch(TouchPhase::Began, p.begin.x, p.begin.y);
        touch(TouchPhase::Moved, p.end.x, p.end.y);
        touch(TouchPhase::Ended, p.end.x, p.end.y);
        EXPECT_EQ(screen(100, 75), (Rgba{0, 255, 0, 255}));
    }
    EXPECT_EQ(fired_, 0);
    item_->setEnabled(false);
    touch(TouchPhase::Began, 100, 75);
    touch(TouchPhase::Ended, 100, 75);
    EXPECT_EQ(fired_, 0) << "disabled items ignore touches";
}

// ---- frame animation

struct AnimateCase {
    const char* name;
    bool restore;
    const char* afterEnd;
};
void PrintTo(const AnimateCase& c, std::ostream* os) { *os << c.name; }

class RenderAnimate : public RenderResource, public ::testing::WithParamInterface<AnimateCase> {};

TEST_P(RenderAnimate, SwapsAfterTheDelayAndKeepsOrRestores) {
    solidPng("one.png", 10, 10, {255, 0, 0, 255});
    solidPng("two.png", 12, 12, {0, 0, 255, 255});
    Sprite* s = Sprite::create("one.png");
    scene_->addChild(s);
    s->runAction(Animate::create({"two.png"}, 0.5f, GetParam().restore));
    frame();
    EXPECT_EQ(s->getFileName(), "two.png");
    EXPECT_EQ(s->getContentSize(), Size(12, 12));
    director()->advance(0.3);
    EXPECT_EQ(s->getFileName(), "two.png") << "still within the delay";
    director()->advance(0.3);
    EXPECT_EQ(s->getFileName(), GetParam().afterEnd);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0);
}

INSTANTIATE_TEST_SUITE_P(Render, RenderAnimate,
                         ::testing::Values(AnimateCase{"last_frame_stays", false, "two.png"},
                                           AnimateCase{"original_restored", true, "one.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
