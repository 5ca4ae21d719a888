#pragma once

// Multi-byte words in little-endian byte order, whatever the alignment of the bytes.

namespace Vantor::Detail {

template <class Word>
constexpr Word LoadLittleEndian(const unsigned char* bytes) noexcept {
  Word word = 0;
  for (unsigned int i = 0; i < sizeof(Word); ++i) word |= static_cast<Word>(static_cast<Word>(bytes[i]) << (8 * i));
  return word;
}

template <class Word>
constexpr void StoreLittleEndian(unsigned char* bytes, Word word) noexcept {
  for (unsigned int i = 0; i < sizeof(Word); ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
}

}  // namespace Vantor::Detail
