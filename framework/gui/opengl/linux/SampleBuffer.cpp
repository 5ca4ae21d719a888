/*
 * Keeps a window canvas's frame in multisampled storage and copies rectangles of it into the
 * framebuffer shown. Make comes first and again when the size changes, Bind before drawing,
 * Resolve after it. Resolve, like a Make that allocates, leaves framebuffer 0 bound, so drawing
 * into the samples needs Bind again.
 */
#include "framework/gui/opengl/linux/SampleBuffer.h"

#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"

namespace Vantor::System::Linux {

using Common::gl;

void SampleBuffer::Make(int width, int height) {
  const int samples = mPlatform.GetSamples();
  // Leaves before the framebuffer functions are called, since their table entries are null where
  // the GL has none.
  if (samples <= 1) return;
  // The names are made once; a later Make gives them new storage with undefined pixels, so the
  // frame kept until then is lost.
  if (!mFramebuffer) {
    gl.glGenFramebuffers(1, &mFramebuffer);
    gl.glGenRenderbuffers(1, &mColour);
    gl.glGenRenderbuffers(1, &mDepthStencil);
  }
  mPlatform.BindFramebuffer(Common::GL::kFramebuffer, mFramebuffer);
  gl.glBindRenderbuffer(Common::GL::kRenderbuffer, mColour);
  gl.glRenderbufferStorageMultisample(Common::GL::kRenderbuffer, samples, Common::GL::kRGBA8, width, height);
  gl.glFramebufferRenderbuffer(Common::GL::kFramebuffer, Common::GL::kColorAttachment0, Common::GL::kRenderbuffer,
                               mColour);
  gl.glBindRenderbuffer(Common::GL::kRenderbuffer, mDepthStencil);
  gl.glRenderbufferStorageMultisample(Common::GL::kRenderbuffer, samples, Common::GL::kDepth24Stencil8, width, height);
  // One packed buffer serves two attachments, depth here and stencil next.
  gl.glFramebufferRenderbuffer(Common::GL::kFramebuffer, Common::GL::kDepthAttachment, Common::GL::kRenderbuffer,
                               mDepthStencil);
  gl.glFramebufferRenderbuffer(Common::GL::kFramebuffer, Common::GL::kStencilAttachment, Common::GL::kRenderbuffer,
                               mDepthStencil);
  gl.glBindRenderbuffer(Common::GL::kRenderbuffer, 0);
  const bool complete =
      gl.glCheckFramebufferStatus(Common::GL::kFramebuffer) == Common::GL::kFramebufferComplete;
  mPlatform.BindFramebuffer(Common::GL::kFramebuffer, 0);
  if (complete) return;
  // Drawn to the child directly, then, without anti-aliasing.
  Debug::Detail::Print(log, Debug::kLogFailure, "OpenGL::Canvas: no multisampled framebuffer of", width, "x", height);
  Delete();
}

// GL ignores the name 0, so a second call deletes nothing. The zeroed names turn Holds false and
// let the next Make generate new ones.
void SampleBuffer::Delete() noexcept {
  gl.glDeleteFramebuffers(1, &mFramebuffer);
  gl.glDeleteRenderbuffers(1, &mColour);
  gl.glDeleteRenderbuffers(1, &mDepthStencil);
  mFramebuffer = mColour = mDepthStencil = 0;
}

// The blit runs under the scissor: each rectangle is its own.
void SampleBuffer::Resolve(const Rect<int>* parts, unsigned int count, const Size<int>& pixels,
                           unsigned int shown) const {
  const int height = pixels.height;
  mPlatform.BindFramebuffer(Common::GL::kReadFramebuffer, mFramebuffer);
  mPlatform.BindFramebuffer(Common::GL::kDrawFramebuffer, shown);
  for (unsigned int i = 0; i < count; ++i) {
    const Rect<int> part = Intersection(parts[i], Rect<int>{0, 0, pixels.width, height});
    if (IsEmpty(part)) continue;
    // GL counts rows from the bottom.
    const int left = part.x, right = part.x + part.width;
    // With a height of 100, a part at y 10 and 20 high gives bottom 70 and top 90.
    const int bottom = height - part.y - part.height, top = height - part.y;
    // The last rectangle's scissor stays set after the loop, so later drawing has to set its own.
    gl.glScissor(left, bottom, part.width, part.height);
    // A blit from multisampled storage cannot scale, so source and target rectangles are the same.
    gl.glBlitFramebuffer(left, bottom, right, top, left, bottom, right, top, Common::GL::kColorBufferBit,
                         static_cast<unsigned int>(Common::GL::kNearest));
  }
  mPlatform.BindFramebuffer(Common::GL::kFramebuffer, 0);
}

// While nothing is held this binds 0, the default framebuffer.
void SampleBuffer::Bind() const noexcept { mPlatform.BindFramebuffer(Common::GL::kFramebuffer, mFramebuffer); }

}  // namespace Vantor::System::Linux
