#include "instrument/engine/iModuleMetaData.h"

namespace Plexa::Engine {

namespace {

class NullModuleMetaData final : public iModuleMetaData {
 public:
  void OnFill(Module&, Vantor::Data::Dynamic&) override {}
  void OnPrepareForSave(Module&) override {}
};

NullModuleMetaData gNullModuleMetaData;
constinit iModuleMetaData* gModuleMetaData = &gNullModuleMetaData;

}  // namespace

iModuleMetaData& iModuleMetaData::Get() noexcept { return *gModuleMetaData; }

iModuleMetaData& iModuleMetaData::Register(iModuleMetaData& implementation) noexcept {
  iModuleMetaData& previous = *gModuleMetaData;
  gModuleMetaData = &implementation;
  return previous;
}

}  // namespace Plexa::Engine
