/*
 * Lines up stereo inputs that arrive with unequal delays by running the early ones through ring
 * buffers. Create finds the largest delay and puts a unit that makes up the difference in the
 * place of each earlier input. Process then runs the units block by block, and each unit keeps its
 * write position between blocks.
 */
#include "instrument/engine/PDC.h"

#include "audio/network/Network.h"

#include <algorithm>
#include <bit>

namespace Plexa::Engine {

namespace {

using Nodal::Core::Stream;

const Nodal::StereoStream* AsStereo(const Stream& stream) noexcept {
  return stream.IsA<Nodal::StereoStream>() ? static_cast<const Nodal::StereoStream*>(&stream) : nullptr;
}

std::uint32_t FindMaxDelay(Stream* const* inputs, std::uint64_t count) noexcept {
  std::uint32_t delay = 0;
  for (std::uint64_t i = 0; i < count; ++i)
    if (const Nodal::StereoStream* stereo = AsStereo(*inputs[i])) delay = std::max(delay, stereo->GetDelay());
  return delay;
}

}  // namespace

Vantor::Reference<PDC> PDC::Create(Stream* const* inputs, std::uint64_t count, unsigned int capacity,
                                   const PDC& previous) {
  Vantor::Reference<PDC> pdc(new (Vantor::Heap{}) PDC());
  pdc->mMaxDelay = FindMaxDelay(inputs, count);
  unsigned int reused = 0;
  // All inputs go in first, so those that aren't stereo or are already the latest keep their own
  // stream at their pin.
  for (std::uint64_t i = 0; i < count; ++i) pdc->mInputs.Append(inputs[i]);
  for (std::uint64_t i = 0; i < count; ++i) {
    const Nodal::StereoStream* stereo = AsStereo(*inputs[i]);
    if (!stereo || stereo->GetDelay() == pdc->mMaxDelay) continue;
    const std::uint32_t delay = pdc->mMaxDelay - stereo->GetDelay();
    Vantor::Reference<Unit> unit;
    // A unit that doesn't fit stays next in line: with one previous unit of delay 64 and needs of
    // 32 then 64, the first input gets a new unit and the second can take the old one.
    if (reused < previous.mUnits.GetSize() && previous.mUnits[reused]->GetCompensation() == delay &&
        previous.mUnits[reused]->GetCapacity() >= capacity)
      unit = previous.mUnits[reused++];
    else
      unit = new (Vantor::Heap{}) Unit(capacity, GetRingSize(capacity, delay), delay);
    unit->SetSource(*stereo);
    pdc->mInputs[static_cast<unsigned int>(i)] = unit.Get();
    pdc->mUnits.Append(std::move(unit));
  }
  return pdc;
}

unsigned int PDC::GetRingSize(unsigned int capacity, std::uint32_t delay) noexcept {
  // The sum is made in 64 bits so that the largest delay can't wrap to 0. Capacity 512 and delay
  // 1024 need 1025 frames, which rounds up to 2048.
  const std::uint64_t needed = std::max<std::uint64_t>({kMinimumRing, capacity, std::uint64_t{delay} + 1});
  return static_cast<unsigned int>(std::bit_ceil(needed));
}

void PDC::Process(unsigned int frames) const noexcept {
  for (const Vantor::Reference<Unit>& unit : mUnits) unit->Process(frames);
}

PDC::Unit::Unit(unsigned int capacity, unsigned int ringSize, std::uint32_t delay)
    : mCapacity(capacity),
      mCompensation(delay),
      mLine(new (Vantor::Heap{}) DSP::Delay::Processor<DSP::Stereo<float>>(mMaster)) {
  OnSetVariable(Nodal::Core::kBufferSize, DSP::Integral32(static_cast<std::int32_t>(capacity)));
  mMaster.SetBufferSize(static_cast<DSP::Delay::BufferSize>(ringSize));
}

void PDC::Unit::Process(unsigned int frames) noexcept {
  // One load serves the whole block, so a concurrent SetSource can't mix two streams within it. A
  // source must be set before the first call, as Create does.
  const Nodal::StereoStream& source = *mSource.load(std::memory_order_relaxed);
  // A stream not yet sized by the network has no buffers to read.
  const unsigned int count = std::min({frames, mCapacity, source.GetFrames()});
  DSP::Stereo<float>* ring = mLine->GetLine(0);
  const unsigned int mask = static_cast<unsigned int>(mMaster.GetMask());
  const float* inLeft = source.GetChannel(0);
  const float* inRight = source.GetChannel(1);
  float* outLeft = GetChannel(0);
  float* outRight = GetChannel(1);
  unsigned int write = mWrite;
  for (unsigned int i = 0; i < count; ++i) {
    ring[write] = {inLeft[i], inRight[i]};
    // The subtraction may wrap below zero, and the mask brings it back into the ring: write 10
    // with delay 100 in 1024 frames reads slot 934.
    const DSP::Stereo<float>& delayed = ring[(write - mCompensation) & mask];
    outLeft[i] = delayed.left;
    outRight[i] = delayed.right;
    write = (write + 1) & mask;
  }
  mWrite = write;
}

}  // namespace Plexa::Engine
