#pragma once

#include <array>

// Tables indexed by a byte value, built at compile time.

namespace Vantor::Detail {

using ByteTable = std::array<unsigned char, 256>;

namespace ByteTablesImpl {

constexpr ByteTable MakeLowerCase() {
  ByteTable table{};
  for (unsigned int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (unsigned int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c + 0x20);
  // Windows-1252 capitals.
  for (unsigned int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) table[c] = static_cast<unsigned char>(c + 0x20);
  table[0x8A] = 0x9A;
  table[0x8E] = 0x9E;
  table[0x9F] = 0xFF;
  return table;
}

constexpr ByteTable MakeUpperCase() {
  ByteTable table{};
  for (unsigned int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (unsigned int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 0x20);
  for (unsigned int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) table[c] = static_cast<unsigned char>(c - 0x20);
  table[0x9A] = 0x8A;
  table[0x9E] = 0x8E;
  table[0xFF] = 0x9F;
  return table;
}

constexpr ByteTable MakeBitCount() {
  ByteTable table{};
  for (unsigned int c = 0; c < 256; ++c)
    for (unsigned int bit = 0; bit < 8; ++bit) table[c] = static_cast<unsigned char>(table[c] + ((c >> bit) & 1));
  return table;
}

constexpr ByteTable MakeBitFirst() {
  ByteTable table{};
  table[0] = 0xFF;
  for (unsigned int c = 1; c < 256; ++c) {
    unsigned int bit = 0;
    while (!((c >> bit) & 1)) ++bit;
    table[c] = static_cast<unsigned char>(bit);
  }
  return table;
}

constexpr ByteTable MakeBitLast() {
  ByteTable table{};
  table[0] = 0xFF;
  for (unsigned int c = 1; c < 256; ++c) {
    unsigned int bit = 7;
    while (!((c >> bit) & 1)) --bit;
    table[c] = static_cast<unsigned char>(bit);
  }
  return table;
}

}  // namespace ByteTablesImpl

/// Lower-case letters of Windows-1252; every other byte maps to itself.
inline constexpr ByteTable kLowerCase = ByteTablesImpl::MakeLowerCase();
/// The inverse of kLowerCase.
inline constexpr ByteTable kUpperCase = ByteTablesImpl::MakeUpperCase();
/// Number of set bits.
inline constexpr ByteTable kBitCount = ByteTablesImpl::MakeBitCount();
/// Index of the lowest set bit; 0xFF for 0.
inline constexpr ByteTable kBitFirst = ByteTablesImpl::MakeBitFirst();
/// Index of the highest set bit; 0xFF for 0.
inline constexpr ByteTable kBitLast = ByteTablesImpl::MakeBitLast();

}  // namespace Vantor::Detail
