#pragma once

#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/AbstractViewBar.h"
#include "framework/gui/widgets/Zone.h"

namespace Vantor::GLX {

/// A bar with a thumb that shows, and lets the user drag, the visible part
/// (offset, length) of a total. The thumb is an invisible Zone that takes the
/// input; the bar object draws where the thumb is, on whole pixels. Set the
/// values with SetRange; the align pass places both from them, except that a
/// thumb being dragged keeps the place the drag gives it. The layout byte
/// gives the axis (bit 0) and whether the bar runs from the far end (bit 1).
class Range : public AbstractViewBar {
 public:
  struct Private;

  Range();

  /// Lets the thumb's ends be dragged along the axis.
  void EnableResize(bool enable);
  /// total at least 0.0001, length at most total, offset clamped into
  /// [0, total - length]; realigns when a value changed.
  void SetRange(float total, float offset, float length) override;

  float GetTotal() const noexcept { return mTotal; }
  float GetOffset() const noexcept { return mOffset; }
  float GetLength() const noexcept { return mLength; }
  /// Pixels per range unit along the axis, as the last align pass found.
  float GetScale() const noexcept { return mScale; }
  bool IsDragging() const noexcept { return mDragState != 0; }
  Zone& GetThumb() noexcept { return mThumb; }
  Object& GetBar() noexcept { return mBar; }

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  /// The thumb's edit turns the dragging flag on at its begin and off at its end.
  bool OnMessage(Object& source, Msg& msg) override;

 private:
  /// The drag flag, bit 2 of the align variant.
  static constexpr unsigned char kDragging = 4;

  bool mResize = false;
  unsigned char mDragState = 0;
  float mTotal = 1;
  float mLength = 1;
  float mOffset = 0;
  float mScale = 0;
  Zone mThumb;
  Object mBar;
};

}  // namespace Vantor::GLX
