#include "framework/core/Constants.h"
#include "hosts/vst/VstInstance.h"

#include <algorithm>

namespace Vantor::System::Common {

using namespace Vst;

void VstInstance::ProcessReplacing(AEffect* effect, float** inputs, float** outputs, std::int32_t frames) noexcept {
  VstInstance& self = Get(effect);
  self.ReadTime(self.mBlockEvents);
  // Events that arrive from now on belong to the next block.
  const ArrayViewOfType<const std::uint64_t> events = self.mBanks.Take();
  self.mBlockEvents.events = events.GetData();
  self.mBlockEvents.count = events.GetSize();
  // No events until the client points it at its own.
  EventBuffer output;
  self.GetClient().OnProcess(static_cast<unsigned int>(std::max(frames, 0)), self.mBlockEvents, output, inputs,
                             outputs);
  self.SendEvents(output);
}

void VstInstance::ReadTime(EventBuffer& block) const noexcept {
  const auto* time =
      reinterpret_cast<const VstTimeInfo*>(CallHost(kHostGetTime, 0, kTimeTempoValid | kTimePositionValid));
  // A host without time information used to have its null pointer read.
  if (!time) {
    const EventBuffer stopped;
    block.playing = stopped.playing;
    block.beatsPerSecond = stopped.beatsPerSecond;
    block.position = stopped.position;
    return;
  }
  block.playing = (time->flags & kTimePlaying) != 0;
  // In double: a float factor of 1/60 made 120 beats per minute 2.0000001 beats per second.
  block.beatsPerSecond = time->tempo / 60.0;
  block.position = time->ppqPosition;
}

void VstInstance::SendEvents(const EventBuffer& output) noexcept {
  // Each call takes at most the block's records: 65 events go as 64 and 1,
  // where the count used to be sent modulo 64 and the first 64 were lost.
  for (unsigned int first = 0; first < output.count; first += kOutputEvents) {
    const unsigned int count = std::min(output.count - first, kOutputEvents);
    for (unsigned int i = 0; i < count; ++i) {
      const std::uint64_t event = output.events[first + i];
      const std::uint32_t bytes = EventBuffer::GetMidiBytes(event);
      VstMidiEvent& record = mOutputEvents[i];
      record.deltaFrames = static_cast<std::int32_t>(EventBuffer::GetOffset(event));
      for (unsigned int byte = 0; byte < 4; ++byte)
        record.midiData[byte] = static_cast<unsigned char>(bytes >> 8 * byte);
    }
    mOutputList.numEvents = static_cast<std::int32_t>(count);
    CallHost(kHostProcessEvents, 0, 0, &mOutputList);
  }
}

void VstInstance::SetParameter(AEffect* effect, std::int32_t index, float value) {
  VstInstance& self = Get(effect);
  // Indexes outside the parameters used to reach the client unchecked.
  if (!self.IsParameter(index)) return;
  if (IsMainThread())
    self.GetClient().OnSetParameterValue(static_cast<unsigned int>(index), value);
  else
    self.mBanks.Write(EventBuffer::MakeParameterEvent(0, static_cast<unsigned int>(index), value));
}

float VstInstance::GetParameter(AEffect* effect, std::int32_t index) {
  VstInstance& self = Get(effect);
  return self.IsParameter(index) ? self.GetClient().OnGetParameterValue(static_cast<unsigned int>(index)) : 0.0f;
}

}  // namespace Vantor::System::Common
