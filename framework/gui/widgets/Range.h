#pragma once

#include "framework/gui/library/AbstractViewBar.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/widgets/Zone.h"

namespace Vantor::GLX {

/// A bar with a thumb that shows, and lets the user drag, the visible part
/// (offset, length) of a total. The thumb is an invisible Zone that takes the
/// input; the bar object draws where the thumb is, on whole pixels. Set the
/// values with SetRange; the align pass places both from them, except that a
/// thumb being dragged keeps the place the drag gives it. The layout byte
/// gives the axis (bit 0) and whether the bar runs from the far end (bit 1).
///
/// Every step of a thumb drag is passed on as a "Transaction" from the range
/// with the new "offset" and "range" and the dragged `edge`; a click on the
/// track asks for a "Jump" to an offset, and while someone carries it out the
/// pointer is hidden and held on the bar's line until the release.
class Range : public AbstractViewBar {
 public:
  struct Private;

  static constexpr Key32 kJumpID{"Jump"};
  /// float: the offset a jump or a drag asks for, snapped but not clamped.
  static constexpr Key32 kOffset{"offset"};
  /// float: the dragged thumb's length in range units.
  static constexpr Key32 kRange{"range"};
  /// Orientation: which part of the thumb is dragged, near end, whole or far end.
  static constexpr Key32 kEdge{"edge"};

  /// The window's pointer coordinate across the bar at a held jump click;
  /// one for all ranges, as one mouse drives one press.
  static float st_ortholockpos;

  Range();

  /// Lets the thumb's ends be dragged along the axis.
  void EnableResize(bool enable);
  /// total at least 0.0001, length at most total, offset clamped into
  /// [0, total - length]; realigns when a value changed.
  void SetRange(float total, float offset, float length) override;
  /// A dragged offset close to a multiple of step lands on it; 0 turns it off.
  void SetSnap(float step) noexcept { mSnap = step; }
  float GetSnap() const noexcept { return mSnap; }

  float GetTotal() const noexcept { return mTotal; }
  float GetOffset() const noexcept { return mOffset; }
  float GetLength() const noexcept { return mLength; }
  /// Pixels per range unit along the axis, as the last align pass found.
  float GetScale() const noexcept { return mScale; }
  bool IsDragging() const noexcept { return mDragState != 0; }
  Zone& GetThumb() noexcept { return mThumb; }
  Object& GetBar() noexcept { return mBar; }

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  /// The thumb's edit turns the dragging flag on at its begin and off at its
  /// end; each of its steps is passed on with the values the thumb now shows.
  bool OnMessage(Object& source, Msg& msg) override;
  /// A left click on the track asks for a jump that centres the thumb on the pointer.
  Core::Return OnMouseClick(unsigned char buttons) override;
  /// Ends a held jump: the pointer shows again, back on the bar's line.
  void OnMouseRelease() override;
  /// The thumb and the bar object both take the child style "bar".
  void OnSetStyle(const Style& style) override;

 private:
  /// The drag flag, bit 2 of the align variant.
  static constexpr unsigned char kDragging = 4;

  /// The thumb's place and length in range units, snapped, sent on as a step of stage.
  void ForwardThumb(Transaction stage, unsigned int handle);
  /// offset moved onto the nearest snap step when it lies within the snap zone of one.
  float Snap(float offset) const noexcept;

  bool mResize = false;
  unsigned char mDragState = 0;
  /// A jump click is holding the mouse, the pointer hidden.
  bool mJumpHeld = false;
  float mSnap = 0;
  float mTotal = 1;
  float mLength = 1;
  float mOffset = 0;
  float mScale = 0;
  Zone mThumb;
  Object mBar;
};

}  // namespace Vantor::GLX
