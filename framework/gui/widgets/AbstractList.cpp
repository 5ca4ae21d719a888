/*
 * Turns presses, drags, releases and keys on a list into selection changes and list events.
 * OnMessage hands input to the Process methods, which end in Select, Deselect or an announced
 * event. The selection itself lives behind hooks such as OnIsSelected, OnSelect and
 * OnGetSelection, and a change reaches them only after Request has asked through kListSelect and
 * been granted. Handlers and hooks may end the list's life, so methods that go on after such a
 * call hold a weak reference and test it before touching the list again.
 */
#include "framework/gui/widgets/AbstractList.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/system/Services.h"

#include <algorithm>

namespace Vantor::GLX {

/// The press state, one for all lists: one pointer presses one item at a time.
struct AbstractList::Private {
  /// The item the last press armed; -1 when none.
  static int st_idx;
  /// The armed press was made on an item already selected.
  static bool st_dragging;
};

int AbstractList::Private::st_idx = -1;
// Has a meaning only while st_idx is not -1: ProcessDrag resets the index alone, and
// ProcessRelease tests the index first.
bool AbstractList::Private::st_dragging = false;

namespace {

using Data::Detail::Setter;

/// Movement up to this (|x| + |y|, in window units) is still a click.
constexpr float kDragThreshold = 4;
// What OnGetIndex gives for a child that is not an item; ProcessPress then leaves the press
// unhandled.
constexpr unsigned int kNoItem = 0xFFFFFFFFu;
/// The additive masks of the modes, one byte each from the low end.
constexpr unsigned int kAdditiveMasks = 0x804900u;
/// The pseudo-modifier that makes every Select of a select-all add.
constexpr unsigned char kSelectingAll = 0x40;
constexpr unsigned char kSecondary = 2;
constexpr unsigned char kDouble = 4;
constexpr Key32 kSetModeKey{"SetMode"};
// Indexed by Mode value, so the order must follow the enumeration.
constexpr Key32 kModeNames[] = {Key32("single"), Key32("multi"), Key32("toggle")};
/// By flow axis, x then y.
constexpr System::KeyCode kPrevKey[] = {System::kKeyLeft, System::kKeyUp};
constexpr System::KeyCode kNextKey[] = {System::kKeyRight, System::kKeyDown};

/// The direct child of list that holds source, or null.
Core::Object* ChildHolding(Core::Object& list, Core::Object& source) {
  const Core::Object* root = Vantor::Detail::NullInstance<Core::Object>::instance;
  // Climbs from the source to the null object that ends the parent chain, so a press deep inside
  // an item still finds that item.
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

// With the vertical flow, up and down are the stepping keys until the flow is changed.
AbstractList::AbstractList() { SetFlow(kFlowY); }

void AbstractList::SetSelectionMode(Mode mode) noexcept {
  mMode = mode;
  // Shifts of 0, 8 and 16 bits pick the masks 0x00, 0x49 and 0x80. With 0x00 no modifier can make
  // a Select add, so single mode replaces the selection each time.
  if (mode <= kToggle) mAdditiveMask = static_cast<unsigned char>(kAdditiveMasks >> (8 * mode));
}

// Replaces the selection unless a modifier in the mask is active, then asks for the item. The
// clearing comes first, so a refusal returns false with the earlier items already deselected where
// that was granted.
bool AbstractList::Select(unsigned int index) {
  const Vantor::Detail::WeakReference<Core::Object> self(this);
  if (((mPseudoModifiers | System::GetModifierKeys()) & mAdditiveMask) == 0) SelectNone();
  if (&*self != this || !Request(index, true)) return false;
  OnSelect(index);
  return true;
}

void AbstractList::Deselect(unsigned int index) {
  if (OnIsSelected(index) && Request(index, false)) OnDeselect(index);
}

void AbstractList::SelectNone() {
  const Vantor::Detail::WeakReference<Core::Object> self(this);
  Selection selection;
  OnGetSelection(selection);
  // The decrement inside the test lets the unsigned index run from the last entry down to 0 and
  // skips an empty selection.
  for (unsigned int i = selection.GetSize(); i-- > 0 && &*self == this;) {
    const unsigned int index = selection[i].key;
    // A refused request leaves the item as it is.
    if (Request(index, false)) OnDeselect(index);
  }
}

void AbstractList::SelectAll() {
  if (mMode == kSingle) return;
  const Vantor::Detail::WeakReference<Core::Object> self(this);
  // Without this bit, each Select of the span would clear the item before it; in multi mode 0x40
  // meets the mask 0x49 and the items add up.
  mPseudoModifiers |= kSelectingAll;
  SelectNone();
  if (&*self != this) return;
  const unsigned int size = OnGetSize();
  // For an empty list, size - 1 would wrap round to the largest unsigned value.
  if (size > 0) SelectSpan(0, size - 1);
  if (&*self == this) mPseudoModifiers &= static_cast<unsigned char>(~kSelectingAll);
}

bool AbstractList::SelectNext(bool range) {
  const unsigned int size = OnGetSize();
  // Without items there is nowhere to step, whatever is still selected.
  if (size == 0) return false;
  Selection selection;
  OnGetSelection(selection);
  const unsigned int count = selection.GetSize();
  // Steps on from the last selected item and wraps: with 5 items, 4 leads to (4 + 1) % 5 = 0. An
  // empty selection starts at 0.
  return StepTo(count > 0 ? (selection[count - 1].key + 1) % size : 0, range);
}

bool AbstractList::SelectPrev(bool range) {
  const unsigned int size = OnGetSize();
  if (size == 0) return false;
  Selection selection;
  OnGetSelection(selection);
  // Adding size before subtracting keeps the unsigned value from wrapping below zero: with 5
  // items, 0 leads to (0 + 5 - 1) % 5 = 4. The inner remainder brings a key beyond the size back
  // into range first.
  return StepTo(selection.GetSize() > 0 ? (selection[0].key % size + size - 1) % size : size - 1, range);
}

bool AbstractList::OnMessage(Object& source, Msg& msg) {
  const Key32 id = msg.GetID();
  if (id == MsgID::kMouseDrag) {
    const Point* delta = IsDrag(msg);
    return delta && ProcessDrag(*delta);
  }
  if (id == MsgID::kMouseDown) return ProcessPress(source, msg);
  if (id == MsgID::kMouseUp) return ProcessRelease();
  if (id == MsgID::kKeyDown) return ProcessKey(IsKey(msg, MsgID::kKeyDown));
  return Object::OnMessage(source, msg);
}

Vantor::Object& AbstractList::operator()(Key32 key, Vantor::Object& value) {
  if (key == kSetModeKey && value.IsA<ObjectOf<Key32>>()) {
    const Key32 name = static_cast<ObjectOf<Key32>&>(value).GetValue();
    // An unknown name matches nothing and leaves the mode as it was.
    for (unsigned int mode = kSingle; mode <= kToggle; ++mode)
      if (name == kModeNames[mode]) SetSelectionMode(static_cast<Mode>(mode));
  }
  return Object::operator()(key, value);
}

bool AbstractList::Request(unsigned int index, bool select) {
  Vantor::Detail::WeakReference<Core::Object> self(this);
  Data::Dynamic properties;
  Setter<unsigned int>::Set(properties, Property::kIndex, index);
  Setter<bool>::Set(properties, Property::kState, select);
  return Detail::EmitRequest(self, MsgID::kListSelect, std::move(properties));
}

bool AbstractList::SelectRange(unsigned int index) {
  Selection selection;
  OnGetSelection(selection);
  if (selection.GetSize() == 0) return Select(index);
  // Relies on the selection being in ascending order, its ends being the bounds. The range only
  // grows: with 3 to 5 selected, index 8 gives 3 to 8, and index 4 gives 3 to 5 again.
  return SelectSpan(std::min(index, selection[0].key), std::max(selection[selection.GetSize() - 1].key, index));
}

bool AbstractList::StepTo(unsigned int index, bool range) {
  const Vantor::Detail::WeakReference<Core::Object> self(this);
  OnReveal(index);
  if (&*self != this) return false;
  if (range) return SelectRange(index);
  // Select alone would keep the old items while an additive modifier is active, so a plain step
  // clears them itself.
  SelectNone();
  return &*self == this && Select(index);
}

bool AbstractList::SelectSpan(unsigned int first, unsigned int last) {
  const Vantor::Detail::WeakReference<Core::Object> self(this);
  bool any = false;
  for (unsigned int index = first; &*self == this; ++index) {
    any |= Select(index);
    // Both ends are included, and testing here rather than in the loop head stops before the index
    // could pass the largest value. Needs first <= last.
    if (index == last) break;
  }
  return any;
}

bool AbstractList::ProcessKey(System::KeyCode key) {
  if (key == System::kKeyNone) return false;
  const unsigned char modifiers = System::GetModifierKeys();
  const bool shift = (modifiers & System::kModifierShift) != 0;
  const bool command = (modifiers & System::kModifierCommand) != 0;
  // Serves as index into the two-entry key tables, so the masked flag has to be 0 or 1.
  const unsigned int axis = GetLayoutData().layout_flags & kFlowY;
  if (key == kPrevKey[axis]) return SelectPrev(shift);
  if (key == kNextKey[axis]) return SelectNext(shift);
  if (key == System::kKeyD) {
    if (command) SelectNone();
    // Without the command key the letter stays unhandled and can go elsewhere.
    return command;
  }
  if (key == System::kKeyA) {
    if (command) SelectAll();
    return command;
  }
  if (key == System::kKeyReturn) return AnnounceFirst(MsgID::kListLoad);
  if (key == System::kKeyBackspace || key == System::kKeyDelete) return AnnounceFirst(MsgID::kListRequestRemove);
  return false;
}

bool AbstractList::AnnounceFirst(Key32 id) {
  Selection selection;
  OnGetSelection(selection);
  return selection.GetSize() > 0 && Announce(*this, id, selection[0].key);
}

bool AbstractList::ProcessPress(Object& source, Msg& msg) {
  if (&source == this) return false;
  Core::Object* child = ChildHolding(*this, source);
  if (!child) return false;
  const unsigned int index = OnGetIndex(static_cast<Object&>(*child));
  if (index == kNoItem) return false;
  const unsigned char flags = IsClick(msg);
  // The result is not used: a primary press on an item counts as handled even when the selection
  // was refused.
  ProcessClick(index, flags);
  // A secondary press goes on, so a context menu above still opens.
  return (flags & kSecondary) == 0;
}

bool AbstractList::ProcessClick(unsigned int index, unsigned char flags) {
  // Disarms first, so that a press which returns early below leaves nothing for a later drag or
  // release to act on.
  Private::st_idx = -1;
  Private::st_dragging = false;
  const bool secondary = (flags & kSecondary) != 0;
  if (mMode != kSingle) {
    const unsigned char modifiers = System::GetModifierKeys();
    if (modifiers & (System::kModifierShift | System::kModifierCommand)) {
      if (secondary) return false;
      if (modifiers & System::kModifierShift)
        SelectRange(index);
      else if (OnIsSelected(index))
        Deselect(index);
      else
        Select(index);
      return true;
    }
  }
  if (!OnIsSelected(index)) {
    if (!Select(index)) return false;
    // Armed with st_dragging still false: a drag may start from here, but the release does nothing
    // more.
    Private::st_idx = static_cast<int>(index);
    return true;
  }
  // A secondary press keeps the selection for a context menu.
  if (secondary) return false;
  if (mMode == kToggle) {
    Deselect(index);
    return true;
  }
  // Returns with nothing armed, so the release that follows does not announce the load again.
  if (flags & kDouble) return Announce(*this, MsgID::kListLoad, index);
  Private::st_idx = static_cast<int>(index);
  // The selection stays untouched until the release, so that several selected items can be dragged
  // together.
  Private::st_dragging = true;
  return true;
}

bool AbstractList::ProcessRelease() {
  if (Private::st_idx == -1 || !Private::st_dragging) return true;
  Selection selection;
  OnGetSelection(selection);
  const auto index = static_cast<unsigned int>(Private::st_idx);
  // A plain click on the only selected item loads it. With 2, 4 and 6 selected, a click on 4
  // instead reduces the selection to 4.
  if (selection.GetSize() < 2) return Announce(*this, MsgID::kListLoad, index);
  const Vantor::Detail::WeakReference<Core::Object> self(this);
  SelectNone();
  if (&*self == this) Select(index);
  return true;
}

bool AbstractList::ProcessDrag(const Point& delta) {
  if (Private::st_idx == -1 || !IsInitiatingDrag(delta, kDragThreshold)) return true;
  const auto index = static_cast<unsigned int>(Private::st_idx);
  // Makes the drag start once per press: later movement and the release both find -1 and do
  // nothing.
  Private::st_idx = -1;
  return Announce(*this, MsgID::kListDrag, index);
}

}  // namespace Vantor::GLX
