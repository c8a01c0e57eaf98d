// A textured quad the size of its picture, anchored at its centre.
#pragma once

#include <string>

#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Redraw.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;

class Sprite : public Node {
public:
    // Never null: a missing file gives the magenta placeholder.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* tex);
    static Sprite* create();  // empty, no texture
    ~Sprite() override;
    const char* typeName() const override { return "Sprite"; }

    // Changes the picture; the content size follows it.
    void setTexture(const std::string& file);
    void setTexture(Texture2D* tex);
    Texture2D* getTexture() const { return texture_; }
    const std::string& getFileName() const { return file_; }
    void setFlippedX(bool f) { setAndMark(flipX_, f); }
    void setFlippedY(bool f) { setAndMark(flipY_, f); }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    void setBlendFunc(const BlendFunc& b) {
        blend_ = b;
        markRedraw();
    }
    const BlendFunc& getBlendFunc() const { return blend_; }
    // Sub-rectangle of the texture in pixels (atlas regions); default whole texture.
    void setTextureRect(const Rect& r);
    const Rect& getTextureRect() const { return rect_; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity) override;
    // A sprite made from a file takes it again; one given a texture keeps it.
    void reloadPictures() override;

protected:
    Texture2D* texture_ = nullptr;  // retained
    std::string file_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
};

// Shows a sequence of pictures on a sprite, `delay` seconds each. With one
// frame it is a timed picture swap. restoreOriginal puts the first picture
// back at the end; otherwise the last frame stays.
class Animate : public ActionInterval {
public:
    static Animate* create(std::vector<std::string> frames, float delayPerUnit, bool restoreOriginal);
    Action* clone() const override;
    void startWithTarget(Node* t) override;
    void update(float p) override;
    void stop() override;

protected:
    std::vector<std::string> frames_;
    float delay_ = 0.1f;
    bool restore_ = false;
    std::string original_;
    int shown_ = -1;
};

}  // namespace engine
