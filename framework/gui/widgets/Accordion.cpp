#include "framework/gui/widgets/Accordion.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/tree/ObjectInternal.h"

namespace Vantor::GLX {

struct Accordion::Private {
  /// Scrolls the accordion's view port along its flow so the fully open
  /// accordion shows, while the body's entry animation keeps running.
  static void Reveal(Accordion& accordion);
};

namespace {

using Weak = Vantor::Detail::WeakReference<Core::Object>;

/// The mode an unanimated entry records, which the next animated exit
/// plays: fade and size, whatever the entry mode.
constexpr unsigned char kSkipMode = kEnterFade | kEnterSize;
constexpr unsigned short kSizeBounds = Detail::CStyle::kPresentMinimum | Detail::CStyle::kPresentMaximum;

/// Asks the owner from accordion; false when refused or when the accordion died meanwhile.
bool Ask(Accordion& accordion, Key32 id) {
  Weak self(accordion);
  return Detail::EmitRequest(self, id, Data::Dynamic());
}

}  // namespace

void Accordion::Private::Reveal(Accordion& accordion) {
  ViewPort& port = GetContainingViewPort(accordion.GetParent());
  if (&port == Vantor::Detail::NullInstance<ViewPort>::instance) return;
  const unsigned int axis = port.GetLayoutData().layout_flags & kFlowY;
  Object& body = accordion.GetBody();
  const Detail::CStyle::Block& entering = body.SearchMod(kEntering).GetBlock();
  const Size held = entering.maximum;
  // Measured without the animation's bounds, the accordion has its fully open size.
  if (entering.present & ~kSizeBounds)
    SetBounds(body, kEntering, kSmall, kLarge);
  else
    body.ClearMod(kEntering);
  Core::Object::Internal::Refresh(accordion);
  const float length = Detail::OnAxis(accordion.GetLayoutData().measured_size, axis);
  const float start = Detail::OnAxis(GetAbs(port.GetContent(), accordion).position, axis);
  port.Reveal(axis, start, length, 0, true);
  // The animation goes on from the size it had reached.
  SetBounds(body, kEntering, kSmall, held);
}

Accordion::Accordion(bool open) {
  GetHeader().SetMouseCursor(System::kMouseCursorPointer);
  Object& body = GetBody();
  SkipEnter(body, kSkipMode);
  if (open)
    GetHeader().SetState(kOpenState);
  else
    SkipExit(body, true);
}

bool Accordion::IsOpen() const {
  const Object& body = GetBody();
  return !IsNull(body.GetParent()) && HasEntered(body);
}

void Accordion::Open(bool animate, bool reveal) {
  if (IsOpen() || !Ask(*this, MsgID::kAccordionOpen)) return;
  Object& body = GetBody();
  body.SetParent(*this);
  // Laid out in full before it animates, so the entry grows to its real size.
  Core::Object::Internal::Refresh(*this);
  if (animate) {
    Enter(body, mEntryMode);
    if (reveal) Private::Reveal(*this);
  } else {
    SkipEnter(body, kSkipMode);
  }
  GetHeader().SetState(kOpenState);
}

void Accordion::Close(bool animate) {
  if (!IsOpen() || !Ask(*this, MsgID::kAccordionClose)) return;
  if (animate)
    Exit(GetBody(), true);
  else
    SkipExit(GetBody(), true);
  GetHeader().ClearState(kOpenState.key);
}

void Accordion::Toggle(bool animate) {
  if (IsOpen())
    Close(animate);
  else
    Open(animate, true);
}

void Accordion::Clear() { GetBody().Clear(); }

bool Accordion::OnMessage(Object& source, Msg& msg) {
  const unsigned char click = IsClick(msg);
  // Bit 1 of a click is the secondary button.
  if (click == 0 || (click & 2) != 0 || &source != &GetHeader()) return Form::OnMessage(source, msg);
  Toggle(true);
  return true;
}

}  // namespace Vantor::GLX
