#include "framework/core/Constants.h"
#include "hosts/audiounit/AudioUnit.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Vantor::System {

using namespace AudioUnitV2;

OSStatus AudioUnit::Render(AudioUnitRenderActionFlags*, const AudioTimeStamp& timeStamp, std::uint32_t bus,
                           std::uint32_t frames, AudioBufferList& buffers) noexcept {
  if (frames > mMaximumFrames) return kTooManyFrames;
  // A bus past the last used to be served from channel buffers that do not exist.
  if (bus >= GetOutputs() / 2) return kInvalidElement;
  OSStatus answer = kNoError;
  // Further buses of the same time stamp are served from the block already made.
  if (timeStamp.sampleTime != mLastSampleTime) {
    mLastSampleTime = timeStamp.sampleTime;
    ReadTransport();
    const ArrayViewOfType<const std::uint64_t> events = mBanks.Take();
    mBlockEvents.events = events.GetData();
    mBlockEvents.count = events.GetSize();
    answer = PullInput(timeStamp, bus, frames, buffers);
    // The unit has no MIDI output: the client's output events go nowhere.
    EventBuffer output;
    GetClient().OnProcess(frames, mBlockEvents, output, mInputPointers.GetData(), mOutputPointers.GetData());
  }
  ServeBus(bus, frames, buffers);
  return answer;
}

void AudioUnit::ReadTransport() noexcept {
  std::uint8_t playing = 0;
  std::uint8_t changed = 0;
  std::uint8_t cycling = 0;
  double sample = 0;
  double cycleStart = 0;
  double cycleEnd = 0;
  double beat = 0.0;
  double tempo = 120.0;
  void* const user = mHostCallbacks.hostUserData;
  mHostCallbacks.transportStateProc(user, &playing, &changed, &sample, &cycling, &cycleStart, &cycleEnd);
  mHostCallbacks.beatAndTempoProc(user, &beat, &tempo);
  mBlockEvents.playing = playing != 0;
  // In double: a float factor of 1/60 made 120 beats per minute 2.0000001 beats per second.
  mBlockEvents.beatsPerSecond = tempo / 60.0;
  mBlockEvents.position = beat;
}

OSStatus AudioUnit::PullInput(const AudioTimeStamp& timeStamp, std::uint32_t bus, std::uint32_t frames,
                              AudioBufferList& buffers) noexcept {
  const unsigned int inputs = GetInputs();
  if (!inputs) return kNoError;
  for (unsigned int i = 0; i < inputs; ++i) mInputPointers[i] = mChannelBuffers[i].GetData();
  AudioUnitRenderActionFlags flags = 0;
  AudioBuffer* const pulled = mInPlace ? buffers.buffers : mPullBuffers.buffers;
  const unsigned int count = mInPlace ? std::min(buffers.numberBuffers, inputs) : std::min(inputs, kPullBuffers);
  if (!mInPlace) {
    for (unsigned int i = 0; i < count; ++i) pulled[i] = {1, frames * 4, mChannelBuffers[i].GetData()};
  }
  // The host's view of a list of any length: the count, then the buffers.
  AudioBufferList* const list = mInPlace ? &buffers : reinterpret_cast<AudioBufferList*>(&mPullBuffers);
  const OSStatus answer = mRenderInput.inputProc(mRenderInput.inputProcRefCon, &flags, &timeStamp, bus, frames, list);
  // The input function may have pointed the buffers elsewhere; one it left
  // without data keeps the unit's own.
  for (unsigned int i = 0; i < count; ++i)
    if (pulled[i].data) mInputPointers[i] = static_cast<const float*>(pulled[i].data);
  return answer;
}

void AudioUnit::ServeBus(std::uint32_t bus, std::uint32_t frames, AudioBufferList& buffers) noexcept {
  const std::uint32_t bytes = frames * 4;
  AudioBuffer* const served = buffers.buffers;
  for (unsigned int i = 0; i < 2 && i < buffers.numberBuffers; ++i) {
    float* const channel = mChannelBuffers[2 * bus + i].GetData();
    AudioBuffer& buffer = served[i];
    if (!buffer.data) {
      buffer.data = channel;
      buffer.dataByteSize = bytes;
      continue;
    }
    // A host claiming a larger buffer used to get bytes from past the block.
    buffer.dataByteSize = std::min(buffer.dataByteSize, bytes);
    std::memcpy(buffer.data, channel, buffer.dataByteSize);
  }
}

OSStatus AudioUnit::MidiEvent(std::uint32_t status, std::uint32_t data1, std::uint32_t data2,
                              std::uint32_t offset) noexcept {
  // A full bank drops the event instead of wrapping over the block's first ones.
  mBanks.Write(EventBuffer::MakeMidiEvent(offset, 0, static_cast<unsigned char>(status),
                                          static_cast<unsigned char>(data1), static_cast<unsigned char>(data2)));
  return kNoError;
}

OSStatus AudioUnit::GetParameter(std::uint32_t id, float& value) const noexcept {
  if (!IsParameter(id)) return kInvalidParameter;
  value = std::atomic_ref<float>(const_cast<float&>(mParameters[id].value)).load(std::memory_order_relaxed);
  return kNoError;
}

OSStatus AudioUnit::SetParameter(std::uint32_t id, float value, std::uint32_t offset) {
  // Ids past the parameters used to reach the client and the records unchecked.
  if (!IsParameter(id)) return kInvalidParameter;
  std::atomic_ref<float>(mParameters[id].value).store(value, std::memory_order_relaxed);
  if (IsMainThread())
    GetClient().OnSetParameterValue(id, value);
  else
    mBanks.Write(EventBuffer::MakeParameterEvent(offset, id, value));
  return kNoError;
}

OSStatus AudioUnit::ScheduleParameters(const AudioUnitParameterEvent* events, std::uint32_t count) {
  OSStatus answer = kNoError;
  for (std::uint32_t i = 0; i < count; ++i) {
    const AudioUnitParameterEvent& event = events[i];
    if (event.eventType != kParameterEventImmediate) continue;
    const OSStatus status =
        SetParameter(event.parameter, event.eventValues.immediate.value, event.eventValues.immediate.bufferOffset);
    if (answer == kNoError) answer = status;
  }
  return answer;
}

}  // namespace Vantor::System
