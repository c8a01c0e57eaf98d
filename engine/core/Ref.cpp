#include "engine/core/Ref.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
int64_t gLiveObjects = 0;

std::vector<Ref*>& poolObjects() {
    static std::vector<Ref*> objects;
    return objects;
}
}  // namespace

Ref::Ref() { ++gLiveObjects; }

Ref::~Ref() { --gLiveObjects; }

void Ref::release() {
    if (refCount_ == 0) {
        // An extra release is a bug elsewhere; report it rather than free twice.
        reportAssert("Ref::release", "reference count already zero");
        return;
    }
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

int64_t Ref::liveObjects() { return gLiveObjects; }

void AutoreleasePool::add(Ref* r) {
    if (r) poolObjects().push_back(r);
}

void AutoreleasePool::drain() {
    // Releasing may park more objects (a node's children); keep going until
    // nothing is left so a drain really leaves the pool empty.
    std::vector<Ref*> batch;
    while (!poolObjects().empty()) {
        batch.swap(poolObjects());
        for (Ref* r : batch) r->release();
        batch.clear();
    }
}

size_t AutoreleasePool::pending() { return poolObjects().size(); }

}  // namespace engine
