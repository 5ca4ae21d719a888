#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Object.h"
#include "framework/core/Sequence.h"
#include "framework/core/State.h"

#include <utility>

// Encoded form of a table (Encode, Decode), little-endian:
//
//   offset    size    field
//   0         4       length, signed 32-bit
//   4         4       level of the end breakpoint (the one at length), float
//   8         4       n, the number of breakpoints minus 1, unsigned 32-bit
//   12        12 n    every other breakpoint, ascending:
//                       +0  position, signed 32-bit
//                       +4  ramp, 16-bit
//                       +6  2 bytes, written as 0 and ignored when read
//                       +8  level, float

namespace DSP {

/// An editable breakpoint envelope over the positions 0 to length: each
/// breakpoint has a level in [0, 1] and either ramps linearly to the next one
/// or holds until it. There is always a breakpoint at 0 and one at length
/// (the end breakpoint, whose level is the end level); editing may change
/// them but never removes them. Every change moves the change counter.
/// Edited by the table editor and scripts; Processor evaluates it.
class Table : public Vantor::Object, public Vantor::State {
  VANTOR_OBJECT_CLASS(Table, Vantor::Object, "Table")

  struct Value {
    /// Non-zero: ramp linearly to the next breakpoint; zero: hold.
    unsigned short ramp = 0;
    float level = 0.0f;

    bool operator==(const Value&) const noexcept = default;
  };
  using Points = Vantor::Sequence<int, Value>;
  /// A run of positions: (start, length).
  using Range = std::pair<int, int>;
  class Processor;

  /// The longest table Decode accepts.
  static constexpr int kMaxLength = 98304;

  /// Length 16, breakpoints at 0 and 16 holding level 0.
  Table();
  Table(const Table& source);
  Table(Table&& source) noexcept;
  /// Copies length and breakpoints and counts a change.
  Table& operator=(const Table& source);

  int GetLength() const noexcept { return mLength; }
  const Points& GetPoints() const noexcept { return mPoints; }
  /// The breakpoint at position, or null.
  const Value* Find(int position) const noexcept { return mPoints.SearchValue(position, nullptr); }
  /// The step holding max(x, 0): from the breakpoint at or before it to the
  /// next one; the last breakpoint's step ends at max(length, its position).
  Range GetBounds(int x) const noexcept;
  /// Calls visit(position, value) in order for the breakpoints at
  /// start <= position < start + count, the value open to change in place.
  /// Counts no change: the caller says when the table has changed.
  template <class Visit>
  void EnumerateRange(int start, int count, Visit&& visit) {
    const long long stop = static_cast<long long>(start) + count;
    for (unsigned int at = mPoints.InsertionPoint(start); at < mPoints.GetSize() && mPoints[at].key < stop; ++at)
      visit(mPoints[at].key, mPoints[at].value);
  }

  /// Default breakpoints at 0 and length, nothing else.
  void Clear();
  /// Removes the breakpoints at start <= p < start + count; those at 0 and
  /// length keep (or get back) the values they had.
  void ClearRange(int start, int count);
  /// Moves the end breakpoint, with its value, to max(n, 1). Breakpoints
  /// between a shorter length and the old one stay.
  void SetLength(int n);
  /// Creates or replaces the breakpoint at position (kept to 0..length), its
  /// level kept to [0, 1]; returns the stored level.
  float SetValue(int position, Value value);
  /// Removes the breakpoint at position; those at 0 and length keep their values.
  void RemoveValue(int position);

  void Encode(Vantor::Data::Encoder& encoder) const;
  /// Reads the encoded form; the length is kept to [1, kMaxLength] and the
  /// end level to [0, 1], the other breakpoints are taken as stored. Data
  /// that ends early leaves the table as it was (and the decoder failed).
  void Decode(Vantor::Data::Decoder& decoder);

 private:
  /// Puts back the breakpoints at 0 and length after a removal.
  void RestoreEnds(const Value& start, const Value& end);
  Value EndValue() const noexcept;

  int mLength = 16;
  Points mPoints;
};

/// A table as segments, for evaluation at any position: one segment per
/// breakpoint but the last, each ramping from its level to the next one's
/// or holding its level.
class Table::Processor {
 public:
  struct Value {
    bool ramp = false;
    float start = 0.0f;
    float end = 0.0f;
    /// Positions to the next breakpoint.
    float span = 0.0f;
  };

  explicit Processor(const Table& table);

  /// The level at position, from the segment at the greatest position at or
  /// below it (the first segment for positions before it).
  float Evaluate(int position) const noexcept;

  const Vantor::Sequence<int, Value>& GetSegments() const noexcept { return mSegments; }

 private:
  Vantor::Sequence<int, Value> mSegments;
};

/// Gives every multiple of step in [start, start + count) a breakpoint with
/// the level the table had there and the ramp flag of the breakpoint at or
/// before it, so ramps become staircases on the grid. A step below 1 does
/// nothing.
void Slice(Table& table, int start, int count, int step);

}  // namespace DSP
