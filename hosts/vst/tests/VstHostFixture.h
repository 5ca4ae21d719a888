#pragma once

#include "framework/system/Library.h"
#include "framework/system/Platform.h"
#include "hosts/vst/VstInstance.h"
#include "hosts/vst/VstInterface.h"
#include "hosts/vst/VstPlugin.h"
#include "hosts/common/testing/TestInstrument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// The in-process tests play a VST host: they call VSTPluginMain with a host
// callback of their own, which answers what each test sets and writes down
// every call without allocating (part of it runs on the audio path that
// the tests count).

namespace Vantor::System::Common::Testing {

using namespace Vst;
using Vantor::Testing::TestInstrument;

class VstHost {
 public:
  static constexpr unsigned int kMaxCalls = 4096;
  static constexpr unsigned int kMaxBatches = 8;
  static constexpr unsigned int kMaxFrames = 4096;

  struct Call {
    std::int32_t opcode;
    std::int32_t index;
    std::intptr_t value;
    float option;
  };
  /// One list of MIDI events the plug-in sent, copied.
  struct Batch {
    std::int32_t count;
    VstMidiEvent events[VstInstance::kOutputEvents];
  };

  VstHost() { time.tempo = 120; }
  ~VstHost() { Close(); }
  VstHost(const VstHost&) = delete;
  VstHost& operator=(const VstHost&) = delete;

  /// A new instance through the entry point; null when the plug-in refused.
  AEffect* Open() {
    sOpening = this;
    effect = VSTPluginMain(&Callback);
    sOpening = nullptr;
    if (effect) effect->user = this;
    return effect;
  }
  void Close() {
    if (effect) Dispatch(effClose);
    effect = nullptr;
  }

  std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* pointer = nullptr,
                         float option = 0) {
    return effect->dispatcher(effect, opcode, index, value, pointer, option);
  }
  /// One block into the host's own output buffers.
  void Process(std::int32_t frames) noexcept { effect->processReplacing(effect, nullptr, outputs, frames); }
  /// MIDI events (offset, three bytes) through effProcessEvents.
  void SendMidi(const std::vector<std::pair<std::int32_t, std::uint32_t>>& events) {
    std::vector<VstMidiEvent> midi(events.size());
    std::vector<VstEvent*> list(2 + events.size());
    list[0] = reinterpret_cast<VstEvent*>(static_cast<std::intptr_t>(events.size()));
    for (std::size_t i = 0; i < events.size(); ++i) {
      midi[i].type = kMidiEventType;
      midi[i].byteSize = sizeof(VstMidiEvent);
      midi[i].deltaFrames = events[i].first;
      std::memcpy(midi[i].midiData, &events[i].second, 4);
      list[2 + i] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    // The list as the host lays it out: a count, a reserved word, the pointers.
    Dispatch(effProcessEvents, 0, 0, list.data());
  }

  VstInstance& GetInstance() const noexcept { return VstInstance::Get(effect); }
  TestInstrument& GetInstrument() const noexcept { return static_cast<TestInstrument&>(GetInstance().GetClient()); }

  unsigned int CountCalls(std::int32_t opcode) const noexcept {
    unsigned int count = 0;
    for (unsigned int i = 0; i < callCount; ++i) count += calls[i].opcode == opcode;
    return count;
  }
  const Call* FindLast(std::int32_t opcode) const noexcept {
    for (unsigned int i = callCount; i-- > 0;)
      if (calls[i].opcode == opcode) return &calls[i];
    return nullptr;
  }

  // What the host answers.
  std::intptr_t version = 2400;
  std::string vendor = "Test Vendor";
  std::string product = "Test Host";
  /// Answer the time request with time, or with null.
  bool giveTime = true;
  VstTimeInfo time{};

  // What the plug-in did.
  AEffect* effect = nullptr;
  Call calls[kMaxCalls]{};
  unsigned int callCount = 0;
  Batch batches[kMaxBatches]{};
  unsigned int batchCount = 0;
  float left[kMaxFrames]{};
  float right[kMaxFrames]{};
  float* outputs[2] = {left, right};

 private:
  static std::intptr_t Callback(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                void* pointer, float option) {
    VstHost& host = effect && effect->user ? *static_cast<VstHost*>(effect->user) : *sOpening;
    return host.Answer(opcode, index, value, pointer, option);
  }

  std::intptr_t Answer(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* pointer, float option) {
    if (callCount < kMaxCalls) calls[callCount++] = {opcode, index, value, option};
    switch (opcode) {
      case kHostVersion:
        return version;
      case kHostGetTime:
        return giveTime ? reinterpret_cast<std::intptr_t>(&time) : 0;
      case kHostGetVendorString:
        std::strcpy(static_cast<char*>(pointer), vendor.c_str());
        return 1;
      case kHostGetProductString:
        std::strcpy(static_cast<char*>(pointer), product.c_str());
        return 1;
      case kHostProcessEvents:
        Record(*static_cast<const VstEventsOf<VstInstance::kOutputEvents>*>(pointer));
        return 1;
      default:
        return 0;
    }
  }

  void Record(const VstEventsOf<VstInstance::kOutputEvents>& list) {
    if (batchCount == kMaxBatches) return;
    Batch& batch = batches[batchCount++];
    batch.count = list.numEvents;
    for (std::int32_t i = 0; i < list.numEvents && i < static_cast<std::int32_t>(VstInstance::kOutputEvents); ++i)
      batch.events[i] = *reinterpret_cast<const VstMidiEvent*>(list.events[i]);
  }

  static inline VstHost* sOpening = nullptr;
};

}  // namespace Vantor::System::Common::Testing
