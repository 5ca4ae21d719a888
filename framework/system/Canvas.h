#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Object.h"
#include "framework/system/Area.h"
#include "framework/system/BitmapInfo.h"
#include "framework/system/Geometry.h"
#include "framework/system/Graphic.h"

namespace Vantor::System {

/// A render target with a size in drawing units and a pixel density: the view
/// of a window, or an offscreen bitmap that can be written, drawn into and
/// shown again as textures. A frame: SetCurrent, the renderer's Clear, the
/// graphics' Render calls, Flush. Flush leaves no canvas current, so after
/// drawing into a bitmap make the previous canvas current again.
class Canvas : public Object {
  VANTOR_OBJECT_CLASS(Canvas, Object, "System::Canvas")
 public:
  /// Stores the size (a side below 1 becomes 1) and the density; true.
  virtual bool SetSize(const Size<int>& size, int density) = 0;
  virtual const Size<int>& GetSize() const = 0;
  virtual int GetPixelDensity() const = 0;
  /// Uploads pixels of the described format into the corner at (0, 0);
  /// only bitmaps take them.
  virtual void Write(const BitmapInfo& info, const ArrayViewOfType<const unsigned char>& pixels) = 0;
  /// Makes the canvas the renderer's target.
  virtual void SetCurrent() = 0;
  /// Ends drawing: a window presents its frame, a bitmap keeps the drawing.
  virtual void Flush() = 0;
  /// Limits later drawing to the rectangle, in drawing units.
  virtual void SetClip(int x, int y, int width, int height) = 0;
  /// A new graphic of count textured regions: sources[i] of this canvas
  /// drawn at targets[i]. Canvases that hold no texture give the null graphic.
  virtual Graphic& CreateTextures(const Rect<float>* sources, const Rect<float>* targets, unsigned int count) const = 0;
  /// The pixels read back; empty where the canvas cannot tell.
  virtual ExportedBitmap ExportBitmap() const = 0;
  /// One physical pixel in drawing units, 1 / density on both axes.
  virtual const Size<float>& GetPixelSize() const = 0;
  /// True once after the platform lost the picture last presented (a window
  /// uncovered without a copy of its pixels): the next frame must draw it
  /// again even when nothing changed. Bitmaps keep theirs.
  virtual bool TakeLostFrame() noexcept { return false; }
  /// Where graphics drew on the canvas while it was current: each draw grows
  /// the area, and whoever reads it may empty it. Null where the canvas does
  /// not measure its drawing.
  virtual Area* GetDrawnArea() noexcept { return nullptr; }
  /// True when the canvas keeps the frame it presented until the next is
  /// drawn over it (unless TakeLostFrame says otherwise), so that a frame may
  /// draw only a part of it, inside SetClip.
  virtual bool KeepsFrame() const noexcept { return false; }
  // The last three change nothing on any canvas of the system; they do
  // nothing unless a canvas has a use for them.
  virtual void Resume() {}
  virtual void End() {}
  virtual void SetTransform(const Point<float>& /*origin*/, const Size<float>& /*size*/, float /*scale*/) {}
};

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
System::Canvas* NullInstance<System::Canvas>::instance;
}
