/*
 * Lays out a curve inside a zoomable view port and rebuilds its graphic to suit the current view.
 * Measure records the enclosing view and reports the content's size; Align then uses that view to
 * ask the derived class for a fresh graphic, so the two must run in that order.
 */
#include "instrument/ui/Display.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/gui/tree/Renderer.h"

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using GraphicSetter = Vantor::Data::Detail::Setter<Vantor::System::Graphic>;

constexpr float kGridUnit = 0.1f;

}  // namespace

Display::Display() : ViewPort(true, false, true) { EnableViewBars(false, false); }

const float Display::Content::kNull = 0.0f;

Display::Content::Content()
    : mView(Vantor::Detail::NullInstance<GLX::ViewPort::View>::instance),
      mGrid(new (Vantor::Heap{}) GLX::Grid(false)) {
  mGrid->SetUnit(kGridUnit, 0);
  Vantor::Data::Detail::Setter<GLX::Grid>::Set(*this, Vantor::Key32(), *mGrid);
}

Display::Content::~Content() = default;

void Display::Content::SetContentSize(float width) {
  // Repeating the same width costs no layout pass.
  if (width == mWidth) return;
  mWidth = width;
  Accommodate();
}

void Display::Content::SetGridStep(float step) { mGrid->SetUnit(step, 0); }

Vantor::Reference<Display::Content> Display::Content::Clone() const {
  Vantor::Reference<Content> clone = OnClone();
  // OnClone supplies the kind and the data binding; the width belongs to this base and is copied
  // directly, without asking for a new measure.
  clone->mWidth = mWidth;
  return clone;
}

void Display::Content::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  ApplyStyle();
  accommodate = &Content::Measure;
  align = &Content::Align;
}

void Display::Content::Measure(GLX::Core::Object& node, Vantor::Object& layoutData) {
  auto& content = static_cast<Content&>(node);
  // Looked up at each measure, so a content moved to another view port picks up the new view
  // before Align uses it.
  content.mView = &GLX::GetContainingView(content);
  static_cast<GLX::Detail::LayoutData&>(layoutData).measured_size = {content.mWidth, 1.0f};
  node.GetRenderer().OnAccommodate(node, layoutData);
}

void Display::Content::Align(GLX::Core::Object& node, Vantor::Object& layoutData) {
  auto& content = static_cast<Content&>(node);
  // The null view reports a huge view size: outside a view port there is
  // nothing to fit the curve to.
  if (content.mView->GetViewSize().width < GLX::kLarge.width)
    GraphicSetter::Set(content, Vantor::Key32(), *content.OnRefresh(*content.mView));
  // Comes after the graphic is stored, so the renderer's align finds this pass's curve and not the
  // previous one.
  node.GetRenderer().OnAlign(node, layoutData);
}

}  // namespace Plexa
