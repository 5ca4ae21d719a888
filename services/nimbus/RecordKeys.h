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

/// The module property that answers the module's content type, one of the
/// four texts below (narrow text).
inline constexpr Vantor::Key32 kModuleType{0x6A2661EDu};

inline constexpr Vantor::CStringView kTypeSequence{"Sequence", 8};
inline constexpr Vantor::CStringView kTypeInstrument{"Instrument", 10};
inline constexpr Vantor::CStringView kTypeKit{"Kit", 3};
inline constexpr Vantor::CStringView kTypeFX{"FX", 2};

}  // namespace Plexa::Nimbus
