#include "framework/core/Dynamic.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/tree/Desktop.h"
#include "instrument/ui/TutorialPrivate.h"

// The guide's dimming: an inverted stencil of the ellipse around the step's
// control, through which one black rectangle over the whole guide is drawn.

namespace Plexa {

namespace GLX = Vantor::GLX;

Tutorial::Private::Renderer::Renderer(const GLX::Rect& highlight, const GLX::Size& size)
    : mMask(GLX::Detail::CreateFill(GLX::Detail::kShapeEllipse, highlight, nullptr, GLX::kNormal, false)),
      mOverlay(GLX::Detail::CreateFill(GLX::Detail::kShapeRectangle, {0, 0, size.width, size.height}, nullptr,
                                       GLX::kNormal, false)) {}

Vantor::System::Graphic& Tutorial::Private::Renderer::OnAlign(GLX::Object& guide) {
  // Redrawn at every align: the highlight and the guide's size are read again.
  const GLX::Rect highlight = GetHighlight(static_cast<Tutorial&>(guide));
  return *new (Vantor::Heap{}) Renderer(highlight, guide.GetSize());
}

void Tutorial::Private::Renderer::Render(const Vantor::System::Transform& transform,
                                         const Vantor::System::Colour&) const {
  Vantor::System::Renderer& renderer = GLX::Core::desktop->GetRenderer();
  renderer.SetMask(*mMask, transform, true);
  mOverlay->Render(transform, {0, 0, 0, kDimming});
  renderer.ClearMask();
}

}  // namespace Plexa
