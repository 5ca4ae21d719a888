/*
 * Points the registered implementation at a do-nothing object by constant initialisation, so the
 * pointer is set before any dynamic initialiser can call through it.
 */
#include "instrument/engine/iModuleMetaData.h"

namespace Plexa::Engine {

namespace {

class NullModuleMetaData final : public iModuleMetaData {
 public:
  void OnFill(Module&, Vantor::Data::Dynamic&) override {}
  void OnPrepareForSave(Module&) override {}
};

NullModuleMetaData gNullModuleMetaData;

}  // namespace

template <>
constinit iModuleMetaData* Detail::Registered<iModuleMetaData>::sCurrent = &gNullModuleMetaData;

}  // namespace Plexa::Engine
