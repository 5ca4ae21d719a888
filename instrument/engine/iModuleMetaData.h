#pragma once

#include "framework/core/Dynamic.h"
#include "instrument/engine/Registered.h"

namespace Plexa::Engine {

class Module;

/// Adds a module's own fields to its metadata record (company, product,
/// bank, the standard fields, type, pins, name, file type, hash): what the
/// module answers when asked for a Vantor::Data::Dynamic under the empty
/// key. The content client, which knows the fields and their record-store
/// coding, implements it and registers it when it starts; until then a
/// module adds nothing. Main thread.
class iModuleMetaData : public Detail::Registered<iModuleMetaData> {
 public:
  virtual void OnFill(Module& module, Vantor::Data::Dynamic& record) = 0;
  /// Stores the module's metadata record in its document property set, as
  /// every saved document carries it: the record without the name, path and
  /// file type, which a document takes from where it lies. Called before
  /// each save; until the client registers, what the set holds stays.
  virtual void OnPrepareForSave(Module& module) = 0;

 protected:
  ~iModuleMetaData() = default;
};

}  // namespace Plexa::Engine

namespace Plexa::Engine::Detail {
/// The implementation in use (the null one until another registers).
template <>
iModuleMetaData* Registered<iModuleMetaData>::sCurrent;
}  // namespace Plexa::Engine::Detail
