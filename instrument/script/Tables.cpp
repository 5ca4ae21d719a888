/*
 * Stores breakpoint tables as keyed, length-prefixed blocks, and evaluates tables and a morphing
 * LFO waveform for callers that need to know when a value changed. An LFO edit limits its input,
 * derives the curve and publishes shape and phase as one atomic word. A Lookup polls that word and
 * derives its own curve again when the word differs. Both readers write the level on each call and
 * return whether it differs from the last one kept.
 */
#include "instrument/script/Tables.h"

#include "audio/dsp/Exp2Table.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace NodalVM {

namespace {

/// Kept to [low, high]; a NaN becomes low.
float Limit(float value, float low, float high) noexcept {
  // The negated test catches a NaN, which value < low would let through.
  if (!(value >= low)) return low;
  return value > high ? high : value;
}

/// A change worth reporting: the values differ and the new one is a number.
bool Changes(float value, float last) noexcept { return value != last && !std::isnan(value); }

}  // namespace

void TableWrapper::Encode(const DSP::Table& table, Vantor::Data::Encoder& encoder) {
  auto& target = encoder.GetTarget();
  const unsigned int start = target.GetSize();
  Vantor::Data::Encode(encoder, std::uint32_t{0});
  Vantor::Data::Encode(encoder, kKey.GetValue());
  table.Encode(encoder);
  // The length is known only now, so it replaces the zero written at start. Two segments give 12 +
  // 24 = 36, in a block of 44 bytes.
  if (target.GetSize() < start + 8) return;
  const std::uint32_t length = target.GetSize() - start - 8;
  std::memcpy(target.GetData() + start, &length, sizeof length);
}

void TableWrapper::Decode(DSP::Table& table, Vantor::Data::Decoder& decoder) {
  if (decoder.GetRemaining() < 9) return;
  std::uint32_t length = 0;
  std::uint32_t key = 0;
  Vantor::Data::Decode(decoder, length);
  Vantor::Data::Decode(decoder, key);
  if (length <= decoder.GetRemaining() && key == kKey.GetValue()) {
    Vantor::Data::Decoder body(decoder.GetCursor(), decoder.GetCursor() + length);
    table.Decode(body);
  }
  // The body decoder moved only its own cursor, so the block is still to be passed here, decoded
  // or not.
  decoder.Skip(length);
}

TableReader::TableReader() : Processor(DSP::Table()) {}

TableReader::TableReader(const DSP::Table& table, bool loop)
    : Processor(table), mPeriod(loop ? table.GetLength() : kNoWrap) {}

bool TableReader::Read(std::int32_t position, float& out) noexcept {
  const auto& segments = GetSegments();
  float value = 0.0f;
  if (!segments.Empty()) {
    // The test also keeps a looped table of length 0 from dividing by zero.
    const std::int32_t a = mPeriod > 0 ? position % mPeriod : position;
    unsigned int at = segments.InsertionPoint(a);
    // Steps back to the segment that holds a: with keys 0, 10 and 20, position 15 inserts at 2 and
    // uses segment 1. Positions before the first key use segment 0.
    if (at >= segments.GetSize() || segments[at].key != a) at = at == 0 ? 0 : at - 1;
    const auto& segment = segments[at];
    if (segment.value.ramp) {
      // Widened first, since the difference of two 32-bit positions may overflow.
      const auto offset = static_cast<float>(static_cast<long long>(a) - segment.key);
      value = ((segment.value.end - segment.value.start) * offset) / segment.value.span + segment.value.start;
    } else {
      value = segment.value.end;
    }
  }
  out = value;
  if (!Changes(value, mLast)) return false;
  mLast = value;
  return true;
}

LFO::Curve LFO::Curve::Of(float shape, float phase) noexcept {
  // Zero up to shape 0.5, so the first half only blends triangle into curve (a falls to 0) and the
  // second half only steepens it by raising c.
  const float x = 6.643935f * std::fmax(2.0f * shape - 1.0f, 0.0f);
  const float c = 1.0f + DSP::TableExp2(x);
  const float twice = std::fmin(2.0f * shape, 1.0f);
  return {1.0f / c, 1.0f - twice, twice * c, phase};
}

float LFO::Curve::Evaluate(float x) const noexcept {
  // The 0.75 makes phase 0 start at a rising zero: x = 0 gives f = 0.75 and t = 0, x = 0.25 gives
  // t = 1.
  const float p = x + 0.75f + phase;
  float f = p - std::floor(p);
  if (f < 0.0f) f += 1.0f;
  const float t = 4.0f * std::fabs(f - 0.5f) - 1.0f;
  float u = t;
  if (u < -2.0f * k) u = -2.0f * k;
  if (u > 2.0f * k) u = 2.0f * k;
  // The parabola levels off at |u| = 2k, where the clamp takes over without a corner. Its peak
  // there is b * k, which with a adds up to 1.
  return a * t + b * u * (1.0f + std::fabs(u) * -0.25f / k);
}

LFO::Curve LFO::CurveOf(std::uint64_t published) noexcept {
  return Curve::Of(std::bit_cast<float>(static_cast<std::uint32_t>(published)),
                   std::bit_cast<float>(static_cast<std::uint32_t>(published >> 32)));
}

LFO::LFO() noexcept { Publish(); }

void LFO::Publish() noexcept {
  mCurve = Curve::Of(mShape, mPhase);
  const std::uint64_t word =
      std::uint64_t{std::bit_cast<std::uint32_t>(mShape)} | std::uint64_t{std::bit_cast<std::uint32_t>(mPhase)} << 32;
  mPublished.store(word, std::memory_order_release);
}

void LFO::SetShape(float shape) noexcept {
  mShape = Limit(shape, 0.0f, 1.0f);
  Publish();
  CountChange();
}

void LFO::SetPhase(float phase) noexcept {
  mPhase = Limit(phase, -1.0f, 1.0f);
  Publish();
  CountChange();
}

void LFO::Encode(Vantor::Data::Encoder& encoder) const {
  Vantor::Data::Encode(encoder, mShape);
  Vantor::Data::Encode(encoder, mPhase);
  Vantor::Data::Encode(encoder, mThird);
}

void LFO::Decode(Vantor::Data::Decoder& decoder) {
  if (decoder.GetRemaining() < 12) return;
  float shape = 0.0f;
  float phase = 0.0f;
  Vantor::Data::Decode(decoder, shape);
  Vantor::Data::Decode(decoder, phase);
  Vantor::Data::Decode(decoder, mThird);
  // Stored bytes come from outside: keep the curve's input in range.
  mShape = Limit(shape, 0.0f, 1.0f);
  mPhase = Limit(phase, -1.0f, 1.0f);
  Publish();
}

LFO& LFO::GetNull() noexcept {
  static LFO null;
  return null;
}

LFO::Lookup::Lookup() noexcept : Lookup(GetNull()) {
  mOffset = 0.5f;
  mScale = 0.5f;
}

LFO::Lookup::Lookup(const LFO& lfo) noexcept
    : mLFO(&lfo), mSeen(lfo.GetPublished()), mCurve(CurveOf(mSeen)), mOffset(0.0f), mScale(0.0f) {
  // Keeps the LFO alive until the destructor's Release.
  mLFO->Retain();
}

LFO::Lookup::~Lookup() { mLFO->Release(); }

void LFO::Lookup::SetRange(float offset, float scale) noexcept {
  mOffset = offset;
  mScale = scale;
  mLast = 0.0f;
}

bool LFO::Lookup::Read(float x, float& out) noexcept {
  // The exponential again only after an edit.
  const std::uint64_t published = mLFO->GetPublished();
  if (published != mSeen) {
    mSeen = published;
    mCurve = CurveOf(published);
  }
  const float value = mCurve.Evaluate(x) * mScale + mOffset;
  out = value;
  if (!Changes(value, mLast)) return false;
  mLast = value;
  return true;
}

}  // namespace NodalVM
