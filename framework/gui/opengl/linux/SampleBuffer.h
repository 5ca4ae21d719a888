#pragma once

#include "framework/gui/opengl/linux/OpenGL.h"
#include "framework/system/Geometry.h"

namespace Vantor::System::Linux {

/// An anti-aliased window canvas's multisampled framebuffer, of the child's
/// pixel size: frames are drawn into it, and it keeps them, so a frame may
/// draw a part only; after each, Resolve copies what the frame cleared into
/// the framebuffer shown. Its objects belong to the context current at Make,
/// which must be current at every call. Main thread.
class SampleBuffer {
 public:
  explicit SampleBuffer(const OpenGL& platform) noexcept : mPlatform(platform) {}
  SampleBuffer(const SampleBuffer&) = delete;
  SampleBuffer& operator=(const SampleBuffer&) = delete;

  /// With the renderer's samples above 1, made or resized to width × height
  /// pixels; holding nothing when the GL makes no complete framebuffer.
  void Make(int width, int height);
  void Delete() noexcept;
  bool Holds() const noexcept { return mFramebuffer != 0; }
  /// Makes the buffer the framebuffer drawn into.
  void Bind() const noexcept;
  /// parts (pixels from the top-left corner, cut to pixels) from the buffer
  /// into the framebuffer shown; the default framebuffer is bound afterwards.
  void Resolve(const Rect<int>* parts, unsigned int count, const Size<int>& pixels, unsigned int shown = 0) const;

 private:
  const OpenGL& mPlatform;
  /// The framebuffer and its colour and depth-stencil storage; 0 while it
  /// holds nothing.
  unsigned int mFramebuffer = 0;
  unsigned int mColour = 0;
  unsigned int mDepthStencil = 0;
};

}  // namespace Vantor::System::Linux
