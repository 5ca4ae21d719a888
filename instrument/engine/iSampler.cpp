#include "instrument/engine/iSampler.h"

#include "framework/core/NullInstance.h"

namespace Plexa::Engine {

namespace {

class NullSampler final : public iSampler {
 public:
  void GetRegions(Vantor::Array<Vantor::Data::Dynamic>&) const override {}
  void SetRegions(const Vantor::Array<Vantor::Data::Dynamic>&) override {}
  /// The sample library's null sample, there while the library is.
  const DSP::Sample& GetSample() const override { return *Vantor::Detail::NullInstance<DSP::Sample>::instance; }
  void SetSample(const DSP::Sample&) override {}
};

}  // namespace

iSampler& iSampler::GetNull() noexcept {
  static NullSampler null;
  return null;
}

}  // namespace Plexa::Engine
