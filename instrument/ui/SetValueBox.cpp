/*
 * Builds a small box with an optional title and a text field, measures it off screen and places it
 * over the target in the window's foreground. The order matters: the children must be in the box
 * before it is measured, and its size must be known before it can be centred. The editor's
 * callbacks later apply the text and detach the box, which they reach through a weak reference.
 */
#include "instrument/ui/SetValueBox.h"

#include "framework/core/NullInstance.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/BeginTextEdit.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/Window.h"

#include <algorithm>
#include <cmath>

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using Weak = Vantor::Detail::WeakReference<GLX::Core::Object>;

constexpr Vantor::Key32 kLabel{"Label"};
constexpr Vantor::Key32 kValue{"Value"};

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

/// Halves go to the even neighbour, as the toolkit rounds positions.
float RoundEven(float value) { return std::nearbyint(value); }

// Yields the null object when the target's window is not a toolkit window, so the cast below is
// made only on the right type.
GLX::Object& ForegroundOf(GLX::Object& target) {
  GLX::Core::Window& window = target.GetWindow();
  if (!window.IsA<GLX::Window>()) return *Vantor::Detail::NullInstance<GLX::Object>::instance;
  return static_cast<GLX::Window&>(window).GetForeground();
}

/// Nothing once the box is gone.
void Close(const Weak& box) {
  GLX::Core::Object& alive = *box;
  if (&alive != Vantor::Detail::NullInstance<GLX::Core::Object>::instance) alive.Detach();
}

void AddTitle(GLX::Object& box, const GLX::Style& style, Vantor::WStringView title) {
  if (title.GetSize() == 0) return;
  auto* label = new (Vantor::Heap{}) GLX::Label(title, GLX::Text::kClipNone);
  label->SetStyle(const_cast<GLX::Style&>(style).QueryChildByID(kLabel, NullStyle()));
  label->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  label->SetParent(box);
}

/// The box's natural size, measured now rather than at the next frame.
GLX::Size Measure(GLX::Object& box) {
  // Has to live until Visit returns, as the layout pass runs within it.
  GLX::Core::Context scope;
  GLX::Core::Object::Internal::Visit(box);
  return box.GetLayoutData().measured_size;
}

}  // namespace

namespace Detail {

float CentreInside(float start, float span, float extent, float bound) {
  // Span and extent are halved and rounded separately: start 100, span 51 and extent 20 give 100 +
  // 26 - 10 = 116, since 25.5 rounds to 26.
  float at = start + RoundEven(span / 2) + RoundEven(-extent / 2);
  at = std::max(at, 0.0f);
  // An extent wider than the bound counts as the bound, so it ends up at 0 and overhangs only the
  // far end. One that fits is pushed back: at 365 with extent 60 and bound 400 it moves to 340.
  const float shown = std::min(extent, bound);
  if (at + shown > bound) at = bound - shown;
  return at;
}

}  // namespace Detail

void BeginSetValue(const GLX::Style& style, GLX::Object& target, Vantor::WStringView title, Vantor::WStringView text,
                   const ApplyFn& apply) {
  GLX::Object& foreground = ForegroundOf(target);
  const Vantor::Reference<GLX::Object> box(new (Vantor::Heap{}) GLX::Object());
  box->SetStyle(style);
  AddTitle(*box, style, title);
  // The callbacks hold the box weakly, so they do not keep it alive and a late close finds nothing
  // to detach.
  const Weak weak(static_cast<GLX::Core::Object&>(*box));
  GLX::TextEdit& editor = GLX::Detail::BeginTextEdit(
      foreground, const_cast<GLX::Style&>(style).QueryChildByID(kValue, NullStyle()), text,
      [weak, apply](const Vantor::Array<wchar_t>& entered) {
        // Runs before the box is closed. The view borrows the characters of entered, so apply must
        // copy whatever it keeps after returning.
        apply(Vantor::WStringView(entered.GetData(), entered.GetSize()));
        Close(weak);
      },
      [](const Vantor::Array<wchar_t>&) {}, [weak] { Close(weak); });
  editor.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  editor.SetParent(*box);
  const GLX::Size size = Measure(*box);
  const GLX::Rect rect = GLX::GetAbsRect(target);
  const GLX::Size& bounds = foreground.GetSize();
  box->SetPosition({Detail::CentreInside(rect.x, rect.width, size.width, bounds.width),
                    Detail::CentreInside(rect.y, rect.height, size.height, bounds.height)});
  box->SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationFit, GLX::kOrientationFit);
  box->SetParent(foreground);
  GLX::Enter(*box, GLX::kEnterFade);
}

}  // namespace Plexa
