#pragma once

#include "audio/dsp/Sample.h"
#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"

namespace Plexa::Engine {

/// A module that plays one sample cut into regions (the slice engine), for
/// the framework's sample views. A module declares it (InterfaceObject.h);
/// one that does not answers with the null sampler: no regions, the null
/// sample.
class iSampler {
 public:
  /// Appends nothing to regions when there are none to give.
  virtual void GetRegions(Vantor::Array<Vantor::Data::Dynamic>& regions) const = 0;
  virtual void SetRegions(const Vantor::Array<Vantor::Data::Dynamic>& regions) = 0;
  virtual const DSP::Sample& GetSample() const = 0;
  virtual void SetSample(const DSP::Sample& sample) = 0;

  static iSampler& GetNull() noexcept;

 protected:
  ~iSampler() = default;
};

}  // namespace Plexa::Engine
