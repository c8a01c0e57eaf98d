#include "engine/render/Menu.h"

#include "engine/core/Director.h"
#include "engine/render/Sprite.h"

namespace engine {

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Callback cb) {
    auto* m = new MenuItemImage();
    m->init();
    m->setAnchorPoint({0.5f, 0.5f});
    m->normalFile_ = normal;
    m->cb_ = std::move(cb);
    m->normal_ = Sprite::create(normal);
    m->normal_->setAnchorPoint({0.f, 0.f});
    m->addChild(m->normal_);
    m->setContentSize(m->normal_->getContentSize());
    if (!selected.empty()) {
        m->selected_ = Sprite::create(selected);
        m->selected_->setAnchorPoint({0.f, 0.f});
        m->selected_->setVisible(false);
        m->addChild(m->selected_);
    }
    m->autorelease();
    return m;
}

void MenuItemImage::selected() {
    if (!selected_) return;
    selected_->setVisible(true);
    normal_->setVisible(false);
}

void MenuItemImage::unselected() {
    if (selected_) selected_->setVisible(false);
    normal_->setVisible(true);
}

void MenuItemImage::activate() {
    if (!enabled_ || !cb_) return;
    // The callback may remove the menu: keep the item alive until it returns.
    RefPtr<MenuItemImage> keep(this);
    Callback cb = cb_;
    cb(this);
}

// ---------------------------------------------------------------------------

Menu* Menu::create(std::vector<MenuItemImage*> items) {
    auto* m = new Menu();
    m->init();
    // A screen-sized node whose origin sits at the screen's centre: item
    // positions are offsets from the middle until the menu is moved.
    Size win = Director::getInstance()->getWinSize();
    m->setIgnoreAnchorPointForPosition(true);
    m->setAnchorPoint({0.5f, 0.5f});
    m->setContentSize(win);
    m->setPosition(win.width * 0.5f, win.height * 0.5f);
    for (auto* i : items)
        if (i) m->addChild(i);
    m->autorelease();
    return m;
}

MenuItemImage* Menu::itemFor(Touch* t) const {
    const auto& kids = getChildren();
    // Top-most (drawn last) first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 p = item->convertToNodeSpace(t->getLocation());
        const Size& s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(p)) return item;
    }
    return nullptr;
}

void Menu::onEnter() {
    Node::onEnter();
    if (listener_) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) {
        if (!enabled_ || !isVisible() || active_) return false;
        for (Node* n = getParent(); n; n = n->getParent())
            if (!n->isVisible()) return false;
        MenuItemImage* item = itemFor(t);
        if (!item) return false;
        active_ = item;
        active_->retain();
        active_->selected();
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t, Event*) {
        if (!active_) return;
        // Leaving the item shows it released; coming back shows it pressed.
        if (itemFor(t) == active_)
            active_->selected();
        else
            active_->unselected();
    };
    listener_->onTouchEnded = [this](Touch* t, Event*) {
        if (!active_) return;
        MenuItemImage* item = active_;
        active_ = nullptr;
        item->unselected();
        if (itemFor(t) == item) item->activate();
        item->release();
    };
    listener_->onTouchCancelled = [this](Touch*, Event*) {
        if (!active_) return;
        active_->unselected();
        active_->release();
        active_ = nullptr;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::onExit() {
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
        listener_ = nullptr;
    }
    if (active_) {
        active_->unselected();
        active_->release();
        active_ = nullptr;
    }
    Node::onExit();
}

}  // namespace engine
