#include "audio/dsp/Decoders.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace DSP::Detail {

namespace {

constexpr float k8BitScale = 1.0f / 127.0f;
constexpr float k16BitScale = 1.0f / 32767.0f;
// A 24-bit word w in the top of an int32 is w x 256, exact in a float, and
// 1/2147483647 is 2^-31 (1 + 2^-31 + ...): the double product lies within
// 2^-31 of w x 2^-23 relative, far inside half a float step (2^-25 at the
// least), so it rounds to w x 2^-23 exactly, which one float product gives.
constexpr float k24BitScale = 0x1p-31f;
/// A 32-bit word has more bits than a float holds: its conversion rounds to
/// nearest, and the power-of-two scale after it is exact.
constexpr float k32BitScale = 0x1p-31f;

/// The word of n bytes at bytes, in its byte order. Words of 2, 4 and 8
/// bytes are one load (and a swap), which lets the loops below run on
/// vectors; 3-byte words are put together from their bytes.
template <unsigned int kBytes, bool kBigEndian>
std::uint64_t LoadWord(const unsigned char* bytes) noexcept {
  if constexpr (kBytes == 2 || kBytes == 4 || kBytes == 8) {
    using Word = std::conditional_t<kBytes == 2, std::uint16_t, std::conditional_t<kBytes == 4, std::uint32_t, std::uint64_t>>;
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (kBigEndian) {
      if constexpr (kBytes == 2) word = __builtin_bswap16(word);
      if constexpr (kBytes == 4) word = __builtin_bswap32(word);
      if constexpr (kBytes == 8) word = __builtin_bswap64(word);
    }
    return word;
  } else {
    std::uint64_t word = 0;
    for (unsigned int i = 0; i < kBytes; ++i)
      word |= std::uint64_t{bytes[kBigEndian ? kBytes - 1 - i : i]} << (8 * i);
    return word;
  }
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
    return static_cast<float>(top) * k24BitScale;
  } else if constexpr (kEncoding == kInteger32) {
    return static_cast<float>(static_cast<std::int32_t>(LoadWord<4, kBigEndian>(word))) * k32BitScale;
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
  // Indices of the machine's width: 32-bit offsets could wrap, which keeps
  // the compiler from running the loops on vectors.
  if constexpr (kLayout == 1) {
    float* mono = planes[0];
    for (std::size_t i = 0; i < frames; ++i) mono[i] = Convert<kEncoding, kBigEndian>(data + i * kWord);
  } else if constexpr (kLayout == 2) {
    float* left = planes[0];
    float* right = planes[1];
    for (std::size_t i = 0; i < frames; ++i) {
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
