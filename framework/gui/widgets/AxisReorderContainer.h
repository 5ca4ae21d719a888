#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Exchange.h"
#include "framework/gui/widgets/List.h"

namespace Vantor::GLX {

/// The drag-to-reorder of one list along one axis (Detail::XAxis or
/// Detail::YAxis). Made when the owner grants the begin; from then on the
/// list lays nothing out, each pointer move picks the slot under the pointer
/// (asking the owner, and stepping back towards the source while refused),
/// and every frame the items slide a share of the way into the slots of the
/// would-be order. Destroying it puts the children back in their order,
/// reports the move and gives the list its layout again.
///
/// Positions count from the list's content edge, after its leading padding:
/// the items' start positions, the pointer and the slots alike, so a padded
/// list reorders as an unpadded one does.
template <class Axis>
class List::AxisReorderContainer final : public List::ReorderContainer {
 public:
  /// log2(0.01): a slide leaves 1 % of the distance after 0.35 s.
  static const float st_logfloor;

  /// Starts the reorder of list's item at index.
  AxisReorderContainer(List& list, unsigned int index);
  ~AxisReorderContainer() override;

  void OnMouseDrag(const Point& offset) override;
  /// The slide of one frame of seconds; allocates nothing.
  void OnClock(float seconds) override;

  unsigned int GetSourceIndex() const noexcept { return mSource; }
  unsigned int GetTargetIndex() const noexcept { return mTarget; }
  /// The slot of the item at position i of the would-be order, from the content edge.
  float GetSlot(unsigned int i) const noexcept { return mOrder[i].position; }

 private:
  static constexpr unsigned int kAxis = Axis::kAxis;

  struct Home {
    Reference<GLX::Object> item;
    float position;
  };
  struct Slot {
    GLX::Object* item;
    float position;
  };

  /// The list's padding before its content along the axis.
  float ContentEdge() const;
  /// The highest index whose start lies before coordinate; 0 when none does.
  unsigned int Candidate(float coordinate) const noexcept;
  /// Asks the owner for to, stepping towards the source while refused; the
  /// granted index, or the source when none was.
  unsigned int Ask(unsigned int to);
  void Reorder(unsigned int target);

  Vantor::Detail::WeakReference<Core::Object> mList;
  Vantor::Detail::WeakReference<Core::Object> mViewPort;
  unsigned int mSource;
  unsigned int mTarget;
  Array<Home> mHome;
  Array<Slot> mOrder;
  System::MouseCursor mCursor;
};

extern template class List::AxisReorderContainer<Detail::XAxis>;
extern template class List::AxisReorderContainer<Detail::YAxis>;

}  // namespace Vantor::GLX
