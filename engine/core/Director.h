// The director runs the frame loop in virtual time. One frame:
//   queued touches -> pending scene switch -> scheduler (per-frame updates,
//   timers, then actions) -> visit -> render -> present -> autorelease drain.
// Every frame advances the clock by exactly the animation interval; the wall
// clock is read only to time frames and screen builds, with stats on.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/GLView.h"
#include "engine/core/Ref.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;
class TransitionScene;

struct FrameStats {
    uint64_t frame = 0;
    double updateMs = 0, visitMs = 0, renderMs = 0;  // measured only when stats are on
    // In the first frame of a newly started scene: wall time from the creation
    // of its scene (createScene) to the end of this frame; -1 otherwise.
    double buildMs = -1;
    int drawCalls = 0;
    int quads = 0;
    // The scene was drawn and presented; false on a frame that would have
    // shown the same picture as the last one, and on frames without drawing.
    bool presented = false;
    // Of a presented frame: drawn whole, or only in `damageBoxes` boxes that
    // cover `drawnArea` of the frame (0-1).
    bool wholeFrame = false;
    int damageBoxes = 0;
    double drawnArea = 0;
    // Scissored passes the frame took: parts of a box where an opaque quad
    // hides what is under it are drawn from that quad on (0: one unscissored pass).
    int drawPasses = 0;
    // About how many pixels the frame's quads wrote, over the frame's pixels
    // (layers: 1.0 is the frame written once).
    double fill = 0;
    size_t textureBytes = 0;
};

class Director {
public:
    static Director* getInstance();
    // Destroys the director and everything it holds (tests, process end).
    static void destroyInstance();
    // The director if one exists; never creates one (destructors, the log).
    static Director* existingInstance();

    // The view; the director owns it. Setting a view with GL creates the renderer.
    void setOpenGLView(std::unique_ptr<GLView> view);
    GLView* getOpenGLView() const { return view_.get(); }

    void runWithScene(Scene* scene);
    // Takes effect at the start of the next frame; the old scene is released then.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    // Called when a new scene starts running (journal, analytics, tests).
    void setSceneChangedHook(std::function<void(Scene*)> hook) { sceneHook_ = std::move(hook); }

    // One frame. Does nothing while stopped (background). A frame run with
    // `draw` false (a loop catching up on late steps) leaves whatever it
    // changed to be drawn by the next frame that draws.
    void mainLoop(bool draw = true);
    // Runs frames until `seconds` of virtual time have passed.
    void advance(double seconds);
    void runFrames(int n);
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(float s);
    float getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool) {}

    double time() const { return time_; }
    uint64_t frameCount() const { return frames_; }
    // Frames whose run has begun: one less than frameCount() while touches
    // that came early hold the next frame open for its run.
    uint64_t framesRun() const { return frameOpen_ ? frames_ - 1 : frames_; }

    // Design geometry (from the view's design resolution).
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Vec2 convertToGL(const Vec2& viewPoint) const;  // view pixels -> world
    Vec2 convertToUI(const Vec2& world) const;

    // Input: the view queues its events here, in design units; they are
    // delivered at the start of the next frame.
    ViewInput& input() { return input_; }
    // Delivers the queued touches now, between frames, exactly as the next
    // frame would: that frame is opened early (its clock advanced; timers and
    // actions started by a listener wait for its update, as they would have).
    // Every loop calls this as touches arrive (the window's, the browser's),
    // so a listener never waits for the frame's deadline; the frame itself
    // calls it first. Does nothing while stopped.
    void deliverTouchesNow();
    // The scenes a touch goes to: the running one, and under a fade its
    // incoming one too.
    std::vector<Node*> touchScenes() const;
    // Lifecycle hooks (window minimise/restore, host background/foreground).
    void setLifecycleHooks(std::function<void()> onBackground, std::function<void()> onForeground);
    void enterBackground();
    void enterForeground();
    // Window asked to close.
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actions_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }
    Renderer* getRenderer() const { return renderer_.get(); }  // nullptr without GL
    TextureCache* getTextureCache() const;

    // With drawing off a frame still runs input, scenes, timers and actions
    // and keeps the projection set (pixel hit tests render their own pass),
    // but queues and draws nothing: long headless runs that look at no pictures.
    // Turning drawing on draws the next frame: what is on screen is stale.
    void setDrawFrames(bool on);
    bool drawsFrames() const { return drawFrames_; }
    // A frame that would show the same picture as the last one (nothing
    // marked it, see Redraw.h) is not drawn or presented, unless this is off
    // (frame statistics time every frame's drawing).
    void setSkipUnchangedFrames(bool on) { skipUnchanged_ = on; }
    // Where the view keeps its framebuffer between frames (bufferAge), a
    // frame redraws only the boxes where its picture changed, unless this is
    // off (every frame whole, as a comparison).
    void setDamageDrawing(bool on);
    bool drawsDamage() const { return damageOn_; }
    // Draws the running scene into the screen now, without advancing time:
    // a screenshot of a run whose frames are not drawn. No-op without GL.
    void drawScene();

    void setStatsEnabled(bool on) { statsOn_ = on; }
    // Called by every new Scene: with stats on, the first one since the last
    // scene request marks the start of the next screen's build.
    void noteSceneCreated();
    const FrameStats& lastFrameStats() const { return stats_; }
    // Hook run after each frame (headless stats, monkey checks).
    void setFrameHook(std::function<void(const FrameStats&)> hook) { frameHook_ = std::move(hook); }

private:
    // Follows the frame to the picture density it needs; on a change the
    // running scene's sprites load their pictures again at the new one.
    void choosePictureDensity();
    Director();
    ~Director();
    void setNextScene();
    void announceScene(Scene* scene);
    // A transition hands the director its incoming scene when it ends.
    friend class TransitionScene;
    void finishTransition(TransitionScene* t, Scene* in);
    void teardown();
    void openFrame();
    // The screen's framebuffer bound, under the design's projection.
    void beginScreenPass();
    // Clears the screen and draws the running scene into it (no swap); the
    // stages are timed when `timed`.
    struct PassTimes {
        double clearMs = 0, visitMs = 0, flushMs = 0;
        bool drawn = false, whole = false;
        int boxes = 0;
        double area = 0;
        std::vector<PixelRect> rects;  // drawn, when not whole
        int passes = 0;
        double fill = 0;
    };
    PassTimes drawRunningScene(bool timed, bool whole);

    std::unique_ptr<GLView> view_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<Renderer> renderer_;
    mutable std::unique_ptr<TextureCache> textures_;
    double fps_ = 60.0;         // whole frames per second when the interval is 1/n, else 0
    Scene* running_ = nullptr;  // retained
    Scene* next_ = nullptr;     // retained
    double time_ = 0.0;
    uint64_t frames_ = 0;
    float interval_ = 1.f / 60.f;
    bool animating_ = true;
    bool quit_ = false;
    bool statsOn_ = false;
    bool buildStarted_ = false;
    double buildBeforeFrameMs_ = -1;  // createScene to replaceScene, for the next scene switch
    std::chrono::steady_clock::time_point buildStart_;
    bool drawFrames_ = true;
    bool skipUnchanged_ = true;
    bool damageOn_ = true;
    bool frameOpen_ = false;  // the next frame was opened by touches that came early
    FrameStats stats_;
    ViewInput input_;
    std::function<void(Scene*)> sceneHook_;
    std::function<void(const FrameStats&)> frameHook_;
    std::function<void()> onBackground_, onForeground_;
};

}  // namespace engine
