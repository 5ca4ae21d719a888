/*
 * Turns the active slots of a component into ready-built effect instances, one chain per voice
 * block. A first pass over the slots resolves their types and adds up the bytes of one chain; a
 * second builds the chains back to back in a single allocation. The destructor walks the same
 * strides to tear them down.
 */
#include "audio/network/VoiceFXProcessor.h"

#include "framework/core/Assert.h"

#include <algorithm>

namespace Nodal::VoiceFX {

static_assert(sizeof(Instance) == Instance::kHeaderSize, "the state follows the header at 48 bytes");
static_assert(Instance::kHeaderSize % alignof(V4) == 0, "the state is aligned as the vectors it holds");

Processor::Processor(Core::Access&, const Component& component, unsigned int blocks, float rate)
    : mBlocks(blocks), mChains(blocks) {
  struct Active {
    unsigned int index;
    const Slot* slot;
    const Type* type;
  };
  Vantor::Array<Active> active;
  const Map& map = component.GetMap();
  const unsigned int slots = component.Enabled() ? std::min(component.GetNumSlot(), map.GetMaxSlots()) : 0;
  for (unsigned int i = 0; i < slots; ++i) {
    const Slot& slot = component.GetSlot(i);
    if (!slot.IsActive()) continue;
    const Type& type = map.GetTypeByID(slot.type);
    VANTOR_ASSERT(type.instanceSize % sizeof(V4) == 0);
    active.Append(Active{i, &slot, &type});
    // Instance sizes 32 and 64 give strides 112 and 144, so 256 bytes or 16 vectors per block.
    mBytesPerBlock += type.instanceSize + Instance::kOverhead;
    mStereo = mStereo || type.stereo;
  }
  mActive = active.GetSize();
  mArea.SetSize(mBytesPerBlock / sizeof(V4) * blocks);
  auto* at = reinterpret_cast<unsigned char*>(mArea.GetData());
  for (unsigned int b = 0; b < blocks; ++b) {
    mChains[b] = reinterpret_cast<Instance*>(at);
    for (const Active& entry : active) {
      // The do-nothing callbacks are in place before construct runs, so an effect that replaces
      // only some of them leaves the others callable.
      auto& instance = *::new (static_cast<void*>(at)) Instance{
          Callbacks::kDefault, entry.type->destruct,
          static_cast<std::uint16_t>(entry.type->instanceSize + Instance::kOverhead), 0};
      entry.type->construct(instance.GetData(), rate, entry.slot->options, instance.callbacks);
      // Uses the slot's index, not its position among the active ones: with 3 parameters per slot,
      // active slots 0 and 2 get bases 0 and 6.
      instance.parameterBase = static_cast<std::uint16_t>(map.GetNumParamsPerSlot() * entry.index);
      at += instance.stride;
    }
  }
}

Processor::~Processor() {
  for (Instance* chain : mChains) {
    Instance* instance = chain;
    // Stepping on after destruct works because the stride lies in the header, outside the
    // destroyed state.
    for (unsigned int i = 0; i < mActive; ++i, instance = instance->GetNext()) instance->destruct(instance->GetData());
  }
}

}  // namespace Nodal::VoiceFX
