#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/file/RIFF.h"

// The metadata chunks of a WAV file written through DSP::CreateWavWriter,
// between its "fmt " and "data" chunks (little-endian):
//
//   "smpl", 60 bytes, when the sample has a loop of non-zero length:
//   offset  size  field                    value
//   ------  ----  -----------------------  ------------------------------------
//   0       4     manufacturer             0
//   4       4     product                  0
//   8       4     sample period            0
//   12      4     MIDI unity note          60
//   16      4     MIDI pitch fraction      0
//   20      4     SMPTE format             0
//   24      4     SMPTE offset             0
//   28      4     number of sample loops   1
//   32      4     sampler data size        0
//   36      4     loop cue point id        0
//   40      4     loop type                0 (forward)
//   44      4     loop start, frames       the loop's start
//   48      4     loop end, frames         start + length - 1 (inclusive)
//   52      4     loop fraction            0
//   56      4     loop play count          0 (endless)
//
//   "acid", 24 bytes, when the sample has a beat count:
//   offset  size  field                    value
//   ------  ----  -----------------------  ------------------------------------
//   0       4     flags                    0
//   4       2     root note                60
//   6       2     (unknown)                0x7FFF
//   8       4     (unknown float)          0.0
//   12      4     number of beats          the beats truncated toward zero
//   16      2     meter denominator        4
//   18      2     meter numerator          4
//   20      4     tempo, float             BeatsToBpm of the rate, frames and untruncated beats;
//                                          0 over 0 frames

namespace Plexa {

/// Writes "smpl" from the loop entry and "acid" from the beats entry of a
/// sample's metadata (DSP::Sample::kLoop, DSP::Sample::kBeats), each only
/// when the entry is there; the last one written stays the writer's current
/// chunk. Any thread that owns the writer.
void WriteWavMetaData(Vantor::File::Detail::RIFF_Writer& writer, float rate, unsigned int frames,
                      Vantor::Data::Dynamic& metadata);

}  // namespace Plexa
