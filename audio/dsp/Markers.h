#pragma once

#include "audio/dsp/MarkersCStyle.h"
#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleDisplay.h"
#include "framework/core/Tuple.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Object.h"
#include "framework/system/Window.h"

#include <cstdint>

namespace DSP {

/// The trim range, loop range and play cursor of a sample display: a
/// transparent layer over the display's content, in frames, whose edges and
/// bodies the user drags (snapping to zero crossings of channel 0). It edits
/// nothing but its own ranges: each gesture is reported to its parents as
/// "Transaction" messages (begin, performs, end or cancel, index 0 for the
/// trim and 1 for the loop), and the owner reads the range with GetRange
/// while handling them. It also carries the trim commands of the display's
/// context menu.
///
///   Markers& markers = *new (Heap{}) SampleDisplay::Markers(display);
///   markers.SetRange(false, 0.0, frames);  // nothing is clamped
///   markers.EnableLoop(true);
///
/// The slice editor derives its marker layers from this class, overriding
/// only OnMouseOver (falling back to this one). Main thread only.
class SampleDisplay::Markers : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Markers, Vantor::GLX::Object, "Markers")
 public:
  /// (start frame, length in frames).
  using FrameRange = Vantor::Tuple<double, double>;

  /// Values of part: the marker piece under the pointer or being dragged.
  enum Part : std::int32_t {
    kPartNone = 0,
    kPartTrimStart = 1,
    kPartTrimEnd = 2,
    kPartTrim = 3,
    kPartLoopStart = 4,
    kPartLoopEnd = 5,
    kPartLoop = 6,
  };
  /// Bits of the layer's flags.
  enum Flag : std::uint8_t {
    kFill = 1,
    kCursor = 2,
    kExclude = 4,
    kLoop = 8,
  };

  /// The pointer shape over each part.
  static constexpr Vantor::System::MouseCursor st_mousecursor[7] = {
      Vantor::System::kMouseCursorArrow,           Vantor::System::kMouseCursorResizeLeftRight,
      Vantor::System::kMouseCursorResizeLeftRight, Vantor::System::kMouseCursorPointer,
      Vantor::System::kMouseCursorResizeLeftRight, Vantor::System::kMouseCursorResizeLeftRight,
      Vantor::System::kMouseCursorPointer};

  // One drag at a time exists (one mouse), so all layers share its state.
  /// Pointer x at the press.
  static float st_drag_init;
  /// The offset last applied.
  static float st_drag;
  /// The dragged range at the press.
  static FrameRange st_range_init;

  /// Lays the layer over display's content; display outlives it.
  explicit Markers(SampleDisplay& display);

  SampleDisplay& GetDisplay() const noexcept { return mDisplay; }
  /// The loop range when loop, else the trim range.
  const FrameRange& GetRange(bool loop) const noexcept { return loop ? mLoop : mTrim; }
  /// Stores the range as given and realigns; sends nothing.
  void SetRange(bool loop, double start, double length);
  double GetPosition() const noexcept { return mPosition; }
  /// Moves the cursor to frames, on the pixel grid; redraws only on a change.
  void SetPosition(double frames);
  void EnableCursor(bool enable);
  void EnableLoop(bool enable);
  /// Whether a press inside the trim range moves it.
  void EnableDragMove(bool enable) noexcept { mDragMode = enable ? kPartTrim : kPartNone; }

  std::int32_t GetPart() const noexcept { return mPart; }
  std::uint8_t GetFlags() const noexcept { return mFlags; }
  /// The compiled marker style in use: the sample library's default until
  /// the layer is styled.
  const MarkersCStyle& GetStyle() const noexcept { return *mStyle; }
  /// x of trim start, trim end, loop start and loop end, widened outwards to
  /// whole pixels at the last align.
  const float (&GetEdges() const noexcept)[4] { return mEdges; }
  float GetCursorX() const noexcept { return mCursorX; }

  /// "Zoom To Trim": the trim range with 16 pixels to spare on both sides.
  void ZoomToTrim();
  /// "Reset Trim": the whole sample, as one transaction.
  void ResetTrim();
  /// "Apply Trim": writes the trim range to a new WAV file and hands the
  /// file's sample on (ApplyTrim.cpp).
  void ApplyTrim();

  // Drag arithmetic in whole frames: the new range when the range was
  // initial at the press and the pointer has moved offset frames since,
  // kept within bounds (intersected with the sample), snapping to zero
  // crossings within radius frames. A range inside bounds keeps at least
  // one frame.
  /// Moves the start, keeping the end.
  static FrameRange SetTrimStart(const Sample& sample, const FrameRange& bounds, const FrameRange& initial,
                                 std::int32_t radius, double offset);
  /// Moves the end, keeping the start.
  static FrameRange SetTrimLength(const Sample& sample, const FrameRange& bounds, const FrameRange& initial,
                                  std::int32_t radius, double offset);
  /// Moves both ends, each snapped on its own.
  static FrameRange MoveRange(const Sample& sample, const FrameRange& bounds, const FrameRange& initial,
                              std::int32_t radius, double offset);

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  /// Sets part and the pointer shape; takes the pointer (1) only over a part.
  Vantor::GLX::Core::Return OnMouseOver(Vantor::GLX::Core::MouseOver reason, unsigned char buttons) override;
  /// A right or double press asks for a click capture at most.
  Vantor::GLX::Core::Return OnMouseClick(unsigned char buttons) override;
  /// Press, drag and release of a part (MarkersDrag.cpp).
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  /// Takes the style node's compiled marker style; the standard style
  /// handling is not wanted.
  void OnSetStyle(const Vantor::GLX::Style& style) override;

 protected:
  // What the drawables read.
  Vantor::Reference<const MarkersCStyle> mStyle{MarkersCStyle::GetDefault()};
  float mEdges[4] = {};
  /// Far left of any view until the first position arrives.
  float mCursorX = -1e30f;

 private:
  /// The align function: the edges on whole pixels, then the renderer.
  static void OnAlign(Vantor::GLX::Core::Object& node, Vantor::Object& layoutData);

  /// One screen pixel in frames.
  float GetPixelSize() const noexcept;
  bool IsLoopPart() const noexcept { return mPart > kPartTrim; }
  std::uint32_t GetPartIndex() const noexcept { return IsLoopPart() ? 1u : 0u; }
  /// A "Transaction" of stage for the part's range.
  void Announce(Vantor::GLX::Transaction stage);
  bool HandlePress(Vantor::GLX::Msg& msg, unsigned char click);
  bool HandleDrag();
  bool HandleRelease();

  SampleDisplay& mDisplay;
  std::int32_t mDragMode = kPartTrim;
  FrameRange mTrim{0.0, 1.0};
  FrameRange mLoop{0.0, 1.0};
  double mPosition = -1000.0;
  std::int32_t mPart = kPartNone;
  /// Nothing may show while the layer is being attached.
  std::uint8_t mFlags = 0;
};

}  // namespace DSP
