/*
 * Keeps the list of messages in dispatch and builds heap events from property sets. A Listing puts
 * its message at the front of st_list and unlinks it at scope end, while Event's static functions
 * make an event, share the properties into it and hold it until the dispatch returns.
 */
#include "framework/gui/library/Msg.h"

#include "framework/core/AutoNull.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/NullInstances.h"

namespace Vantor::GLX {

Msg::List Msg::st_list;

namespace {
Vantor::Detail::AutoNullInPlace<kLibraryKey, Event, Msg> gNullMsg(kNullRankRenderer);
}  // namespace

Msg::Listing::Listing(Msg& msg) noexcept : mMsg(msg) {
  if (msg.GetList()) msg.GetList()->Remove(msg);
  st_list.Add(msg);
}

Msg::Listing::~Listing() {
  // When the same message was listed again by an inner scope, that scope has already unlinked it,
  // so the outer one may find no list.
  if (mMsg->GetList()) mMsg->GetList()->Remove(*mMsg);
}

void Event::Share(const Data::Dynamic& properties) {
  for (const auto& entry : properties.GetEntries()) {
    Reference<Vantor::Object> shared(entry.value);
    OnStoreObject(entry.key, shared);
  }
}

Reference<Msg> Event::Clone() const {
  Reference<Event> copy(new (Vantor::Heap{}) Event(GetID()));
  copy->Share(*this);
  return copy;
}

namespace {

Reference<Event> MakeEvent(Key32 id, const Data::Dynamic& properties) {
  Reference<Event> event(new (Vantor::Heap{}) Event(id));
  event->Share(properties);
  return event;
}

}  // namespace

bool Event::Emit(GLX::Object& source, Key32 id, Data::Dynamic&& properties) {
  Reference<Event> event = MakeEvent(id, properties);
  // Nobody taking the event is reported as the null object, not as a null pointer.
  return &source.Emit(*event) != Vantor::Detail::NullInstance<GLX::Object>::instance;
}

bool Event::Send(GLX::Object& source, GLX::Object& target, Key32 id, Data::Dynamic&& properties) {
  Reference<Event> event = MakeEvent(id, properties);
  return source.Send(*event, target);
}

}  // namespace Vantor::GLX
