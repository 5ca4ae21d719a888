#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/system/Renderer.h"
#include "framework/system/Window.h"
#include "product/editor/SliceCommands.h"
#include "product/engine/Engine.h"

#include <cstdint>

// What the slice markers' files share: the hit test, the geometry of one
// layout pass and its scratch arrays. All of it is plain data over the
// slice map, so each piece runs without a window. Main thread only.

namespace Kerf::SliceMarkersPrivate {

/// Where the pointer is across the waveform. Within kGrab pixels of an edge
/// counts as on it.
///
///   part  where                                       cursor
///   ----  ------------------------------------------  ------------
///   0     left of the trim start                      arrow
///   1     right of the trim end                       arrow
///   2     on the trim start                           left-right
///   3     on the trim end                             left-right
///   4     inside a slice (index)                      arrow
///   5     on a slice start (index)                    left-right
///   6     on the end of a slice followed by another   left-right
enum Part : std::uint8_t {
  kPartBeforeTrim = 0,
  kPartAfterTrim = 1,
  kPartTrimStart = 2,
  kPartTrimEnd = 3,
  kPartBody = 4,
  kPartStart = 5,
  kPartEnd = 6,
};
inline constexpr Vantor::System::MouseCursor kCursors[7] = {
    Vantor::System::kMouseCursorArrow,           Vantor::System::kMouseCursorArrow,
    Vantor::System::kMouseCursorResizeLeftRight, Vantor::System::kMouseCursorResizeLeftRight,
    Vantor::System::kMouseCursorArrow,           Vantor::System::kMouseCursorResizeLeftRight,
    Vantor::System::kMouseCursorResizeLeftRight};

/// Where the pointer is up and down: the handle strip at the bottom, the
/// body, and in play mode the shift strip at the top.
enum Zone : std::uint8_t { kZoneStrip = 0, kZoneBody = 1, kZoneShift = 2 };

/// Pixels around an edge that grab it.
inline constexpr float kGrab = 4.0f;
/// Heights in pixels: the handle strip, the shift strip.
inline constexpr float kStripPixels = 16.0f;
inline constexpr float kShiftPixels = 32.0f;

/// The pointer and the view it is seen through, in content units (frames across).
struct Pointer {
  float x = 0.0f;
  /// Content units down from the content's top edge.
  float y = 0.0f;
  /// Frames and y units per pixel.
  float sx = 1.0f;
  float sy = 1.0f;
  /// The content's height.
  float height = 0.0f;
  bool playMode = false;
};

struct Hit {
  std::uint8_t part = kPartBody;
  std::uint8_t zone = kZoneBody;
  /// The slice in start order; -1 on the trim parts.
  std::int32_t index = -1;
};

/// The part, zone and slice under pointer; the edges of focus (the focused
/// slice's entry in map, or null) win over its neighbours'.
Hit HitTest(const Engine::SliceMap& map, const Engine::Slice* focus, const Pointer& pointer);

/// RGBA, 0 to 255.
struct Colour8 {
  std::uint8_t red, green, blue, alpha;
  Vantor::System::Colour ToColour() const noexcept {
    return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
  }
};
inline constexpr Colour8 kGapFrom{105, 104, 91, 255};
inline constexpr Colour8 kGapTo{173, 172, 156, 255};
inline constexpr Colour8 kStartMarker{255, 255, 255, 228};
inline constexpr Colour8 kStartMarkerShadow{0, 0, 0, 64};
inline constexpr Colour8 kEndMarker{0, 0, 0, 184};
/// The strip's alpha is this times the preview's opacity.
inline constexpr Colour8 kStrip{16, 16, 16, 64};
/// The shift bars' alpha, white.
inline constexpr float kShiftBarAlpha = 0.65f;

/// The scratch arrays of the layout passes, shared by every markers layer
/// and grown, never shrunk, so a pass over as many slices as before
/// allocates nothing.
class Workspace final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Workspace, Vantor::Object, "Kerf::SliceMarkers::Private::Workspace")
 public:
  using Points = Vantor::Array<Vantor::System::Point<float>>;
  using ColouredPoints = Vantor::Array<Vantor::System::ColouredPoint>;

  /// The one instance, made on first use; it lives while a reference does.
  static Vantor::Reference<Workspace> Aquire();
  ~Workspace() override;

  void Clear() noexcept;

  Points handles;
  Points shiftBars;
  Points startLines;
  Points endLines;
  ColouredPoints gradients;
};

/// Appends to array, growing it by doubling plus 4.
template <class Array, class T>
void Push(Array& array, const T& value) {
  if (array.GetSize() == array.GetCapacity()) array.Reserve(array.GetCapacity() * 2 + 4);
  array.Append(value);
}

/// The layer's extent and view at a layout pass.
struct Frame {
  float sx = 1.0f;
  float sy = 1.0f;
  float width = 0.0f;
  float height = 0.0f;
  /// The height of the view's visible range.
  float visible = 0.0f;
  /// Frames; -1000 for none.
  float previewX = -1000.0f;
  /// The view's y axis points up: the pieces are mirrored so the handles
  /// still stand at the foot and the shift bars near the top.
  bool flipped = false;
};

/// The seven graphics of one pass, in drawing order bar the strip.
struct Geometry {
  enum Index : unsigned int {
    kHandles,
    kShiftBars,
    kGradients,
    kStartLines,
    kStartLinesSmooth,
    kEndLines,
    kPreview,
    kGraphics,
  };
  /// The null graphic until the first pass.
  Vantor::Reference<Vantor::System::Graphic> graphics[kGraphics];
  /// x, y, width, height of the handle strip.
  Vantor::System::Rect<float> strip;
  bool hasShiftBar = false;
};

/// Fills workspace from map and frame and makes the seven graphics with renderer.
void Layout(Geometry& geometry, Workspace& workspace, Vantor::System::Renderer& renderer, const Engine::SliceMap& map,
            const Frame& frame);

}  // namespace Kerf::SliceMarkersPrivate
