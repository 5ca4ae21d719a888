#pragma once

#include "framework/core/ArrayView.h"

#include <array>

// The input checks of the account pages.

namespace tether {

namespace Detail {

constexpr std::array<unsigned char, 128> MakeValidEmail() {
  std::array<unsigned char, 128> table{};
  const auto allow = [&table](unsigned int first, unsigned int last) {
    for (unsigned int c = first; c <= last; ++c) table[c] = 1;
  };
  allow(35, 39);   // # $ % & '
  allow(42, 43);   // * +
  allow(45, 57);   // - . / and the digits
  allow(61, 61);   // =
  allow(63, 90);   // ? @ and the capitals
  allow(94, 126);  // ^ _ ` the small letters { | } ~
  return table;
}

}  // namespace Detail

/// 1 for each 7-bit byte an e-mail address may hold: digits, letters and some
/// punctuation; not the space, control bytes, DEL, ! " ( ) , : ; < > [ ] \.
inline constexpr std::array<unsigned char, 128> kValidEmail = Detail::MakeValidEmail();

/// A text of allowed bytes (kValidEmail; none from 0x80 up) with an "@" that
/// is not its first byte, and after the first "@" a "." that is not its last
/// byte. Further "@" and "." are allowed.
bool ValidateEmail(Vantor::CStringView text);

/// At least 6 bytes.
bool ValidatePassword(Vantor::CStringView text);

}  // namespace tether
