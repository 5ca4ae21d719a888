#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/opengl/CanvasBase.h"
#include "framework/gui/opengl/OpenGL.h"

namespace Vantor::System::Common {

/// A render target of the OpenGL renderer as a window canvas: the window's
/// default framebuffer with y = 0 at the top, clipped with the GL scissor.
/// A platform's window canvas derives from it, makes its own context current
/// before SetCurrent and ExportBitmap, and presents its frame after Flush;
/// bitmaps derive from it too and replace most of it.
///
/// A frame: SetCurrent (viewport, scissor, the renderer's current canvas),
/// drawing with any number of SetClip calls, Flush (the clip goes back to the
/// unclipped rectangle, no canvas is current). SetClip changes the scissor at
/// once, so call it only while the canvas is current. While a window canvas
/// is current, the graphics drawn grow its drawn area. GUI thread only, with
/// the canvas's context current.
class OpenGL::Canvas : public CanvasBase {
 public:
  /// The clip rectangle that clips nothing: 0x7FFF, not 32768, on each side.
  static constexpr Rect<int> kUnclipped{0, 0, 32767, 32767};

  /// Holds a reference to the renderer; no GL call. window marks the canvas of
  /// a platform window (bitmaps are none).
  explicit Canvas(OpenGL& renderer, bool window = false);
  /// Stops being the renderer's current canvas, then lets the renderer go.
  ~Canvas() override;

  /// Binds the default framebuffer, then ApplySetCurrent<true> with the size.
  void SetCurrent() override;
  /// Puts the unclipped rectangle back and leaves no canvas current, without
  /// a GL call.
  void Flush() override;
  /// Clips to the rectangle in drawing units, y down from the top edge; a
  /// negative width or height clips everything.
  void SetClip(int x, int y, int width, int height) override;
  /// The null graphic: a window is no texture source.
  Graphic& CreateTextures(const Rect<float>* sources, const Rect<float>* targets, unsigned int count) const override;
  /// The pixels of GL_FRONT of the framebuffer bound for reading, three bytes
  /// each, the top row first; the empty picture when they cannot be held.
  ExportedBitmap ExportBitmap() const override;
  /// ExportBitmap's picture written into picture, whose bytes are reused, so
  /// that reading frame after frame allocates once; false, with the picture
  /// empty, when they cannot be held.
  bool ReadFront(ExportedBitmap& picture) const;
  /// ReadFront of another buffer of the framebuffer bound for reading (a
  /// GL_COLOR_ATTACHMENT0 of a framebuffer object).
  bool ReadBuffer(ExportedBitmap& picture, unsigned int buffer) const;
  /// A window canvas's; null for bitmaps.
  Area* GetDrawnArea() noexcept override { return mWindow ? &mDrawn : nullptr; }

  /// The clip in device pixels: x from the left edge, y from the top edge of
  /// a window (from the first pixel row of a bitmap).
  const Rect<int>& GetClip() const noexcept { return mClip; }
  OpenGL& GetRenderer() const noexcept { return *mRenderer; }
  bool IsWindow() const noexcept { return mWindow; }

  /// The most rectangles a frame keeps apart as cleared; more join the last.
  static constexpr unsigned int kMaxCleared = 8;
  /// The renderer cleared inside the clip: the frame draws the window anew
  /// there. Each pass of a frame starts so.
  void AddCleared() noexcept;

 protected:
  /// The last step of every SetCurrent: the canvas becomes the renderer's
  /// current canvas, the drawing path maps size onto the viewport, and the
  /// clip goes to the scissor. TopDown for windows (the clip is turned into
  /// GL's bottom-up rectangle), not for bitmaps (their first row is GL's).
  template <bool TopDown>
  void ApplySetCurrent(const Size<int>& size);
  /// Stores the rectangle in drawing units as the clip in pixels, a negative
  /// width or height as 0, and answers it.
  const Rect<int>& StoreClip(int x, int y, int width, int height) noexcept;

  Rect<int> mClip = kUnclipped;
  /// Where the frame cleared since the last Flush, in pixels as the clip.
  Rect<int> mCleared[kMaxCleared];
  unsigned int mClearedCount = 0;

 private:
  Reference<OpenGL, false> mRenderer;
  const bool mWindow;
  Area mDrawn;
};

extern template void OpenGL::Canvas::ApplySetCurrent<false>(const Size<int>&);
extern template void OpenGL::Canvas::ApplySetCurrent<true>(const Size<int>&);

}  // namespace Vantor::System::Common
