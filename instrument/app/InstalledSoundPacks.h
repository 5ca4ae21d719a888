#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"

// The installed sound packs: each pack's volume key (djb2 over the code
// points of its volume name) to the path of its file, kept in the shell's
// global settings, little-endian:
//
//   key                                 entries after a 32-bit count
//   ----------------------------------  ---------------------------------------------
//   0x327428c9 kInstalledSoundPacks     32-bit volume key, the path: 16-bit count n
//                                       of UTF-16 units, the n units
//   0x327428c8 kLegacyInstalledSoundPacks  (read only) 64-bit key whose low half is
//                                       the volume key, the path as a legacy wide
//                                       string: 32-bit count n, n units, a zero unit
//
// A list that does not decode within its bytes is read as if it were absent.

namespace Plexa {

inline constexpr Vantor::Key32 kInstalledSoundPacks{0x327428c9u};
inline constexpr Vantor::Key32 kLegacyInstalledSoundPacks{0x327428c8u};

using InstalledSoundPacks = Vantor::Sequence<Vantor::Key32, Vantor::WString>;

/// The installed list, from the current entry, else the legacy one, else empty.
InstalledSoundPacks GetInstalledSoundPacks();

/// Records the pack at path as installed (a pack of the same volume name is
/// replaced) without copying it, marks the search paths for a rebuild and
/// tells every instance "Installed " and the pack's name. Returns the volume
/// name; empty, changing nothing, when the file is no container.
Vantor::WString InstallSoundPack(Vantor::WStringView path);

}  // namespace Plexa
