#include "framework/core/Checksum.h"

#include "framework/core/ByteOrder.h"

namespace Vantor::Data {
namespace {

using Vantor::Detail::LoadLittleEndian;

constexpr unsigned int kSeed = 5381;
constexpr unsigned int kWordsPerStep = 4;

template <class Word>
Word Checksum(ArrayViewOfType<const unsigned char> bytes) noexcept {
  constexpr unsigned int kStep = kWordsPerStep * sizeof(Word);
  const unsigned char* at = bytes.GetData();
  unsigned int left = bytes.GetSize();
  Word h = kSeed;
  for (; left >= kStep; left -= kStep, at += kStep) {
    h = h * 33 + LoadLittleEndian<Word>(at);
    h = h * 33 + LoadLittleEndian<Word>(at + sizeof(Word));
    h = h * 33 + LoadLittleEndian<Word>(at + 2 * sizeof(Word));
    h = h * 33 + LoadLittleEndian<Word>(at + 3 * sizeof(Word));
  }
  for (; left >= sizeof(Word); left -= sizeof(Word), at += sizeof(Word)) h = h * 33 + LoadLittleEndian<Word>(at);
  for (; left > 0; --left, ++at) h = h * 33 + *at;
  return h - kSeed;
}

}  // namespace

unsigned int CalculateChecksum32(ArrayViewOfType<const unsigned char> bytes) noexcept {
  return Checksum<unsigned int>(bytes);
}

unsigned long long CalculateChecksum64(ArrayViewOfType<const unsigned char> bytes) noexcept {
  return Checksum<unsigned long long>(bytes);
}

}  // namespace Vantor::Data
