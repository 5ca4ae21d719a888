#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Reference.h"
#include "instrument/engine/AssignmentManager.h"
#include "instrument/engine/ParamAddress.h"

#include <cstdint>

// One stored assignment set, the type-0 set also the content of a
// controller template (little-endian), entries in source order:
//
//   field        size  value
//   -----------  ----  ------------------------------------------------
//   version      2     5
//   type         1     0 MIDI controllers, 1 host automation
//   edit count   4     the set's edit count
//   n            2     entries
//   n entries          the 32-bit source, then the parameter address in
//                      its version-2 encoding (ParamAddress.h)
//
// The legacy form of an older instance state, both types at once (read
// only):
//
//   field        size  value
//   -----------  ----  ------------------------------------------------
//   version      2     4
//   count        4     entries of the first block
//   entries      16n   each: source (type byte included) 4, component key
//                      4, skipped 4, parameter key 4
//   count        4     entries of the second block
//   entries      16n   the same
//
// Stored bytes come from presets, templates and host states: reading stops
// at their end, keeping the entries read whole before it.

namespace Plexa::Engine {

/// A stored assignment set as read, before its addresses meet a network.
struct AssignmentSet {
  using Source = AssignmentManager::Source;
  struct Item {
    Source source;
    Vantor::Reference<ParamAddress> address;
  };

  static constexpr std::uint16_t kVersion = 5;
  static constexpr std::uint16_t kLegacyVersion = 4;
  static constexpr unsigned int kLegacyEntrySize = 16;

  /// Reads one set stored as type: its edit count and, for version 5, its
  /// entries. A set of another type gives typeMatches false and nothing
  /// else; one of another version, the edit count alone.
  static AssignmentSet Decode(Vantor::Data::Decoder& decoder, unsigned int type);
  /// Writes the set of type with its edit count.
  static void Encode(Vantor::Data::Encoder& encoder, unsigned int type, std::uint32_t editCount,
                     const AssignmentManager::Assignments& assignments);

  bool typeMatches = false;
  std::uint32_t editCount = 0;
  Vantor::Array<Item> entries;
};

/// One entry of the legacy form: the source and the (component key,
/// parameter key) pair of a parameter of the engine module itself.
struct LegacyAssignment {
  AssignmentManager::Source source;
  std::uint64_t paramId;
};

/// The entries of both blocks of the legacy form, in order; none unless its
/// version is 4.
Vantor::Array<LegacyAssignment> DecodeLegacyAssignments(Vantor::Data::Decoder& decoder);

}  // namespace Plexa::Engine
