#include "framework/gui/widgets/AbstractList.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"

namespace Vantor::GLX {

/// The press state, one for all lists: one pointer presses one item at a time.
struct AbstractList::Private {
  /// The item the last press armed; -1 when none.
  static int st_idx;
  /// The armed press was made on an item already selected.
  static bool st_dragging;
};

int AbstractList::Private::st_idx = -1;
bool AbstractList::Private::st_dragging = false;

namespace {

using Data::Detail::Setter;

/// Movement up to this (|x| + |y|, in window units) is still a click.
constexpr float kDragThreshold = 4;
constexpr unsigned int kNoItem = 0xFFFFFFFFu;

/// The direct child of list that holds source, or null.
Core::Object* ChildHolding(Core::Object& list, Core::Object& source) {
  const Core::Object* root = Vantor::Detail::NullInstance<Core::Object>::instance;
  for (Core::Object* at = &source; at != root; at = &at->GetParent())
    if (&at->GetParent() == &list) return at;
  return nullptr;
}

bool Announce(AbstractList& list, Key32 id, unsigned int index) {
  Data::Dynamic properties;
  Setter<unsigned int>::Set(properties, Property::kIndex, index);
  return Event::Emit(list, id, std::move(properties));
}

}  // namespace

AbstractList::AbstractList() { SetFlow(kFlowY); }

bool AbstractList::Select(unsigned int index) {
  const Vantor::Detail::WeakReference<Core::Object> self(this);
  SelectNone();
  if (&*self != this || !Request(index, true)) return false;
  OnSelect(index);
  return true;
}

void AbstractList::Deselect(unsigned int index) {
  if (OnIsSelected(index) && Request(index, false)) OnDeselect(index);
}

void AbstractList::SelectNone() {
  Selection selection;
  OnGetSelection(selection);
  for (unsigned int i = selection.GetSize(); i-- > 0;) {
    const unsigned int index = selection[i].key;
    // A refused request, or a list gone meanwhile, leaves the item as it is.
    if (Request(index, false)) OnDeselect(index);
  }
}

bool AbstractList::OnMessage(Object& source, Msg& msg) {
  const Key32 id = msg.GetID();
  if (id == MsgID::kMouseDrag) {
    const Point* delta = IsDrag(msg);
    return delta && ProcessDrag(*delta);
  }
  if (id == MsgID::kMouseDown) return ProcessPress(source, msg);
  if (id == MsgID::kMouseUp) return ProcessRelease();
  return Object::OnMessage(source, msg);
}

bool AbstractList::Request(unsigned int index, bool select) {
  Vantor::Detail::WeakReference<Core::Object> self(this);
  Data::Dynamic properties;
  Setter<unsigned int>::Set(properties, Property::kIndex, index);
  Setter<bool>::Set(properties, Property::kState, select);
  return Detail::EmitRequest(self, MsgID::kListSelect, std::move(properties));
}

bool AbstractList::ProcessPress(Object& source, Msg& msg) {
  if (&source == this) return false;
  Core::Object* child = ChildHolding(*this, source);
  if (!child) return false;
  const unsigned int index = OnGetIndex(static_cast<Object&>(*child));
  if (index == kNoItem) return false;
  const unsigned char flags = IsClick(msg);
  ProcessClick(index, flags);
  // A secondary press goes on, so a context menu above still opens.
  return (flags & 2u) == 0;
}

bool AbstractList::ProcessClick(unsigned int index, unsigned char flags) {
  Private::st_idx = -1;
  Private::st_dragging = false;
  if (!OnIsSelected(index)) {
    if (!Select(index)) return false;
    Private::st_idx = static_cast<int>(index);
    return true;
  }
  if (flags & 2u) return false;
  if (flags & 4u) return Announce(*this, MsgID::kListLoad, index);
  Private::st_idx = static_cast<int>(index);
  Private::st_dragging = true;
  return true;
}

bool AbstractList::ProcessRelease() {
  if (Private::st_idx == -1 || !Private::st_dragging) return true;
  Selection selection;
  OnGetSelection(selection);
  const auto index = static_cast<unsigned int>(Private::st_idx);
  if (selection.GetSize() < 2) return Announce(*this, MsgID::kListLoad, index);
  SelectNone();
  Select(index);
  return true;
}

bool AbstractList::ProcessDrag(const Point& delta) {
  if (Private::st_idx == -1 || !IsInitiatingDrag(delta, kDragThreshold)) return true;
  const auto index = static_cast<unsigned int>(Private::st_idx);
  Private::st_idx = -1;
  return Announce(*this, MsgID::kListDrag, index);
}

}  // namespace Vantor::GLX
