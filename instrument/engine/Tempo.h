#pragma once

// The tempo arithmetic of loops, shared by the slice engine, the WAV
// metadata writer and the sample browser. Rates in Hz, lengths in frames,
// tempi in beats per minute; all in double precision.

namespace Plexa::Engine {

/// The likely beat count of a loop: 4 up to 3404.26 ms (8 beats at 141 BPM),
/// 8 up to twice that, and so on, doubling; as a 32-bit float.
double EstimateNumBeats(double rate, double frames);

/// The tempo at which beats last frames: rate x 60000 x beats / (frames x 1000).
double BeatsToBpm(double rate, double frames, double beats);

/// The beats frames last at bpm: frames x 1000 x bpm / (rate x 60000).
double BpmToBeats(double rate, double frames, double bpm);

}  // namespace Plexa::Engine
