/*
 * Lays out a modulator's curve display and its parameter row, and builds the image shown while the
 * view is dragged. The constructor stores a factory in the view's own bag under kDragCursor, and
 * calling it runs CreateDragCursor, which clones whatever the display shows at that time.
 */
#include "instrument/ui/ModulatorView.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Style.h"

namespace Sampler {

namespace {

namespace GLX = Vantor::GLX;
using FactorySetter = Vantor::Data::Detail::Setter<ModulatorView::DragCursorFactory>;

constexpr Vantor::Key32 kDisplayStyle{"Display"};

// The fallback for style lookups, used when a style has no child of the requested name.
GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

void DisableClipBranch(GLX::Core::Object& node) {
  node.EnableClip(false);
  for (GLX::Core::Object* child = node.GetFirst(); child; child = child->GetNext()) DisableClipBranch(*child);
}

}  // namespace

ModulatorView::ModulatorView(Selection& selection, GLX::Style& style)
    : mSelection(selection),
      mDisplay(new (Vantor::Heap{}) Plexa::Display()),
      mParameters(new (Vantor::Heap{}) GLX::Object()) {
  SetStyle(style);
  SetFlow(GLX::kFlowY);
  mDisplay->SetStyle(style.QueryChildByID(kDisplayStyle, NullStyle()));
  mDisplay->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  // The display gets its parent before the parameter row does, and the vertical flow places it on
  // top.
  mDisplay->SetParent(*this);
  mParameters->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationCenter);
  mParameters->SetParent(*this);
  // The view lives as long as its bag, so the factory may point back at it.
  FactorySetter::Set(*this, kDragCursor, DragCursorFactory([this] { return CreateDragCursor(); }));
}

void ModulatorView::Connect(std::uint8_t index) {
  mIndex = index;
  Update();
}

Vantor::Reference<GLX::Object> ModulatorView::CreateDragCursor() {
  const Vantor::Reference<Plexa::Display> cursor(new (Vantor::Heap{}) Plexa::Display());
  GLX::Object& content = mDisplay->GetContent();
  // Checked before the cast below; any other content returns the new display as it is, unstyled
  // and empty.
  if (!content.IsA<Plexa::Display::Content>()) return cursor;
  cursor->SetStyle(GetBaseStyle().QueryChildByID(kDragCursor, NullStyle()));
  // A clone, so the view's own display keeps its content during the drag.
  cursor->SetContent(*static_cast<Plexa::Display::Content&>(content).Clone());
  // Comes after SetContent because the walk reaches only nodes that are already in the tree.
  DisableClipBranch(*cursor);
  return cursor;
}

}  // namespace Sampler
