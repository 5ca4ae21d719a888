#pragma once

#include "instrument/engine/voicefx/VoiceFX.h"

#include "audio/network/Module.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/network/VoiceFXMap.h"
#include "audio/network/VoiceFXProcessor.h"
#include "framework/core/Reference.h"

#include <cstdint>

namespace Plexa::Engine::VoiceFX::Testing {

/// A group's slots, every one of one effect type (slot i with the option word
/// i), instantiated for kBlocks voice blocks by the network's voice-effect
/// processor as the sampler builds it, and stepped as the voice routines
/// step it. Needs the network library.
class SlotChain {
 public:
  static constexpr unsigned int kBlocks = 8;
  static constexpr unsigned int kSlots = 4;

  SlotChain(Nodal::VoiceFX::Map& map, Vantor::Key32 type, float rate = 44100.0f) {
    Nodal::Core::Access access(*Vantor::Detail::NullInstance<Nodal::Module>::instance);
    Vantor::Reference<Nodal::Param::Component> parameters(new (Vantor::Heap{})
                                                              Nodal::Param::Component(access, Vantor::Key32()));
    Vantor::Reference<Nodal::VoiceFX::Component> slots(
        new (Vantor::Heap{}) Nodal::VoiceFX::Component(access, map, *parameters, Vantor::Key32()));
    Vantor::Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(8));
    slots->CreatePage(*allocation, 4);
    parameters->Populate(access, *allocation);
    for (unsigned int i = 0; i < kSlots; ++i)
      Nodal::VoiceFX::SetSlot(*slots, i, Nodal::VoiceFX::Slot{type, true, static_cast<std::uint16_t>(i)});
    mProcessor = new (Vantor::Heap{}) Nodal::VoiceFX::Processor(access, *slots, kBlocks, rate);
    slots->Detach(access);
    static_cast<Nodal::Component&>(*parameters).Detach(access);
  }

  const Nodal::VoiceFX::Processor& Get() const noexcept { return *mProcessor; }
  /// Lets the processor go, destroying every instance.
  void Release() { mProcessor = nullptr; }

  /// A voice start in lane of block: every slot's Update, then its InitVoice.
  /// Audio thread.
  void StartVoice(unsigned int block, std::uint32_t lane) noexcept {
    Nodal::VoiceFX::Instance* fx = mProcessor->GetChain(block);
    for (unsigned int i = 0; i < mProcessor->GetNumActive(); ++i, fx = fx->GetNext()) {
      fx->callbacks.Update(fx->GetData(), pitch, values + fx->parameterBase, modulation + fx->parameterBase);
      fx->callbacks.InitVoice(fx->GetData(), lane);
    }
  }

  /// One step of block: every slot's Update, then its process function on
  /// the samples, slot after slot. Audio thread.
  template <class Sample>
  void Step(unsigned int block, Sample* samples, unsigned int count) noexcept {
    Nodal::VoiceFX::Instance* fx = mProcessor->GetChain(block);
    for (unsigned int i = 0; i < mProcessor->GetNumActive(); ++i, fx = fx->GetNext()) {
      fx->callbacks.Update(fx->GetData(), pitch, values + fx->parameterBase, modulation + fx->parameterBase);
      if constexpr (std::is_same_v<Sample, V4>)
        fx->callbacks.ProcessMono(fx->GetData(), samples, count);
      else
        fx->callbacks.ProcessStereo(fx->GetData(), samples, count);
    }
  }

  /// What Update gets: the lanes' pitch, the slots' values and modulation.
  V4 pitch = {0.0f, 7.0f, -12.0f, 24.0f};
  float values[2 * kSlots] = {0.5f, 0.6f, 0.3f, 0.4f, 0.7f, 0.2f, 0.45f, 0.9f};
  alignas(16) V4 modulation[2 * kSlots] = {};

 private:
  Vantor::Reference<Nodal::VoiceFX::Processor, false> mProcessor;
};

}  // namespace Plexa::Engine::VoiceFX::Testing
