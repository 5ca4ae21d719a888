#pragma once

#include "instrument/engine/Audition.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/tests/HostedNetwork.h"

#include <cstdint>
#include <vector>

namespace Plexa::Testing {

/// An audition module between the host's input and output of a network of
/// its own, run a block at a time with silence coming in.
struct AuditionRig : Engine::Testing::HostedNetwork {
  static constexpr unsigned int kBlock = 512;

  AuditionRig() {
    network->SetVariable(Nodal::Core::kBufferSize, DSP::Integral32(static_cast<std::int32_t>(kBlock)));
    network->SetVariable(Nodal::Core::kSampleRate, DSP::Integral32(44100.0f));
    in.GetAudioPin(0).AddDestination(access, audition.GetInput());
    audition.GetOutput().AddDestination(access, out.GetAudioPin(0));
    network->Refresh();
  }
  void Block() {
    network->Refresh();
    for (unsigned int c = 0; c < 2; ++c) {
      in.GetInputChannels()[c] = inputs[c].data();
      out.GetOutputChannels()[c] = outputs[c].data();
    }
    Engine::ProcessNetwork(*network, kBlock);
  }
  Engine::Audition& audition = Attach(new (Vantor::Heap{}) Engine::Detail::ModuleOfType<Engine::Audition>(*network));
  std::vector<float> inputs[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
  std::vector<float> outputs[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
};

}  // namespace Plexa::Testing
