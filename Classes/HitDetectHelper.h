// Pixel-accurate touch test: a touch hits a node only where the node draws
// something. The cheap rectangle test runs first; the pixel test draws the
// node alone into a shared 1 x 1 target placed under the finger and reads
// that pixel back inside the render queue.
#pragma once

#include <cstdint>

#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

class HitDetectHelper {
public:
    // Draws nothing; its drawing queues the read of one pixel of whatever
    // target is bound when the queue reaches it.
    class HitDetectHelperNode : public engine::Node {
    public:
        // The caller keeps a reference (the result is autoreleased); null
        // when the node cannot be initialised.
        static HitDetectHelperNode* create(const engine::Vec2& point);
        ~HitDetectHelperNode() override;
        const char* typeName() const override { return "HitDetectHelperNode"; }

        void draw(engine::Renderer& renderer, const engine::AffineTransform& transform,
                  uint8_t displayedOpacity) override;

        virtual bool getPixelRead() const { return pixelRead; }
        virtual void setPixelRead(bool read) { pixelRead = read; }
        virtual engine::Vec2 getPixelPoint() const { return pixelPoint; }
        virtual void setPixelPoint(const engine::Vec2& point) { pixelPoint = point; }

        using engine::Node::init;  // Node's own init stays callable beside this one
        bool init(const engine::Vec2& point);
        void reset();
        // Byte 0..3 (red, green, blue, alpha) of the last read. Reports (not
        // fatal) when nothing was read since reset or the index is outside
        // 0..3; returns 0 then.
        uint8_t getPixelValue(int index) const;
        // Runs inside the render queue: reads pixelPoint of the bound target.
        void readPixel();

    protected:
        HitDetectHelperNode() = default;

        engine::RenderCommand readCommand;
        uint8_t pixelValue[4] = {0, 0, 0, 0};
        bool pixelRead = false;
        engine::Vec2 pixelPoint;
    };

    // Rectangle first; with an extra size the rectangle decides alone,
    // otherwise the drawn pixel under the touch decides.
    static bool hitTest(engine::Node* node, engine::Touch* touch, float extraWidth, float extraHeight);
    // The content rectangle, grown to the right by extraWidth and upward by
    // extraHeight, edges included, in the node's own coordinates.
    static bool hitTestJustBounds(engine::Node* node, engine::Touch* touch, float extraWidth,
                                  float extraHeight);
    // The pixel test alone (no rectangle test). The node's transform is the
    // same afterwards. False without a renderer.
    static bool hitTestJustPixels(engine::Node* node, engine::Touch* touch);

    // The shared target and read node; null until the first pixel test.
    static engine::RenderTexture* sharedRenderTexture();
    static HitDetectHelperNode* helperNode();
    // Lets go of the shared target and node while their GL context still
    // lives (a test that tears the director down and builds a new one).
    static void releaseShared();
};

using HitDetectHelperNode = HitDetectHelper::HitDetectHelperNode;
