#pragma once

#include "framework/core/Key.h"
#include "framework/core/Sequence.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

namespace MsgID {
/// Request before every single selection or deselection: "index", "state".
inline constexpr Key32 kListSelect{"ListSelect"};
/// Event: open the item at "index".
inline constexpr Key32 kListLoad{"ListLoad"};
/// Event: the armed item at "index" is being dragged.
inline constexpr Key32 kListDrag{"ListDrag"};
}  // namespace MsgID

namespace Property {
/// bool: true selects, false deselects.
inline constexpr Key32 kState{"state"};
}  // namespace Property

/// The selection model and input handling shared by the lists. It knows
/// items only by index, through the seven hooks the concrete list
/// implements, and turns presses and drags into selection changes, each
/// offered to the owner first as the request ListSelect (refused with
/// AllowEvent false). A press on an unselected item selects it; one on the
/// selected item arms it, and a drag of more than 4 units from there
/// announces ListDrag. Items flow along y. Main thread only.
class AbstractList : public Object {
  VANTOR_OBJECT_CLASS(AbstractList, Object, "GLX::AbstractList")
 public:
  /// Selected indices in ascending order.
  using Selection = Sequence<unsigned int, Vantor::Detail::Null, StandardCompare, true>;
  struct Private;

  AbstractList();

  /// Replaces the selection with index when the owner allows; false when refused.
  bool Select(unsigned int index);
  /// Deselects a selected index when the owner allows.
  void Deselect(unsigned int index);
  /// Offers every selected index for deselection, the highest first.
  void SelectNone();

  bool OnMessage(Object& source, Msg& msg) override;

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
  bool ProcessPress(Object& source, Msg& msg);
  bool ProcessClick(unsigned int index, unsigned char flags);
  bool ProcessRelease();
  bool ProcessDrag(const Point& delta);
};

}  // namespace Vantor::GLX
