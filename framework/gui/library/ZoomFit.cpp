/*
 * Shrinks a frame's newest child to the room on the flow axis by setting a magnification modifier
 * on the child under kID. Measure takes the child's unscaled size as the frame's own, and Align
 * later compares that size with the room given and sets the scale. Both clear the modifier first,
 * so an earlier scale does not enter the new one.
 */
#include "framework/gui/library/ZoomFit.h"

#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"

#include <algorithm>

namespace Vantor::GLX {

namespace {

/// The smallest scale the frame gives its content.
constexpr float kLeastScale = 1.0f / 1024;
/// Scales this close to 1 are left alone.
constexpr float kFullScale = 0.9999f;

}  // namespace

// The child may outlive the frame and must not keep its scale.
ZoomFit::~ZoomFit() {
  if (Object* content = GetContent()) content->ClearMod(kID);
}

void ZoomFit::OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) {
  Object::OnSetLayout(layoutData, accommodate, align);
  // Align still needs the standard align, so the pair is saved before being replaced.
  mStandard = {accommodate, align};
  accommodate = &Measure;
  align = &Align;
}

void ZoomFit::Measure(Core::Object& node, Vantor::Object& layoutData) {
  ZoomFit& frame = static_cast<ZoomFit&>(node);
  Detail::LayoutData& data = frame.GetLayoutData();
  // Done before the newest child is looked up, so a child that is no longer the content loses its
  // scale.
  if (Object* content = frame.GetContent()) content->ClearMod(kID);
  Core::Object* newest = frame.GetFirst();
  if (newest && newest->IsA<Object>()) {
    Object& content = static_cast<Object&>(*newest);
    frame.mContent = Detail::WeakObject(content);
    Core::Object::Internal::Refresh(content);
    data.measured_size = content.GetLayoutData().measured_size;
  } else {
    data.measured_size = kSmall;
  }
  frame.GetRenderer().OnAccommodate(node, layoutData);
  data.reflow = true;
}

void ZoomFit::Align(Core::Object& node, Vantor::Object& layoutData) {
  ZoomFit& frame = static_cast<ZoomFit&>(node);
  if (Object* content = frame.GetContent()) {
    content->ClearMod(kID);
    Core::Object::Internal::Refresh(*content);
    const unsigned int axis = frame.GetLayoutData().layout_flags & 1u;
    const float room = Detail::OnAxis(frame.GetSize(), axis);
    if (room != 0) {
      // Room 200 for content of 400 gives 0.5. Content of size 0 gives infinity, which the test
      // below leaves unscaled.
      const float scale = std::max(room / Detail::OnAxis(content->GetLayoutData().measured_size, axis), kLeastScale);
      if (scale < kFullScale) SetMagnification(*content, kID, scale, Detail::CStyle::kRenderAuto);
    }
  }
  frame.mStandard.align(node, layoutData);
}

// Nothing holds the new frame yet; the caller must give it a parent or a reference.
ZoomFit& CreateZoomFrame() { return *new (Vantor::Heap{}) ZoomFit(); }

}  // namespace Vantor::GLX
