#include "framework/gui/library/FocusHighlight.h"

#include "framework/core/Address.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"

namespace Vantor::GLX {

namespace {

using FactoryBox = ObjectOf<FocusHighlightFactory>;

Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<Object>::instance; }
bool IsNullTarget(const Core::Object& object) noexcept {
  return IsNull(object) || &object == &NullObject();
}

template <class T>
T* Find(Object& object) {
  Vantor::Object* found = nullptr;
  object.OnQueryObject(Address::Of<T>(kWantsFocus), found);
  return found && found->IsA<T>() ? static_cast<T*>(found) : nullptr;
}

Object* FirstWantingFocus(Object& source) {
  for (Core::Object* at = &source; !IsNullTarget(*at); at = &at->GetParent())
    if (GetFlag(static_cast<Object&>(*at), kWantsFocus, false)) return static_cast<Object*>(at);
  return nullptr;
}

FactoryBox* NearestFactory(Object& object) {
  for (Core::Object* at = &object; !IsNullTarget(*at); at = &at->GetParent())
    if (FactoryBox* factory = Find<FactoryBox>(static_cast<Object&>(*at))) return factory;
  return Find<FactoryBox>(NullObject());
}

void PlayHighlight(Object& found, FocusHighlightTarget& target) {
  FactoryBox* factory = NearestFactory(found);
  if (!factory) return;
  const Key32 key(target.Get<1>()++);
  Play(found, key, static_cast<const FocusHighlightFactory&>(*factory)(found));
}

}  // namespace

bool TrackFocusHighlight(FocusHighlightTarget& target, Object& source, Msg& msg) {
  if (msg.GetID() != MsgID::kFocus) return false;
  Object* found = FirstWantingFocus(source);
  if (!found) {
    target.Get<0>() = Vantor::Detail::WeakReference<Core::Object>(*Vantor::Detail::NullInstance<Core::Object>::instance);
    return false;
  }
  if (&*target.Get<0>() == found) return true;
  target.Get<0>() = Vantor::Detail::WeakReference<Core::Object>(static_cast<Core::Object&>(*found));
  if (InheritsFrom(msg, MsgID::kKeyDown)) PlayHighlight(*found, target);
  return true;
}

void EnableFocusHighlight(Object& object) {
  if (!Find<FocusHighlightState>(object)) {
    Reference<Vantor::Object> state(new (Vantor::Heap{}) FocusHighlightState());
    object.OnStoreObject(Address::Of<FocusHighlightState>(kWantsFocus), state);
  }
  Object* holder = &object;
  // The delegate lives in the holder's bag, so the holder outlives it.
  object.SetDelegate(kWantsFocus, [holder](Object& source, Msg& msg) {
    FocusHighlightState* state = Find<FocusHighlightState>(*holder);
    return state && TrackFocusHighlight(*state, source, msg);
  });
}

void DisableFocusHighlight(Object& object) {
  object.ClearDelegate(kWantsFocus);
  object.OnRemoveObject(Address::Of<FocusHighlightState>(kWantsFocus));
}

void SetFocusHighlight(Object& object, const FocusHighlightFactory& factory) {
  if (FactoryBox* box = Find<FactoryBox>(object)) {
    static_cast<FocusHighlightFactory&>(*box) = factory;
    return;
  }
  Reference<Vantor::Object> box(new (Vantor::Heap{}) FactoryBox(factory));
  object.OnStoreObject(Address::Of<FactoryBox>(kWantsFocus), box);
}

void ClearFocusHighligt(Object& object) { object.OnRemoveObject(Address::Of<FactoryBox>(kWantsFocus)); }

}  // namespace Vantor::GLX
