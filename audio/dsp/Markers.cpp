/*
 * Keeps the trim and loop ranges in frames, turns them into pixel-aligned edges and finds the
 * marker piece under the pointer. Range and flag setters store their value and ask for a realign,
 * in which OnAlign computes the edges and picks the renderer. OnMouseOver leaves its result in
 * mPart, which the press, drag and transaction code reads, so hit testing has to come before a
 * press.
 */
#include "audio/dsp/Markers.h"

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPortScrolling.h"

#include <cmath>

namespace DSP {

using namespace Vantor::GLX;

namespace {

/// Each edge owns the pointer from this many pixels left of it up to, not
/// including, as many right of it.
constexpr float kGrabPixels = 4.0f;
/// "Zoom To Trim" leaves this many pixels' worth of frames either side.
constexpr double kZoomPadPixels = 16.0;
constexpr float kZoomSeconds = 0.25f;
constexpr std::uint8_t kInitialFlags = SampleDisplay::Markers::kFill | SampleDisplay::Markers::kCursor |
                                       SampleDisplay::Markers::kExclude;

bool InWindow(float x, float edge, float grab, float width) noexcept {
  return edge - grab <= x && x < edge - grab + width;
}

}  // namespace

SampleDisplay::Markers::Markers(SampleDisplay& display) : mDisplay(display) {
  SetID(kMarkers);
  SetAlignment(kPositioningFloat, kOrientationFit, kOrientationFit);
  SetParent(display.GetContentObject());
  mFlags = kInitialFlags;
}

void SampleDisplay::Markers::SetRange(bool loop, double start, double length) {
  (loop ? mLoop : mTrim) = FrameRange(start, length);
  Realign();
}

void SampleDisplay::Markers::SetPosition(double frames) {
  if (frames == mPosition) return;
  mPosition = frames;
  const float px = GetPixelSize();
  // With 4 frames to a pixel, frame 11 gives 2.75, rounds to 3 and puts the cursor at x 12.
  mCursorX = std::nearbyint(static_cast<float>(frames) / px) * px;
  Redraw();
}

void SampleDisplay::Markers::EnableCursor(bool enable) {
  mFlags = static_cast<std::uint8_t>(enable ? mFlags | kCursor : mFlags & ~kCursor);
  // Realigning makes the new flag show, since OnAlign picks the renderer from mFlags.
  Realign();
}

void SampleDisplay::Markers::EnableLoop(bool enable) {
  mFlags = static_cast<std::uint8_t>(enable ? mFlags | kLoop : mFlags & ~kLoop);
  Realign();
}

float SampleDisplay::Markers::GetPixelSize() const noexcept { return mDisplay.GetView().GetPixelSize().width; }

void SampleDisplay::Markers::OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn& align) {
  // The standard renderer this installs lasts only until the align below.
  ApplyStyle();
  align = &Markers::OnAlign;
}

void SampleDisplay::Markers::OnAlign(Core::Object& node, Vantor::Object&) {
  Markers& markers = static_cast<Markers&>(node);
  const float px = markers.GetPixelSize();
  const float inv = 1.0f / px;
  const auto start = [](const FrameRange& range) { return static_cast<float>(range.Get<0>()); };
  const auto end = [](const FrameRange& range) { return static_cast<float>(range.Get<0>() + range.Get<1>()); };
  // At 4 frames a pixel, a trim of start 10 and length 11 gives floor(2.5) * 4 = 8 and ceil(5.25)
  // * 4 = 24.
  markers.mEdges[0] = std::floor(start(markers.mTrim) * inv) * px;
  markers.mEdges[1] = std::ceil(end(markers.mTrim) * inv) * px;
  markers.mEdges[2] = std::floor(start(markers.mLoop) * inv) * px;
  markers.mEdges[3] = std::ceil(end(markers.mLoop) * inv) * px;
  markers.SetRenderer(MarkersCStyle::GetDrawable(markers.mStyle->flags & markers.mFlags), 0);
}

// The cast is needed because Of stores the compiled form in the style node.
void SampleDisplay::Markers::OnSetStyle(const Style& style) { mStyle = MarkersCStyle::Of(const_cast<Style&>(style)); }

Core::Return SampleDisplay::Markers::OnMouseOver(Core::MouseOver reason, unsigned char buttons) {
  if (Object::OnMouseOver(reason, buttons) == Core::kReturnChildren) return Core::kReturnChildren;
  const float x = GetMousePosition(*this).x;
  const float px = GetPixelSize();
  const float grab = kGrabPixels * px, width = 2.0f * kGrabPixels * px;
  const float ts = static_cast<float>(mTrim.Get<0>()), te = static_cast<float>(mTrim.Get<1>()) + ts;
  const float ls = static_cast<float>(mLoop.Get<0>()), le = static_cast<float>(mLoop.Get<1>()) + ls;
  const bool loop = (mFlags & kLoop) != 0;
  mPart = kPartNone;
  // Order settles overlaps: ends go before starts, so a range squeezed to a few pixels can still
  // be pulled longer, and trim edges go before loop edges. With 2 frames a pixel, grab is 8 and
  // width 16, so a trim end at 1000 takes 992 up to but not including 1008.
  if (InWindow(x, te, grab, width))
    mPart = kPartTrimEnd;
  else if (InWindow(x, ts, grab, width))
    mPart = kPartTrimStart;
  else if (loop && InWindow(x, le, grab, width))
    mPart = kPartLoopEnd;
  else if (loop && InWindow(x, ls, grab, width))
    mPart = kPartLoopStart;
  else if (loop && ls <= x && x < le)
    mPart = kPartLoop;
  else if (ts <= x && x < te)
    mPart = mDragMode;
  SetMouseCursor(st_mousecursor[mPart]);
  // With drag moves off, mDragMode is kPartNone, so the trim body lets the pointer through.
  return mPart != kPartNone ? Core::kReturnTake : Core::kReturnChildren;
}

Core::Return SampleDisplay::Markers::OnMouseClick(unsigned char buttons) {
  const Core::Return capture = Object::OnMouseClick(buttons);
  if (buttons == 0) return capture;
  return capture != Core::kMouseCaptureNone ? Core::kMouseCaptureClick : Core::kMouseCaptureNone;
}

void SampleDisplay::Markers::Announce(Transaction stage) {
  TransactionMsg::Emit(*this, stage, GetPartIndex());
}

void SampleDisplay::Markers::ZoomToTrim() {
  const double width = mDisplay.GetSize().width;
  // A display not laid out yet has no pixels to pad by.
  const double pad = width > 0.0 ? kZoomPadPixels * mTrim.Get<1>() / width : 0.0;
  // A trim of 8000 frames from 1000 in a display 800 pixels wide gives a pad of 160, so the view
  // starts at 840 and spans 8320.
  Zoom(mDisplay, false, kZoomSeconds, static_cast<float>(mTrim.Get<0>() - pad),
       static_cast<float>(mTrim.Get<1>() + 2.0 * pad), 0.0f);
}

void SampleDisplay::Markers::ResetTrim() {
  // Index 0 is passed outright because Announce would derive it from mPart, which may be a loop
  // part. Begin goes out before mTrim changes, so its handlers can still read the old range.
  TransactionMsg::Emit(*this, kTransactionBegin, 0);
  mTrim = FrameRange(0.0, static_cast<double>(mDisplay.GetSample().GetFrames()));
  // Marked first: a handler may let the layer go.
  Realign();
  TransactionMsg::Emit(*this, kTransactionPerform, 0);
  TransactionMsg::Emit(*this, kTransactionEnd, 0);
}

}  // namespace DSP
