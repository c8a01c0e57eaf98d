// A menu of image items: a touch that begins on an item and ends on it fires
// the item's callback. The menu claims (and swallows) touches that begin on an
// enabled item.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Touch.h"

namespace engine {

class Sprite;

class MenuItemImage : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback cb);
    const char* typeName() const override { return "MenuItemImage"; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void selected();
    void unselected();
    void activate();
    const std::string& getNormalFile() const { return normalFile_; }

private:
    Sprite* normal_ = nullptr;
    Sprite* selected_ = nullptr;
    std::string normalFile_;
    Callback cb_;
    bool enabled_ = true;
};

class Menu : public Node {
public:
    static Menu* create(std::vector<MenuItemImage*> items);
    template <class... I>
    static Menu* create(I*... items) {
        return create(std::vector<MenuItemImage*>{items...});
    }
    const char* typeName() const override { return "Menu"; }
    void onEnter() override;
    void onExit() override;
    void setEnabled(bool e) { enabled_ = e; }

private:
    MenuItemImage* itemFor(Touch* t) const;
    EventListenerTouchOneByOne* listener_ = nullptr;
    MenuItemImage* active_ = nullptr;
    bool enabled_ = true;
};

}  // namespace engine
