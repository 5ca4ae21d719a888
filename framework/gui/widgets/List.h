#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/widgets/AbstractList.h"

namespace Vantor::GLX {

namespace MsgID {
/// The steps of a drag-to-reorder: "stage" (Transaction), "from", "to".
/// Begin and perform are requests the owner may refuse; end (moved) and
/// cancel (in place) are reports.
inline constexpr Key32 kListReorder{"ListReorder"};
}  // namespace MsgID

namespace Property {
/// unsigned int: the dragged item's index before the move.
inline constexpr Key32 kFrom{"from"};
/// unsigned int: the index it would take, or takes.
inline constexpr Key32 kTo{"to"};
}  // namespace Property

/// The list whose items are its children, index 0 the oldest. A child is
/// selected while it has the state "selected". Dragging the only selected
/// item reorders: the items slide into the slots of the would-be order while
/// the owner is asked (ListReorder) before every change, and at the release
/// the children are back in their old order and the owner is told the move,
/// which it applies to its own data. The list never reorders its children.
class List : public AbstractList {
  VANTOR_OBJECT_CLASS(List, AbstractList, "GLX::List")
 public:
  /// What a reorder runs on; it lives in the list's bag under (its type, the
  /// empty key), and letting it go ends the reorder.
  class ReorderContainer : public Vantor::Object {
    VANTOR_OBJECT_CLASS(ReorderContainer, Vantor::Object, "GLX::List::ReorderContainer")
   public:
    /// The pointer moved; the offset is not used.
    virtual void OnMouseDrag(const Point& offset) = 0;
    /// One frame of the slide.
    virtual void OnClock(float seconds) = 0;

    /// The arguments of a ListReorder message.
    static Data::Dynamic Arguments(Transaction stage, unsigned int from, unsigned int to);

   protected:
    /// Records the container on list, which then keeps its layout away from the items.
    static void Record(List& list, ReorderContainer* container) noexcept { list.mReorder = container; }
  };
  template <class Axis>
  class AxisReorderContainer;

  /// The state the dragged item wears.
  static constexpr State kReorderState{Key32("reorder"), 0};

  List() = default;
  /// Ends a running reorder.
  ~List() override;

  bool IsReordering() const noexcept { return mReorder != nullptr; }

  unsigned int OnGetSize() override;
  unsigned int OnGetIndex(Object& child) override;
  bool OnIsSelected(unsigned int index) override;
  void OnGetSelection(Selection& out) override;
  void OnSelect(unsigned int index) override;
  void OnDeselect(unsigned int index) override;
  /// When the list is its view port's content, scrolls the flow axis
  /// smoothly until the item shows with one item's length to spare.
  void OnReveal(unsigned int index) override;
  /// The standard, pixel-rounded layout; none while a reorder runs, so the
  /// layout leaves the items where the reorder puts them.
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  bool OnMessage(Object& source, Msg& msg) override;

  /// The item at index, or null.
  Object* GetItem(unsigned int index) const noexcept;

 private:
  bool OnListDrag(unsigned int index);
  ReorderContainer* GetReorderContainer();

  ReorderContainer* mReorder = nullptr;
};

}  // namespace Vantor::GLX
