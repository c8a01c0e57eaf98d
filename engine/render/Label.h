// Text labels: TrueType through FreeType (a glyph atlas per font and size,
// made once) and bitmap fonts in the AngelCode BMFont text format. Labels are
// anchored at their centre; setString updates the content size.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    // Never null: a missing font logs once and draws nothing (content size 0).
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment h = TextHAlignment::LEFT,
                                TextVAlignment v = TextVAlignment::TOP);
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment h = TextHAlignment::LEFT);
    ~Label() override;
    const char* typeName() const override { return "Label"; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(const Color4B& c);
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity) override;
    // The font again, at the density now chosen; the label keeps its size.
    void reloadPictures() override;

    struct Font;  // implementation detail
    // The font cache lets go of every font (and so of their pictures); labels
    // keep theirs. The director does this as it goes, with its GL context.
    static void releaseFonts();

private:
    void layout();
    std::string text_;
    std::shared_ptr<Font> font_;  // shared with the font cache
    std::string fontFile_;        // as created, for reloadPictures
    float ttfSize_ = 0;           // 0 for a bitmap font
    TextHAlignment h_ = TextHAlignment::LEFT;
    TextVAlignment v_ = TextVAlignment::TOP;
    std::vector<Quad> quads_;     // in label space
    std::vector<int> quadPages_;  // font page of each quad
    std::vector<Quad> scratch_;   // world-space copies, reused per draw
    Texture2D* tex_ = nullptr;
    Shader shader_ = Shader::Textured;
    Color4B textColor_;
    Size fixed_;  // dimensions asked for; zero means fit the text
};

}  // namespace engine
