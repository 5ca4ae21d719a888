/*
 * Turns the envelope values of a parameter component into two or three filled shapes. Connect and
 * Disconnect choose the cells behind mValues and mCount, and PointStages then aims mStages at
 * them. OnClock polls: when the cells differ from mCache it recomputes mTimes and the content
 * width and calls Realign. OnRefresh builds the outlines from mTimes and the sustain level, with
 * milliseconds along x and the peak at y = 1. mStages has to be aimed again whenever mValues or
 * mCount changes.
 */
#include "instrument/ui/EnvelopeDisplay.h"

#include "framework/gui/render/MultiGraphic.h"
#include "framework/gui/render/Triangulate.h"
#include "framework/gui/render/Workspaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;
using Vantor::System::Graphic;

/// A normalised stage value v lasts v⁴ × this.
constexpr float kMaxStageMilliseconds = 10000.0f;
/// One segment point every this many pixels, plus the ends.
constexpr float kPixelsPerPoint = 4.0f;
constexpr float kExtraPoints = 4.0f;
constexpr float kMaxPoints = 64.0f;
/// Width of the curve's margin past its release, in milliseconds.
constexpr float kTailMilliseconds = 1.0f;

unsigned int SegmentPoints(float dx, float pixelWidth) {
  // A 100 ms segment at 1 ms a pixel gets 25 + 4 = 29 points; from 240 pixels on, the cap of 64
  // holds.
  const float n = std::round(dx / (kPixelsPerPoint * pixelWidth)) + kExtraPoints;
  // fmax and fmin let a NaN (a zero pixel width over a zero length) fall to one point.
  return static_cast<unsigned int>(std::fmin(std::fmax(n, 1.0f), kMaxPoints));
}

/// Appends the segment's points, y given by shape(a, b, t).
template <class Shape>
void AppendSegment(Vantor::Array<GLX::Point>& points, float x0, float dx, float a, float b, float pixelWidth,
                   Shape shape) {
  const unsigned int n = SegmentPoints(dx, pixelWidth);
  // A single point would make the step infinite and its t NaN.
  const float step = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
  for (unsigned int i = 0; i < n; ++i) {
    // i ends at n - 1, so t runs from 0 to 1 and both ends of the segment get a point; when n is 1
    // only the start does.
    const float t = static_cast<float>(i) * step;
    points.Append(GLX::Point{t * dx + x0, shape(a, b, t)});
  }
}

/// The outline filled into shape, one multisampled list of triangles.
void Fill(Reference<Graphic>& shape, const Vantor::Array<GLX::Point>& outline) {
  Vantor::Array<GLX::Point>& triangles = GLX::Detail::TakePointWorkspace();
  GLX::Detail::AddPolygonFill(triangles, outline.GetView());
  shape = Reference<Graphic>(&GLX::Detail::RefillTriangles(*shape, triangles.GetView(), true));
}

Reference<GLX::Detail::MultiGraphic> NewCurve() {
  return Reference<GLX::Detail::MultiGraphic>(new (Vantor::Heap{}) GLX::Detail::MultiGraphic({}));
}

}  // namespace

EnvelopeDisplay::EnvelopeDisplay() : mValues(mCache), mCurve(NewCurve()) { PointStages(false, false); }

// The curve is new and mShapes is left out of the copy because OnRefresh refills both in place:
// sharing them would let one display overwrite the other's picture.
EnvelopeDisplay::EnvelopeDisplay(const EnvelopeDisplay& source)
    : Content(),
      mHolder(source.mHolder),
      // An unbound source watches its own cache, which need not outlive this copy.
      mValues(source.UsesOwnCache() ? mCache : source.mValues),
      mCount(source.mCount),
      mSustainAndRelease(source.mSustainAndRelease),
      mCurve(NewCurve()) {
  std::copy(std::begin(source.mCache), std::end(source.mCache), mCache);
  std::copy(std::begin(source.mTimes), std::end(source.mTimes), mTimes);
  // With no cells watched, the source has its stages at kNull, so mValues + stage is taken only
  // for a component's cells, which the copied mHolder refers to as well.
  for (unsigned int stage = 0; stage < kStages; ++stage)
    mStages[stage] = source.mStages[stage] == &kNull ? static_cast<const void*>(&kNull) : mValues + stage;
  if (mCount) EnableOnClock(true);
}

EnvelopeDisplay::~EnvelopeDisplay() = default;

void EnvelopeDisplay::Connect(Nodal::Param::Component& component, bool hold, bool sustainAndRelease,
                              unsigned int index) {
  // Bits above the low 16 are dropped, which also keeps index + cells from wrapping in the check
  // below.
  index &= 0xFFFFu;
  const unsigned int cells = 3 + 2 * (sustainAndRelease ? 1 : 0);
  Nodal::Param::Allocation& allocation = component.GetAllocation();
  if (allocation.GetCount() >= index + cells) {
    mHolder = Reference<Nodal::Param::Allocation>(allocation);
    mValues = allocation.GetValues() + index;
    mCount = cells;
    // Flipping the bits of the first value guarantees a mismatch, so the OnClock call at the end
    // re-times even when the new cells equal the cached ones.
    mCache[0] = DSP::Integral32::FromBits(~mValues[0].GetBits());
  }
  mSustainAndRelease = sustainAndRelease;
  PointStages(hold, sustainAndRelease);
  EnableOnClock(true);
  OnClock(0);
}

void EnvelopeDisplay::Disconnect() {
  // The order matters: mValues leaves the component's cells before the holder lets go of them, and
  // mCount is 0 before PointStages runs, which sends the stages to kNull.
  mValues = mCache;
  mCount = 0;
  mHolder = Reference<Nodal::Param::Allocation>();
  PointStages(false, false);
  // With the clock off no poll recomputes the times, so they and the width are set here: 0 + 1 +
  // (0.25 + 0.25 + 0.5) = 2.
  std::copy(std::begin(kDefaultTimes), std::end(kDefaultTimes), mTimes);
  EnableOnClock(false);
  SetContentSize(kDefaultTimes[kAttackTime] + kTailMilliseconds +
                 (kDefaultTimes[kHoldTime] + kDefaultTimes[kDecayTime] + kDefaultTimes[kReleaseTime]));
}

void EnvelopeDisplay::PointStages(bool hold, bool sustainAndRelease) {
  // Without hold its cell still counts: decay stays the third cell, at mValues + 2, and only the
  // hold stage goes to kNull.
  const bool wanted[kStages] = {true, hold, true, sustainAndRelease, sustainAndRelease};
  // A Connect that did not fit keeps fewer cells than it asked for: the
  // stages past them must not read beyond the component's values.
  for (unsigned int stage = 0; stage < kStages; ++stage)
    mStages[stage] = wanted[stage] && stage < mCount ? static_cast<const void*>(mValues + stage) : &kNull;
}

float EnvelopeDisplay::Read(Stage stage) const noexcept {
  float value;
  // The bits are taken as they are, with no conversion from integer to float; memcpy does this
  // without breaking the aliasing rules.
  std::memcpy(&value, mStages[stage], sizeof value);
  return value;
}

void EnvelopeDisplay::OnClock(float) {
  // Bytes are compared, not numbers, so a NaN that stays the same counts as unchanged. Unbound,
  // mCount is 0, nothing differs and the times stay as they are.
  if (std::memcmp(mValues, mCache, mCount * sizeof(DSP::Integral32)) == 0) return;
  std::copy(mValues, mValues + mCount, mCache);
  // Sustain is left out because it is a level, not a duration; OnRefresh reads it directly.
  const Stage timed[kTimes] = {kAttack, kHold, kDecay, kRelease};
  for (unsigned int time = 0; time < kTimes; ++time) {
    const float v = Read(timed[time]);
    // A value of 0.5 gives 0.0625 × 10000 = 625 ms and 1 gives 10 s, so short stages get much of
    // the range.
    mTimes[time] = v * v * v * v * kMaxStageMilliseconds;
  }
  SetContentSize((mTimes[kAttackTime] + kTailMilliseconds) +
                 ((mTimes[kHoldTime] + mTimes[kDecayTime]) + mTimes[kReleaseTime]));
  Realign();
}

void EnvelopeDisplay::CreateSegment(Vantor::Array<GLX::Point>& points, float x0, float dx, float a, float b,
                                    float pixelWidth) {
  AppendSegment(points, x0, dx, a, b, pixelWidth, [](float from, float to, float t) { return from + t * (to - from); });
}

void EnvelopeDisplay::CreateCurvedSegment(Vantor::Array<GLX::Point>& points, float x0, float dx, float a, float b,
                                          float pixelWidth) {
  AppendSegment(points, x0, dx, a, b, pixelWidth, [](float from, float to, float t) {
    const float rest = 1.0f - t;
    // Falling from 1 to 0.5, the curve is at 0.5 + 0.5 × 0.0625 = 0.53125 halfway; at t = 1 the
    // second term vanishes and it lands on the end value.
    return to + (from - to) * (rest * rest * rest * rest);
  });
}

Reference<Display::Content> EnvelopeDisplay::OnClone() const {
  return Reference<Display::Content>(new (Vantor::Heap{}) EnvelopeDisplay(*this));
}

Reference<Graphic> EnvelopeDisplay::OnRefresh(const GLX::ViewPort::View& view) {
  const float px = view.GetPixelSize().width;
  const float x1 = mTimes[kAttackTime] + mTimes[kHoldTime];
  const float x2 = x1 + mTimes[kDecayTime];
  unsigned int count = 0;

  Vantor::Array<GLX::Point>& attack = GLX::Detail::TakePointWorkspace();
  CreateSegment(attack, 0, mTimes[kAttackTime], 0, 1, px);
  // The ramp already ends at y = 1 above the attack time; without a hold that is x1, and this
  // point would repeat it.
  if (mTimes[kHoldTime] != 0) attack.Append(GLX::Point{x1, 1});
  attack.Append(GLX::Point{x1, 0});
  Fill(mShapes[count++], attack);

  Vantor::Array<GLX::Point>& decay = GLX::Detail::TakePointWorkspace();
  decay.Append(GLX::Point{x1, 0});
  if (mSustainAndRelease) {
    const float sustain = Read(kSustain);
    CreateCurvedSegment(decay, x1, mTimes[kDecayTime], 1, sustain, px);
    decay.Append(GLX::Point{x2, 0});
    Fill(mShapes[count++], decay);
    // The release starts at the end of the decay: the sustain has no width.
    Vantor::Array<GLX::Point>& release = GLX::Detail::TakePointWorkspace();
    CreateCurvedSegment(release, x2, mTimes[kReleaseTime], sustain, 0, px);
    release.Append(GLX::Point{x2, 0});
    Fill(mShapes[count++], release);
  } else {
    // This curve ends on the baseline by itself, so unlike the sustain case it needs no closing
    // point at x2.
    CreateCurvedSegment(decay, x1, mTimes[kDecayTime], 1, 0, px);
    Fill(mShapes[count++], decay);
  }

  // The pointers are taken after the fills, since Fill reassigns its slot. Without a release,
  // count is 2 and whatever an earlier refresh left in the third slot is not drawn.
  Graphic* graphics[3] = {mShapes[0].Get(), mShapes[1].Get(), mShapes[2].Get()};
  mCurve->Assign(Vantor::ArrayViewOfType<Graphic* const>(graphics, count));
  return Reference<Graphic>(mCurve);
}

}  // namespace Plexa
