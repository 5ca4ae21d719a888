#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/core/file/RIFF.h"

// Writing WAV files: every export of the system goes through these three.
//
//   Reference<RIFF_Writer> writer = DSP::CreateWavWriter(path, 2, 44100.0f, 24);
//   ...                                      // optional "smpl" and "acid" chunks
//   Reference<RIFF_Writer::Chunk> data = DSP::CreateWavDataWriter(*writer);
//   DSP::WriteSamplesFn write = DSP::GetWavWriteSamplesFn(24, true);
//   write(*data, 1.0f, scratch);             // per block of interleaved frames
//   data = nullptr;
//   bool written = writer->Finish();         // false: the file is not whole
//
// File layout (little-endian):
//
//   offset  size  content
//   ------  ----  -------------------------------------------------------------
//   0       4     "RIFF"
//   4       4     RIFF size, filled in when the writer finishes
//   8       4     "WAVE"
//   12      4     "fmt "
//   16      4     16: the format chunk has no extension
//   20      2     format tag: 3 (IEEE float) for 32 bits, else 1 (PCM)
//   22      2     channel count
//   24      4     sample rate, truncated toward zero
//   28      4     byte rate: rate x bits / 8 x channels
//   32      2     block align: bits / 8 x channels
//   34      2     bits per sample, low three bits cleared
//   36      ...   the caller's metadata chunks, then "data": interleaved frames
//
// Sample words: 16 bits signed, s x 32767; 24 bits signed in three bytes,
// s x 8388607; both in double precision, rounded to nearest (ties to even)
// and saturated at the integer range; 32 bits the float as it is.

namespace DSP {

/// The extension of the files written here.
inline constexpr wchar_t kWav[] = L"wav";

/// Encodes every float of samples (after the gain, clamped to 1e-6..1) and
/// appends the words to chunk. The buffer is consumed: it is gained and the
/// words are packed into it from its start, so pass a scratch copy.
using WriteSamplesFn = void (*)(Vantor::File::Detail::RIFF_Writer::Chunk& chunk, float gain,
                                Vantor::ArrayViewOfType<float> samples);

/// Creates (or empties) the file at path and writes the header and the
/// complete "fmt " chunk; a file that cannot be created gives a writer whose
/// Finish is false.
Vantor::Reference<Vantor::File::Detail::RIFF_Writer> CreateWavWriter(Vantor::WStringView path, unsigned int channels,
                                                                      float rate, unsigned int bits);

/// Opens the "data" chunk, which becomes the writer's current chunk.
Vantor::Reference<Vantor::File::Detail::RIFF_Writer::Chunk> CreateWavDataWriter(
    Vantor::File::Detail::RIFF_Writer& writer);

/// The encoder of 16, 24 or 32 bits, null for any other depth. stereo is
/// accepted for callers that pass it; both encoders it chose between wrote
/// the same bytes.
WriteSamplesFn GetWavWriteSamplesFn(unsigned int bits, bool stereo);

namespace Detail {

/// Opens a chunk with id (four characters as Vantor::File::Detail::ChunkId
/// gives them), which becomes the writer's current chunk.
Vantor::Reference<Vantor::File::Detail::RIFF_Writer::Chunk> OpenChunk(Vantor::File::Detail::RIFF_Writer& writer,
                                                                      unsigned int id);

}  // namespace Detail

}  // namespace DSP
