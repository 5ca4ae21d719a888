#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"

#include <cstdint>

// What the online-content client reads of a module and writes into its
// metadata record. The fields a module adds (UTF-8 text unless said):
//
//   key        record-store type  value
//   ---------  -----------------  ---------------------------------------------
//   kCompany   Enum               the maker, "Orvane", unless the record has one
//   kProduct   Enum               the display name of the module's root class
//   kBank      Enum               the class's display name, when not its own root
//   standard   (Quarry)           owner, creation and modification minutes
//   kType      Enum               GetModuleType
//   kPins      UInt32             bytes, lowest first: event inputs, event
//                                 outputs, stereo inputs, stereo outputs
//   kName      CString            the module's label (Plexa::GetLabel)
//   kFileType  Enum               the module's file extension
//   kHash      UInt64             GetChunkHash

namespace Plexa::Engine {
class Module;
}

namespace Plexa::Nimbus {

/// The module's type text ("Instrument", "Kit", ..., or a category name);
/// empty when it does not answer. A view of text the module owns.
Vantor::CStringView GetModuleType(Vantor::Data::Dynamic& module);
/// The checksum of the module's components; 0 when it does not answer.
std::uint64_t GetChunkHash(Vantor::Data::Dynamic& module);
/// A new metadata record: the one the module's document keeps under
/// Quarry::kMetaData, with the fields the module adds (above) added or
/// replaced.
Vantor::Reference<Vantor::Data::Dynamic> GetMetaData(Engine::Module& module);

/// Makes engine modules add the fields above when asked for their metadata,
/// store their record without name, path and file type before every save,
/// and fetch what their content-reference documents name
/// (RegisterContentReference). The client calls it when it starts, before
/// modules are saved or opened.
void RegisterModuleMetaData();

}  // namespace Plexa::Nimbus
