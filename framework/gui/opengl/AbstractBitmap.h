#pragma once

#include "framework/gui/opengl/Canvas.h"

// An offscreen bitmap's pixels live in one GL texture whose sides are powers of
// two in drawing units (at least 2), times the pixel density; what lies beyond
// the bitmap's size is padding:
//
//   size        power-of-two size   texture at density 2
//   1 × 1       2 × 2               4 × 4
//   100 × 30    128 × 32            256 × 64
//   128 × 128   128 × 128           256 × 256
//
// Drawing row 0 is texture row 0, the first row an upload writes. A padded RGBA
// texture starts transparent white (FF FF FF 00); an unpadded or RGB one starts
// undefined. Drawing into a bitmap goes into a render buffer the renderer
// lends (OpenGL::RenderBuffer) and reaches the texture by a blit at Flush.

namespace Vantor::System::Common {

/// What every offscreen bitmap shares, whatever its variant (Bitmap.h): the
/// texture name, taken from the renderer's pool for the bitmap's whole life
/// and given back at its end, the power-of-two size, the storage sums, the
/// render-buffer loans and the clip. No member tests a variant's flag; the
/// variants pass what differs. GUI thread only, the renderer's context current.
class OpenGL::AbstractBitmap : public OpenGL::Canvas {
 public:
  /// The largest side a size keeps, in drawing units, so that doubling up to
  /// its power of two never leaves 32 bits.
  static constexpr int kMaxSide = 1 << 30;
  /// The largest side of a render buffer, in pixels.
  static constexpr unsigned int kMaxRenderBufferSide = 16384;

  /// Minification and magnification filters of the texture.
  struct Filters {
    int minification;
    int magnification;
  };

  /// Takes a texture name (the one given back last, else a new one); no other
  /// GL call: the texture gets storage at the first SetSize.
  explicit AbstractBitmap(OpenGL& renderer);
  /// Gives the texture name back, without a GL call: the texture keeps its
  /// storage for the name's next user.
  ~AbstractBitmap() override;

  /// Clips to the rectangle in drawing units, y from the first pixel row,
  /// unflipped; a negative width or height clips everything. Call it while
  /// the bitmap is current.
  void SetClip(int x, int y, int width, int height) override;
  /// Logs that bitmaps cannot be read back; the empty picture (all zeros).
  ExportedBitmap ExportBitmap() const override;

  const Size<int>& GetTextureSize() const noexcept { return mTextureSize; }
  unsigned int GetTexture() const noexcept { return mTexture; }

 protected:
  /// SetSize's shared body: stores the size (each side at most kMaxSide) and
  /// density, the power-of-two size and the whole texture as the clip, then
  /// gives the texture its storage in format, clamped, with the filters. A texture
  /// side outside 1 to the GL's largest is given no storage: false.
  bool Specify(const Size<int>& size, int density, unsigned int format, Filters filters);
  /// Write's shared upload: binds the texture and uploads the pixels the info
  /// describes at (0, 0), then clamps to the edges and sets the filters. A
  /// format code beyond the table or pixels shorter than the described region
  /// are logged and uploaded nowhere: false.
  bool Upload(const BitmapInfo& info, const ArrayViewOfType<const unsigned char>& pixels, Filters filters);
  /// Binds the held render buffer again, or borrows one (held becomes its
  /// framebuffer) that fits the power-of-two size times the density.
  void BindRenderBuffer(unsigned int& held);
  /// Copies the drawing of the held render buffer (as much of the size as it
  /// holds) into the texture and gives it back; held becomes 0. Holding none,
  /// it reads nothing.
  void CopyRenderBuffer(unsigned int& held);
  /// Gives the held render buffer back to the pool without a GL call; held
  /// becomes 0.
  void ReleaseRenderBuffer(unsigned int& held) noexcept;

 private:
  /// Clamps the bound texture to its edges on both axes and sets its filters.
  static void SetSampling(Filters filters);
  /// The pool's entry of the framebuffer; null when none has it.
  RenderBuffer* FindRenderBuffer(unsigned int framebuffer) const noexcept;
  /// The first free entry that fits the need, else a new one.
  unsigned int AquireRenderBuffer();
  /// The renderer's transparent-white pixels, at least count of them; null
  /// when that many cannot be held.
  const unsigned int* GetBlankPixels(long long count) const;

  Size<int> mTextureSize{1, 1};
  unsigned int mTexture;
};

}  // namespace Vantor::System::Common
