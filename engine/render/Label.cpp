#include "engine/render/Label.h"

namespace engine {

Label* Label::createWithTTF(const std::string& text, const std::string&, float, const Size&, TextHAlignment h,
                            TextVAlignment) {
    auto* l = new Label();
    l->text_ = text;
    l->h_ = h;
    l->autorelease();
    return l;
}
Label* Label::createWithBMFont(const std::string&, const std::string& text, TextHAlignment h) {
    return createWithTTF(text, "", 0, Size::ZERO, h, TextVAlignment::TOP);
}
Label::~Label() = default;
void Label::setString(const std::string& text) { text_ = text; }
void Label::setTextColor(const Color4B&) {}
void Label::draw(Renderer&, const AffineTransform&, uint8_t) {}
void Label::layout() {}

}  // namespace engine
