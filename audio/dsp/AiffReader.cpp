#include "audio/dsp/Decoders.h"
#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleReaders.h"

#include <cstdint>
#include <cstring>

namespace DSP {

namespace {

using namespace Detail;
using Vantor::File::Detail::ChunkId;

/// Integer words by size: 8-bit AIFF words are signed.
constexpr Encoding kIntegerEncodings[] = {kSigned8, kInteger16, kInteger24, kInteger32};

/// The extended float's exponent bias, and its exponent of infinities and NaNs.
constexpr int kExtendedBias = 16383;
constexpr int kExtendedSpecial = 0x7FFF;

/// The 80-bit extended rate at offset 8 of "COMM" (sign bit, exponent biased
/// by 16383, 64-bit mantissa with its integer bit; unnormalised values
/// included) rounded half up to whole hertz; 0 for a value that is no rate:
/// negative, zero, infinite, not a number, under half a hertz, or past the
/// 32 bits a WAV rate has.
std::uint32_t ExtendedRate(Bytes common) noexcept {
  if (common[8] & 0x80) return 0;
  const int exponent = static_cast<int>(Big16(common, 8) & 0x7FFFu);
  const std::uint64_t mantissa = std::uint64_t{Big32(common, 10)} << 32 | Big32(common, 14);
  if (exponent == kExtendedSpecial || mantissa == 0) return 0;
  // The value is mantissa / 2^shift.
  const int shift = kExtendedBias + 63 - exponent;
  if (shift <= 0) {
    if (shift <= -32 || mantissa > (kMaxRate >> -shift)) return 0;
    return static_cast<std::uint32_t>(mantissa << -shift);
  }
  if (shift > 64) return 0;
  const std::uint64_t whole = shift == 64 ? 0 : mantissa >> shift;
  const std::uint64_t rounded = whole + (mantissa >> (shift - 1) & 1u);
  return rounded > kMaxRate ? 0 : static_cast<std::uint32_t>(rounded);
}

Encoding WordEncoding(int bits, bool compressed) {
  if (bits == 0) Fail("bytedepth = 0");
  if (bits < 0) Fail("unsupported");
  const unsigned int bytes = WordBytes(static_cast<unsigned int>(bits));
  // "fl32" holds floats whatever else COMM says.
  if (compressed && bytes == 4) return kFloat32;
  if (!compressed && bytes <= 4) return kIntegerEncodings[bytes - 1];
  Fail("unsupported");
}

/// Sets position to the frame of marker id in "MARK"; false without one.
bool FindMarker(Bytes marks, unsigned int id, unsigned int& position) noexcept {
  if (marks.GetSize() < 2) return false;
  const unsigned int count = Big16(marks, 0);
  unsigned int offset = 2;
  for (unsigned int i = 0; i < count; ++i) {
    // Id, position and the name's length byte must be there.
    if (marks.GetSize() < 7 || offset > marks.GetSize() - 7) return false;
    if (Big16(marks, offset) == id) {
      position = Big32(marks, offset + 2);
      return true;
    }
    const unsigned int nameLength = marks[offset + 6];
    offset += 6 + ((nameLength + 2) & ~1u);
  }
  return false;
}

/// The sustain loop: its two words are marker ids, resolved through "MARK",
/// from the begin marker to the frame before the end marker.
void ReadLoop(Sample& sample, Chunks& chunks) {
  const Bytes instrument = chunks.Find(ChunkId("INST"));
  if (instrument.GetSize() < kInstrumentSize || Big16(instrument, 8) == 0) return;
  const Bytes marks = chunks.Find(ChunkId("MARK"));
  unsigned int begin = 0;
  unsigned int end = 0;
  if (!FindMarker(marks, Big16(instrument, 10), begin) || !FindMarker(marks, Big16(instrument, 12), end)) return;
  if (end > begin) SetLoop(sample, begin, end - 1);
}

}  // namespace

void Sample::LoadAIFF(Vantor::Data::Dynamic& file, bool compressed) {
  ParsedChunks chunks(file);
  ReadAiff(chunks, compressed);
}

void Sample::ReadAiff(Chunks& chunks, bool compressed) {
  const Bytes common = chunks.Find(ChunkId("COMM"));
  if (common.GetSize() < (compressed ? kCompressedCommonSize : kCommonSize)) Fail("no COMM chunk");
  const int channels = static_cast<std::int16_t>(Big16(common, 0));
  const unsigned int commonFrames = Big32(common, 2);
  const int bits = static_cast<std::int16_t>(Big16(common, 6));
  const std::uint32_t rate = ExtendedRate(common);
  // A rate of 0 used to load, and everything timed by it divided by 0.
  if (rate == 0) Fail(kRateFailure);
  mRate = static_cast<float>(rate);
  if (compressed && std::memcmp(common.GetData() + 18, "fl32", 4) != 0)
    Fail("compressed AIFF not supported");
  const Encoding encoding = WordEncoding(bits, compressed);
  if (channels < 1 || channels > static_cast<int>(kMaxChannels)) Fail("unsupported");

  const Bytes sound = chunks.Head(ChunkId("SSND"), kSoundHeaderSize);
  if (sound.GetSize() < kSoundHeaderSize) Fail("no SSND chunk");
  const std::uint64_t size = chunks.GetSize(ChunkId("SSND"));
  const std::uint64_t start = std::uint64_t{kSoundHeaderSize} + Big32(sound, 0);
  if (start > size) Fail("no SSND chunk");
  // COMM may claim more frames than SSND holds; only what is there is read.
  const unsigned int frameBytes = static_cast<unsigned int>(channels) * kWordSize[encoding];
  const std::uint64_t held = (size - start) / frameBytes;
  const auto frames = static_cast<unsigned int>(held < commonFrames ? held : commonFrames);
  if (AllocateForDecoding(static_cast<unsigned int>(channels), frames))
    chunks.Decode(ChunkId("SSND"), start, {GetLoadFn(encoding, true, mChannels), mPlanes, mFrames, mChannels, frameBytes});

  ReadLoop(*this, chunks);
}

}  // namespace DSP
