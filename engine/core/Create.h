// The factory every node type spells out by hand, for types that have a
// plain init(): make it, initialise it, park it in the autorelease pool.
// A node that fails to initialise is freed and the caller gets null.
#pragma once

#include "engine/core/Node.h"

namespace engine {

template <class T>
T* create() {
    T* node = new T();
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

// A new scene holding a new T, for a screen that lives alone in its scene.
// A T that fails to initialise leaves the scene empty.
template <class T>
Scene* createSceneWith() {
    Scene* scene = Scene::create();
    if (T* layer = create<T>()) scene->addChild(layer);
    return scene;
}

}  // namespace engine
