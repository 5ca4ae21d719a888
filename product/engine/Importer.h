#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "product/engine/EngineImpl.h"

#include <cstdint>

// Presets of earlier versions hand the engine its data as a list of legacy
// chunks, used by position (little-endian; "skip" is read over, unused).
//
// Version 0x0601, chunk 1:
//
//   size     field
//   -------  -----------------------------------------------------------------
//   3        skip
//   1        root key
//   ...      one legacy zone record (Sampler's StateFormat.h)
//   4        skip
//   1        stereo outputs
//   2        polyphony
//   2        N, then N group records:
//              2 skip, 4 output (its low byte), 4 start frame (signed),
//              12 skip, 4 n, 2n name units (dropped)
//   2        skip
//
//   chunk 0 the standard component (its version 0); chunks 2 on, three per
//   group in group order: parameter, matrix and voice-effect component
//   blocks. The parameter block's legacy table also carries the envelope
//   switches "AEnvOn", "AEnvGate" and "MEnvGate" (first byte of the value).
//
// Version 0x4601, chunk 1:
//
//   size     field
//   -------  -----------------------------------------------------------------
//   5        skip
//   1        stereo outputs
//   2        polyphony
//   2        Z, then Z legacy zone records
//   2        N
//   2        skip
//   ...      N group records: 1 output, 2 n, 2n name units (dropped), 2 skip
//
//   chunk 0 the standard component; chunk 2 the engine's property import;
//   chunks 3 on, four per group in group order: the group's property
//   import, parameter, matrix and voice-effect component blocks.
//
// Version 0x02000000: chunk 0 the standard component, chunk 1 the sampler
// component's block, chunk 2 the engine's property import, then four chunks
// per group of the decoded block, as in 0x4601.
//
// Presets are files: every count is checked against the bytes and chunks
// there before anything changes; data that falls short is refused whole.

namespace Kerf {

/// Rebuilds an engine from a legacy chunk list. Main thread.
class EngineImpl::Importer {
 public:
  static constexpr std::uint32_t kVersion0601 = 0x0601u;
  static constexpr std::uint32_t kVersion4601 = 0x4601u;
  static constexpr std::uint32_t kVersion2000 = 0x02000000u;

  using Chunks = Sampler::Engine::LegacyChunks;

  struct Group {
    std::uint8_t output = 0;
    std::int32_t position = 0;
  };
  /// Chunk 1 of 0x0601 or 0x4601, checked whole.
  struct EngineData {
    std::uint8_t rootKey = 0;
    std::uint8_t outputs = 0;
    std::uint16_t polyphony = 0;
    unsigned int zoneCount = 0;
    /// Over the zone records.
    Vantor::Data::Decoder zones;
    Vantor::Array<Group> groups;
  };

  /// False, and nothing changed, for data that falls short.
  static bool Import0601(EngineImpl& engine, Chunks chunks);
  static bool Import4601(EngineImpl& engine, Chunks chunks);
  static bool Import2000(EngineImpl& engine, Chunks chunks);

  /// The chunk-1 layouts above; false when the bytes fall short.
  static bool Parse0601(Vantor::Data::Decoder decoder, EngineData& data);
  static bool Parse4601(Vantor::Data::Decoder decoder, EngineData& data);

  /// After the first notification of the module's settings that follows a
  /// 0x0601 import: the beats of the stored slicing settings, else of the
  /// sample's tempo. Releases itself.
  static void OnCompleteImport(EngineImpl& engine);
};

}  // namespace Kerf
