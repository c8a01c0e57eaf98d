// The factory every engine object spells out by hand: make it, initialise
// it, park it in the autorelease pool. One that fails to initialise is
// freed at once and the caller gets null.
#pragma once

#include "engine/core/Node.h"

namespace engine {

// The end of every factory: a new object whose initialisation answered
// `initialised` goes to the autorelease pool, or is freed.
template <class T>
T* parkOrFree(T* object, bool initialised) {
    if (!initialised) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// For a node type with a plain init(), as the engine's own create()s.
template <class T>
T* create() {
    T* node = new T();
    return parkOrFree(node, node->init());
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
