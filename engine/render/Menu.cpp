#include "engine/render/Menu.h"

namespace engine {

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string&, Callback cb) {
    auto* m = new MenuItemImage();
    m->normalFile_ = normal;
    m->cb_ = std::move(cb);
    m->autorelease();
    return m;
}
void MenuItemImage::selected() {}
void MenuItemImage::unselected() {}
void MenuItemImage::activate() {
    if (cb_) cb_(this);
}

Menu* Menu::create(std::vector<MenuItemImage*> items) {
    auto* m = new Menu();
    for (auto* i : items)
        if (i) m->addChild(i);
    m->autorelease();
    return m;
}
void Menu::onEnter() { Node::onEnter(); }
void Menu::onExit() { Node::onExit(); }
MenuItemImage* Menu::itemFor(Touch*) const { return nullptr; }

}  // namespace engine
