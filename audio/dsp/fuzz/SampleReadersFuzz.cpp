// libFuzzer target: one input read as a sample file (WAV, AIFF or AIFC; the
// user's own files, downloads and embedded session samples). The readers
// must stay inside the input, and what they make of it must be what a
// second, plain decoder written from the formats' field tables makes of the
// same chunks: the same refusal, or the same rate, channels, frames and every
// sample value bit for bit.

#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleReaders.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/RIFF.h"
#include "framework/core/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using DSP::Detail::Bytes;
using Vantor::File::Detail::ChunkId;

/// What a file decodes to; refused: the readers fail on it.
struct Decoded {
  bool refused = true;
  float rate = 0.0f;
  unsigned int channels = 0;
  unsigned int frames = 0;
  /// Frame by frame, channel by channel.
  std::vector<float> samples;
};

/// The bytes of the chunk with id, empty when there is none.
Bytes FindChunk(Vantor::Data::Dynamic& chunks, const char (&id)[5]) {
  return DSP::Detail::ParsedChunks(chunks).Find(ChunkId(id));
}

/// The four-byte form type the RIFF/FORM unpacking files beside the chunks.
unsigned int FindFormType(Vantor::Data::Dynamic& chunks) {
  using ByteArray = Vantor::ObjectOf<Vantor::Array<unsigned char>>;
  const ByteArray* type = Vantor::Data::Detail::Setter<ByteArray>::Get(chunks, Vantor::Key32("type"));
  if (!type || type->GetValue().GetSize() != 4) return 0;
  return DSP::Detail::Little32(type->GetValue().GetView(), 0);
}

unsigned int Word(Bytes bytes, unsigned int at, unsigned int size, bool big) {
  unsigned int value = 0;
  for (unsigned int i = 0; i < size; ++i) value |= static_cast<unsigned int>(bytes[at + i]) << (8 * (big ? size - 1 - i : i));
  return value;
}

/// One sample word, as the formats define it: integers scaled by the
/// nearest float to 1/127 or 1/32767, 24 bits in the top of an int32 over
/// 2^31 - 1 in double, 32 bits over 2^31 in double, floats taken as they are.
float Convert(const unsigned char* word, unsigned int size, bool big, bool isFloat, bool unsigned8) {
  const Bytes bytes(word, size);
  if (isFloat && size == 4) {
    const std::uint32_t bits = Word(bytes, 0, 4, big);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }
  if (isFloat) {
    const std::uint64_t bits = std::uint64_t{Word(bytes, 4, 4, false)} << 32 | Word(bytes, 0, 4, false);
    double value;
    std::memcpy(&value, &bits, 8);
    return static_cast<float>(value);
  }
  switch (size) {
    case 1:
      return static_cast<float>(unsigned8 ? static_cast<int>(word[0]) - 128 : static_cast<signed char>(word[0])) *
             (1.0f / 127.0f);
    case 2:
      return static_cast<float>(static_cast<std::int16_t>(Word(bytes, 0, 2, big))) * (1.0f / 32767.0f);
    case 3:
      return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(Word(bytes, 0, 3, big) << 8)) *
                                (1.0 / 2147483647.0));
    default:
      return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(Word(bytes, 0, 4, big))) / 2147483648.0);
  }
}

/// frames frames of channels words at data; none at all gives the one silent frame.
void DecodeFrames(Decoded& out, const unsigned char* data, unsigned int frames, unsigned int size, bool big,
                  bool isFloat, bool unsigned8) {
  out.refused = false;
  out.frames = frames;
  if (frames == 0) {
    out.channels = 1;
    out.frames = 1;
    out.samples.assign(1, 0.0f);
    return;
  }
  for (unsigned int i = 0; i < frames * out.channels; ++i)
    out.samples.push_back(Convert(data + i * size, size, big, isFloat, unsigned8));
}

Decoded PlainWave(Vantor::Data::Dynamic& chunks) {
  Decoded out;
  const Bytes format = FindChunk(chunks, "fmt ");
  if (format.GetSize() < 16) return out;
  unsigned int tag = Word(format, 0, 2, false);
  const unsigned int channels = Word(format, 2, 2, false);
  const unsigned int rate = Word(format, 4, 4, false);
  const unsigned int size = (Word(format, 14, 2, false) + 7) / 8;
  if (rate == 0 || size == 0) return out;
  if (tag == 0xFFFE) {
    if (format.GetSize() < 26) return out;
    tag = Word(format, 24, 2, false);
  }
  const bool isFloat = tag == 3 && (size == 4 || size == 8);
  if (!(tag == 1 && size <= 4) && !isFloat) return out;
  if (channels == 0 || channels > DSP::Sample::kMaxChannels) return out;
  const Bytes data = FindChunk(chunks, "data");
  if (data.Empty()) return out;
  out.rate = static_cast<float>(rate);
  out.channels = channels;
  DecodeFrames(out, data.GetData(), data.GetSize() / (channels * size), size, false, isFloat, true);
  return out;
}

/// The COMM rate in whole hertz, 0 for none: the 80-bit value (sign,
/// exponent biased by 16383, 64-bit mantissa) rounded half up.
std::uint64_t PlainRate(Bytes common) {
  const unsigned int head = Word(common, 8, 2, true);
  const std::uint64_t mantissa = std::uint64_t{Word(common, 10, 4, true)} << 32 | Word(common, 14, 4, true);
  if ((head & 0x8000u) != 0 || (head & 0x7FFFu) == 0x7FFFu) return 0;
  const long double value =
      std::ldexp(static_cast<long double>(mantissa), static_cast<int>(head & 0x7FFFu) - 16383 - 63);
  const long double rounded = std::floor(value + 0.5L);
  return rounded >= 1.0L && rounded <= 4294967295.0L ? static_cast<std::uint64_t>(rounded) : 0;
}

Decoded PlainAiff(Vantor::Data::Dynamic& chunks, bool compressed) {
  Decoded out;
  const Bytes common = FindChunk(chunks, "COMM");
  if (common.GetSize() < (compressed ? 22u : 18u)) return out;
  const int channels = static_cast<std::int16_t>(Word(common, 0, 2, true));
  const unsigned int claimed = Word(common, 2, 4, true);
  const int bits = static_cast<std::int16_t>(Word(common, 6, 2, true));
  const std::uint64_t rate = PlainRate(common);
  if (rate == 0) return out;
  if (compressed && std::memcmp(common.GetData() + 18, "fl32", 4) != 0) return out;
  if (bits <= 0) return out;
  const unsigned int size = (static_cast<unsigned int>(bits) + 7) / 8;
  if (compressed ? size != 4 : size > 4) return out;
  if (channels < 1 || channels > static_cast<int>(DSP::Sample::kMaxChannels)) return out;
  const Bytes sound = FindChunk(chunks, "SSND");
  if (sound.GetSize() < 8) return out;
  const std::uint64_t start = 8 + std::uint64_t{Word(sound, 0, 4, true)};
  if (start > sound.GetSize()) return out;
  const std::uint64_t held = (sound.GetSize() - start) / (static_cast<unsigned int>(channels) * size);
  out.rate = static_cast<float>(rate);
  out.channels = static_cast<unsigned int>(channels);
  DecodeFrames(out, sound.GetData() + start, static_cast<unsigned int>(held < claimed ? held : claimed), size, true,
               compressed, false);
  return out;
}

Decoded Read(Vantor::Data::Dynamic& chunks, unsigned int form) {
  Decoded out;
  DSP::Sample sample(Vantor::WString(), 1.0f, 1, 1);
  try {
    if (form == ChunkId("WAVE"))
      sample.LoadWAVE(chunks);
    else
      sample.LoadAIFF(chunks, form == ChunkId("AIFC"));
  } catch (const DSP::Sample::Failure&) {
    return out;
  }
  out.refused = false;
  out.rate = sample.GetRate();
  out.channels = sample.GetChannels();
  out.frames = sample.GetFrames();
  for (unsigned int i = 0; i < out.frames; ++i)
    for (unsigned int c = 0; c < out.channels; ++c) out.samples.push_back(sample.GetPlane(c)[i]);
  return out;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  const std::vector<unsigned char> bytes(data, data + size);
  Vantor::Data::Dynamic chunks;
  Vantor::File::kRIFF.OnUnpack({bytes.data(), static_cast<unsigned int>(bytes.size())}, chunks,
                               Vantor::File::ErrorHandler());
  const unsigned int form = FindFormType(chunks);
  if (form != ChunkId("WAVE") && form != ChunkId("AIFF") && form != ChunkId("AIFC")) return 0;
  const Decoded read = Read(chunks, form);
  const Decoded plain = form == ChunkId("WAVE") ? PlainWave(chunks) : PlainAiff(chunks, form == ChunkId("AIFC"));
  Vantor::Fuzz::Check(read.refused == plain.refused, "the readers refuse what the plain decoder refuses");
  if (read.refused) return 0;
  Vantor::Fuzz::Check(read.rate == plain.rate, "the same rate");
  Vantor::Fuzz::Check(read.channels == plain.channels && read.frames == plain.frames, "the same shape");
  Vantor::Fuzz::Check(SameBits(read.samples, plain.samples), "the same samples, bit for bit");
  return 0;
}
