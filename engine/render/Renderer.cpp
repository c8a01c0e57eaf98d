#include "engine/render/Renderer.h"

namespace engine {

const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1, 0x0303};
const BlendFunc BlendFunc::ADDITIVE{1, 1};

struct Renderer::Impl {};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;
bool Renderer::initGL() { return false; }
void Renderer::addQuads(float, Texture2D*, const BlendFunc&, int, const Quad*, size_t) {}
void Renderer::addCustom(float, std::function<void()>) {}
int Renderer::pushGroup(float) { return -1; }
void Renderer::popGroup() {}
void Renderer::render() {}
void Renderer::clear(const Color4F&) {}
void Renderer::setProjection(float, float) {}
void Renderer::pushProjection() {}
void Renderer::popProjection() {}
size_t Renderer::queuedCommands() const { return 0; }
int Renderer::predictDrawCalls() const { return 0; }

}  // namespace engine
