/*
 * Looks for an object at SampleInfo's address on the sample and checks its type before the cast;
 * on a miss or another type, a default one is stored there.
 */
#include "services/nimbus/SampleInfo.h"

namespace Plexa::Nimbus {

Vantor::Reference<SampleInfo> GetSampleInfo(DSP::Sample& sample) {
  Vantor::Object* found = nullptr;
  sample.OnQueryObject(SampleInfo::AddressOf(), found);
  if (found && found->IsA<SampleInfo>()) return static_cast<SampleInfo*>(found);
  Vantor::Reference<Vantor::Object> made(new (Vantor::Heap{})
                                             SampleInfo());
  Vantor::Reference<SampleInfo> info(static_cast<SampleInfo*>(made.Get()));
  sample.OnStoreObject(SampleInfo::AddressOf(), made);
  return info;
}

}  // namespace Plexa::Nimbus
