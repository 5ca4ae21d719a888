/*
 * Keeps a curve as breakpoints sorted by position, with a point at 0 and one at the table's
 * length. Edits that remove points save the end values first, put them back afterwards, and finish
 * with CountChange. For reading, a Processor turns the points into segments once and evaluates
 * from that copy, so later edits do not reach it. Slice relies on this to add points to a table
 * while sampling its old curve.
 */
#include "audio/dsp/Table.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace DSP {

namespace {

/// Bytes of one encoded breakpoint: position, ramp, 2 spare bytes, level.
constexpr std::size_t kEncodedPoint = 12;

/// The index of the element at the greatest key at or below position, or -1.
template <class S>
long long AtOrBefore(const S& sequence, int position) {
  // With keys 0, 4, 8, position 8 gives index 2, position 5 gives 1 and position -1 gives -1.
  const unsigned int at = sequence.InsertionPoint(position);
  if (at < sequence.GetSize() && sequence[at].key == position) return at;
  return static_cast<long long>(at) - 1;
}

float Clamp01(float level) noexcept { return std::clamp(level, 0.0f, 1.0f); }

/// The largest multiple of step at or below value (step positive).
long long FloorMultiple(long long value, long long step) noexcept {
  const long long remainder = value % step;
  // The % operator rounds toward zero, so a negative remainder needs one step more: -5 with step 4
  // has remainder -1 and gives -8.
  return value - remainder - (remainder < 0 ? step : 0);
}

}  // namespace

Table::Table() {
  mPoints.Retrieve(0);
  mPoints.Retrieve(mLength);
}

// Only the length and points are copied; the bases start afresh.
Table::Table(const Table& source) : Object(), State(), mLength(source.mLength), mPoints(source.mPoints) {}

Table::Table(Table&& source) noexcept : Object(), State(), mLength(source.mLength), mPoints(std::move(source.mPoints)) {}

Table& Table::operator=(const Table& source) {
  if (&source != this) {
    mLength = source.mLength;
    mPoints = source.mPoints;
  }
  CountChange();
  return *this;
}

Table::Value Table::EndValue() const noexcept {
  const Value* end = Find(mLength);
  return end ? *end : Value{};
}

void Table::RestoreEnds(const Value& start, const Value& end) {
  mPoints.Retrieve(0) = start;
  mPoints.Retrieve(mLength) = end;
}

// Finds the segment around x: with points at 0 and 10 and length 16, x = 12 gives start 10 and
// width 6. A negative x counts as 0.
Table::Range Table::GetBounds(int x) const noexcept {
  const long long at = std::max(AtOrBefore(mPoints, std::max(x, 0)), 0ll);
  const auto index = static_cast<unsigned int>(at);
  const int start = mPoints[index].key;
  // After SetLength shortens the table, points may lie past mLength; the max keeps their width
  // from going negative.
  const int end = index + 1 < mPoints.GetSize() ? mPoints[index + 1].key : std::max(mLength, start);
  return {start, end - start};
}

void Table::Clear() {
  mPoints.Clear();
  RestoreEnds({}, {});
  CountChange();
}

void Table::ClearRange(int start, int count) {
  // Copied before the removal, which may take the end points with it.
  const Value first = *Find(0);
  const Value end = EndValue();
  // Summed in 64 bits, because start + count can overflow an int.
  const long long stop = static_cast<long long>(start) + count;
  const unsigned int from = mPoints.InsertionPoint(start);
  unsigned int to = from;
  while (to < mPoints.GetSize() && mPoints[to].key < stop) ++to;
  mPoints.Remove(from, to - from);
  RestoreEnds(first, end);
  CountChange();
}

void Table::SetLength(int n) {
  const Value end = EndValue();
  // The old end point has to go, or it would stay behind as an inner breakpoint when the table
  // grows.
  const unsigned int from = mPoints.InsertionPoint(mLength);
  mPoints.Remove(from, mPoints.GetSize() - from);
  mLength = std::max(n, 1);
  mPoints.Retrieve(mLength) = end;
  CountChange();
}

float Table::SetValue(int position, Value value) {
  value.level = Clamp01(value.level);
  // A position outside the table edits the nearest end point.
  mPoints.Retrieve(std::clamp(position, 0, mLength)) = value;
  CountChange();
  return value.level;
}

void Table::RemoveValue(int position) {
  const Value first = *Find(0);
  const Value end = EndValue();
  // Removing an end point has no lasting effect, as RestoreEnds puts it back with its value.
  Vantor::RemoveKey(mPoints, position);
  RestoreEnds(first, end);
  CountChange();
}

void Table::Encode(Vantor::Data::Encoder& encoder) const {
  using Vantor::Data::Encode;
  Encode(encoder, mLength);
  Encode(encoder, EndValue().level);
  // The end point is left out of the count and the loop, since its position and level are already
  // in the header. Its ramp is not stored, and Decode sets it to 0.
  Encode(encoder, static_cast<unsigned int>(mPoints.GetSize() - 1));
  const unsigned short spare = 0;
  for (const Points::Item& point : mPoints) {
    if (point.key == mLength) continue;
    Encode(encoder, point.key);
    Encode(encoder, point.value.ramp);
    Encode(encoder, spare);
    Encode(encoder, point.value.level);
  }
}

void Table::Decode(Vantor::Data::Decoder& decoder) {
  using Vantor::Data::Decode;
  int length = 0;
  float endLevel = 0.0f;
  unsigned int count = 0;
  Decode(decoder, length);
  Decode(decoder, endLevel);
  Decode(decoder, count);
  // A count the data cannot hold fails before anything is built for it.
  if (decoder.IsFailed() || count > decoder.GetRemaining() / kEncodedPoint) {
    // Dividing the remaining bytes avoids the overflow that count * 12 could cause. The table has
    // not been touched yet.
    decoder.Fail();
    return;
  }
  Points points;
  for (unsigned int i = 0; i < count; ++i) {
    int position = 0;
    Value value;
    Decode(decoder, position);
    Decode(decoder, value.ramp);
    decoder.Skip(2);
    Decode(decoder, value.level);
    // When a position occurs twice, the later record wins.
    points.Retrieve(position) = value;
  }
  length = std::clamp(length, 1, kMaxLength);
  points.Retrieve(0);
  // Replaces any record read at this same position, so the header's level decides the end.
  points.Retrieve(length) = Value{0, Clamp01(endLevel)};
  mLength = length;
  mPoints.Swap(points);
  CountChange();
}

Table::Processor::Processor(const Table& table) {
  const Points& points = table.GetPoints();
  // Each segment needs its right neighbour, so the last point gets none; its level matters only as
  // the target of a ramp.
  for (unsigned int i = 0; i + 1 < points.GetSize(); ++i) {
    const Points::Item& at = points[i];
    const Points::Item& next = points[i + 1];
    Value segment;
    segment.ramp = at.value.ramp != 0;
    if (segment.ramp) {
      segment.start = at.value.level;
      segment.end = next.value.level;
      // Keys are distinct, so span is never zero where Evaluate divides by it.
      segment.span = static_cast<float>(static_cast<long long>(next.key) - at.key);
    } else {
      segment.end = at.value.level;
    }
    mSegments.Push(at.key, segment);
  }
}

float Table::Processor::Evaluate(int position) const noexcept {
  if (mSegments.Empty()) return 0.0f;
  const long long index = AtOrBefore(mSegments, position);
  // Positions before the first segment hold its starting level.
  if (index < 0) return mSegments[0].value.ramp ? mSegments[0].value.start : mSegments[0].value.end;
  const auto& segment = mSegments[static_cast<unsigned int>(index)];
  if (!segment.value.ramp) return segment.value.end;
  const float offset = static_cast<float>(static_cast<long long>(position) - segment.key);
  // A ramp from 0.2 at 0 to 0.6 at 10 gives 0.4 at position 5.
  return segment.value.start + (segment.value.end - segment.value.start) * offset / segment.value.span;
}

void Slice(Table& table, int start, int count, int step) {
  if (step < 1) return;
  // Taken before the first edit, so every level comes from the original curve.
  const Table::Processor processor(table);
  const long long end = static_cast<long long>(start) + count;
  const long long stop = std::min(FloorMultiple(end, step), static_cast<long long>(INT_MAX));
  // Rounds start up to a multiple of step by negating twice. With start 5, count 10 and step 4,
  // first is 8 and stop is 12, so only 8 gets a point.
  const long long first = -FloorMultiple(-static_cast<long long>(start), step);
  for (long long x = first; x < stop; x += step) {
    const int position = static_cast<int>(x);
    const Table::Points& points = table.GetPoints();
    const long long before = std::max(AtOrBefore(points, position), 0ll);
    // The new point takes the ramp of the point at or before it, so both halves of a split segment
    // keep its form.
    const unsigned short ramp = points[static_cast<unsigned int>(before)].value.ramp;
    const float level = Clamp01(processor.Evaluate(position));
    table.SetValue(position, {ramp, level});
  }
}

}  // namespace DSP
