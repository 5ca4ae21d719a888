/*
 * Provides the product hooks of the test binary and the client they create, which logs host calls
 * on the main thread and plays a computed signal on the audio thread. Layout calls store the
 * channel counts and block length that OnProcess later relies on, so they must not come during a
 * block; mInBlock lets Record notice when one does. Results reach the waiting test through
 * atomics, with the block count published last.
 */
#include "framework/system/standalone/tests/RecordingClient.h"

#include <xmmintrin.h>

#include <chrono>
#include <thread>

namespace Vantor::System {

// The product hooks of the test binary.

void AudioPlugin::OnConfigure(Configuration& configuration) {
  configuration.vendorName = "Test Maker";
  configuration.productName = "Recorder";
  configuration.pluginID = 391;
  configuration.isInstrument = true;
  configuration.parameterCount = 128;
  configuration.menu.Append(Configuration::MenuEntry(
      WString(L"Preferences"), FnOfType<void()>([] { Testing::CallLog().push_back("Preferences"); }), L','));
  Testing::CallLog().push_back("OnConfigure");
}

AudioPlugin::Client* AudioPlugin::OnCreate(AudioPlugin& host, Configuration& configuration) {
  auto* client = new (Heap{}) Testing::RecordingClient();
  configuration.inputs = 0;
  configuration.outputs = 2;
  Testing::CallLog().push_back("OnCreate");
  // The hook gets the client before the caller does, so a test can set onInit, onRecord or the
  // editor ahead of the host's first call.
  if (Testing::CreateHook()) Testing::CreateHook()(host, *client);
  return client;
}

}  // namespace Vantor::System

namespace Vantor::System::Testing {

std::vector<std::string>& CallLog() {
  // A function-local static is built on the first call, whichever caller comes first.
  static std::vector<std::string> log;
  return log;
}

std::function<void(AudioPlugin& host, RecordingClient& client)>& CreateHook() {
  static std::function<void(AudioPlugin&, RecordingClient&)> hook;
  return hook;
}

void RecordingClient::Record(std::string call, bool layout) {
  if (layout && mInBlock.load()) ++overlaps;
  CallLog().push_back(call);
  ++mCalls;
  if (onRecord) onRecord(call);
}

void RecordingClient::OnInit() {
  Record("OnInit");
  if (onInit) onInit();
}

Reference<Window> RecordingClient::OnOpenEditor() {
  Record("OnOpenEditor");
  return editor;
}

void RecordingClient::OnSetIO(unsigned int inputs, unsigned int outputs) {
  // Logged before the counts change, so onRecord still sees the old layout.
  Record("OnSetIO " + std::to_string(inputs) + " " + std::to_string(outputs), true);
  inputCount = inputs;
  outputCount = outputs;
}

void RecordingClient::OnSetBufferSize(unsigned int frames) {
  Record("OnSetBufferSize " + std::to_string(frames), true);
  bufferSize = frames;
}

void RecordingClient::OnSetSampleRate(float rate) {
  Record("OnSetSampleRate " + std::to_string(static_cast<int>(rate)), true);
  sampleRate = rate;
}

void RecordingClient::OnProcess(unsigned int frames, const AudioPlugin::EventBuffer& input, AudioPlugin::EventBuffer&,
                                const float* const* inputs, float* const* outputs) noexcept {
  mInBlock.store(true);
  if (void (*hook)() = onBlock.load()) hook();
  const unsigned int block = blocks.load(std::memory_order_relaxed);
  if (block == 0) callsBeforeFirstBlock.store(mCalls.load());
  controlRegister.store(_mm_getcsr(), std::memory_order_relaxed);
  // exchange takes the value and clears it in one step, so one request stalls one block.
  if (const unsigned int stall = stallMilliseconds.exchange(0))
    std::this_thread::sleep_for(std::chrono::milliseconds(stall));
  if (frames == 0 || frames > bufferSize || frames > kMaxFrames) ++layoutErrors;
  // Clamped so that an oversized block, already counted as a layout error, does not write past the
  // end of lastInputs.
  const unsigned int length = frames < kMaxFrames ? frames : kMaxFrames;
  for (unsigned int channel = 0; channel < inputCount && channel < kMaxChannels; ++channel)
    for (unsigned int frame = 0; frame < length; ++frame) lastInputs[channel][frame] = inputs[channel][frame];
  for (unsigned int channel = 0; channel < outputCount; ++channel)
    for (unsigned int frame = 0; frame < length; ++frame) outputs[channel][frame] = Signal(block, frame, channel);
  for (unsigned int i = 0; i < input.count; ++i) {
    const unsigned int at = eventCount.load(std::memory_order_relaxed);
    if (at == kMaxEvents) break;
    events[at] = Received{block, input.events[i]};
    // Stored after the entry itself, with release, so a reader that acquires the count finds the
    // entry complete.
    eventCount.store(at + 1, std::memory_order_release);
  }
  lastFrames.store(frames, std::memory_order_relaxed);
  mInBlock.store(false);
  // Comes last, with release: a test that sees the new count also sees this block's events,
  // lastInputs and lastFrames.
  blocks.store(block + 1, std::memory_order_release);
}

}  // namespace Vantor::System::Testing
