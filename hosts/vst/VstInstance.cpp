/*
 * Builds a plug-in instance around the effect record a host holds, and carries calls between the
 * host and the product's client. Create allocates the instance and fills the record's fixed
 * fields, Start attaches the client and fills the rest, and Destroy undoes both. Editor,
 * automation and display calls share the editor reference and the gesture count, which together
 * decide whether a display update goes out, waits or is dropped.
 */
#include "hosts/vst/VstInstance.h"

#include <cstdlib>
#include <new>

namespace Vantor::System::Common {

using namespace Vst;

Vst::AEffect* VstInstance::Create(HostCallback host, Object& library, Configuration& configuration) {
  if (!host || host(nullptr, kHostVersion, 0, 0, nullptr, 0) == 0) return nullptr;
  // The C heap, not the framework's allocators: the count never frees it,
  // only effClose does.
  void* block = std::malloc(sizeof(VstInstance));
  if (!block) return nullptr;
  // The host gets the address of the member record, not of the block; Get finds the instance again
  // through the record's object field.
  return &(::new (block) VstInstance(host, library, configuration))->mEffect;
}

void VstInstance::Destroy(AEffect* effect) noexcept {
  VstInstance& instance = Get(effect);
  instance.~VstInstance();
  std::free(&instance);
}

// Fields not set here, such as process and numPrograms, stay zero from the record's initialiser.
VstInstance::VstInstance(HostCallback host, Object& library, Configuration& configuration) noexcept
    : mHost(host), mLibrary(&library), mConfiguration(configuration) {
  mEffect.magic = kEffectMagic;
  mEffect.dispatcher = &Dispatcher;
  mEffect.setParameter = &SetParameter;
  mEffect.getParameter = &GetParameter;
  mEffect.processReplacing = &ProcessReplacing;
  mEffect.ioRatio = 1;
  mEffect.object = this;
  mEffect.version = kVersion;
  for (unsigned int i = 0; i < kOutputEvents; ++i) {
    mOutputEvents[i].type = kMidiEventType;
    mOutputEvents[i].byteSize = sizeof(VstMidiEvent);
    // These pointers lead into the instance itself, so it must stay at its address for life.
    mOutputList.events[i] = reinterpret_cast<VstEvent*>(&mOutputEvents[i]);
  }
}

VstInstance::~VstInstance() {
  // A host may end an instance with its editor open. The client used to go
  // first, and the editor's window then wrote its state into the ended client.
  CloseEditor();
  ReleaseClient();
  mChunk.Clear();
}

// An effect with an editor gives 1 + 16 + 32 = 49; an instrument with one adds 256, giving 305.
std::int32_t VstInstance::GetFlags(const Configuration& configuration) noexcept {
  return (configuration.hasEditor ? kFlagHasEditor : 0) | kFlagCanReplace | kFlagProgramChunks |
         (configuration.isInstrument ? kFlagIsSynth : 0);
}

void VstInstance::Start() {
  SetClient(*OnCreate(*this, mConfiguration));
  // IsParameter tests against this count, so until it is set every index is refused.
  mEffect.numParams = mConfiguration.parameterCount;
  mEffect.uniqueID = static_cast<std::int32_t>(mConfiguration.pluginID);
  // The editor is announced last, once the instance can open one.
  mEffect.flags = GetFlags(mConfiguration) & ~kFlagHasEditor;
  GetClient().OnInit();
  mEffect.numInputs = mConfiguration.inputs;
  mEffect.numOutputs = mConfiguration.outputs;
  GetClient().OnSetIO(mConfiguration.inputs, mConfiguration.outputs);
  mEditorRect = {0, 0, kDefaultEditorSize, kDefaultEditorSize};
  mEffect.flags = GetFlags(mConfiguration);
}

void VstInstance::OpenEditor() {
  if (!GetHostView()) {
    CloseEditor();
    return;
  }
  if (!HasEditorWindow()) mEditor = CreateEditorWindow();
}

void VstInstance::CloseEditor() {
  // This also keeps GetClient from being reached when Start threw before a client was set.
  if (!HasEditorWindow()) return;
  // Dropped before the client is told, so a CloseEditor made from OnCloseEditor returns at once.
  mEditor = nullptr;
  GetClient().OnCloseEditor();
}

Array<WString> VstInstance::GetAudioChannels(bool output) {
  Array<WString> names;
  const unsigned int count = output ? mConfiguration.outputs : mConfiguration.inputs;
  for (unsigned int i = 0; i < count; ++i) names.Append(WString());
  return names;
}

void VstInstance::ReportProcessingDelay(unsigned int frames) {
  // Stored before the call, so a host that reads the record during it sees the new delay.
  mEffect.initialDelay = static_cast<std::int32_t>(frames);
  CallHost(kHostIOChanged);
}

void VstInstance::BeginAutomation(unsigned int parameter) {
  // The count stops at 65535; wrapping to 0 would make Automate go silent inside a gesture.
  if (mAutomationNesting != 0xFFFF) ++mAutomationNesting;
  CallHost(kHostBeginEdit, static_cast<std::int32_t>(parameter));
}

void VstInstance::Automate(unsigned int parameter, float value) {
  if (mAutomationNesting) CallHost(kHostAutomate, static_cast<std::int32_t>(parameter), 0, nullptr, value);
}

void VstInstance::EndAutomation(unsigned int parameter) {
  CallHost(kHostEndEdit, static_cast<std::int32_t>(parameter));
  // An End without its Begin used to wrap the count to 65535, which held
  // every later display update back for good.
  if (mAutomationNesting == 0) return;
  // After two Begins and several display requests, the first End leaves 1 and sends nothing; the
  // second reaches 0 and sends a single update.
  if (--mAutomationNesting == 0 && mDisplayUpdateHeld) OnUpdateDisplay();
}

bool VstInstance::OnSetSize(int width, int height) {
  mEditorRect.right = static_cast<std::int16_t>(width);
  mEditorRect.bottom = static_cast<std::int16_t>(height);
  CallHost(kHostSizeWindow, width, height);
  return true;
}

void VstInstance::OnUpdateDisplay() {
  // Assigning also clears an earlier hold. Outside a gesture, a request without an editor is
  // dropped, not kept.
  mDisplayUpdateHeld = mAutomationNesting != 0;
  if (mDisplayUpdateHeld || !HasEditorWindow()) return;
  CallHost(kHostUpdateDisplay);
}

}  // namespace Vantor::System::Common
