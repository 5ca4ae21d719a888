#pragma once

#include "framework/core/Array.h"

// The transient detector behind "Detect Transients". It reads one channel
// through a fetch callback, follows its peak envelope in blocks of 64 frames,
// finds the rises of that envelope, rates each with a strength relative to
// the loudest sample, optionally moves each onset back to the zero crossing
// before it, and hands the list to an output callback once:
//
//   Slicer::Input input{sample, &FetchPlane, frames, rate, 0, int(frames)};
//   Slicer::Slice(input, {&list, &CopyList}, 0xFFFFFFFF, true);
//
// The caller runs it once per sample and keeps the strengths: the user's
// sensitivity is a threshold on them (ScaleSensitivity), so turning the knob
// never runs the detector again. Every call is self-contained and may run on
// any thread.

namespace Slicer {

/// Read access to frames [first, first + count) of the analysed channel, or
/// null when there is no data.
using FetchFn = const float* (*)(void* user, unsigned int first, unsigned int count);

struct Input {
  /// Handed back to fetch (the sample).
  void* user;
  FetchFn fetch;
  /// Frames to analyse, from frame 0.
  unsigned int frames;
  /// Sample rate in Hz.
  float rate;
  /// The range results must lie in: its first frame and its length.
  int offset;
  int length;
};

struct Transient {
  int frame;
  float strength;
};

struct Output {
  void* user;
  /// Receives the final list once.
  void (*callback)(void* user, const Transient* transients, unsigned int count);
};

/// The block peak with no filtering: the largest absolute value.
struct NullFilter {
  static float Peak(const float* data, unsigned int count) noexcept;
};

/// Runs the detector and calls output once with at least one transient: the
/// range start with strength 1.0, then the onsets at least 25 ms into the
/// range. An onset is a block where the envelope rises above 1 % of the peak;
/// its strength is how far the envelope rises from there while it keeps
/// rising (for at most 25 ms), relative to the peak; onsets within 50 ms of
/// one another merge into the strongest. chunk is the number of frames
/// fetched at a time (0xFFFFFFFF: the whole input in one fetch); the result
/// does not depend on it. snap moves each onset to the nearest zero crossing
/// at most 15 ms before it.
void Slice(const Input& input, const Output& output, unsigned int chunk, bool snap);

/// The peak envelope: one value per 64 frames (and one for a final partial
/// block), attacking at once, held for 40 ms and released to 1 % over about
/// 100 ms. chunk comes back rounded to a multiple of 64 (a request below 65
/// is 64) and peakRate as rate / 64. A fetch that yields null ends the
/// envelope there. Returns the largest block peak.
template <class Filter = NullFilter>
float CreatePeakTable(const Input& input, unsigned int& chunk, float& peakRate, Vantor::Array<float>& envelope);

/// Moves each transient to the zero crossing nearest to it within 15 ms
/// before it (itself when there is none), fetching the whole input at once
/// when chunk covers it and a 15 ms window per transient otherwise; both
/// give the same frames. A window may be longer than chunk.
void SnapXCs(const Input& input, unsigned int chunk, Vantor::Array<Transient>& transients);

/// The strength threshold of a sensitivity s in 0..1: from -6 dB at 0 down
/// to -48 dB at 1, linear in decibels.
float ScaleSensitivity(float s) noexcept;

/// Fetches frames max(0, a - b - 1) through a, telling which.
const float* Fetch(const Input& input, int a, int b, int& first, unsigned int& count);

}  // namespace Slicer
