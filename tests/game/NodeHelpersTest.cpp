// The node builders and the three custom timed actions.
#include <cmath>
#include <ostream>

#include "GameFixture.h"
#include "NodeHelpers.h"

using engine::JournalEvent;
using engine::Vec2;

using NodeHelpersTest = GameFixture;

TEST_F(NodeHelpersTest, CreateSpritePlacesAddsAndTags) {
    expectErrorLine("createSprite: parent is null");
    engine::Layer* layer = startEmptyScene();
    engine::Sprite* s = createSprite(layer, "btn_rate.png", Vec2(637.25f, 517.984f), 3, 7);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getParent(), layer);
    EXPECT_EQ(s->getFileName(), "btn_rate.png");
    EXPECT_EQ(s->getPosition(), Vec2(637.25f, 517.984f));
    EXPECT_EQ(s->getTag(), 3);
    EXPECT_EQ(s->getLocalZOrder(), 7);
    EXPECT_EQ(layer->getChildByTag(3), s);

    EXPECT_EQ(createSprite(nullptr, "btn_rate.png", Vec2(), 0, 0), nullptr);
    EXPECT_TRUE(logContains("parent is null"));
}

TEST_F(NodeHelpersTest, CreateLabelWithTTFSetsTextColourTagAndZ) {
    expectErrorLine("createLabelWithTTF: parent is null");
    engine::Layer* layer = startEmptyScene();
    engine::Label* l = createLabelWithTTF(layer, "LOADING...", "ARLRDBD.TTF", Vec2(512.f, 80.f), 70.f,
                                          engine::Color3B(10, 20, 30), 4, 999);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getParent(), layer);
    EXPECT_EQ(l->getString(), "LOADING...");
    EXPECT_EQ(l->getPosition(), Vec2(512.f, 80.f));
    EXPECT_EQ(l->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(l->getTag(), 4);
    EXPECT_EQ(l->getLocalZOrder(), 999);
    EXPECT_EQ(createLabelWithTTF(nullptr, "x", "ARLRDBD.TTF", Vec2(), 10.f, engine::Color3B::WHITE, 0, 0),
              nullptr);
}

TEST_F(NodeHelpersTest, SoundActionFillsExactlyItsSlot) {
    expectErrorLine("audio: missing file");
    engine::Layer* layer = startEmptyScene();
    // A long recording in a 1.1 s slot, then a short one: the second starts
    // when the first slot ends, whatever the first file's length.
    // Held: the sequence lets go of its actions once it is done.
    engine::RefPtr<SoundAction> first = SoundAction::create("praise_1.mp3", 1.1f, 0);
    SoundAction* second = SoundAction::create("g6_tap_3.mp3", 0.5f, 0);
    ASSERT_NE(first.get(), nullptr);
    const double t0 = now();
    layer->runAction(engine::Sequence::create(first.get(), second));
    advance(2.0);

    auto effects = eventsSince(t0, "effect");
    auto stops = eventsSince(t0, "stop-effect");
    ASSERT_EQ(effects.size(), 2u);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(effects[0].getString("file"), "praise_1.mp3");
    EXPECT_EQ(effects[1].getString("file"), "g6_tap_3.mp3");
    for (const JournalEvent& e : effects) {
        EXPECT_FALSE(e.getBool("loop", true));
        EXPECT_DOUBLE_EQ(e.getNumber("pitch"), 1.0);
        EXPECT_DOUBLE_EQ(e.getNumber("pan", 9), 0.0);
        EXPECT_DOUBLE_EQ(e.getNumber("gain"), 1.0);
    }
    // Each slot's stop names its own effect's handle.
    EXPECT_EQ(stops[0].getNumber("handle"), effects[0].getNumber("handle"));
    EXPECT_EQ(stops[1].getNumber("handle"), effects[1].getNumber("handle"));
    EXPECT_EQ(first->getID(), unsigned(effects[0].getNumber("handle")));
    EXPECT_NEAR(stops[0].t - effects[0].t, 1.1, kFrame + 1e-9);
    EXPECT_NEAR(effects[1].t, stops[0].t, kFrame + 1e-9);
    EXPECT_NEAR(stops[1].t - effects[1].t, 0.5, kFrame + 1e-9);
}

TEST_F(NodeHelpersTest, SoundActionLoopFlagAndEarlyStop) {
    engine::Layer* layer = startEmptyScene();
    const struct {
        int flag;
        bool loops;
    } cases[] = {{0, false}, {1, true}, {-3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        engine::Journal::clear();
        SoundAction* a = SoundAction::create("bg.mp3", 3.0f, c.flag);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getIDD(), c.flag);
        EXPECT_EQ(a->getFileName(), "bg.mp3");
        EXPECT_EQ(a->getID(), 0u);  // nothing played yet
        layer->runAction(a);
        frames(3);
        auto effects = events("effect");
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0].getBool("loop", !c.loops), c.loops);
        EXPECT_TRUE(events("stop-effect").empty());
        // Removed before its slot ends: the sound stops with it.
        layer->stopAllActions();
        auto stops = events("stop-effect");
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0].getNumber("handle"), effects[0].getNumber("handle"));
    }
}

TEST_F(NodeHelpersTest, CopiesCarryTheValues) {
    startEmptyScene();
    SoundAction* s = SoundAction::create("a.mp3", 1.58f, 2);
    for (engine::Action* copy : {s->clone(), s->reverse()}) {
        auto* c = dynamic_cast<SoundAction*>(copy);
        ASSERT_NE(c, nullptr);
        EXPECT_NE(c, s);
        EXPECT_EQ(c->getFileName(), "a.mp3");
        EXPECT_FLOAT_EQ(c->getDuration(), 1.58f);
        EXPECT_EQ(c->getIDD(), 2);
    }
    ImageChangeAction* i = ImageChangeAction::create("key_2.png", 0.3f);
    auto* ic = dynamic_cast<ImageChangeAction*>(i->clone());
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(ic->getFileName(), "key_2.png");
    EXPECT_FLOAT_EQ(ic->getDuration(), 0.3f);
    EXPECT_EQ(i->reverse(), nullptr);

    FShake* f = FShake::actionWithDuration(1.0f, 4.f, 6.f);
    auto* fc = dynamic_cast<FShake*>(f->clone());
    ASSERT_NE(fc, nullptr);
    EXPECT_FLOAT_EQ(fc->getDuration(), 1.0f);
    EXPECT_FLOAT_EQ(fc->getStrengthX(), 4.f);
    EXPECT_FLOAT_EQ(fc->getStrengthY(), 6.f);
    EXPECT_EQ(fc->getAppliedOffset(), Vec2(0.f, 0.f));
    EXPECT_EQ(f->reverse(), nullptr);
    FShake* same = FShake::actionWithDuration(1.0f, 10.f);
    EXPECT_FLOAT_EQ(same->getStrengthX(), 10.f);
    EXPECT_FLOAT_EQ(same->getStrengthY(), 10.f);
}

TEST_F(NodeHelpersTest, ImageChangeSwapsThePictureWhenItsSlotEnds) {
    engine::Layer* layer = startEmptyScene();
    engine::Sprite* key = createSprite(layer, "bg.png", Vec2(100, 100), 0, 0);
    ImageChangeAction* change = ImageChangeAction::create("title_1.png", 0.1f);
    key->runAction(engine::Sequence::create(change, engine::DelayTime::create(1.f)));
    advance(0.1 - kFrame - 1e-6);
    EXPECT_EQ(key->getFileName(), "bg.png");
    advance(2 * kFrame);
    EXPECT_EQ(key->getFileName(), "title_1.png");
    advance(1.0);
    EXPECT_EQ(key->getFileName(), "title_1.png");  // and keeps it
}

TEST_F(NodeHelpersTest, StoppingImageChangeEarlyStillSwaps) {
    engine::Layer* layer = startEmptyScene();
    engine::Sprite* key = createSprite(layer, "bg.png", Vec2(100, 100), 0, 0);
    ImageChangeAction* change = ImageChangeAction::create("title_1.png", 0.5f);
    key->runAction(change);
    advance(0.2);
    key->stopAction(change);
    EXPECT_EQ(key->getFileName(), "bg.png");
    advance(0.4);
    EXPECT_EQ(key->getFileName(), "title_1.png");
}

struct ShakeCase {
    float strengthX, strengthY;
};
void PrintTo(const ShakeCase& c, std::ostream* os) {
    *os << "strength " << c.strengthX << " x " << c.strengthY;
}

class FShakeTest : public GameFixture, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(FShakeTest, StaysWithinStrengthAndComesBack) {
    const ShakeCase c = GetParam();
    engine::Layer* layer = startEmptyScene();
    engine::Sprite* gate = createSprite(layer, "bg_check.png", Vec2(512, 384), 0, 0);
    gate->runAction(FShake::actionWithDuration(1.0f, c.strengthX, c.strengthY));
    bool movedX = false, movedY = false;
    for (int i = 0; i < 59; ++i) {
        frames(1);
        const Vec2 p = gate->getPosition();
        EXPECT_GE(p.x, 512.f - c.strengthX);
        EXPECT_LT(p.x, 512.f + c.strengthX + (c.strengthX == 0.f ? 1e-3f : 0.f));
        EXPECT_GE(p.y, 384.f - c.strengthY);
        EXPECT_LT(p.y, 384.f + c.strengthY + (c.strengthY == 0.f ? 1e-3f : 0.f));
        movedX = movedX || p.x != 512.f;
        movedY = movedY || p.y != 384.f;
    }
    EXPECT_EQ(movedX, c.strengthX > 0.f);
    EXPECT_EQ(movedY, c.strengthY > 0.f);
    frames(3);
    EXPECT_EQ(gate->getNumberOfRunningActions(), 0);
    EXPECT_NEAR(gate->getPositionX(), 512.f, 1e-3f);
    EXPECT_NEAR(gate->getPositionY(), 384.f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Strengths, FShakeTest,
                         ::testing::Values(ShakeCase{10.f, 10.f}, ShakeCase{0.f, 0.f}, ShakeCase{0.f, 5.f},
                                           ShakeCase{25.f, 1.f}),
                         [](const auto& info) {
                             return "x" + std::to_string(int(info.param.strengthX)) + "_y" +
                                    std::to_string(int(info.param.strengthY));
                         });

TEST_F(NodeHelpersTest, FShakeKeepsWhatOthersMovedMeanwhile) {
    engine::Layer* layer = startEmptyScene();
    engine::Sprite* gate = createSprite(layer, "bg_check.png", Vec2(512, 384), 0, 0);
    gate->runAction(FShake::actionWithDuration(1.0f, 10.f));
    gate->runAction(engine::MoveBy::create(0.5f, Vec2(100.f, -50.f)));
    advance(1.2);
    EXPECT_NEAR(gate->getPositionX(), 612.f, 1e-2f);
    EXPECT_NEAR(gate->getPositionY(), 334.f, 1e-2f);
}
