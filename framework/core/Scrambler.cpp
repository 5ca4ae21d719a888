#include "framework/core/Scrambler.h"

#include "framework/core/ByteOrder.h"

namespace Vantor::Data {
namespace {

using Vantor::Detail::LoadLittleEndian;
using Vantor::Detail::StoreLittleEndian;

// Odd, so a state that is not zero never becomes zero; 2^32 / golden ratio
// spreads the bits of consecutive states. Changing it makes every scrambled item unreadable.
constexpr unsigned int kMultiplier = 0x9E3779B1u;

template <class Word>
void Scramble(Word state, ArrayViewOfType<unsigned char> bytes) noexcept {
  unsigned char* at = bytes.GetData();
  unsigned int left = bytes.GetSize();
  for (; left >= sizeof(Word); left -= sizeof(Word), at += sizeof(Word)) {
    StoreLittleEndian<Word>(at, LoadLittleEndian<Word>(at) ^ state);
    state *= kMultiplier;
  }
  for (unsigned int i = 0; i < left; ++i) at[i] ^= static_cast<unsigned char>(state >> (8 * i));
}

}  // namespace

void EncryptDecrypt32(unsigned int seed, ArrayViewOfType<unsigned char> bytes) noexcept {
  Scramble<unsigned int>(seed * bytes.GetSize(), bytes);
}

void EncryptDecrypt64(unsigned long long seed, ArrayViewOfType<unsigned char> bytes) noexcept {
  Scramble<unsigned long long>(seed * bytes.GetSize(), bytes);
}

void Detail::LegacyEncryptDecrypt32(unsigned int seed, ArrayViewOfType<unsigned char> bytes) noexcept {
  Scramble<unsigned int>(seed, bytes);
}

}  // namespace Vantor::Data
