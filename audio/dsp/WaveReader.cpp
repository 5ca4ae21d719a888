#include "audio/dsp/Decoders.h"
#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleReaders.h"

namespace DSP {

namespace {

using namespace Detail;
using Vantor::File::Detail::ChunkId;

/// Integer PCM by word size: 8-bit WAV words are unsigned.
constexpr Encoding kIntegerEncodings[] = {kUnsigned8, kInteger16, kInteger24, kInteger32};

/// The encoding of the "fmt " chunk's samples. Only integer PCM of one to
/// four bytes and floats of four or eight decode: anything else (mu-law,
/// ADPCM...) would read as noise.
Encoding FormatEncoding(Bytes format) {
  const unsigned int bytes = WordBytes(Little16(format, 14));
  if (bytes == 0) Fail("bytedepth = 0");
  unsigned int tag = Little16(format, 0);
  if (tag == kExtensible) {
    if (format.GetSize() < kWaveExtensibleSize) Fail("unsupported");
    tag = Little16(format, 24);
  }
  if (tag == kPCM && bytes <= 4) return kIntegerEncodings[bytes - 1];
  if (tag == kIEEEFloat && bytes == 4) return kFloat32;
  if (tag == kIEEEFloat && bytes == 8) return kFloat64;
  Fail("unsupported");
}

}  // namespace

void Sample::LoadWAVE(Vantor::Data::Dynamic& file) {
  ParsedChunks chunks(file);
  ReadWave(chunks);
}

void Sample::ReadWave(Chunks& chunks) {
  const Bytes format = chunks.Find(ChunkId("fmt "));
  if (format.GetSize() < kWaveFormatSize) Fail("no fmt chunk");
  const unsigned int channels = Little16(format, 2);
  const unsigned int rate = Little32(format, 4);
  if (rate == 0) Fail(kRateFailure);
  mRate = static_cast<float>(rate);
  const Encoding encoding = FormatEncoding(format);
  if (channels == 0 || channels > kMaxChannels) Fail("unsupported");

  const std::uint64_t data = chunks.GetSize(ChunkId("data"));
  if (data == 0) Fail("no data chunk");
  const unsigned int frameBytes = channels * kWordSize[encoding];
  // A data chunk shorter than one frame leaves the silent frame at the file's rate.
  if (AllocateForDecoding(channels, static_cast<unsigned int>(data / frameBytes)))
    chunks.Decode(ChunkId("data"), 0, {GetLoadFn(encoding, false, channels), mPlanes, mFrames, mChannels, frameBytes});

  const Bytes acid = chunks.Find(ChunkId("acid"));
  if (acid.GetSize() >= kAcidSize)
    Beats::Store(*this, kBeats, static_cast<double>(static_cast<int>(Little32(acid, 12))));
  const Bytes sampler = chunks.Find(ChunkId("smpl"));
  if (sampler.GetSize() >= kSamplerSize) SetLoop(*this, Little32(sampler, 44), Little32(sampler, 48));
}

}  // namespace DSP
