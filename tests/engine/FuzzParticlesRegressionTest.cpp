// Particle files with numbers no integer holds, and bad files made into
// many systems: found while fuzzing the plist reader (fuzz/FuzzParticles.cpp).
// Casting such numbers was undefined behaviour; a bad file was reported by
// every burst made from it.
#include <ostream>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;
using rendertest::logCount;

namespace {

std::string plistWith(const std::string& entries) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>duration</key><real>1</real><key>particleLifespan</key><real>1</real>"
           "<key>startParticleSize</key><real>4</real><key>textureFileName</key><string>dot.png</string>" +
           entries + "</dict></plist>";
}

struct PlistCase {
    const char* name;
    const char* entries;
    int maxCount;           // particles after a quarter second, at most
    int minCount;           // and at least
    const char* errorLine;  // "" for none
};
void PrintTo(const PlistCase& c, std::ostream* os) { *os << c.name; }

std::string plistCaseName(const ::testing::TestParamInfo<PlistCase>& i) { return i.param.name; }

class FuzzParticlesRegression : public rendertest::RenderFixture,
                                public ::testing::WithParamInterface<PlistCase> {};

TEST_P(FuzzParticlesRegression, OutOfRangeNumbersAreClampedOrRefused) {
    const PlistCase& c = GetParam();
    solidPng("dot.png", 4, 4, {255, 255, 255, 255});
    writeText("case.plist", plistWith(c.entries));
    ParticleSystemQuad* p = ParticleSystemQuad::create("case.plist");
    RefPtr<ParticleSystemQuad> keep(p);
    scene_->addChild(p);
    director()->advance(0.25);
    EXPECT_LE(p->getParticleCount(), c.maxCount);
    EXPECT_GE(p->getParticleCount(), c.minCount);
    if (*c.errorLine) {
        EXPECT_EQ(logCount(c.errorLine), 1);
    } else {
        EXPECT_EQ(logCount("particles:"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FuzzParticlesRegression,
    ::testing::Values(
        PlistCase{"HugeMaxParticles", "<key>maxParticles</key><real>1e30</real>", 2000, 400,
                  "more than a burst may hold"},
        PlistCase{"NegativeMaxParticles", "<key>maxParticles</key><real>-1e30</real>", 0, 0, ""},
        PlistCase{"HugeEmitterType",
                  "<key>maxParticles</key><integer>10</integer><key>emitterType</key><real>1e30</real>", 10,
                  1, ""},
        PlistCase{"NegativeBlendSource",
                  "<key>maxParticles</key><integer>10</integer><key>blendFuncSource</key><real>-1</real>", 10,
                  1, "blend factors"},
        PlistCase{
            "HugeBlendDestination",
            "<key>maxParticles</key><integer>10</integer><key>blendFuncDestination</key><real>1e20</real>",
            10, 1, "blend factors"}),
    plistCaseName);

// A burst is made on every press; what is wrong with its file is said once.
TEST_F(FuzzParticlesRegression, ABadFileIsReportedOnceHoweverManySystemsUseIt) {
    writeText("broken.plist", "<plist><dict><key>maxParticles</key><string>many</string></dict></plist>");
    for (int i = 0; i < 5; ++i) {
        scene_->addChild(ParticleSystemQuad::create("broken.plist"));
        scene_->addChild(ParticleSystemQuad::create("absent.plist"));
    }
    frame();
    EXPECT_EQ(logCount("particles: broken.plist: maxParticles should be a number"), 1);
    EXPECT_EQ(logCount("particles: cannot load absent.plist"), 1);
}

// Drumming faster than bursts end: past 64 alive at once a new burst shows
// nothing and removes itself, with one line; once they end, bursts show again.
TEST_F(FuzzParticlesRegression, BurstsAliveAtOnceAreBounded) {
    solidPng("dot.png", 4, 4, {255, 255, 255, 255});
    writeText("burst.plist", plistWith("<key>maxParticles</key><integer>10</integer>"));
    std::vector<RefPtr<ParticleSystemQuad>> bursts;
    for (int i = 0; i < 70; ++i) {
        ParticleSystemQuad* p = ParticleSystemQuad::create("burst.plist");
        p->setAutoRemoveOnFinish(true);
        scene_->addChild(p);
        bursts.emplace_back(p);
    }
    director()->advance(0.25);
    int showing = 0;
    for (const auto& p : bursts) showing += p->getParticleCount() > 0;
    EXPECT_EQ(showing, 64);
    EXPECT_EQ(logCount("bursts alive at once"), 1);
    // Every burst lasts a second and its particles about as long.
    director()->advance(3.0);
    for (const auto& p : bursts) EXPECT_EQ(p->getParent(), nullptr);
    bursts.clear();
    ParticleSystemQuad* again = ParticleSystemQuad::create("burst.plist");
    RefPtr<ParticleSystemQuad> keep(again);
    scene_->addChild(again);
    director()->advance(0.25);
    EXPECT_GT(again->getParticleCount(), 0) << "room again once the others ended";
}

}  // namespace
