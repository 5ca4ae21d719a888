#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

// The keys and texts the online-content client shares with the modules it
// lists: stored values, compared with the column ids of the record-store
// schema, so they are fixed numbers rather than keys computed from names.

namespace Plexa::Nimbus {

/// The narrow name of the online namespace: its key is the record-store
/// domain of every cloud database.
inline constexpr Vantor::CStringView kNamespace{"Nimbus", 6};

/// Chunks of a record.
inline constexpr Vantor::Key32 kContent{0xD3799980u};  ///< the content file (preset or sound pack)
inline constexpr Vantor::Key32 kPreview{0xC28C7547u};  ///< the audio preview

/// Columns of the records.
inline constexpr Vantor::Key32 kPath{0x7C8A99D2u};         ///< path of the item
inline constexpr Vantor::Key32 kName{0x7C898026u};         ///< display name
inline constexpr Vantor::Key32 kFileType{0xAB975AE7u};     ///< file type: the extension
inline constexpr Vantor::Key32 kType{0x7C8D30E7u};         ///< module type: one of the texts below
inline constexpr Vantor::Key32 kCompany{0x341DA65Cu};      ///< company (maker) name
inline constexpr Vantor::Key32 kProduct{0x23F02626u};      ///< product name
inline constexpr Vantor::Key32 kBank{0x7C82EBC1u};         ///< the module's class when not the product's
inline constexpr Vantor::Key32 kCategory{0x91B37C43u};     ///< category
inline constexpr Vantor::Key32 kSubCategory{0xAEF054ADu};  ///< sub-category
inline constexpr Vantor::Key32 kTags{0x7C8CC9B4u};         ///< tags
inline constexpr Vantor::Key32 kHash{0x7C8636A9u};         ///< 64-bit checksum of a module's components
inline constexpr Vantor::Key32 kPins{0x7C8ABB1Fu};         ///< pin counts, one per byte (ModuleMetaData.h)
inline constexpr Vantor::Key32 kVstID{0x7C8DA475u};        ///< a 32-bit id copied into preload documents
inline constexpr Vantor::Key32 kProductID{0xE0925153u};    ///< product id of a sound pack
inline constexpr Vantor::Key32 kVolume{0xD89083DDu};       ///< volume name of a sound pack
inline constexpr Vantor::Key32 kContentURL{"ContentURL"};  ///< download address of a sound pack
/// Float32: a sample's tempo in beats per minute.
inline constexpr Vantor::Key32 kTempoField{0x0B8862A4u};
/// Binary, 8 bytes: a sample's loop start and loop end frames, 32 bits each, little-endian.
inline constexpr Vantor::Key32 kLoopField{0x7C9A2F5Fu};

/// The attribute "types" of a schema's "Properties" element: the file types
/// (extensions) of a database's records, ';'-separated.
inline constexpr Vantor::Key32 kFileTypesAttribute{0x10765E5Au};
static_assert(kFileTypesAttribute == Vantor::Key32("types"));

/// The module property that answers the module's content type, one of the
/// four texts below (narrow text).
inline constexpr Vantor::Key32 kModuleType{0x6A2661EDu};

inline constexpr Vantor::CStringView kTypeSequence{"Sequence", 8};
inline constexpr Vantor::CStringView kTypeInstrument{"Instrument", 10};
inline constexpr Vantor::CStringView kTypeKit{"Kit", 3};
inline constexpr Vantor::CStringView kTypeFX{"FX", 2};

/// A resource of a product's record: its chunk key is the key of its name.
struct Descriptor {
  Vantor::CStringView name;
  /// Shown as an image; otherwise markup text.
  bool image;

  constexpr Vantor::Key32 GetKey() const noexcept { return Vantor::Key32(name); }
};

inline constexpr Descriptor kCoverArt{{"CoverArt", 8}, true};
inline constexpr Descriptor kBackground{{"Background", 10}, true};
inline constexpr Descriptor kSummary{{"Summary", 7}, false};
inline constexpr Descriptor kDescription{{"Description", 11}, false};
inline constexpr Descriptor kSpecs{{"Specs", 5}, false};

}  // namespace Plexa::Nimbus
