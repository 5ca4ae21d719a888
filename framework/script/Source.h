#pragma once

namespace Vantor::VM {

/// Where an instruction came from: a source line and the index of the file
/// in the executable's source paths (the main file is 0). Packed into one
/// word as line | file << 16, the form errors carry.
struct Source {
  static constexpr Source Unpack(unsigned int packed) noexcept {
    return {static_cast<unsigned short>(packed & 0xFFFF), static_cast<unsigned char>(packed >> 16)};
  }
  constexpr unsigned int Pack() const noexcept { return line | (static_cast<unsigned int>(file) << 16); }

  unsigned short line = 0;
  unsigned char file = 0;
};

}  // namespace Vantor::VM
