#include "services/quarry/server/KeyName.h"

namespace Quarry::Server {

namespace {

constexpr char kDigits[] = "0123456789abcdef";
constexpr std::size_t kNameSize = 8;

/// The value of a lower-case hexadecimal digit; -1 for any other character.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<std::uint32_t> KeyOfName(std::string_view name) {
  if (name.size() != kNameSize) return std::nullopt;
  std::uint32_t key = 0;
  for (std::size_t i = 0; i < kNameSize; ++i) {
    const int digit = DigitValue(name[i]);
    if (digit < 0) return std::nullopt;
    // Byte i / 2 of the key, its high digit first.
    key |= static_cast<std::uint32_t>(digit) << (8 * (i / 2) + (i % 2 == 0 ? 4 : 0));
  }
  return key;
}

std::string NameOfKey(std::uint32_t key) {
  std::string name;
  for (int i = 0; i < 4; ++i) {
    const unsigned int byte = key >> (8 * i) & 0xFF;
    name.push_back(kDigits[byte >> 4]);
    name.push_back(kDigits[byte & 15]);
  }
  return name;
}

}  // namespace Quarry::Server
