#pragma once

namespace Vantor::VM {

/// Where an instruction came from: a source line and the index of the file
/// in the executable's source paths (the main file is 0), and the column of
/// the token, when known. Lines and columns count from 0 here; messages add
/// one. Packed into one word as line | file << 16, the form errors carry
/// without their column.
struct Source {
  /// The column of a position that names its line only.
  static constexpr unsigned short kNoColumn = 0xFFFF;

  static constexpr Source Unpack(unsigned int packed) noexcept {
    return {static_cast<unsigned short>(packed & 0xFFFF), static_cast<unsigned char>(packed >> 16)};
  }
  constexpr unsigned int Pack() const noexcept { return line | (static_cast<unsigned int>(file) << 16); }

  unsigned short line = 0;
  unsigned char file = 0;
  /// Characters before the token on its line (tabs and UTF-8 sequences one
  /// each), kept below kNoColumn.
  unsigned short column = kNoColumn;
};

}  // namespace Vantor::VM
