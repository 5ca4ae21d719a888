#include "audio/dsp/Decoders.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace DSP::Detail {

namespace {

constexpr float k8BitScale = 1.0f / 127.0f;
constexpr float k16BitScale = 1.0f / 32767.0f;
constexpr double k24BitScale = 1.0 / 2147483647.0;

/// The word of n bytes at bytes, in its byte order.
template <unsigned int kBytes, bool kBigEndian>
std::uint64_t LoadWord(const unsigned char* bytes) noexcept {
  std::uint64_t word = 0;
  for (unsigned int i = 0; i < kBytes; ++i)
    word |= std::uint64_t{bytes[kBigEndian ? kBytes - 1 - i : i]} << (8 * i);
  return word;
}

template <Encoding kEncoding, bool kBigEndian>
float Convert(const unsigned char* word) noexcept {
  if constexpr (kEncoding == kUnsigned8) {
    return static_cast<float>(static_cast<int>(word[0]) - 128) * k8BitScale;
  } else if constexpr (kEncoding == kSigned8) {
    return static_cast<float>(static_cast<signed char>(word[0])) * k8BitScale;
  } else if constexpr (kEncoding == kInteger16) {
    return static_cast<float>(static_cast<std::int16_t>(LoadWord<2, kBigEndian>(word))) * k16BitScale;
  } else if constexpr (kEncoding == kInteger24) {
    const auto top = static_cast<std::int32_t>(static_cast<std::uint32_t>(LoadWord<3, kBigEndian>(word)) << 8);
    return static_cast<float>(static_cast<double>(top) * k24BitScale);
  } else if constexpr (kEncoding == kFloat32) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(LoadWord<4, kBigEndian>(word)));
  } else {
    return static_cast<float>(std::bit_cast<double>(LoadWord<8, kBigEndian>(word)));
  }
}

/// kLayout 1 and 2 are the mono and stereo loops; 0 walks any channel count.
template <Encoding kEncoding, bool kBigEndian, unsigned int kLayout>
void Load(const unsigned char* data, float* const* planes, unsigned int frames, unsigned int channels) noexcept {
  constexpr unsigned int kWord = kWordSize[kEncoding];
  if constexpr (kLayout == 1) {
    float* mono = planes[0];
    for (unsigned int i = 0; i < frames; ++i) mono[i] = Convert<kEncoding, kBigEndian>(data + i * kWord);
  } else if constexpr (kLayout == 2) {
    float* left = planes[0];
    float* right = planes[1];
    for (unsigned int i = 0; i < frames; ++i) {
      left[i] = Convert<kEncoding, kBigEndian>(data + 2 * i * kWord);
      right[i] = Convert<kEncoding, kBigEndian>(data + (2 * i + 1) * kWord);
    }
  } else {
    for (unsigned int i = 0; i < frames; ++i)
      for (unsigned int c = 0; c < channels; ++c, data += kWord) planes[c][i] = Convert<kEncoding, kBigEndian>(data);
  }
}

template <unsigned int kIndex>
constexpr LoadFn Entry() noexcept {
  constexpr bool kBigEndian = kIndex >= kLoadFnsHalf;
  constexpr auto kEncoding = static_cast<Encoding>(kIndex % kLoadFnsHalf / Sample::kMaxChannels);
  constexpr unsigned int kChannels = kIndex % Sample::kMaxChannels + 1;
  return &Load<kEncoding, kBigEndian, (kChannels <= 2 ? kChannels : 0)>;
}

template <std::size_t... kIndex>
constexpr std::array<LoadFn, sizeof...(kIndex)> MakeTable(std::index_sequence<kIndex...>) noexcept {
  return {Entry<kIndex>()...};
}

}  // namespace

constexpr std::array<LoadFn, 2 * kLoadFnsHalf> kLoadFns = MakeTable(std::make_index_sequence<2 * kLoadFnsHalf>());

const LoadFn* const kLoadBigEndianFns = kLoadFns.data() + kLoadFnsHalf;

}  // namespace DSP::Detail
