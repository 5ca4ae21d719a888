#pragma once

#include "framework/core/Key.h"
#include "instrument/engine/Registered.h"

#include <cstdint>

namespace Plexa::Engine {

class Module;

/// The class id of a document that only names online content: a record of
/// a record-store database whose content chunk is the module's document.
/// Its chunk (read by Module::OnImportChunk, little-endian):
///
///   size  field
///   ----  ----------------------------------------------------------------
///   2     n: characters of the preset extension
///   2n    the extension, 16 bits each: must be the module's own
///   4     database class: key of the record store's class in the online namespace
///   4     record id: the unique id of the record
///   rest  handed to the module (OnSetProperty2, kContentReferenceClass, a byte view)
inline constexpr Vantor::Key32 kContentReferenceClass{0x233F7A4Cu};

/// Fetches the content a content-reference document names. The content
/// client, which knows the record store, implements it and registers it
/// when it starts; until then nothing is fetched. Main thread.
class iContentReference : public Detail::Registered<iContentReference> {
 public:
  /// Asks for the content chunk of the record with recordId in the online
  /// database of databaseClass, keeping the pending request in module's
  /// object store. When it arrives the module opens it (Module::Open); when
  /// it fails every instance hears the record store's no-connection
  /// message. The module's end cancels the request. False when there is no
  /// record store to ask: nothing was requested.
  virtual bool OnRequest(Module& module, Vantor::Key32 databaseClass, std::uint32_t recordId) = 0;

 protected:
  ~iContentReference() = default;
};

}  // namespace Plexa::Engine

namespace Plexa::Engine::Detail {
/// The implementation in use (the null one until another registers).
template <>
iContentReference* Registered<iContentReference>::sCurrent;
}  // namespace Plexa::Engine::Detail
