#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/PropertySet.h"

// The legacy registry: a flat list of keyed byte strings, the form older
// documents and state chunks keep a property set in. Little-endian, no
// padding:
//
//   size    field
//   ------  ------------------------------------------------------------------
//   2       count N of the entries that follow
//   per entry:
//   4       key (Vantor::Key32)
//   4       spare: only in the form with spare word; written 0, never read
//   4       length L
//   L       the value's bytes
//
// Example, with spare word, one entry of key K holding 61 62: the 16 bytes
// 01 00, K lowest byte first, 00 00 00 00, 02 00 00 00, 61 62.
//
// In memory each entry is a byte-array property (ObjectOf<Array<unsigned
// char>>) under its key; properties of other types have no place here. The
// caller fixes the form; nothing in the data tells it.

namespace ORV {

/// Resets set and fills it with the registry at the decoder's position, each
/// entry stored through the set (a later key replaces an earlier one), then
/// sends the set's decoded notification. Damaged data (an entry cut short or
/// longer than what remains) keeps the entries before the damage, fails the
/// decoder and never reads past its end.
void ImportLegacyRegistry(Vantor::File::PropertySet& set, Vantor::Data::Decoder& decoder, bool spareWord);

/// Appends every byte-array property of data, in ascending key order. The
/// count holds 16 bits: past 65535 properties only the first 65535 are written.
void ExportLegacyRegistry(const Vantor::Data::Dynamic& data, Vantor::Data::Encoder& encoder, bool spareWord);

}  // namespace ORV
