#pragma once

#include "framework/gui/library/AbstractViewBar.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ViewPortPrivate.h"

namespace Vantor::GLX {

/// The default bar of a zoomable view port: a thumb over the visible part
/// of the total that the user pans and zooms by dragging the bar. A drag
/// along the bar pans by one view range per bar length (one total with
/// Option); a drag across it zooms, up or left in, about the pressed point
/// (about the view's start with Command); Shift or Command zoom only. A
/// right click toggles between the whole range and the part shown before
/// (the middle half when nothing was shown before), slowly with Shift.
/// Every drag is one value transaction with "offset" and "range", which the
/// view port carries out. The axis is bit 0 of the layout byte; with bit 1
/// the bar runs from the far end, as its inverted view shows the content.
/// Main thread only; one drag at a time.
class ViewPort::Private::ZoomBar final : public AbstractViewBar {
 public:
  /// The shortest thumb, in pixels, whatever the style says.
  static constexpr float kMinimumThumb = 16;
  /// Seconds of the right-click zoom, and with Shift.
  static constexpr float kToggleSeconds = 0.25f;
  static constexpr float kSlowToggleSeconds = 4.0f;
  /// The least total kept, as a range bar keeps it.
  static constexpr float kLeastTotal = 0.0001f;

  // The drag in progress, shared by every zoom bar.

  /// The content coordinate the drag zooms about.
  static float st_zoompos;
  /// The drag offset of the previous drag message.
  static Point st_dragz;
  /// The total when the drag began.
  static float st_range;
  /// The offset and view range the drag has reached.
  static float st_vo;
  static float st_vr;

  ZoomBar();

  /// A new total forgets the toggle's memory; a total below kLeastTotal
  /// counts as kLeastTotal.
  void SetRange(float total, float offset, float length) override;

  float GetTotal() const noexcept { return mTotal; }
  float GetOffset() const noexcept { return mOffset; }
  float GetLength() const noexcept { return mLength; }
  float GetMinimumThumb() const noexcept { return mMinimumThumb; }
  /// The toggle's memory: offset and length; a length of 0 when empty.
  std::pair<float, float> GetSaved() const noexcept { return {mSavedOffset, mSavedLength}; }
  Object& GetThumb() noexcept { return mThumb; }

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  /// The child style "bar", when there is one, styles the thumb.
  void OnSetStyle(const Style& style) override;
  Core::Return OnMouseClick(unsigned char buttons) override;
  void OnMouseDrag(const Point& offset) override;
  void OnMouseRelease() override;

 private:
  /// By axis and by running from the far end (bit 1 of the layout byte,
  /// set over a view inverted on the axis).
  template <bool kAlongY, bool kFromFar>
  static void OnAlign(Core::Object& node, Vantor::Object& layoutData);
  struct OnAlignBinder;

  unsigned int Axis() const noexcept { return GetLayoutData().layout_flags & 1u; }
  bool FromFar() const noexcept { return (GetLayoutData().layout_flags & 2u) != 0; }
  void ToggleZoom(ViewPort& viewPort);
  void BeginDrag();
  /// Emits a "Transaction" of stage with the offset and range, edge centre.
  void Report(Transaction stage, float offset, float range);

  LayoutFn mAlignFunction;
  float mMinimumThumb = kMinimumThumb;
  float mMinimumRange = 0;
  float mTotal = 1;
  float mOffset = 0;
  float mLength = 1;
  float mSavedOffset = 0;
  float mSavedLength = 0;
  Object mThumb;
};

}  // namespace Vantor::GLX
