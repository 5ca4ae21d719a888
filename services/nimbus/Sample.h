#pragma once

#include "audio/dsp/Sample.h"

#include "framework/core/Reference.h"

namespace Plexa::Nimbus {

/// The client's sample: a DSP::Sample that builds its SampleInfo when first
/// asked. Tempo and loop come from the file's entry in its folder's
/// ".metadata" file (LocalMetaData.h); without them the tempo comes from the
/// beats entry (else from the beats EstimateNumBeats gives its length) and
/// the loop from the loop entry.
class Sample : public DSP::Sample {
  VANTOR_OBJECT_CLASS(Sample, DSP::Sample, "Nimbus::Sample")
 public:

  using DSP::Sample::Sample;

  void OnQueryObject(Vantor::Address address, Vantor::Object*& object) override;
};

namespace Detail {

/// The sample factory the plug-in instance and the batch importer hand to
/// DSP::AquireLibrary: every pooled sample is a Nimbus::Sample.
Vantor::Reference<DSP::Sample> CreateSample(const DSP::Sample::Token& token, DSP::Sample::InStream& stream);

}  // namespace Detail

}  // namespace Plexa::Nimbus
