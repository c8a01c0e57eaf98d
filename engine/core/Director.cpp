#include "engine/core/Director.h"

#include <chrono>
#include <cmath>

#include "engine/core/Action.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Redraw.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/core/Transition.h"
#include "engine/render/Label.h"
#include "engine/render/PictureDensity.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
Director* gInstance = nullptr;

// The name a scene goes by in the journal: its screen layer's, if it has one.
std::string sceneName(Scene* s) {
    if (!s) return "";
    for (Node* c : s->getChildren()) {
        if (dynamic_cast<Layer*>(c)) return c->typeName();
    }
    return s->typeName();
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Frame statistics are the one reader of the wall clock: a stopwatch made
// with them off reads nothing and measures 0.
class Stopwatch {
public:
    explicit Stopwatch(bool on) : on_(on) {
        if (on_) start_ = Clock::now();
    }
    double ms() const { return on_ ? msSince(start_) : 0.0; }
    // The time since the start or the last lap; starts the next one.
    double lap() {
        const double elapsed = ms();
        if (on_) start_ = Clock::now();
        return elapsed;
    }

private:
    bool on_;
    Clock::time_point start_{};
};
}  // namespace

Director* Director::getInstance() {
    if (!gInstance) gInstance = new Director();
    return gInstance;
}

Director* Director::existingInstance() { return gInstance; }

void Director::destroyInstance() {
    // Objects made without a director still sit in the pool; free them too.
    if (!gInstance) {
        AutoreleasePool::drain();
        return;
    }
    gInstance->teardown();
    delete gInstance;
    gInstance = nullptr;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()) {
    ViewInput::Lifecycle lifecycle;
    lifecycle.quit = [this] { requestQuit(); };
    lifecycle.background = [this] {
        enterBackground();
        return animating_;
    };
    lifecycle.foreground = [this] {
        enterForeground();
        return animating_;
    };
    lifecycle.redrawNow = [this] { drawScene(); };
    input_.setLifecycle(std::move(lifecycle));
}

Director::~Director() = default;

void Director::teardown() {
    input_.clear();
    frameOpen_ = false;
    Scene* running = running_;
    running_ = nullptr;
    if (running) {
        if (running->isRunning()) running->onExit();
        running->cleanup();
        running->release();
    }
    if (next_) {
        Scene* n = next_;
        next_ = nullptr;
        n->cleanup();
        n->release();
    }
    // Nodes kept alive only by their actions or the pool go now, while the
    // managers still exist for their destructors to talk to.
    AutoreleasePool::drain();
    actions_->removeAll();
    scheduler_->unscheduleAll();
    AutoreleasePool::drain();
    Label::releaseFonts();
    textures_.reset();
    renderer_.reset();
    AutoreleasePool::drain();
    view_.reset();
    setPictureDensity(1);
}

void Director::setOpenGLView(std::unique_ptr<GLView> view) {
    textures_.reset();
    renderer_.reset();
    view_ = std::move(view);
    markRedraw();
    if (view_) {
        view_->setInput(&input_);
        const Size f = view_->getFrameSize();
        setPictureDensity(pictureDensityFor(f.width, f.height));
    }
    if (view_ && view_->hasGL()) {
        view_->makeCurrent();
        renderer_ = std::make_unique<Renderer>();
        renderer_->setCutFill(damageOn_);
        if (!renderer_->initGL()) logWarning("Director: the renderer could not set up GL");
    }
}

TextureCache* Director::getTextureCache() const {
    if (!textures_) textures_ = std::make_unique<TextureCache>();
    return textures_.get();
}

// The first scene, like every later one, starts at the next frame.
void Director::runWithScene(Scene* scene) { replaceScene(scene); }

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logError("Director::replaceScene: null scene ignored");
        return;
    }
    if (scene == next_) return;
    scene->retain();
    if (statsOn_ && buildStarted_) buildBeforeFrameMs_ = msSince(buildStart_);
    buildStarted_ = false;
    if (next_) {
        // A newer request wins; the old one never ran. Its actions and timers
        // hold its nodes until stopped, so stop them as an exit would.
        if (next_ != running_) next_->cleanup();
        next_->release();
    }
    next_ = scene;
}

void Director::announceScene(Scene* scene) {
    Journal::record("scene", {{"name", sceneName(scene)}});
    if (sceneHook_) sceneHook_(scene);
}

void Director::setNextScene() {
    Scene* next = next_;
    next_ = nullptr;
    Scene* old = running_;
    if (next == old) {
        next->release();
        return;
    }
    if (auto* t = dynamic_cast<TransitionScene*>(next)) {
        // The outgoing scene keeps running under the transition until its
        // half-way point; the transition takes over our reference to it.
        if (t->out_) t->out_->release();
        t->out_ = old;
        running_ = t;
        t->onEnter();
        return;
    }
    running_ = next;
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    if (!next->isRunning()) next->onEnter();
    next->onEnterTransitionDidFinish();
    if (old) old->release();
    markRedraw();
    announceScene(next);
}

void Director::finishTransition(TransitionScene* t, Scene* in) {
    if (running_ != t || !in) return;
    in->retain();
    running_ = in;
    if (t->isRunning()) t->onExit();
    t->cleanup();
    // The transition may be on the stack (it calls us from its update).
    t->autorelease();
    if (!in->isRunning()) in->onEnter();
    in->onEnterTransitionDidFinish();
    dispatcher_->setEnabled(true);
    markRedraw();
    announceScene(in);
}

void Director::openFrame() {
    ++frames_;
    // Exact multiples of the interval, so t=1.25 reads as 1.25 in the journal.
    time_ = fps_ > 0 ? double(frames_) / fps_ : time_ + double(interval_);
    scheduler_->beginFrame();
    actions_->beginFrame();
    frameOpen_ = true;
}

std::vector<Node*> Director::touchScenes() const {
    std::vector<Node*> scenes;
    if (!running_) return scenes;
    scenes.push_back(running_);
    if (auto* t = dynamic_cast<TransitionScene*>(running_)) {
        if (t->getInScene()) scenes.push_back(t->getInScene());
    }
    return scenes;
}

// Taken first: a listener may queue touches for the next frame.
void Director::deliverTouchesNow() {
    if (!animating_ || !input_.hasTouches()) return;
    if (!frameOpen_) openFrame();
    for (const QueuedTouch& q : input_.take()) dispatcher_->dispatchTouch(q.phase, q.id, q.at, touchScenes());
}

void Director::mainLoop(bool drawThisFrame) {
    if (!animating_) return;
    const Stopwatch frameTime(statsOn_);
    if (!frameOpen_) openFrame();
    deliverTouchesNow();
    frameOpen_ = false;

    choosePictureDensity();
    stats_.buildMs = -1;
    bool building = false;
    if (next_) {
        building = buildBeforeFrameMs_ >= 0;
        setNextScene();
    }

    scheduler_->update(interval_);
    actions_->update(interval_);
    if (statsOn_) stats_.updateMs = frameTime.ms();

    const bool draw = drawThisFrame && drawFrames_ && (!skipUnchanged_ || redrawPending());
    stats_.presented = stats_.wholeFrame = false;
    stats_.damageBoxes = 0;
    stats_.drawnArea = 0;
    stats_.drawPasses = 0;
    stats_.fill = 0;
    if (renderer_) {
        renderer_->resetFrameStats();
        if (draw) {
            // Cleared first: whatever the drawing itself marks shows next frame.
            clearRedraw();
            const PassTimes pass = drawRunningScene(statsOn_, !damageOn_);
            const Stopwatch swapTime(statsOn_);
            // Nothing on screen differs from what the target holds.
            if (pass.drawn) view_->present(pass.whole ? nullptr : &pass.rects);
            stats_.presented = pass.drawn;
            stats_.wholeFrame = pass.whole;
            stats_.damageBoxes = pass.boxes;
            stats_.drawnArea = pass.area;
            stats_.drawPasses = pass.passes;
            stats_.fill = pass.fill;
            if (statsOn_) {
                stats_.visitMs = pass.visitMs;
                // GL time counts the clear too: it waits for the previous frame.
                stats_.renderMs = pass.clearMs + pass.flushMs + swapTime.ms();
            }
        } else {
            stats_.visitMs = stats_.renderMs = 0;
            // No scene pass, but passes the game queued itself (a picture being
            // saved) still run, under the screen's matrix that render targets
            // keeping it expect to find.
            beginScreenPass();
            renderer_->render();
        }
        stats_.drawCalls = renderer_->drawCalls();
        stats_.quads = renderer_->quadCount();
    }
    stats_.frame = frames_;
    if (building && statsOn_) stats_.buildMs = buildBeforeFrameMs_ + frameTime.ms();
    if (building) buildBeforeFrameMs_ = -1;
    stats_.textureBytes = Texture2D::liveBytes();
    if (frameHook_) frameHook_(stats_);
    AutoreleasePool::drain();
}

namespace {
void reloadPictures(Node* n) {
    n->reloadPictures();
    for (Node* c : n->getChildren()) reloadPictures(c);
}
}  // namespace

void Director::choosePictureDensity() {
    if (!view_) return;
    const Size f = view_->getFrameSize();
    const int d = pictureDensityFor(f.width, f.height);
    if (d == pictureDensity()) return;
    logAt(LogLevel::Info, "pictures: %dx for a %.0f x %.0f frame", d, f.width, f.height);
    setPictureDensity(d);
    // The cache's pictures are of the old density; what is on screen loads
    // its own again. Sizes are in design units, so nothing moves.
    if (textures_) textures_->removeAllTextures();
    Label::releaseFonts();
    if (running_) reloadPictures(running_);
    if (next_) reloadPictures(next_);
    // A fade's two scenes are its own, not its children.
    if (auto* t = dynamic_cast<TransitionScene*>(running_)) {
        if (t->in_) reloadPictures(t->in_);
        if (t->out_) reloadPictures(t->out_);
    }
    markRedraw();
}

void Director::beginScreenPass() {
    view_->makeCurrent();
    view_->bindDefaultFramebuffer();
    const Size win = getWinSize();
    renderer_->setProjection(win.width, win.height);
}

Director::PassTimes Director::drawRunningScene(bool timed, bool whole) {
    PassTimes times;
    Stopwatch stage(timed);
    beginScreenPass();
    // The age is read before anything is drawn: drawing may change it.
    const int age = view_->bufferAge();
    times.clearMs = stage.lap();
    if (running_) running_->visit(*renderer_, AffineTransform::identity(), 255);
    times.visitMs = stage.lap();
    const Size f = view_->getFrameSize();
    const Renderer::ScreenPass screen =
        renderer_->renderScreen(int(f.width), int(f.height), age, Color4F(0.f, 0.f, 0.f, 1.f), whole);
    times.drawn = screen.drawn;
    times.whole = screen.whole;
    times.boxes = screen.boxes;
    times.area = screen.area;
    times.rects = screen.rects;
    times.passes = screen.passes;
    times.fill = screen.fill;
    times.flushMs = stage.lap();
    return times;
}

void Director::setDamageDrawing(bool on) {
    damageOn_ = on;
    if (renderer_) renderer_->setCutFill(on);
    markRedraw();
}

void Director::drawScene() {
    if (!renderer_ || !running_ || !view_) return;
    drawRunningScene(false, true);
}

void Director::advance(double seconds) {
    if (!(seconds > 0)) return;
    double n = std::ceil(seconds / double(interval_) - 1e-6);
    runFrames(int(std::min(n, 1e9)));
}

void Director::runFrames(int n) {
    for (int i = 0; i < n; ++i) mainLoop();
}

void Director::stopAnimation() { animating_ = false; }

void Director::setDrawFrames(bool on) {
    if (on && !drawFrames_) markRedraw();
    drawFrames_ = on;
}

void Director::startAnimation() {
    animating_ = true;
    markRedraw();
}

void Director::noteSceneCreated() {
    if (!statsOn_ || buildStarted_) return;
    buildStarted_ = true;
    buildStart_ = Clock::now();
}

void Director::setAnimationInterval(float s) {
    if (!std::isfinite(s) || s <= 0.f) {
        logError("Director::setAnimationInterval: %f ignored", double(s));
        return;
    }
    interval_ = s;
    double perSecond = 1.0 / double(s);
    double whole = std::round(perSecond);
    fps_ = std::abs(perSecond - whole) < 1e-4 ? whole : 0.0;
}

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(1024.f, 768.f); }

Size Director::getWinSizeInPixels() const { return view_ ? view_->getFrameSize() : getWinSize(); }

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : getWinSize(); }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2::ZERO; }

Vec2 Director::convertToGL(const Vec2& viewPoint) const {
    if (view_) return view_->viewToWorld(viewPoint);
    return {viewPoint.x, getWinSize().height - viewPoint.y};
}

Vec2 Director::convertToUI(const Vec2& world) const {
    if (view_) return view_->worldToView(world);
    return {world.x, getWinSize().height - world.y};
}

void Director::setLifecycleHooks(std::function<void()> onBackground, std::function<void()> onForeground) {
    onBackground_ = std::move(onBackground);
    onForeground_ = std::move(onForeground);
}

void Director::enterBackground() {
    if (onBackground_) {
        onBackground_();
    } else {
        stopAnimation();
    }
}

void Director::enterForeground() {
    if (onForeground_) {
        onForeground_();
    } else {
        startAnimation();
    }
}

}  // namespace engine
