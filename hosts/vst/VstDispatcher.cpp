#include "framework/core/Constants.h"
#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"
#include "hosts/common/HostMainLoop.h"
#include "hosts/vst/VstInstance.h"

#include <algorithm>

namespace Vantor::System::Common {

using namespace Vst;

namespace {

/// The capabilities answered with 1, compared by length and bytes.
constexpr CStringView kCanDos[] = {
    {"sendVstEvents", 13},       {"sendVstMidiEvent", 16},   {"receiveVstEvents", 16},
    {"receiveVstMidiEvent", 19}, {"receiveVstTimeInfo", 18},
};

/// The names of the stereo pairs, by index / 2 modulo 16.
constexpr const char* kInputs[16] = {"In 1+2",   "In 3+4",   "In 5+6",   "In 7+8",   "In 9+10",  "In 11+12",
                                     "In 13+14", "In 15+16", "In 17+18", "In 19+20", "In 21+22", "In 23+24",
                                     "In 25+26", "In 27+28", "In 29+30", "In 31+32"};
constexpr const char* kOutputs[16] = {"Out 1+2",   "Out 3+4",   "Out 5+6",   "Out 7+8",   "Out 9+10",  "Out 11+12",
                                      "Out 13+14", "Out 15+16", "Out 17+18", "Out 19+20", "Out 21+22", "Out 23+24",
                                      "Out 25+26", "Out 27+28", "Out 29+30", "Out 31+32"};

/// Room of the host's text fields, without their terminating zero.
constexpr unsigned int kShortText = 7;
constexpr unsigned int kEffectNameText = 31;
constexpr unsigned int kLongText = 63;
/// The parameter display is a field of 8 bytes; larger magnitudes are cut to this.
constexpr unsigned int kDisplaySize = 8;
constexpr double kLargestDisplay = 999;

void FillPin(const char* const (&names)[16], std::int32_t index, VstPinProperties& pin) {
  const CStringView name(names[(static_cast<unsigned int>(index) / 2) % 16]);
  pin.flags = kPinIsActive | kPinIsStereo;
  pin.arrangementType = kArrangementStereo;
  CopyTerminated(pin.label, name, kLongText);
  CopyTerminated(pin.shortLabel, name, kShortText);
}

bool CanDo(const char* text) {
  const CStringView asked(text);
  return std::any_of(std::begin(kCanDos), std::end(kCanDos), [&](CStringView can) {
    return asked.GetSize() == can.GetSize() && std::equal(can.begin(), can.end(), asked.begin());
  });
}

/// The requests that touch the editor, the client's state or the main loop.
bool IsLoopWork(std::int32_t opcode) noexcept {
  switch (opcode) {
    case effClose:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
    case effGetChunk:
    case effSetChunk:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::intptr_t VstInstance::Dispatcher(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                      void* pointer, float option) {
  if (opcode < effClose || opcode > effGetVstVersion) return 0;
  if (!IsLoopWork(opcode)) return Get(effect).Dispatch(opcode, index, value, pointer, option);
  // A Linux host may send these from its GUI thread and from the one that
  // loaded the plug-in: one at a time.
  const HostMainLoop::Hold hold;
  if (opcode != effClose) return Get(effect).Dispatch(opcode, index, value, pointer, option);
  Destroy(effect);
  return 1;
}

std::intptr_t VstInstance::Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* pointer,
                                    float option) {
  char* const text = static_cast<char*>(pointer);
  switch (opcode) {
    case effGetProgramName:
      CopyTerminated(text, CStringView("Default", 7), kShortText);
      return 0;
    case effGetParamLabel:
      CopyTerminated(text, CStringView("%", 1), kShortText);
      return 0;
    case effGetParamDisplay:
      GetParameterDisplay(index, text);
      return 0;
    case effGetParamName:
      GetParameterName(index, text);
      return 0;
    case effSetSampleRate:
      mSampleRate = option;
      GetClient().OnSetSampleRate(option);
      return 0;
    case effSetBlockSize:
      mBlockSize = static_cast<std::uint32_t>(value);
      GetClient().OnSetBufferSize(mBlockSize);
      return 0;
    case effEditGetRect:
      if (!mConfiguration.hasEditor) return 0;
      *static_cast<ERect**>(pointer) = &mEditorRect;
      return 1;
    case effEditOpen:
      return OpenHostEditor(pointer);
    case effEditClose:
      if (!mConfiguration.hasEditor) return 0;
      SetHostView(0);
      CloseEditor();
      return 0;
    case effEditIdle:
      // No main loop of ours runs in a host: its idle calls drive the timer
      // and the editor's input, on the thread the host serves the editor's
      // window from.
      HostMainLoop::Poll();
      return 0;
    case effGetChunk:
      return GetChunk(static_cast<void**>(pointer));
    case effSetChunk:
      // A refused state answers 0, so that the host does not take the
      // instance for one holding it.
      if (!RestoreState({static_cast<const unsigned char*>(pointer), static_cast<std::uint32_t>(value)})) return 0;
      return static_cast<std::uint32_t>(value);
    case effProcessEvents:
      ReceiveEvents(*static_cast<const VstEvents*>(pointer));
      return 1;
    case effCanBeAutomated:
      return 1;
    case effGetInputProperties:
      FillPin(kInputs, index, *static_cast<VstPinProperties*>(pointer));
      return 1;
    case effGetOutputProperties:
      FillPin(kOutputs, index, *static_cast<VstPinProperties*>(pointer));
      return 1;
    case effGetPlugCategory:
      return mEffect.flags & kFlagIsSynth ? kCategorySynth : kCategoryEffect;
    case effGetEffectName:
    case effGetProductString:
      CopyTerminated(text, mConfiguration.productName.GetView(), kEffectNameText);
      return 1;
    case effGetVendorString:
      CopyTerminated(text, mConfiguration.vendorName.GetView(), kLongText);
      return 1;
    case effGetVendorVersion:
      return kVendorVersion;
    case effCanDo:
      return CanDo(text) ? 1 : 0;
    case effGetParameterProperties:
      return GetParameterProperties(index, *static_cast<VstParameterProperties*>(pointer));
    case effGetVstVersion:
      return kVstVersion;
    default:
      return 0;
  }
}

std::intptr_t VstInstance::OpenHostEditor(void* parent) {
  if (!mConfiguration.hasEditor) return 0;
  if (HasEditorWindow()) return 1;
  SetHostView(reinterpret_cast<std::uintptr_t>(parent));
  mEditor = CreateEditorWindow();
  return 1;
}

void VstInstance::GetParameterDisplay(std::int32_t index, char* text) {
  if (!IsParameter(index)) return;
  const double percent = GetClient().OnGetParameterValue(static_cast<unsigned int>(index)) * 100.0;
  FloatToString(std::clamp(percent, -kLargestDisplay, kLargestDisplay), 1, text, kDisplaySize);
}

void VstInstance::GetParameterName(std::int32_t index, char* text) {
  if (!IsParameter(index) || !IsMainThread()) return;
  CString name;
  GetClient().OnGetParameterInfo(static_cast<unsigned int>(index), name);
  CopyTerminated(text, name.GetView(), kShortText);
}

std::intptr_t VstInstance::GetParameterProperties(std::int32_t index, VstParameterProperties& properties) {
  if (!IsParameter(index) || !IsMainThread()) return 0;
  CString name;
  GetClient().OnGetParameterInfo(static_cast<unsigned int>(index), name);
  properties.flags = 0;
  CopyTerminated(properties.label, name.GetView(), kLongText);
  CopyTerminated(properties.shortLabel, name.GetView(), kShortText);
  properties.displayIndex = static_cast<std::int16_t>(index);
  return 1;
}

std::intptr_t VstInstance::GetChunk(void** bytes) {
  mChunk.Clear();
  GetClient().OnGetPluginChunk(mChunk);
  *bytes = mChunk.GetData();
  return mChunk.GetSize();
}

void VstInstance::ReceiveEvents(const VstEvents& events) noexcept {
  // Handed to the banks a chunk at a time: one exchange per chunk instead of
  // two per event, which made a host's 128 events cost three times as much.
  constexpr unsigned int kChunk = 64;
  std::uint64_t chunk[kChunk];
  unsigned int filled = 0;
  // As many pointers as the count: read past the declared one.
  const VstEvent* const* list = events.events;
  for (std::int32_t i = 0; i < events.numEvents; ++i) {
    const VstEvent& event = *list[i];
    if (event.type != kMidiEventType) continue;
    const auto& midi = reinterpret_cast<const VstMidiEvent&>(event);
    const std::uint32_t bytes = midi.midiData[0] | midi.midiData[1] << 8 | midi.midiData[2] << 16 |
                                static_cast<std::uint32_t>(midi.midiData[3]) << 24;
    chunk[filled++] = EventBuffer::MakeMidiEvent(static_cast<unsigned int>(std::max(midi.deltaFrames, 0)), 0, bytes);
    if (filled == kChunk) {
      mBanks.WriteBlock(chunk, kChunk);
      filled = 0;
    }
  }
  // A full bank drops the events, keeping room for note-offs.
  if (filled) mBanks.WriteBlock(chunk, filled);
}

}  // namespace Vantor::System::Common
