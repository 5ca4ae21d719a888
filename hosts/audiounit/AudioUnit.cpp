/*
 * Builds and tears down one Audio Unit and carries changes between the client, the editor's view
 * and the host. Parameter values live in mParameters and are stored through atomic_ref once the
 * unit is built, as several threads may use them at once. The host hears of property changes
 * through PropertyChanged, and of gestures and automated values through Notify. The editor calls
 * pass to mPluginView and do nothing while it is null.
 */
#include "hosts/audiounit/AudioUnit.h"

#include "framework/core/StringHelpers.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"
#include "hosts/audiounit/CFValues.h"
#include "hosts/audiounit/PluginView.h"

#include <algorithm>
#include <atomic>

namespace Vantor::System {

using namespace AudioUnitV2;

namespace {

/// Room the parameter arrays start with.
constexpr unsigned int kParameterRoom = 64;
/// A parameter name keeps at most this many characters and its terminator.
constexpr unsigned int kNameLength = 51;

}  // namespace

AudioUnit::AudioUnit(Instance instance, AU& process) : mProcess(&process), mComponentInstance(instance) {
  mParameterIDs.Reserve(kParameterRoom);
  mParameters.Reserve(kParameterRoom);
  Configuration& configuration = process.GetConfiguration();
  // The client is set before anything else because the rest of the constructor calls it through
  // GetClient.
  SetClient(*OnCreate(*this, configuration));
  const unsigned int inputs = configuration.inputs;
  const unsigned int outputs = configuration.outputs;
  mInputPointers.SetSize(inputs);
  mOutputPointers.SetSize(outputs);

  const unsigned int parameters = configuration.parameterCount;
  mParameterIDs.SetSize(parameters);
  mParameters.SetSize(parameters);
  for (unsigned int i = 0; i < parameters; ++i) {
    mParameterIDs[i] = i;
    mParameters[i] = {{}, kEmptyKey, 0.0f};
    AudioUnitParameterInfo& info = mParameters[i].info;
    info.maxValue = 1.0f;
    info.flags = kParameterFlagReadable | kParameterFlagWritable;
  }

  const unsigned int channels = std::max(inputs, outputs);
  mChannelBuffers.SetSize(channels);
  // One (inputs, outputs) pair per stereo pair of the larger side.
  mChannelInfo.SetSize(channels / 2 * 2);
  // The wipe leaves 0 where the smaller side has run out of pairs: 2 inputs and 4 outputs give
  // four entries, (2, 2) and (0, 2).
  mChannelInfo.Wipe();
  for (unsigned int pair = 0; pair < inputs / 2; ++pair) mChannelInfo[2 * pair] = 2;
  for (unsigned int pair = 0; pair < outputs / 2; ++pair) mChannelInfo[2 * pair + 1] = 2;

  GetClient().OnInit();
  GetClient().OnSetIO(inputs, outputs);
  // mMaximumFrames is still 0 here, so 1024 counts as a change and the channel buffers get their
  // size.
  UpdateBufferSize(kDefaultMaximumFrames);
  GetClient().OnSetSampleRate(static_cast<float>(kDefaultSampleRate));
  // Comes last, so that names and values are read from a client that is initialised and knows its
  // channels, frames and rate.
  OnUpdateDisplay();
}

AudioUnit::~AudioUnit() {
  // The view is detached while the client still exists, since the editor belongs to that client.
  if (mPluginView) mPluginView->Detach();
  ReleaseClient();
}

void AudioUnit::OpenEditor() {
  if (mPluginView) mPluginView->Open();
}

void AudioUnit::CloseEditor() {
  if (mPluginView) mPluginView->Close();
}

std::uintptr_t AudioUnit::GetEditorParent() const noexcept {
  return mPluginView ? static_cast<std::uintptr_t>(mPluginView->GetWindow()) : 0;
}

Array<WString> AudioUnit::GetAudioChannels(bool output) {
  Array<WString> names;
  const unsigned int count = output ? GetOutputs() : GetInputs();
  for (unsigned int i = 0; i < count; ++i) names.Append(WString());
  return names;
}

bool AudioUnit::OnSetSize(int width, int height) {
  if (mPluginView) mPluginView->Resize(width, height);
  return true;
}

void AudioUnit::ReportProcessingDelay(unsigned int frames) {
  // Stored before the host is told, so that a listener asking for the latency from its callback
  // gets the new one.
  mLatency = frames;
  PropertyChanged(kPropertyLatency, kScopeGlobal, 0);
}

void AudioUnit::Notify(EventType type, unsigned int parameter) const {
  if (!mEventNotify) return;
  const AudioUnitEvent event{type, mComponentInstance, parameter, kScopeGlobal, 0};
  mEventNotify(nullptr, nullptr, &event);
}

void AudioUnit::BeginAutomation(unsigned int parameter) {
  if (IsParameter(parameter)) Notify(kEventBeginGesture, parameter);
}

void AudioUnit::Automate(unsigned int parameter, float value) {
  // An id at or above the parameter count is dropped before it can index mParameters.
  if (!IsParameter(parameter)) return;
  // Relaxed order is enough to keep the float whole for a concurrent reader; it orders no other
  // data.
  std::atomic_ref<float>(mParameters[parameter].value).store(value, std::memory_order_relaxed);
  Notify(kEventParameterValueChange, parameter);
}

void AudioUnit::EndAutomation(unsigned int parameter) {
  if (IsParameter(parameter)) Notify(kEventEndGesture, parameter);
}

void AudioUnit::ReportParametersChanged() {
  if (!mRestoringClassInfo) AudioPluginImplementation::ReportParametersChanged();
}

void AudioUnit::OnUpdateDisplay() {
  Debug::Detail::Print(log, Debug::kLogTrace, "OnUpdateDisplay");
  Client& client = GetClient();
  for (unsigned int i = 0; i < mParameters.GetSize(); ++i) {
    // A fresh string for each parameter, so that a client which leaves it alone yields an empty
    // name and not the previous one.
    CString name;
    client.OnGetParameterInfo(i, name);
    CopyTerminated(mParameters[i].info.name, name.GetView(), kNameLength);
    std::atomic_ref<float>(mParameters[i].value).store(client.OnGetParameterValue(i), std::memory_order_relaxed);
  }
  // Sent once after the loop, so that the host reads a list that is complete.
  PropertyChanged(kPropertyParameterList, kScopeGlobal, 0);
}

// Answers beat 0 at 120 beats per minute, so that tempo code has usable figures without a host
// callback.
OSStatus AudioUnit::BeatAndTime_Null(void*, double* beat, double* tempo) {
  *beat = 0.0;
  *tempo = 120.0;
  return kNoError;
}

// Writes only the playing flag; a caller that reads the other results must have set them
// beforehand.
OSStatus AudioUnit::TransportState_Null(void*, std::uint8_t* playing, std::uint8_t*, double*, std::uint8_t*, double*,
                                        double*) {
  *playing = 0;
  return kNoError;
}

// Reports success without touching the buffers, so they keep what the caller put there.
OSStatus AudioUnit::AudioUnitRender_NullInput(void*, std::uint32_t*, const AudioTimeStamp*, std::uint32_t,
                                              std::uint32_t, AudioBufferList*) {
  return kNoError;
}

}  // namespace Vantor::System
