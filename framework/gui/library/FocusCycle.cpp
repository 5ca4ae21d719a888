#include "framework/gui/library/FocusCycle.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/Services.h"

namespace Vantor::GLX::Detail {

namespace {

constexpr unsigned char kShiftBit = 1u;

bool Contains(const Core::Object& ancestor, const Core::Object& object) noexcept {
  const Core::Object* null = Vantor::Detail::NullInstance<Core::Object>::instance;
  for (const Core::Object* at = &object; at != null; at = &at->GetParent())
    if (at == &ancestor) return true;
  return false;
}

/// The index of the stop that holds the focus; count when none does.
unsigned int FocusedIndex(const Array<Object*>& candidates) {
  const Core::Object& focus = Core::desktop->GetFocus();
  for (unsigned int i = 0; i < candidates.GetSize(); ++i)
    if (Contains(*candidates[i], focus)) return i;
  return candidates.GetSize();
}

bool CycleFocus(Object& container, Msg& msg) {
  if (IsKey(msg, MsgID::kKeyDown) != System::kKeyTab) return false;
  Array<Object*> candidates;
  CollectFocusCandidates(container, candidates);
  const unsigned int count = candidates.GetSize();
  if (count == 0) return true;
  const unsigned int at = FocusedIndex(candidates);
  unsigned int next = 0;
  if (at < count) {
    const bool backwards = (System::GetModifierKeys() & kShiftBit) != 0;
    next = backwards ? (at + count - 1) % count : (at + 1) % count;
  }
  Core::desktop->SetFocus(*candidates[next]);
  return true;
}

}  // namespace

void CollectFocusCandidates(Object& container, Array<Object*>& candidates) {
  for (Core::Object* child = container.GetLast(); child; child = child->GetPrevious()) {
    auto& object = static_cast<Object&>(*child);
    if (GetFlag(object, kWantsFocus, false))
      candidates.Append(&object);
    else
      CollectFocusCandidates(object, candidates);
  }
}

void EnableFocusCycle(Object& container) {
  Object* target = &container;
  // The delegate lives in the container's bag, so the container outlives it.
  container.SetDelegate(kCycleFocus, [target](Object&, Msg& msg) { return CycleFocus(*target, msg); });
}

}  // namespace Vantor::GLX::Detail
