/*
 * Draws a style's layers and an object's children without per-object layer state, so one renderer
 * can serve many objects. Whatever belongs to a single object, such as its z-order list, is kept
 * with the node instead. Matches decides whether an existing renderer can be reused.
 */
#include "framework/gui/style/StandardRenderer.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/style/ZOrder.h"

namespace Vantor::GLX::Detail {

namespace {

void DrawLayers(const CStyle::Layers& layers, Core::Matrix& matrix, const Size& size, bool changed) {
  for (const Reference<const Layer>& layer : layers) layer->OnDraw(matrix, size, Vantor::Detail::gNullObject, changed);
}

}  // namespace

StandardRenderer::StandardRenderer(const CStyle& style, Key32 kind, unsigned int variant) noexcept
    : mKind(kind), mVariant(variant), mStyle(style) {}

StandardRenderer::~StandardRenderer() {
  // The null instance is no StandardRenderer, so Matches rejects it and Share builds a new one.
  // The style is still alive here, as mStyle is released only after this body.
  mStyle->SetSharedRenderer(*Vantor::Detail::NullInstance<Core::Renderer>::instance);
}

Core::BackgroundColour StandardRenderer::GetBackgroundColour() const {
  const CStyle::Block& block = mStyle->GetBlock();
  return {block.hasColour != 0, block.colour};
}

bool StandardRenderer::Matches(const Core::Renderer& renderer, Key32 kind, unsigned int variant,
                               const CStyle* style) noexcept {
  // The type test must come first, since the cast below is unchecked. A null style skips the style
  // comparison, which suits a renderer taken from the style's own slot.
  if (!renderer.IsA<StandardRenderer>()) return false;
  const auto& standard = static_cast<const StandardRenderer&>(renderer);
  return standard.mKind == kind && standard.mVariant == variant && (!style || standard.mStyle.Get() == style);
}

void StandardRenderer::Parts::Background(Core::Matrix& matrix, const Size& size, bool changed) const {
  DrawLayers(style.GetBackgroundLayers(), matrix, size, changed);
}

void StandardRenderer::Parts::Foreground(Core::Matrix& matrix, const Size& size, bool changed) const {
  DrawLayers(style.GetForegroundLayers(), matrix, size, changed);
}

void StandardRenderer::Parts::Children(Core::Matrix& matrix, Core::Object& node, bool changed) const {
  if ((node.GetDisplayFlags() & Core::Object::kDisplayZOrdered) == 0) return DrawSiblings(matrix, node);
  bool made = false;
  ZOrderList& list = AquireZOrder(node, Key32(), made);
  // A new list is filled at once: left empty, it would hide the children
  // until a frame that happens to redraw the object.
  if (changed || made) FillZOrder(list, node);
  // An unchanged redraw with an existing list reuses the order from the last fill.
  DrawZOrder(matrix, list);
}

}  // namespace Vantor::GLX::Detail
