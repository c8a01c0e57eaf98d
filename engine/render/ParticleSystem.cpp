#include "engine/render/ParticleSystem.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#if defined(WIMBREL_RAPIDXML)
#include <rapidxml/rapidxml.hpp>
#else
#include <pugixml.hpp>
#endif

#include "engine/core/Director.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Redraw.h"
#include "engine/render/Texture.h"

namespace engine {

struct ParticleSystemQuad::Config {
    float duration = -1.f;  // -1: emits forever
    int maxParticles = 0;
    int emitterType = 0;  // 0 gravity, 1 radial
    float angle = 90.f, angleVar = 0.f;
    float speed = 0.f, speedVar = 0.f;
    Vec2 gravity;
    float life = 1.f, lifeVar = 0.f;
    float startSize = 0.f, startSizeVar = 0.f, endSize = -1.f, endSizeVar = 0.f;
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0}, endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
    Vec2 posVar;
    float radialAccel = 0.f, radialAccelVar = 0.f, tangentialAccel = 0.f, tangentialAccelVar = 0.f;
    float maxRadius = 0.f, maxRadiusVar = 0.f, minRadius = 0.f, minRadiusVar = 0.f;
    float rotatePerSecond = 0.f, rotatePerSecondVar = 0.f;
    float rotationStart = 0.f, rotationStartVar = 0.f, rotationEnd = 0.f, rotationEndVar = 0.f;
    BlendFunc blend;
    std::string texture;
    float emissionRate = 0.f;  // particles per second
};

namespace {

// A particle list is a few kilobytes of XML.
constexpr size_t kMaxParticleFileBytes = size_t(4) << 20;

// One plist <dict>'s entries: key -> (element name, its text).
using PlistEntries = std::map<std::string, std::pair<std::string, std::string>>;

#if defined(WIMBREL_RAPIDXML)
// The browser build reads the XML with header-only rapidxml.
bool readPlist(const std::string& path, PlistEntries& out, std::string& why) {
    // rapidxml parses in place: a string's buffer is writable and ends in a NUL.
    std::string text;
    if (const FileReadResult read = readWholeFile(path, text, kMaxParticleFileBytes); !read) {
        why = read.why;
        return false;
    }
    rapidxml::xml_document<> doc;
    try {
        doc.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        why = e.what();
        return false;
    }
    rapidxml::xml_node<>* plist = doc.first_node("plist");
    rapidxml::xml_node<>* dict = plist ? plist->first_node("dict") : nullptr;
    if (!dict) {
        why = "no <plist><dict>";
        return false;
    }
    for (auto* k = dict->first_node("key"); k; k = k->next_sibling("key")) {
        auto* v = k->next_sibling();
        if (v) out[k->value()] = {v->name(), v->value()};
    }
    return true;
}
#else
bool readPlist(const std::string& path, PlistEntries& out, std::string& why) {
    std::string text;
    if (const FileReadResult read = readWholeFile(path, text, kMaxParticleFileBytes); !read) {
        why = read.why;
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
    if (!r) {
        why = r.description();
        return false;
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        why = "no <plist><dict>";
        return false;
    }
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node v = k.next_sibling();
        if (v) out[k.text().get()] = {v.name(), v.text().get()};
    }
    return true;
}
#endif

class PlistDict {
public:
    PlistDict(const std::string& file, PlistEntries values, bool report)
        : file_(file), report_(report), values_(std::move(values)) {}

    float number(const char* key, float def) const {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        const std::string& type = it->second.first;
        if (type == "real" || type == "integer") {
            const char* s = it->second.second.c_str();
            char* end = nullptr;
            float v = std::strtof(s, &end);
            if (end != s && std::isfinite(v)) return v;
            if (report_)
                logError("particles: %s: %s is not a number (\"%s\"); using %g", file_.c_str(), key, s,
                         double(def));
            return def;
        }
        if (type == "true" || type == "false") return type == "true" ? 1.f : 0.f;
        if (report_)
            logError("particles: %s: %s should be a number, found <%s>; using %g", file_.c_str(), key,
                     type.c_str(), double(def));
        return def;
    }

    std::string text(const char* key) const {
        auto it = values_.find(key);
        if (it == values_.end()) return {};
        if (it->second.first != "string") {
            if (report_)
                logError("particles: %s: %s should be a string, found <%s>", file_.c_str(), key,
                         it->second.first.c_str());
            return {};
        }
        return it->second.second;
    }

private:
    std::string file_;
    bool report_;
    PlistEntries values_;
};

float var(float v) { return v == 0.f ? 0.f : v * Random::uniformFloat(-1.f, 1.f); }
float clamp01(float v) { return std::min(1.f, std::max(0.f, v)); }

// A blend factor as written; one no float-to-integer cast can hold reads as
// an unknown factor (casting it would be undefined).
uint32_t factor(float v) { return v >= 0.f && v < 65536.f ? uint32_t(v) : 0xFFFFFFFFu; }

// Premultiplied textures take GL_ONE where the designer wrote GL_SRC_ALPHA.
uint32_t sourceFactor(float v) {
    auto f = factor(v);
    return f == GL_SRC_ALPHA ? GL_ONE : f;
}

bool validFactor(uint32_t f) {
    switch (f) {
        case GL_ZERO:
        case GL_ONE:
        case GL_SRC_COLOR:
        case GL_ONE_MINUS_SRC_COLOR:
        case GL_SRC_ALPHA:
        case GL_ONE_MINUS_SRC_ALPHA:
        case GL_DST_ALPHA:
        case GL_ONE_MINUS_DST_ALPHA:
        case GL_DST_COLOR:
        case GL_ONE_MINUS_DST_COLOR:
            return true;
        default:
            return false;
    }
}

// What is wrong with a file is said when it is first read, not again by
// every burst made from it.
bool firstRead(const std::string& path) {
    static std::set<std::string> read;
    return read.insert(path).second;
}

// Bounds on what one file may ask for: the game's bursts are a fifth of a
// second of under 200 particles living about a second.
constexpr float kMaxDuration = 10.f;
constexpr float kMaxParticles = 2000.f;
constexpr float kMaxLifespan = 5.f;
// Bursts alive at once: fast drumming keeps a dozen going.
constexpr int kMaxLiveSystems = 64;
int gLiveSystems = 0;

bool parse(const std::string& file, ParticleSystemQuad::Config& c) {
    std::string path = TextureCache::fullPath(file);
    const bool report = firstRead(path);
    PlistEntries entries;
    std::string why;
    if (!readPlist(path, entries, why)) {
        if (report) logError("particles: cannot load %s: %s", file.c_str(), why.c_str());
        return false;
    }
    PlistDict d(file, std::move(entries), report);
    c.duration = d.number("duration", -1.f);
    // Clamped before the cast: 1e30 particles must not be undefined behaviour.
    const float asked = d.number("maxParticles", 0.f);
    c.maxParticles = int(std::clamp(asked, 0.f, kMaxParticles));
    const float askedLife = d.number("particleLifespan", 1.f);
    const float askedLifeVar = d.number("particleLifespanVariance", 0.f);
    const bool overBounds =
        asked > kMaxParticles || askedLife > kMaxLifespan || std::fabs(askedLifeVar) > kMaxLifespan;
    c.emitterType = int(std::clamp(d.number("emitterType", 0.f), -1.f, 2.f)) == 1 ? 1 : 0;
    c.angle = d.number("angle", 90.f);
    c.angleVar = d.number("angleVariance", 0.f);
    c.speed = d.number("speed", 0.f);
    c.speedVar = d.number("speedVariance", 0.f);
    c.gravity = {d.number("gravityx", 0.f), d.number("gravityy", 0.f)};
    c.life = std::clamp(askedLife, 0.f, kMaxLifespan);
    c.lifeVar = std::clamp(askedLifeVar, -kMaxLifespan, kMaxLifespan);
    c.startSize = d.number("startParticleSize", 0.f);
    c.startSizeVar = d.number("startParticleSizeVariance", 0.f);
    c.endSize = d.number("finishParticleSize", -1.f);
    c.endSizeVar = d.number("finishParticleSizeVariance", 0.f);
    auto colour = [&](const char* prefix, Color4F def) {
        std::string p = prefix;
        return Color4F(d.number((p + "Red").c_str(), def.r), d.number((p + "Green").c_str(), def.g),
                       d.number((p + "Blue").c_str(), def.b), d.number((p + "Alpha").c_str(), def.a));
    };
    c.startColor = colour("startColor", {1, 1, 1, 1});
    c.startColorVar = colour("startColorVariance", {0, 0, 0, 0});
    c.endColor = colour("finishColor", {1, 1, 1, 0});
    c.endColorVar = colour("finishColorVariance", {0, 0, 0, 0});
    c.posVar = {d.number("sourcePositionVariancex", 0.f), d.number("sourcePositionVariancey", 0.f)};
    c.radialAccel = d.number("radialAcceleration", 0.f);
    c.radialAccelVar = d.number("radialAccelVariance", 0.f);
    c.tangentialAccel = d.number("tangentialAcceleration", 0.f);
    c.tangentialAccelVar = d.number("tangentialAccelVariance", 0.f);
    c.maxRadius = d.number("maxRadius", 0.f);
    c.maxRadiusVar = d.number("maxRadiusVariance", 0.f);
    c.minRadius = d.number("minRadius", 0.f);
    c.minRadiusVar = d.number("minRadiusVariance", 0.f);
    c.rotatePerSecond = d.number("rotatePerSecond", 0.f);
    c.rotatePerSecondVar = d.number("rotatePerSecondVariance", 0.f);
    c.rotationStart = d.number("rotationStart", 0.f);
    c.rotationStartVar = d.number("rotationStartVariance", 0.f);
    c.rotationEnd = d.number("rotationEnd", 0.f);
    c.rotationEndVar = d.number("rotationEndVariance", 0.f);
    uint32_t src = sourceFactor(d.number("blendFuncSource", GL_ONE));
    uint32_t dst = factor(d.number("blendFuncDestination", GL_ONE_MINUS_SRC_ALPHA));
    if (!validFactor(src) || !validFactor(dst)) {
        if (report)
            logError("particles: %s: blend factors %u/%u unknown; using premultiplied alpha", file.c_str(),
                     src, dst);
        src = GL_ONE;
        dst = GL_ONE_MINUS_SRC_ALPHA;
    }
    c.blend = {src, dst};
    c.texture = d.text("textureFileName");
    c.emissionRate = c.life > 0.f ? float(c.maxParticles) / c.life : 0.f;
    // Every burst the game makes must end, or each tap would leave one behind.
    if (!(c.duration > 0.f && c.duration <= kMaxDuration)) {
        if (report)
            logError("particles: cannot load %s: duration %g is not a burst's (above 0, at most %g s)",
                     file.c_str(), double(c.duration), double(kMaxDuration));
        return false;
    }
    if (report && overBounds)
        logError(
            "particles: %s: %g particles living %g s is more than a burst may hold; using at most %g living "
            "%g s",
            file.c_str(), double(asked), double(askedLife), double(kMaxParticles), double(kMaxLifespan));
    return true;
}

// A soft white dot for systems that name no picture.
Texture2D* defaultTexture() {
    static uint64_t generation = 0;
    static Texture2D* tex = nullptr;
    if (tex && generation == Renderer::contextGeneration()) return tex;
    // The old one belongs to another context: releasing it frees no GL name.
    if (tex) tex->release();
    generation = Renderer::contextGeneration();
    tex = [] {
        Image img;
        img.width = img.height = 16;
        img.rgba.resize(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                float dx = (float(x) + 0.5f - 8.f) / 8.f, dy = (float(y) + 0.5f - 8.f) / 8.f;
                float a = clamp01(1.f - std::sqrt(dx * dx + dy * dy));
                uint8_t* p = &img.rgba[size_t(y * 16 + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(a * 255.f);
            }
        Texture2D* t = Texture2D::createWithImage(img);
        t->retain();
        return t;
    }();
    return tex;
}

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* p = new ParticleSystemQuad();
    p->init();
    p->setAnchorPoint({0.5f, 0.5f});
    p->file_ = plistFile;
    p->cfg_ = new Config();
    ++gLiveSystems;
    bool tooMany = gLiveSystems > kMaxLiveSystems;
    if (tooMany) {
        static bool said = false;
        if (!said)
            logError("particles: %d bursts alive at once; %s and later ones are not shown until some end",
                     kMaxLiveSystems, plistFile.c_str());
        said = true;
    }
    if (tooMany || !parse(plistFile, *p->cfg_)) {
        // Nothing to show: an empty system that finishes at once.
        *p->cfg_ = Config();
        p->cfg_->duration = 0.f;
    }
    if (p->cfg_->maxParticles > 0) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        if (!p->cfg_->texture.empty() && cache) {
            p->tex_ = cache->addImage(p->cfg_->texture);
        } else {
            if (p->cfg_->texture.empty())
                logWarning("particles: %s names no textureFileName; using a plain dot", plistFile.c_str());
            p->tex_ = defaultTexture();
        }
        p->tex_->retain();
        p->particles_.reserve(size_t(std::min(p->cfg_->maxParticles, 4096)));
    }
    p->autorelease();
    return p;
}

void ParticleSystemQuad::reloadPictures() {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!tex_ || !cfg_ || cfg_->texture.empty() || !cache) return;  // the plain dot has one size
    Texture2D* t = cache->addImage(cfg_->texture);
    t->retain();
    tex_->release();
    tex_ = t;
}

ParticleSystemQuad::~ParticleSystemQuad() {
    --gLiveSystems;
    if (tex_) tex_->release();
    delete cfg_;
}

void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

namespace {

void spawn(const ParticleSystemQuad::Config& c, ParticleSystemQuad::Particle& p) {
    p.timeToLive = std::max(0.f, c.life + var(c.lifeVar));
    p.pos = {var(c.posVar.x), var(c.posVar.y)};
    p.startPos = {0, 0};
    Color4F s(
        clamp01(c.startColor.r + var(c.startColorVar.r)), clamp01(c.startColor.g + var(c.startColorVar.g)),
        clamp01(c.startColor.b + var(c.startColorVar.b)), clamp01(c.startColor.a + var(c.startColorVar.a)));
    Color4F e(clamp01(c.endColor.r + var(c.endColorVar.r)), clamp01(c.endColor.g + var(c.endColorVar.g)),
              clamp01(c.endColor.b + var(c.endColorVar.b)), clamp01(c.endColor.a + var(c.endColorVar.a)));
    float inv = p.timeToLive > 0.f ? 1.f / p.timeToLive : 0.f;
    p.r = s.r;
    p.g = s.g;
    p.b = s.b;
    p.a = s.a;
    p.dr = (e.r - s.r) * inv;
    p.dg = (e.g - s.g) * inv;
    p.db = (e.b - s.b) * inv;
    p.da = (e.a - s.a) * inv;
    float startSize = std::max(0.f, c.startSize + var(c.startSizeVar));
    p.size = startSize;
    // -1 keeps the start size.
    if (c.endSize < 0.f) {
        p.deltaSize = 0.f;
    } else {
        p.deltaSize = (std::max(0.f, c.endSize + var(c.endSizeVar)) - startSize) * inv;
    }
    float rotStart = c.rotationStart + var(c.rotationStartVar);
    float rotEnd = c.rotationEnd + var(c.rotationEndVar);
    p.rotation = rotStart;
    p.deltaRotation = (rotEnd - rotStart) * inv;

    float a = (c.angle + var(c.angleVar)) * float(M_PI) / 180.f;
    if (c.emitterType == 0) {
        float speed = c.speed + var(c.speedVar);
        p.dir = {std::cos(a) * speed, std::sin(a) * speed};
        p.radialAccel = c.radialAccel + var(c.radialAccelVar);
        p.tangentialAccel = c.tangentialAccel + var(c.tangentialAccelVar);
    } else {
        float startRadius = c.maxRadius + var(c.maxRadiusVar);
        float endRadius = c.minRadius + var(c.minRadiusVar);
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = a;
        p.degreesPerSecond = (c.rotatePerSecond + var(c.rotatePerSecondVar)) * float(M_PI) / 180.f;
        p.pos = {-std::cos(a) * startRadius, -std::sin(a) * startRadius};
    }
}

void step(const ParticleSystemQuad::Config& c, ParticleSystemQuad::Particle& p, float dt) {
    if (c.emitterType == 0) {
        Vec2 radial;
        float len = p.pos.length();
        if (len > 0.f) radial = p.pos / len;
        Vec2 tangential(-radial.y, radial.x);
        Vec2 acc = radial * p.radialAccel + tangential * p.tangentialAccel + c.gravity;
        p.dir += acc * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
    }
    p.r += p.dr * dt;
    p.g += p.dg * dt;
    p.b += p.db * dt;
    p.a += p.da * dt;
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

}  // namespace

void ParticleSystemQuad::update(float dt) {
    if (!std::isfinite(dt) || dt < 0.f) dt = 0.f;
    const Config& c = *cfg_;
    if (active_) {
        if (c.emissionRate > 0.f) {
            const float every = 1.f / c.emissionRate;
            if (int(particles_.size()) < c.maxParticles) emitCounter_ += dt;
            while (int(particles_.size()) < c.maxParticles && emitCounter_ > every) {
                particles_.emplace_back();
                spawn(c, particles_.back());
                emitCounter_ -= every;
            }
            // A burst bigger than the frame allows: the rest waits, never piles up.
            emitCounter_ = std::min(emitCounter_, every * float(c.maxParticles));
        }
        elapsed_ += dt;
        if (c.duration >= 0.f && elapsed_ >= c.duration) active_ = false;
    }
    // Particles on screen move every frame, and the last one leaving changes
    // the picture too (emission only adds: those before it are still here).
    if (!particles_.empty()) markRedraw();
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0.f) {
            step(c, p, dt);
            ++i;
        } else {
            p = particles_.back();
            particles_.pop_back();
        }
    }
    if (!active_ && particles_.empty() && autoRemove_ && getParent()) {
        unscheduleUpdate();
        removeFromParent();
    }
}

void ParticleSystemQuad::draw(Renderer& renderer, const AffineTransform& transform,
                              uint8_t displayedOpacity) {
    if (particles_.empty() || !tex_ || displayedOpacity == 0) return;
    const float op = float(displayedOpacity) / 255.f;
    std::vector<Quad> quads;
    quads.reserve(particles_.size());
    for (const Particle& p : particles_) {
        float a = clamp01(p.a) * op;
        auto ch = [&](float v) { return uint8_t(std::lround(clamp01(v) * a * 255.f)); };
        Color4B col(ch(p.r), ch(p.g), ch(p.b), uint8_t(std::lround(a * 255.f)));
        float h = p.size * 0.5f;
        Vec2 corners[4] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
        if (p.rotation != 0.f) {
            // Clockwise degrees, like node rotation.
            float r = -p.rotation * float(M_PI) / 180.f;
            float cr = std::cos(r), sr = std::sin(r);
            for (Vec2& v : corners) v = {v.x * cr - v.y * sr, v.x * sr + v.y * cr};
        }
        Quad q;
        q.bl = {transform.apply(p.pos + corners[0]), col, 0, 1};
        q.br = {transform.apply(p.pos + corners[1]), col, 1, 1};
        q.tl = {transform.apply(p.pos + corners[2]), col, 0, 0};
        q.tr = {transform.apply(p.pos + corners[3]), col, 1, 0};
        quads.push_back(q);
    }
    renderer.addQuads(globalZ_, tex_, cfg_->blend, Shader::Textured, quads.data(), quads.size());
}

}  // namespace engine
