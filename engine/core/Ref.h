// Intrusive reference counting.
//
// Factories (`X::create(...)`) return an object with no owner: it is parked in
// the autorelease pool, which the director drains at the end of every frame.
// Whoever keeps it (a parent node, the action manager, a RefPtr) retains it.
// Game code never calls retain/release by hand; RefPtr is for the rare
// long-lived handle (a shared render target, a test fixture).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    // Deletes the object when the count reaches zero.
    void release();
    // Puts the object into the current autorelease pool (one pending release).
    Ref* autorelease();
    uint32_t getReferenceCount() const { return refCount_; }

    // Number of Ref objects alive in the process; tests use it to find leaks.
    static int64_t liveObjects();

private:
    uint32_t refCount_ = 1;
};

// Releases everything parked since the last drain. The director drains it
// once per frame; tests without a frame loop may drain it themselves.
class AutoreleasePool {
public:
    static void add(Ref* r);
    static void drain();
    static size_t pending();
};

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }  // NOLINT: implicit on purpose
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) {
        if (p_) p_->retain();
    }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

template <class T>
bool operator==(const RefPtr<T>& a, const T* b) {
    return a.get() == b;
}

}  // namespace engine
