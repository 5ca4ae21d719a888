/*
 * Carries a frame's state from BeginFrame through AddClip and PresentedPart to EndFrame, which
 * clears all but mCapturing and mWhole. NoteLostFrame has to precede BeginFrame, which reads
 * mFilling to choose the target. PresentedPart has to precede EndFrame, which empties mChanged.
 */
#include "framework/gui/opengl/CaptureSchedule.h"

namespace Vantor::System::Common {

void CaptureSchedule::SetCapturing(bool on) noexcept {
  mCapturing = on;
  if (!on) Reset();
}

CaptureSchedule::Target CaptureSchedule::BeginFrame(bool copyFits) noexcept {
  if (mDrawing) return kCopy;
  if (!mCapturing || !(mWhole || mFilling)) return kWindow;
  if (copyFits) {
    mDrawing = true;
    return kCopy;
  }
  // A copy of another size waits for the whole frame of the new one.
  mWhole = false;
  if (!mFilling) return kWindowAskingWhole;
  mDrawing = true;
  return kNewCopy;
}

void CaptureSchedule::AddClip(const Rect<int>& shown) noexcept {
  if (mDrawing) mChanged = Join(mChanged, shown);
}

Rect<int> CaptureSchedule::PresentedPart(const Size<int>& pixels) const noexcept {
  if (!IsEmpty(mChanged) && !mFilling) return mChanged;
  return {0, 0, pixels.width, pixels.height};
}

void CaptureSchedule::EndFrame() noexcept {
  // mWhole takes over mFilling before the next line clears it.
  if (mDrawing) mWhole = mWhole || mFilling;
  mDrawing = mFilling = false;
  mChanged = {};
}

void CaptureSchedule::Reset() noexcept {
  mWhole = mDrawing = mFilling = false;
  mChanged = {};
}

}  // namespace Vantor::System::Common
