#pragma once

#include "audio/network/Component.h"
#include "audio/network/Integral32.h"
#include "audio/network/Transaction.h"
#include "audio/sampler/SampleRef.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/List.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/file/PropertySet.h"

#include <cstdint>

// The zone settings block (Store writes it, Restore reads it; little-endian):
//
//   offset  size  field
//   ------  ----  -------------------------------------------------------------
//   0       4     trim start (signed)
//   4       4     trim length (signed)
//   8       4     fade-out (float)
//   12      4     loop flags: bit 0 on, bit 1 ping-pong, bit 2 release
//   16      4     loop start (signed)
//   20      4     loop length (signed)
//   24      4     loop cross-fade (float)
//   28      ...   the zone properties as a legacy registry without spare
//                 words (shell/LegacyRegistry.h): byte-array entries only
//
// While the sample is missing, the trim and loop of a stored state are kept
// in the properties (8 bytes each: start, length) and written in the block
// in place of the one-frame placeholder's.

namespace Sampler {

class Component;
class Engine;

/// One sample of the sampler: a sample reference with a small keyed store
/// of product settings, in its component's zone list. Every edit is
/// undoable: creating it ("Add Zone"), editing it ("Edit Zone", one record
/// for all edits made while a caller holds Begin's record) and discarding
/// it ("Remove Zone"); each closed edit refreshes the component's map.
/// While the sample is missing (the placeholder of a file that did not
/// open), trim and loop edits change nothing. Main thread.
class Zone : public Vantor::Item<Zone, Vantor::ListPolicy<true, true>>, public SampleRef {
  VANTOR_OBJECT_CLASS(Zone, Vantor::Object, "Sampler::Zone")

  class Record;

  /// The context keys of the zone edits' records.
  static constexpr std::uint32_t kAddZone = 0x7FD1BC8Au;
  static constexpr std::uint32_t kRemoveZone = 0x894892AFu;
  static constexpr std::uint32_t kEditZone = 0x38856B67u;
  /// Where a zone on a missing sample keeps the trim and loop it was stored with.
  static constexpr Vantor::Key32 kRememberedTrim{0xC0CD767Bu};
  static constexpr Vantor::Key32 kRememberedLoop{0xC0C90779u};

  /// A new zone for sample at the end of component's zone list, recorded
  /// as "Add Zone".
  Zone(Component& component, DSP::Sample& sample);
  ~Zone() override;

  /// The zone's open edit, opened now when none is: the caller holds it for
  /// its edit, and edits made meanwhile join it. A zone in no list gets a
  /// record of its own that is not shared.
  Vantor::Reference<Record> Begin();
  void SetTrim(std::int32_t start, std::int32_t length);
  void SetLoop(std::int32_t start, std::int32_t length);
  /// Stores a four-byte value under key (replacing one there), then
  /// refreshes the component's map at once.
  void SetProperty(Vantor::Key32 key, DSP::Integral32 value);
  /// The first four bytes under key, or fallback.
  DSP::Integral32 GetProperty(Vantor::Key32 key, DSP::Integral32 fallback) const;
  /// The (start, length) remembered under key; false when none is.
  bool GetRemembered(Vantor::Key32 key, Range& range) const;

  /// Appends the settings block.
  void Store(Vantor::Data::Encoder& encoder) const;
  /// Reads a settings block as one edit: the values, kept inside the sample,
  /// and the properties the block carries instead of the zone's.
  void Restore(Vantor::Data::Decoder& decoder);
  /// Takes the zone out of its list as one "Remove Zone" step; a zone in no
  /// list is left alone.
  void Discard();

  Component& GetComponent() const noexcept { return *mComponent; }
  Vantor::File::PropertySet& GetProperties() noexcept { return mProperties; }
  const Vantor::File::PropertySet& GetProperties() const noexcept { return mProperties; }
  /// The zone's position in its list, or -1 in none.
  int GetIndex() const noexcept;

 private:
  Component* mComponent;
  Vantor::File::PropertySet mProperties;
  Record* mOpenEdit = nullptr;
};

/// As one step "Clear Zones": every zone of engine discarded in list order
/// (one "Remove Zone" record each, all at index 0).
void ClearZones(Engine& engine);
/// The zone at index of the engine's zone list (0 the first), or null past its end.
Zone* GetZone(Engine& engine, unsigned int index) noexcept;
const Zone* GetZone(const Engine& engine, unsigned int index) noexcept;

/// An open edit of a zone, closed when its last holder lets it go; closing
/// refreshes the component's map.
class Zone::Record : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Record, Vantor::Object, "Sampler::Zone::Record")
 public:
  /// "Edit Zone" for the zone at index, which makes it its open edit.
  Record(Zone& zone, std::uint16_t index);
  /// An edit of a zone in no list: no description, no context.
  explicit Record(Zone& zone);
  ~Record() override;

 private:
  Vantor::Reference<Zone> mZone;
  bool mShared;
  Nodal::Component::Record mRecord;
};

}  // namespace Sampler
