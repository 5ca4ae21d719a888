#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/file/PropertySet.h"

// The stored forms of the sampler's zones and of legacy property sets
// (little-endian; a wide string is a 16-bit count of UTF-16 units, then the
// units, so a character above U+FFFF takes a surrogate pair).
//
// Zone record (EncodeZone, DecodeZone):
//
//   size  field
//   ----  --------------------------------------------------------------------
//   2+2n  the sample's file name as a wide string
//   1     reserved: 0 when written, skipped when read
//   28    the zone settings block (Zone.h), then the zone properties as a
//         legacy registry without spare words
//
// Legacy zone record (LegacyDecodeZone):
//
//   size  field
//   ----  --------------------------------------------------------------------
//   4     n: UTF-16 units of the file name
//   2n    the units; when n is 0 two bytes follow instead, which older
//         writers left there and are skipped
//   1     reserved, skipped
//   28    the zone settings block
//   4     m: properties
//   8m    m pairs of 32-bit key and 32-bit value; each value a 4-byte property
//
// Sampler component block (ComponentImpl's state block, version 1):
//
//   size  field
//   ----  --------------------------------------------------------------------
//   4     session flags (taken only from a session block or an undo)
//   1     output buses in use
//   2     polyphony
//   2     Z, then Z zone records in zone-list order
//   2     G, then G group records in group-list order: 16-bit index, 8-bit
//         output bus (each group's own components have blocks of their own,
//         which the module's walk reaches after this one)
//   2     the group counter
//
// Property import (ImportPropertySet): a 32-bit count c, then c pairs of
// 32-bit key and 32-bit value, each stored as a 4-byte array under its key
// (replacing one there); the other entries stay.

namespace Sampler {

class Component;
class Engine;
class Group;
class Zone;

/// The smallest zone record and group record: what a stored count of them
/// must leave room for.
inline constexpr unsigned int kMinZoneRecord = 2 + 1 + 28 + 2;
inline constexpr unsigned int kMinLegacyZoneRecord = 4 + 2 + 1 + 28 + 4;
inline constexpr unsigned int kGroupRecord = 3;

/// A 16-bit count of elements of at least elementSize bytes each; one the
/// remaining bytes cannot hold fails the decoder and gives 0.
unsigned int DecodeShortCount(Vantor::Data::Decoder& decoder, unsigned int elementSize);

/// The units of a legacy wide string: a 32-bit count n, then n UTF-16 units
/// (two bytes when n is 0, which older readers skipped and writers may have
/// filled). Empty, and the decoder failed, when the data is cut short.
Vantor::ArrayViewOfType<const unsigned char> DecodeLegacyUnits(Vantor::Data::Decoder& decoder);

/// Appends the zone record of zone.
void EncodeZone(const Zone& zone, Vantor::Data::Encoder& encoder);
/// Reads one zone record (the legacy form when kLegacy) into a new zone at
/// the end of component's zone list: its sample retrieved by file name (a
/// file that does not open gives the placeholder, which keeps the stored
/// trim and loop as remembered ranges), its settings and properties as one
/// edit. Null, and no zone made, when the record is cut short before its
/// name ends; a record cut short later leaves the zone and fails the decoder.
template <bool kLegacy>
Zone* DecodeZoneImpl(Component& component, Vantor::Data::Decoder& decoder);
inline Zone* DecodeZone(Component& component, Vantor::Data::Decoder& decoder) {
  return DecodeZoneImpl<false>(component, decoder);
}
inline Zone* LegacyDecodeZone(Component& component, Vantor::Data::Decoder& decoder) {
  return DecodeZoneImpl<true>(component, decoder);
}

/// A property import into the engine module's property set, or into the
/// group's settings. A count the data cannot hold fails the decoder and
/// stores nothing.
void ImportPropertySet(Engine& engine, Vantor::Data::Decoder& decoder);
void ImportPropertySet(Group& group, Vantor::Data::Decoder& decoder);
/// Stores bytes as a byte-array property under key, replacing one there.
void StoreBytes(Vantor::File::PropertySet& set, Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> bytes);

/// As one step "Clear Groups": every group of engine discarded in list
/// order, its voices choked. The flag is kept for callers and has no effect.
void ClearGroups(Engine& engine, bool unused);

}  // namespace Sampler
