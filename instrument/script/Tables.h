#pragma once

#include "audio/dsp/Table.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/State.h"

#include <atomic>
#include <cstdint>

// Scripts' breakpoint tables, their readers, and the LFO shapes.
//
// Stored form of a table, little-endian:
//
//   offset  size  field
//   0       4     L, the bytes that follow the key (12 + 12 n)
//   4       4     key of "Nodal::Table"
//   8       L     the table's own encoding (DSP::Table::Encode)
//
// Stored form of an LFO: shape, phase and the third value, three floats.

namespace NodalVM {

class TableWrapper {
 public:
  static constexpr Vantor::Key32 kKey{"Nodal::Table"};

  static void Encode(const DSP::Table& table, Vantor::Data::Encoder& encoder);
  /// Fewer than 9 bytes: reads nothing. Otherwise reads L and the key; a
  /// block of this key that fits decodes into table, reading no further than
  /// L; any block is then passed over whole (to the end of the input when L
  /// claims more than is left, which fails the decoder).
  static void Decode(DSP::Table& table, Vantor::Data::Decoder& decoder);
};

/// A fixed snapshot of a table giving its level at any position; reports
/// whether each answer differs from the last one.
class TableReader : public Vantor::Object, public DSP::Table::Processor {
  VANTOR_OBJECT_CLASS(TableReader, Vantor::Object, "TableReader")

  static constexpr std::int32_t kNoWrap = 2147483647;

  /// Over a new default table, not wrapping.
  TableReader();
  /// loop: positions wrap at the table's length.
  TableReader(const DSP::Table& table, bool loop);

  /// The level at position into *out; true when it differs from the last
  /// one (a NaN differs from nothing). No allocation (audio thread).
  bool Read(std::int32_t position, float& out) noexcept;

  std::int32_t GetPeriod() const noexcept { return mPeriod; }
  float GetLast() const noexcept { return mLast; }

 private:
  std::int32_t mPeriod = kNoWrap;
  float mLast = -1.0f;
};

/// A waveform that morphs from triangle (shape 0) through a sine-like curve
/// (0.5) to a square (1), and a phase in cycles.
///
/// Edited on one thread at a time (the main thread: scripts, the LFO
/// editor) and read by lookups on any thread, the audio thread's among them.
/// An edit publishes shape and phase together in one atomic word; a lookup
/// reads that word and nothing else, so it sees the waveform before or after
/// an edit, never a mix of the two (its curve's three factors come from one
/// shape).
class LFO : public Vantor::Object, public Vantor::State {
  VANTOR_OBJECT_CLASS(LFO, Vantor::Object, "LFO")

  /// What evaluating the waveform takes: the curve's factors, derived from
  /// a shape (the exponential once), and the phase.
  struct Curve {
    float k = 0.5f;
    float a = 0.0f;
    float b = 0.0f;
    float phase = 0.0f;

    static Curve Of(float shape, float phase) noexcept;
    /// The waveform at position x (in cycles), -1..1.
    float Evaluate(float x) const noexcept;
  };

  /// Shape 0.5 with its curve, phase 0.
  LFO() noexcept;

  void SetShape(float shape) noexcept;
  float GetShape() const noexcept { return mShape; }
  void SetPhase(float phase) noexcept;
  float GetPhase() const noexcept { return mPhase; }
  float GetThird() const noexcept { return mThird; }
  /// Shape, phase and the third value lie one after the other: what the
  /// LFO display watches, on the editing thread.
  static constexpr unsigned int kWatchedValues = 3;
  const float* GetWatchedValues() const noexcept { return &mShape; }

  /// The waveform at position x (in cycles), -1..1; on the editing thread.
  float Evaluate(float x) const noexcept { return mCurve.Evaluate(x); }
  /// Shape and phase as the last edit published them, for any thread: the
  /// bits of the shape low, of the phase high.
  std::uint64_t GetPublished() const noexcept { return mPublished.load(std::memory_order_acquire); }
  static Curve CurveOf(std::uint64_t published) noexcept;

  void Encode(Vantor::Data::Encoder& encoder) const;
  /// Under 12 bytes: reads and changes nothing.
  void Decode(Vantor::Data::Decoder& decoder);

  float GetK() const noexcept { return mCurve.k; }
  float GetA() const noexcept { return mCurve.a; }
  float GetB() const noexcept { return mCurve.b; }

  /// The default LFO new lookups read.
  static LFO& GetNull() noexcept;

  class Lookup;

 private:
  /// The curve of the shape and phase held, published.
  void Publish() noexcept;

  Curve mCurve;
  // In this order and together: GetWatchedValues.
  float mShape = 0.5f;
  float mPhase = 0.0f;
  float mThird = 0.5f;
  std::atomic<std::uint64_t> mPublished{0};
};

/// An LFO read at a position, scaled into a range; reports changes. Read
/// on one thread at a time.
class LFO::Lookup : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Lookup, Vantor::Object, "LFO::Lookup")

  /// On the default LFO, offset 0.5, scale 0.5.
  Lookup() noexcept;
  /// On lfo, offset 0, scale 0.
  explicit Lookup(const LFO& lfo) noexcept;
  ~Lookup() override;
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;

  /// Stores both and resets the last value to 0.
  void SetRange(float offset, float scale) noexcept;
  /// offset + scale * waveform(x) into *out, the waveform as the LFO's last
  /// edit published it; true when it differs from the last one (a NaN
  /// differs from nothing). No allocation, no lock (audio thread).
  bool Read(float x, float& out) noexcept;

 private:
  const LFO* mLFO;
  /// The published word mCurve was derived from.
  std::uint64_t mSeen;
  LFO::Curve mCurve;
  float mOffset;
  float mScale;
  float mLast = 0.0f;
};

}  // namespace NodalVM
