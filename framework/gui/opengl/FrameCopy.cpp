/*
 * Builds an off-screen framebuffer, shows its frames in the window and leaves them readable. With
 * multisampling, drawing goes to mDrawn and Present resolves it into mShown; otherwise both
 * members name one framebuffer. Every step works through the context's current bindings, so the
 * order of binds matters. Release undoes complete and half-built copies alike.
 */
#include "framework/gui/opengl/FrameCopy.h"

#include "framework/gui/opengl/CheckGLError.h"
#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"

#include <initializer_list>

namespace Vantor::System::Common {

namespace {

/// A buffer of format and samples samples (0: one) of the framebuffer bound, at each of its attachments.
unsigned int Attach(const Size<int>& pixels, int samples, unsigned int format,
                    std::initializer_list<unsigned int> attachments) {
  // The attachments go to whichever framebuffer is bound, so callers bind theirs first; they also
  // own the returned name.
  unsigned int buffer = 0;
  gl.glGenRenderbuffers(1, &buffer);
  gl.glBindRenderbuffer(GL::kRenderbuffer, buffer);
  gl.glRenderbufferStorageMultisample(GL::kRenderbuffer, samples, format, pixels.width, pixels.height);
  for (const unsigned int attachment : attachments)
    gl.glFramebufferRenderbuffer(GL::kFramebuffer, attachment, GL::kRenderbuffer, buffer);
  return buffer;
}

unsigned int AttachColour(const Size<int>& pixels, int samples) {
  return Attach(pixels, samples, GL::kRGBA8, {GL::kColorAttachment0});
}

/// The renderer's masks are stencilled.
unsigned int AttachDepthStencil(const Size<int>& pixels, int samples) {
  return Attach(pixels, samples, GL::kDepth24Stencil8, {GL::kDepthAttachment, GL::kStencilAttachment});
}

bool IsComplete() { return gl.glCheckFramebufferStatus(GL::kFramebuffer) == GL::kFramebufferComplete; }

}  // namespace

bool FrameCopy::Make(const Size<int>& pixels, int samples) {
  Release();
  // The function pointer is null on a GL without framebuffer objects.
  if (!gl.glRenderbufferStorageMultisample || pixels.width <= 0 || pixels.height <= 0) return false;
  mPixels = pixels;
  // A GL may refuse the window's count of samples for a framebuffer of its own: then one.
  if (samples > 1 && MakeBuffers(samples)) return true;
  // The failed attempt left its names in the members; Release deletes them and also clears
  // mPixels, hence the second assignment.
  Release();
  mPixels = pixels;
  if (MakeBuffers(1)) return true;
  Release();
  return false;
}

bool FrameCopy::MakeBuffers(int samples) {
  CheckGLError check("FrameCopy::Make");
  gl.glGenFramebuffers(1, &mShown);
  gl.glBindFramebuffer(GL::kFramebuffer, mShown);
  if (samples > 1) {
    mBuffers[2] = AttachColour(mPixels, 0);
    // Leaves mShown bound; the Release in Make binds the window's framebuffer again.
    if (!IsComplete()) return false;
    gl.glGenFramebuffers(1, &mDrawn);
    gl.glBindFramebuffer(GL::kFramebuffer, mDrawn);
    mBuffers[0] = AttachColour(mPixels, samples);
  } else {
    mDrawn = mShown;
    mBuffers[0] = AttachColour(mPixels, 0);
  }
  // Depth-stencil and colour need equal sample counts, or the framebuffer is incomplete.
  mBuffers[1] = AttachDepthStencil(mPixels, samples > 1 ? samples : 0);
  // A binding left in the context would keep the storage alive after Release.
  gl.glBindRenderbuffer(GL::kRenderbuffer, 0);
  const bool complete = IsComplete();
  gl.glBindFramebuffer(GL::kFramebuffer, 0);
  return complete;
}

void FrameCopy::Release() noexcept {
  if (!mShown && !mDrawn) return;
  gl.glBindFramebuffer(GL::kFramebuffer, 0);
  for (unsigned int& buffer : mBuffers) {
    if (buffer) gl.glDeleteRenderbuffers(1, &buffer);
    buffer = 0;
  }
  // Without multisampling both members hold the same name, which the next line deletes.
  if (mDrawn && mDrawn != mShown) gl.glDeleteFramebuffers(1, &mDrawn);
  if (mShown) gl.glDeleteFramebuffers(1, &mShown);
  mDrawn = mShown = 0;
  mPixels = {};
}

void FrameCopy::Bind() const { gl.glBindFramebuffer(GL::kFramebuffer, mDrawn); }

void FrameCopy::Present(const Rect<int>& part, const Rect<int>& mark, const float (&colour)[4]) const {
  CheckGLError check("FrameCopy::Present");
  const int height = mPixels.height;
  // GL's rows count up from the bottom. Blits are scissored, and the frame's
  // last clip may be any part of it.
  const int left = part.x, right = part.x + part.width;
  // In a copy 100 high, a part at x 10, y 20, 30 wide and 40 high spans columns 10 to 40 and rows
  // 40 to 80.
  const int bottom = height - part.y - part.height, top = height - part.y;
  gl.glScissor(left, bottom, part.width, part.height);
  // The resolve comes first because the window blit and BindForReading both use mShown. Pixels
  // outside the part keep what earlier frames resolved there.
  if (mDrawn != mShown) {
    gl.glBindFramebuffer(GL::kReadFramebuffer, mDrawn);
    gl.glBindFramebuffer(GL::kDrawFramebuffer, mShown);
    gl.glBlitFramebuffer(left, bottom, right, top, left, bottom, right, top, GL::kColorBufferBit,
                         static_cast<unsigned int>(GL::kNearest));
  }
  gl.glBindFramebuffer(GL::kReadFramebuffer, mShown);
  gl.glBindFramebuffer(GL::kDrawFramebuffer, 0);
  gl.glBlitFramebuffer(left, bottom, right, top, left, bottom, right, top, GL::kColorBufferBit,
                       static_cast<unsigned int>(GL::kNearest));
  gl.glBindFramebuffer(GL::kFramebuffer, 0);
  // The clear obeys the scissor, so this rectangle confines the colour to the mark. It runs with
  // the window's framebuffer bound, which keeps the mark out of captures.
  gl.glScissor(mark.x, height - mark.y - mark.height, mark.width, mark.height);
  gl.glClearColor(colour[0], colour[1], colour[2], colour[3]);
  gl.glClear(GL::kColorBufferBit);
}

void FrameCopy::BindForReading() const {
  // Only the read binding changes; drawing still goes where it went before.
  gl.glBindFramebuffer(GL::kReadFramebuffer, mShown);
}

}  // namespace Vantor::System::Common
