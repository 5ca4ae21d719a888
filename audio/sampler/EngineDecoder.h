#pragma once

#include "audio/sampler/Engine.h"
#include "framework/core/Decoder.h"

#include <cstdint>

// The chunk versions an engine reads (little-endian throughout):
//
//   version    reader
//   ---------  -------------------------------------------------------------
//   0x3000000  the module's component walk; the sampler component's block is
//              in StateFormat.h
//   0x2004000  DecodeChunkOfVersion<0x2004000>, below
//   0x2000000  DecodeChunkOfVersion<0x2000000>, below
//   any other  32-bit length L, 64-bit key, L bytes, to the chunk's end: the
//              pairs go to OnImportLegacy
//
// Version 0x2004000:
//
//   size  field
//   ----  --------------------------------------------------------------------
//   4     skipped
//   ...   the standard component, as its version 0 (ImportRasChunk)
//   4     session flags
//   1     skipped
//   1     output buses in use
//   2     polyphony
//   2     Z, then Z zone records
//   2     G, then G times: 16-bit index, 8-bit output bus, then the payloads
//         (no block headers, version 0) of the group's settings, parameters,
//         voice effects and matrix
//   2     the group counter
//
// Version 0x2000000:
//
//   size  field
//   ----  --------------------------------------------------------------------
//   12    skipped
//   ...   the standard component, as its version 0; the module label is then
//         cleared
//   12    skipped
//   4     session flags
//   1     skipped
//   1     output buses in use
//   2     polyphony
//   2     Z, then Z legacy zone records
//   2     G, then G times: 16-bit index, 8-bit output bus, 32-bit count n and
//         n UTF-16 units of the label (two bytes more when n is 0), kept as
//         the group's label when n is not 0
//   2     the group counter
//   12    skipped
//   ...   the module's property import
//   per group, in group-list order: 12 bytes skipped, the group's property
//   import, then legacy component blocks (Plexa's Module.h) of its
//   parameters, voice effects and matrix
//
// Every reader replaces the engine's zones and groups (never merges); the
// session flags are taken only from a session block.

namespace Sampler {

class ComponentImpl;

/// The readers of the sampler's stored states. A count the data cannot
/// hold, or a read past the end, makes a reader return false; nothing is
/// read past the data. Main thread.
class Engine::Decoder {
 public:
  static constexpr std::uint32_t kVersion2004 = 0x2004000u;
  static constexpr std::uint32_t kVersion2000 = 0x2000000u;

  template <std::uint32_t kVersion>
  static bool DecodeChunkOfVersion(Engine& engine, Vantor::Data::Decoder& decoder, bool session);
  /// The sampler component block.
  static bool DecodeComponentBlock(ComponentImpl& component, Vantor::Data::Decoder& decoder, bool session);
  /// The keyed blocks of a chunk of another version, handed to OnImportLegacy.
  static bool ImportLegacy(Engine& engine, std::uint32_t version, Vantor::Data::Decoder& decoder, bool session);
};

}  // namespace Sampler
