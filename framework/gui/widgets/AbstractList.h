#pragma once

#include "framework/core/Key.h"
#include "framework/core/Sequence.h"
#include "framework/gui/library/Object.h"
#include "framework/system/KeyCode.h"

namespace Vantor::GLX {

namespace MsgID {
/// Request before every single selection or deselection: "index", "state".
inline constexpr Key32 kListSelect{"ListSelect"};
/// Event: open the item at "index".
inline constexpr Key32 kListLoad{"ListLoad"};
/// Event: the armed item at "index" is being dragged.
inline constexpr Key32 kListDrag{"ListDrag"};
/// Event: the user asks to remove the item at "index" (Backspace, Delete).
inline constexpr Key32 kListRequestRemove{"ListRequestRemove"};
}  // namespace MsgID

namespace Property {
/// bool: true selects, false deselects.
inline constexpr Key32 kState{"state"};
}  // namespace Property

/// The selection model and input handling shared by the lists. It knows
/// items only by index, through the seven hooks the concrete list
/// implements, and turns presses, drags and keys into selection changes,
/// each offered to the owner first as the request ListSelect (refused with
/// AllowEvent false). A press on an unselected item selects it; one on a
/// selected item arms it: the release collapses a multiple selection to it
/// or opens the only selected one (ListLoad), and a drag of more than 4
/// units from there announces ListDrag. In multi mode Shift and Command add
/// to the selection; in toggle mode every selection adds. Items flow along
/// y. Main thread only; the press state is shared by all lists.
class AbstractList : public Object {
  VANTOR_OBJECT_CLASS(AbstractList, Object, "GLX::AbstractList")
 public:
  /// Selected indices in ascending order.
  using Selection = Sequence<unsigned int, Vantor::Detail::Null, StandardCompare, true>;
  struct Private;

  enum Mode : unsigned char { kSingle = 0, kMulti = 1, kToggle = 2 };

  AbstractList();

  /// A mode beyond kToggle is kept but leaves the way selections add as it was.
  void SetSelectionMode(Mode mode) noexcept;
  Mode GetSelectionMode() const noexcept { return mMode; }

  /// Selects index when the owner allows, replacing the selection unless the
  /// mode or the held modifiers make it add; false when refused.
  bool Select(unsigned int index);
  /// Deselects a selected index when the owner allows.
  void Deselect(unsigned int index);
  /// Offers every selected index for deselection, the highest first.
  void SelectNone();
  /// Replaces the selection with every item; nothing in single mode.
  void SelectAll();
  /// Steps past the last selected item, wrapping to the first, after
  /// scrolling to it; range spans from the selection to it. False when
  /// nothing was selected.
  bool SelectNext(bool range);
  /// Steps before the first selected item, wrapping to the last.
  bool SelectPrev(bool range);

  bool OnMessage(Object& source, Msg& msg) override;
  /// SetMode: single, multi or toggle.
  Vantor::Object& operator()(Key32 key, Vantor::Object& value) override;

  virtual unsigned int OnGetSize() = 0;
  /// The index of the item a direct child shows; 0xFFFFFFFF for none.
  virtual unsigned int OnGetIndex(Object& child) = 0;
  virtual bool OnIsSelected(unsigned int index) = 0;
  virtual void OnGetSelection(Selection& out) = 0;
  /// Tolerates an index that is selected already.
  virtual void OnSelect(unsigned int index) = 0;
  virtual void OnDeselect(unsigned int index) = 0;
  /// Scrolls so the item shows.
  virtual void OnReveal(unsigned int index) = 0;

 private:
  /// Asks the owner about one selection change.
  bool Request(unsigned int index, bool select);
  /// Selects index alone when nothing is selected, else from the
  /// selection's ends to index; true when any selection was granted.
  bool SelectRange(unsigned int index);
  /// Reveals index, then selects it alone or, with range, from the selection's ends.
  bool StepTo(unsigned int index, bool range);
  /// Selects first to last, ascending, while the list lives.
  bool SelectSpan(unsigned int first, unsigned int last);
  bool ProcessKey(System::KeyCode key);
  /// Announces id for the first selected item; false when none is selected.
  bool AnnounceFirst(Key32 id);
  bool ProcessPress(Object& source, Msg& msg);
  bool ProcessClick(unsigned int index, unsigned char flags);
  bool ProcessRelease();
  bool ProcessDrag(const Point& delta);

  Mode mMode = kSingle;
  /// The modifier bits that make a Select add rather than replace.
  unsigned char mAdditiveMask = 0;
  /// Always bit 7; bit 6 while SelectAll runs.
  unsigned char mPseudoModifiers = 0x80;
};

}  // namespace Vantor::GLX
