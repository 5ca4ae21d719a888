#include "audio/dsp/WavWriter.h"

#include "audio/dsp/SampleReaders.h"

#include "framework/core/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace DSP {

namespace {

using Vantor::File::Detail::ChunkId;
using Vantor::File::Detail::RIFF_Writer;

using Detail::kIEEEFloat;
using Detail::kPCM;
using Detail::OpenChunk;

constexpr unsigned int kFormatSize = 16;
/// The float nearest 1e-6: a gain of 0 must not silence the export.
constexpr float kMinimumGain = 1e-6f;

/// The rate as the file stores it: truncated toward zero, kept to 32 bits.
unsigned int RateWord(float rate) noexcept {
  if (!(rate > 0.0f)) return 0;
  if (rate >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<unsigned int>(rate);
}

/// A word of kBytes little-endian bytes: s x scale rounded to nearest, ties
/// to even, saturated at the word's range instead of wrapping.
template <unsigned int kBytes>
void StoreInteger(float sample, unsigned char* word) noexcept {
  constexpr double kHighest = static_cast<double>((1u << (8 * kBytes - 1)) - 1);
  constexpr double kLowest = -kHighest - 1.0;
  double value = static_cast<double>(sample) * kHighest;
  value = value > kHighest ? kHighest : (value < kLowest ? kLowest : value);
  const auto bits = static_cast<std::uint32_t>(std::lrint(value));
  for (unsigned int i = 0; i < kBytes; ++i) word[i] = static_cast<unsigned char>(bits >> (8 * i));
}

template <unsigned int kBits>
void WriteSamples(RIFF_Writer::Chunk& chunk, float gain, Vantor::ArrayViewOfType<float> samples) {
  constexpr unsigned int kBytes = kBits / 8;
  gain = std::clamp(gain, kMinimumGain, 1.0f);
  // Words are never wider than the floats they replace, so packing them in
  // place from the front never overwrites a float still to be read.
  auto* words = reinterpret_cast<unsigned char*>(samples.GetData());
  for (unsigned int i = 0; i < samples.GetSize(); ++i) {
    const float sample = samples[i] * gain;
    samples[i] = sample;
    if constexpr (kBits == 32)
      Vantor::Detail::StoreLittleEndian(words + i * kBytes, std::bit_cast<std::uint32_t>(sample));
    else
      StoreInteger<kBytes>(sample, words + i * kBytes);
  }
  chunk.Write(words, samples.GetSize() * kBytes);
}

}  // namespace

Vantor::Reference<RIFF_Writer> CreateWavWriter(Vantor::WStringView path, unsigned int channels, float rate,
                                                unsigned int bits) {
  Vantor::Reference<RIFF_Writer> writer(
      new (Vantor::Heap{}) RIFF_Writer(path, ChunkId("WAVE")));
  const unsigned int frameBytes = bits / 8 * channels;
  const unsigned int rateWord = RateWord(rate);
  unsigned char format[kFormatSize];
  Vantor::Detail::StoreLittleEndian<std::uint16_t>(format, bits == 32 ? kIEEEFloat : kPCM);
  Vantor::Detail::StoreLittleEndian<std::uint16_t>(format + 2, static_cast<std::uint16_t>(channels));
  Vantor::Detail::StoreLittleEndian<std::uint32_t>(format + 4, rateWord);
  Vantor::Detail::StoreLittleEndian<std::uint32_t>(format + 8, rateWord * frameBytes);
  Vantor::Detail::StoreLittleEndian<std::uint16_t>(format + 12, static_cast<std::uint16_t>(frameBytes));
  Vantor::Detail::StoreLittleEndian<std::uint16_t>(format + 14, static_cast<std::uint16_t>(bits & ~7u));
  OpenChunk(*writer, ChunkId("fmt "))->Write(format, kFormatSize);
  return writer;
}

Vantor::Reference<RIFF_Writer::Chunk> CreateWavDataWriter(RIFF_Writer& writer) {
  return OpenChunk(writer, ChunkId("data"));
}

Vantor::Reference<RIFF_Writer::Chunk> Detail::OpenChunk(RIFF_Writer& writer, unsigned int id) {
  return new (Vantor::Heap{}) RIFF_Writer::Chunk(writer, id);
}

WriteSamplesFn GetWavWriteSamplesFn(unsigned int bits, bool) {
  switch (bits) {
    case 16:
      return &WriteSamples<16>;
    case 24:
      return &WriteSamples<24>;
    case 32:
      return &WriteSamples<32>;
    default:
      return nullptr;
  }
}

}  // namespace DSP
