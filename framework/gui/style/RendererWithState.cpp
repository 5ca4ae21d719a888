/*
 * Gives one object's stateful layers their states at construction, then passes those states to the
 * layers in the measure, align and draw passes. Bind pairs each layer with a state cell, and
 * DrawBindings later walks these pairs. Align also picks the routine that OnDraw will call, so it
 * has to run before anything shows.
 */
#include "framework/gui/style/RendererWithState.h"

#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Library.h"

namespace Vantor::GLX::Detail {

RendererWithState::RendererWithState(const CStyle& style, GLX::Object& object, Key32 kind, unsigned int variant,
                                     bool background, bool foreground)
    : StandardRenderer(style, kind, variant) {
  const CStyle::Layers& back = style.GetBackgroundLayers();
  const CStyle::Layers& front = style.GetForegroundLayers();
  // Reserved once for the worst case, since the bindings keep addresses into this storage: two
  // background layers and one foreground layer give room for three states, even if only one needs
  // it.
  mStates.Reserve(back.GetSize() + front.GetSize());
  if (background) Bind(back, object, mBackground);
  if (foreground) Bind(front, object, mForeground);
}

RendererWithState::~RendererWithState() = default;

void RendererWithState::Bind(const CStyle::Layers& layers, GLX::Object& object, FixedList<LayerBinding>& bindings) {
  bindings.Reserve(layers.GetSize());
  for (const Reference<const Layer>& layer : layers) {
    if (!layer->NeedsState()) {
      bindings.Append({layer.Get(), &library->GetNullState()});
      continue;
    }
    Stateful& entry = mStates.Append({layer.Get(), Reference<Vantor::Object>(layer->CreateState(object))});
    bindings.Append({layer.Get(), &entry.state});
  }
}

// Sizes only grow: a measured 40 by 20 with a layer needing 30 by 25 becomes 40 by 25. The reflow
// mark is set but not cleared here, so an earlier request survives.
void RendererWithState::OnAccommodate(Core::Object& node, Vantor::Object& layoutData) {
  auto& object = static_cast<GLX::Object&>(node);
  LayoutData& layout = static_cast<LayoutData&>(layoutData);
  for (Stateful& entry : mStates) {
    Size needed{};
    bool remeasure = false;
    entry.layer->OnAccommodate(object, entry.state, needed, remeasure);
    if (needed.width > layout.measured_size.width) layout.measured_size.width = needed.width;
    if (needed.height > layout.measured_size.height) layout.measured_size.height = needed.height;
    if (remeasure) layout.reflow = true;
  }
}

void RendererWithState::Align(Core::Object& node, Vantor::Object& layoutData, DrawFn siblings, DrawFn zOrdered) {
  auto& object = static_cast<GLX::Object&>(node);
  LayoutData& layout = static_cast<LayoutData&>(layoutData);
  for (Stateful& entry : mStates) {
    float height = 0;
    entry.layer->OnAlign(object, entry.state, height);
    if (height > layout.measured_size.height) layout.measured_size.height = height;
  }
  if ((node.GetDisplayFlags() & Core::Object::kDisplayZOrdered) == 0) {
    mDraw = siblings;
    return;
  }
  mDraw = zOrdered;
  bool made = false;
  // Whether the list is new does not matter here, because it is refilled on each align pass that
  // finds the flag set.
  mZOrder = &AquireZOrder(node, kZOrderKey, made);
  FillZOrder(*mZOrder, node);
}

void RendererWithState::DrawBindings(const FixedList<LayerBinding>& bindings, Core::Matrix& matrix, const Size& size,
                                     bool changed) {
  // The first dereference reads the cell and the second the object, so a state replaced in its
  // cell after binding is the one drawn.
  for (const LayerBinding& binding : bindings) binding.layer->OnDraw(matrix, size, **binding.state, changed);
}

}  // namespace Vantor::GLX::Detail
