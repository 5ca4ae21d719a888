#pragma once

#include "framework/system/Geometry.h"

namespace Vantor::System::Common {

/// A window's frames drawn off screen, for a capture of the window: GL keeps
/// no pixels of a window's own buffer where the window lies past the
/// screen's edge or under another one, so a capture reads a buffer the
/// renderer drew instead. Frames are drawn into the copy (multisampled as
/// the window is), shown by copying it into the window, and read back from
/// its single-sampled resolution.
///
/// Make it, Bind it in place of the window's framebuffer before drawing,
/// Present it after drawing, Read it whenever. Its framebuffers belong to
/// the context current at Make, which must be current at every call.
/// GUI thread.
class FrameCopy {
 public:
  FrameCopy() = default;
  FrameCopy(const FrameCopy&) = delete;
  FrameCopy& operator=(const FrameCopy&) = delete;

  /// Buffers of pixels, with samples samples where that is above 1 (one
  /// sample when the GL gives no more); false, holding nothing, when the GL
  /// makes no complete framebuffer of them.
  bool Make(const Size<int>& pixels, int samples);
  /// Deletes the buffers; the window's framebuffer is bound afterwards.
  void Release() noexcept;
  bool Holds() const noexcept { return mShown != 0; }
  const Size<int>& GetPixels() const noexcept { return mPixels; }

  /// Makes the copy the framebuffer drawn into.
  void Bind() const;
  /// Shows part (pixels from the top-left corner) of the copy in the
  /// window's framebuffer, which stays bound, then fills mark there with
  /// colour: the mark is the window's, never the copy's.
  void Present(const Rect<int>& part, const Rect<int>& mark, const float (&colour)[4]) const;
  /// Makes the copy the framebuffer read from: a canvas's read of its
  /// colour attachment 0 reads the frame last presented.
  void BindForReading() const;

 private:
  bool MakeBuffers(int samples);

  /// The framebuffer drawn into: multisampled, or mShown itself.
  unsigned int mDrawn = 0;
  /// The single-sampled framebuffer shown and read.
  unsigned int mShown = 0;
  /// The colour and depth-stencil buffers drawn into, the colour shown
  /// (0 when mShown is drawn into).
  unsigned int mBuffers[3] = {};
  Size<int> mPixels;
};

}  // namespace Vantor::System::Common
