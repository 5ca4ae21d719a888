/*
 * Plays a sine per held note and records what the host passed in, so that a test can check both
 * sides of a wrapper. A block enters OnProcess, which alternates Render and Apply so that an event
 * changes the sound from its own sample on; Play sends a block down the same path without a host.
 * The audio path, the parameter calls and the saved state share one array of values. OnSetIO has
 * to come first, since until then Render writes no channel.
 */
#include "hosts/common/testing/TestInstrument.h"

#include "framework/gui/library/tests/SizedObject.h"
#include "shell/GlobalSettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Vantor::Testing {

namespace {

using EventBuffer = System::AudioPlugin::EventBuffer;

std::atomic<unsigned int> gLive{0};
std::atomic<unsigned int> gMade{0};

constexpr const char* kParameterNames[TestInstrument::kParameterCount] = {"Level", "Detune", "Long Parameter Name"};
constexpr Key32 kParametersKey{"Parameters"};
/// Detune's range either way, in semitones.
constexpr double kDetuneRange = 2;

}  // namespace

// The listener's callback captures this. mSettingsListener is the last member declared, so it is
// built after the other members and destroyed before them.
TestInstrument::TestInstrument(System::Instance& host)
    : ORV::Instance(host, kProductID, WStringView(L"Orvane", 6), WStringView(L"Kerf Test Synth", 15), true),
      mSettingsListener(GetSettings(), [this](unsigned int code) { OnSettings(code); }) {
  ++gLive;
  ++gMade;
}

TestInstrument::~TestInstrument() { --gLive; }

unsigned int TestInstrument::GetLiveCount() noexcept { return gLive.load(); }

unsigned int TestInstrument::GetMadeCount() noexcept { return gMade.load(); }

Reference<System::Window> TestInstrument::OnOpenEditor() {
  ++mEditorOpenings;
  Reference<System::Window> window = shellEditor ? ORV::Instance::OnOpenEditor() : System::Window::Create(0, false);
  mEditor = window.Get();
  if (!shellEditor) window->SetRect(0, 0, kEditorWidth, kEditorHeight);
  return window;
}

void TestInstrument::OnCloseEditor() {
  ++mEditorClosings;
  ORV::Instance::OnCloseEditor();
}

Reference<GLX::Object> TestInstrument::OnCreateEditor() {
  return new (Heap{}) GLX::Testing::SizedObject({kEditorWidth, kEditorHeight});
}

std::array<std::vector<float>, 2> TestInstrument::Play(unsigned int frames, const std::vector<std::uint64_t>& events) {
  EventBuffer input;
  input.events = events.data();
  input.count = static_cast<unsigned int>(events.size());
  EventBuffer output;
  std::array<std::vector<float>, 2> channels{std::vector<float>(frames), std::vector<float>(frames)};
  float* outputs[2] = {channels[0].data(), channels[1].data()};
  OnProcess(frames, input, output, nullptr, outputs);
  return channels;
}

void TestInstrument::ResizeEditor(int width, int height) { mEditor->SetRect(0, 0, width, height); }

void TestInstrument::OnGetPluginChunk(Array<unsigned char>& chunk) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(mParameters);
  // Written to the settings before the base call makes the chunk; the other way round, a state
  // would carry the parameters of the save before it.
  ORV::BytesSetter::Set(GetSettings(), kParametersKey, Array<unsigned char>({bytes, sizeof mParameters}));
  ORV::Instance::OnGetPluginChunk(chunk);
}

bool TestInstrument::OnSetPluginChunk(ArrayViewOfType<const unsigned char> chunk) {
  if (!ORV::Instance::OnSetPluginChunk(chunk)) return false;
  const ORV::Bytes* stored = ORV::FindSetting(GetSettings(), kParametersKey);
  // Copies only an entry of exactly three floats, 12 bytes. With a missing entry or another size
  // the current values stay, and the state still counts as accepted.
  if (stored && stored->GetValue().GetSize() == sizeof mParameters)
    std::memcpy(mParameters, stored->GetValue().GetData(), sizeof mParameters);
  return true;
}

void TestInstrument::OnSettings(unsigned int code) {
  if (code != File::PropertySet::kPropertiesDecoded) return;
  if (ORV::FindSetting(GetSettings(), kRefusedKey)) RefuseState();
}

void TestInstrument::OnSetIO(unsigned int inputs, unsigned int outputs) {
  mInputs = inputs;
  mOutputs = outputs;
}

void TestInstrument::OnGetParameterInfo(unsigned int index, CString& name) const {
  if (index < kParameterCount) name = CStringView(kParameterNames[index]);
}

float TestInstrument::OnGetParameterValue(unsigned int index) const {
  return index < kParameterCount ? mParameters[index] : 0.0f;
}

void TestInstrument::OnSetParameterValue(unsigned int index, float value) {
  // Counts a call with an index out of range too. Parameter events go through Apply and leave the
  // count alone, so a test can tell the two routes apart.
  ++mParameterCalls;
  if (index < kParameterCount) mParameters[index] = value;
}

void TestInstrument::OnProcess(unsigned int frames, const EventBuffer& input, EventBuffer& output,
                               const float* const* inputs, float* const* outputs) noexcept {
  mLastBlock.frames = frames;
  mLastBlock.firstInput = mInputs ? inputs[0] : nullptr;
  // The copied buffer still points at the host's event array; the events themselves are kept by
  // the copy below, up to kRecordedEvents.
  mLastBlock.transport = input;
  mLastBlock.count = std::min(input.count, kRecordedEvents);
  std::copy_n(input.events, mLastBlock.count, mLastBlock.events);
  ++mBlocks;
  unsigned int done = 0;
  for (unsigned int i = 0; i < input.count; ++i) {
    // With 64 frames and events at 16 and 40, the pieces are 0 to 16, 16 to 40 and 40 to 64. An
    // offset of 100 is cut to 64, so that event is first heard in the next block.
    const unsigned int at = std::min(EventBuffer::GetOffset(input.events[i]), frames);
    if (at > done) Render(outputs, done, at);
    // Never moves back: an event at 10 that follows one at 40 takes effect at 40, and no sample is
    // rendered twice.
    done = std::max(done, at);
    Apply(input.events[i]);
  }
  Render(outputs, done, frames);
  output.events = mOutputEvents.GetData();
  output.count = mOutputEvents.GetSize();
}

void TestInstrument::Apply(std::uint64_t event) noexcept {
  if (EventBuffer::IsParameter(event)) {
    const unsigned int index = EventBuffer::GetIndex(event);
    if (index < kParameterCount) mParameters[index] = EventBuffer::GetValue(event);
    return;
  }
  const std::uint32_t bytes = EventBuffer::GetMidiBytes(event);
  // The mask drops the MIDI channel. Bytes 0x644590 give kind 0x90, key 69 and velocity 100, hence
  // an amplitude of about 0.79.
  const unsigned int kind = bytes & 0xF0;
  const unsigned int key = (bytes >> 8) & 0x7F;
  const unsigned int velocity = (bytes >> 16) & 0x7F;
  if (kind == 0x90 && velocity) {
    for (Voice& voice : mVoices) {
      if (voice.on) continue;
      voice = {true, key, 0, static_cast<float>(velocity) / 127.0f};
      return;
    }
  } else if (kind == 0x80 || kind == 0x90) {
    // A note-on of velocity 0 lands here too, being a note-off in MIDI. One note-off ends every
    // voice of its key, even when the key was struck twice.
    for (Voice& voice : mVoices)
      if (voice.on && voice.key == key) voice.on = false;
  }
}

double TestInstrument::GetStep(unsigned int key) const noexcept {
  // Detune 0.5 shifts nothing, 0 is two semitones down and 1 two up. Key 69 at 0.5 is 440 Hz,
  // about 0.0627 radians per sample at a rate of 44100.
  const double semitones = static_cast<double>(key) - 69 + (mParameters[kDetune] - 0.5) * 2 * kDetuneRange;
  return 2 * std::numbers::pi * 440 * std::exp2(semitones / 12) / mSampleRate;
}

void TestInstrument::Render(float* const* outputs, unsigned int from, unsigned int to) noexcept {
  for (unsigned int frame = from; frame < to; ++frame) {
    double sum = 0;
    for (Voice& voice : mVoices) {
      if (!voice.on) continue;
      sum += voice.amplitude * std::sin(voice.phase);
      // Wrapped at a full turn so that the phase does not grow with the note's length. It stays in
      // the voice, so the next piece or block continues the wave.
      voice.phase = std::fmod(voice.phase + GetStep(voice.key), 2 * std::numbers::pi);
    }
    const float sample = static_cast<float>(sum * mParameters[kLevel]);
    for (unsigned int channel = 0; channel < mOutputs; ++channel)
      outputs[channel][frame] = sample * static_cast<float>(channel / 2 + 1);
  }
}

}  // namespace Vantor::Testing
