/*
 * Hands a master's size, mask and write position to its delay lines, for the whole group in
 * SetBufferSize or for one newcomer in Add.
 */
#include "audio/dsp/Delay.h"

#include "audio/dsp/Log.h"

#include "framework/core/Assert.h"
#include "framework/system/DebugPrint.h"

namespace DSP::Delay {

// Does not connect yet: OnConnect is virtual, and the derived class's memory is not constructed at
// this point.
AbstractProcessor::AbstractProcessor(Master& master) noexcept : mOwner(&master), mPosition(&master.mPosition) {
  master.mProcessors.Add(*this);
}

void Master::Add(AbstractProcessor& processor) {
  // Moving between lists keeps the retain the group holds on it.
  mProcessors.Add(processor);
  processor.mOwner = this;
  processor.mPosition = &mPosition;
  if (mSize > 0) Connect(processor);
}

void Master::SetBufferSize(BufferSize size) {
  VANTOR_ASSERT(size > 0);
  if (size < mSize) Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogTrace, "DSP::Delay::Master - Reducing buffersize");
  if (size > mSize) Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogTrace, "DSP::Delay::Master - Increasing buffersize");
  mSize = size;
  // Wraps positions by masking: with size 4096, 4095 + 1 becomes 0.
  mMask = size - 1;
  mPosition = 0;
  for (AbstractProcessor& processor : mProcessors) Connect(processor);
}

void Master::Connect(AbstractProcessor& processor) {
  // Must precede OnConnect, which computes the length of its memory from this size.
  processor.mSize = mSize;
  processor.mMask = mMask;
  processor.mPosition = &mPosition;
  processor.OnConnect(*this);
}

}  // namespace DSP::Delay
