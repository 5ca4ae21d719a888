#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

#include <cstdint>

namespace Plexa::Engine {

/// The stored state of a script component, as plain fields. The component
/// writes the current version only and reads the older ones it knows;
/// little-endian, strings and byte arrays in the framework's data forms:
///
///   field                                             0xFFF7  0xFFF8  0xFFF9..0xFFFC
///   ------------------------------------------------  ------  ------  --------------
///   program path: 16-bit count n, n 16-bit units       yes     yes     yes
///   8-bit enabled flag (bit 0 counts)                  yes     yes     yes
///   signed 32-bit number of the store handler (or 0)   yes     no      no
///   32-bit byte count n, the n bytes the store handler yes     yes     no
///     filled (count 0 without one)
///
/// Every other version is not read. The version itself stands in the
/// component block's header, outside these bytes.
struct VantorVMState {
  static constexpr std::uint16_t kVersion = 0xFFF7;
  /// The older versions still read: one without the number, four with only
  /// the path and the flag.
  static constexpr std::uint16_t kVersionWithoutNumber = 0xFFF8;
  static constexpr std::uint16_t kFirstPathOnlyVersion = 0xFFF9;
  static constexpr std::uint16_t kLastPathOnlyVersion = 0xFFFC;

  Vantor::WString program;
  bool enabled = false;
  /// What the store handler returned; 0 for the versions without it.
  std::int32_t number = 0;
  /// The store handler's bytes: when decoded, a view into the decoder's
  /// bytes (valid while those are); empty for the path-only versions.
  Vantor::ArrayViewOfType<const unsigned char> bytes;

  /// Whether version is one of those read.
  static bool IsReadable(std::uint16_t version) noexcept;
  /// Whether version carries the store handler's bytes.
  static bool HasBytes(std::uint16_t version) noexcept;

  /// Writes the fields in the current version's layout.
  void Encode(Vantor::Data::Encoder& encoder) const;
  /// Reads the fields of version. False, the fields left as they were, for
  /// a version not read or bytes that end inside a field; reading never
  /// passes the decoder's end.
  bool Decode(std::uint16_t version, Vantor::Data::Decoder& decoder);
};

/// The program a stored state may load: a state may come from anywhere (a
/// preset, a session) and a program may start processes and write files,
/// so it loads only inside folders the host allows. What a path leads to on
/// the disk counts, its symbolic links followed and its "." and ".."
/// applied, inside a folder resolved the same way (File::ResolveOnDiskInside):
/// an absolute path counts when the file it leads to lies inside one of
/// folders (each absolute); a relative path is taken from each folder in
/// turn and counts in the first one where it leads to a file inside. The
/// real path of the file to load, or empty when there is none inside every
/// folder (relative folders count for none).
Vantor::WString ResolveAllowedProgram(Vantor::WStringView path,
                                      Vantor::ArrayViewOfType<const Vantor::WString> folders);

}  // namespace Plexa::Engine
