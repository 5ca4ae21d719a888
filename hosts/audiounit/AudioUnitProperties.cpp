/*
 * Answers the host's property calls: it reports a property's size, reads or writes its bytes and
 * tells listeners of changes. GetProperty and SetProperty both ask GetPropertyInfo first, and
 * ReadProperty and WriteProperty touch the host's bytes only after the checks on size and access.
 * Writes of the sample rate or the block size go through UpdateSampleRate and UpdateBufferSize,
 * which store the new value before they tell client and listeners. Core Foundation values handed
 * out by a read carry a reference that passes to the host.
 */
#include "hosts/audiounit/AudioUnit.h"
#include "hosts/audiounit/CFValues.h"
#include "hosts/audiounit/PluginView.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

extern "C" Vantor::System::AudioUnitV2::AudioComponentPlugInInterface* AudioUnitFactory(
    const Vantor::System::AudioUnitV2::AudioComponentDescription* description);

namespace Vantor::System {

using namespace AudioUnitV2;

namespace {

/// The class-info dictionary's entries.
constexpr unsigned int kClassInfoEntries = 6;
constexpr CStringView kViewFactoryName{"AudioUnitkerfV2_PluginViewFactory", 33};

/// Reads and writes the host's property bytes, which need not be aligned.
template <class T>
T Load(const void* data) noexcept {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

template <class T>
void Store(void* data, const T& value) noexcept {
  std::memcpy(data, &value, sizeof value);
}

bool IsGlobal(std::uint32_t scope) noexcept { return scope == kScopeGlobal; }

/// The name the element names begin with.
CStringView GetScopeName(std::uint32_t scope) noexcept {
  if (scope == kScopeInput) return {"Input", 5};
  if (scope == kScopeOutput) return {"Output", 6};
  return {};
}

}  // namespace

// True means that the property is known, not that it can be read in this scope: the parameter list
// and the latency report size 0 outside the global scope, and ReadProperty refuses them there.
bool AudioUnit::GetPropertyInfo(std::uint32_t id, std::uint32_t scope, std::uint32_t, bool& writable,
                                std::uint32_t& size) {
  writable = false;
  size = 0;
  const bool global = IsGlobal(scope);
  const auto answer = [&](std::uint32_t bytes, bool canWrite) {
    size = bytes;
    writable = canWrite;
    return true;
  };
  switch (id) {
    case kPropertyClassInfo:
      return answer(sizeof(CF::Dictionary*), true);
    case kPropertyMakeConnection:
      return answer(sizeof(AudioUnitConnection), true);
    case kPropertySampleRate:
      return answer(sizeof(double), true);
    case kPropertyParameterList:
      // Four bytes for each id: 10 parameters give 40 in the global scope.
      return answer(global ? 4 * mParameterIDs.GetSize() : 0, false);
    case kPropertyParameterInfo:
      return answer(sizeof(AudioUnitParameterInfo), false);
    case kPropertyStreamFormat:
      return answer(sizeof(AudioStreamBasicDescription), true);
    case kPropertyElementCount:
      // Scopes past the last used to be answered as if they existed.
      return scope <= kLastScope && answer(4, false);
    case kPropertyLatency:
      return answer(global ? sizeof(double) : 0, false);
    case kPropertySupportedNumChannels:
      return answer(2 * mChannelInfo.GetSize(), false);
    case kPropertyMaximumFramesPerSlice:
      // Writable in the global scope alone, so SetProperty turns away a write in another scope
      // before its size matters.
      return answer(global ? 4 : 0, global);
    case kPropertyLastRenderError:
      return answer(global ? 4 : 0, false);
    case kPropertySetRenderCallback:
      return answer(sizeof(AURenderCallbackStruct), true);
    case kPropertyHostCallbacks:
      return answer(sizeof(HostCallbackInfo), true);
    case kPropertyCurrentPreset:
    case kPropertyPresentPreset:
      return answer(sizeof(AUPreset), true);
    case kPropertyInPlaceProcessing:
      return answer(4, true);
    case kPropertyElementName:
      return scope <= kLastScope && answer(sizeof(CF::String*), false);
    case kPropertyCocoaUI:
      return answer(global ? sizeof(AudioUnitCocoaViewInfo) : 0, false);
    case kPropertyInstrumentCount:
      return answer(global ? 4 : 0, false);
    case kPropertyEditorView:
      return answer(sizeof(View*), false);
    case kPropertyEventNotify:
      return answer(sizeof(AUEventListenerNotifyProc), true);
    default:
      return false;
  }
}

// On entry size is the room the host has; on success it becomes the bytes written, and on failure
// it stays as it was. A sample rate read into 16 bytes of room comes back with size 8.
OSStatus AudioUnit::GetProperty(std::uint32_t id, std::uint32_t scope, std::uint32_t element, void* data,
                                std::uint32_t& size) {
  bool writable = false;
  std::uint32_t propertySize = 0;
  if (!GetPropertyInfo(id, scope, element, writable, propertySize) || !data) return kInvalidProperty;
  // The view info and the instrument count are answered in every scope, where
  // the size they report is 0: their bytes used to go into whatever room the
  // host gave.
  if (id == kPropertyCocoaUI) propertySize = sizeof(AudioUnitCocoaViewInfo);
  if (id == kPropertyInstrumentCount) propertySize = 4;
  if (size < propertySize) return kInvalidProperty;
  const OSStatus status = ReadProperty(id, scope, element, data);
  if (status == kNoError) size = propertySize;
  return status;
}

OSStatus AudioUnit::ReadProperty(std::uint32_t id, std::uint32_t scope, std::uint32_t element, void* data) {
  const bool global = IsGlobal(scope);
  switch (id) {
    case kPropertyClassInfo: {
      // The dictionary comes with a count of 1, which the host takes over and has to release.
      Store(data, MakeClassInfo());
      return kNoError;
    }
    case kPropertySampleRate:
      Store(data, mStreamFormat.sampleRate);
      return kNoError;
    case kPropertyParameterList:
      if (!global) return kInvalidProperty;
      if (!mParameterIDs.Empty()) std::memcpy(data, mParameterIDs.GetData(), 4 * mParameterIDs.GetSize());
      return kNoError;
    case kPropertyParameterInfo:
      // The element carries the parameter's id here, and the check has to come before it indexes
      // mParameters.
      if (!IsParameter(element)) return kInvalidParameter;
      Store(data, mParameters[element].info);
      return kNoError;
    case kPropertyStreamFormat: {
      const AudioStreamBasicDescription format = GetStreamFormat(scope);
      if (format.channelsPerFrame == 0) return kInvalidProperty;
      Store(data, format);
      return kNoError;
    }
    case kPropertyElementCount: {
      // Channels are grouped in stereo pairs: 6 outputs make 3 elements, and scopes other than
      // input and output have none.
      const std::uint32_t count = scope == kScopeInput ? GetInputs() / 2 : scope == kScopeOutput ? GetOutputs() / 2 : 0;
      Store(data, count);
      return kNoError;
    }
    case kPropertyLatency:
      if (!global) return kInvalidProperty;
      // Samples divided by samples per second give seconds: 480 at 48000 Hz are 0.01.
      Store(data, mLatency / mStreamFormat.sampleRate);
      return kNoError;
    case kPropertySupportedNumChannels:
      if (!global) return kInvalidProperty;
      if (!mChannelInfo.Empty()) std::memcpy(data, mChannelInfo.GetData(), 2 * mChannelInfo.GetSize());
      return kNoError;
    case kPropertyMaximumFramesPerSlice:
      if (!global) return kInvalidProperty;
      Store(data, mMaximumFrames);
      return kNoError;
    case kPropertyLastRenderError:
      if (!global) return kInvalidProperty;
      Store(data, kNoError);
      return kNoError;
    case kPropertyCurrentPreset:
    case kPropertyPresentPreset: {
      if (scope != kScopeGlobal && scope != kScopeGroup) return kInvalidProperty;
      CF::String& name = CFValues::GetDefaultText();
      // The added reference is the host's to release; the shared text keeps its own.
      CF::Retain(&name);
      Store(data, AUPreset{0, &name});
      return kNoError;
    }
    case kPropertyInPlaceProcessing:
      Store(data, static_cast<std::uint32_t>(mInPlace));
      return kNoError;
    case kPropertyElementName:
      Store(data, MakeElementName(scope, element));
      return kNoError;
    case kPropertyCocoaUI:
      Store(data, MakeViewInfo());
      return kNoError;
    case kPropertyInstrumentCount:
      Store(data, std::uint32_t{0});
      return kNoError;
    case kPropertyEditorView:
      // Each read builds a new view, and Create detaches the one the unit had before, so a read
      // here closes an editor already showing.
      Store(data, &PluginView::Create(*this).GetRecord());
      return kNoError;
    default:
      // Make connection, render callback, host callbacks and the event
      // notifier are written only.
      return kInvalidProperty;
  }
}

// The scope serves the checks alone and is not passed on: a sample rate written to the input or
// the output scope sets the unit's single rate. Bytes beyond the property's size are ignored.
OSStatus AudioUnit::SetProperty(std::uint32_t id, std::uint32_t scope, std::uint32_t element, const void* data,
                                std::uint32_t size) {
  bool writable = false;
  std::uint32_t propertySize = 0;
  if (!GetPropertyInfo(id, scope, element, writable, propertySize) || !writable || !data || size < propertySize)
    return kInvalidProperty;
  return WriteProperty(id, element, data);
}

OSStatus AudioUnit::WriteProperty(std::uint32_t id, std::uint32_t element, const void* data) {
  switch (id) {
    case kPropertyClassInfo:
      return RestoreClassInfo(Load<const CF::Type*>(data));
    case kPropertySampleRate:
      UpdateSampleRate(Load<double>(data));
      return kNoError;
    case kPropertyStreamFormat: {
      const auto format = Load<AudioStreamBasicDescription>(data);
      // Only the rate is taken from the format, and anything but two channels per frame is refused
      // before the rate is touched.
      if (format.channelsPerFrame != 2) return kInvalidProperty;
      UpdateSampleRate(format.sampleRate);
      return kNoError;
    }
    case kPropertyMaximumFramesPerSlice: {
      const auto frames = Load<std::uint32_t>(data);
      // More frames used to end the host's process in the buffers' size check.
      if (frames > kLargestSlice) return kInvalidProperty;
      UpdateBufferSize(frames);
      return kNoError;
    }
    case kPropertySetRenderCallback: {
      const auto callback = Load<AURenderCallbackStruct>(data);
      if (callback.inputProc)
        mRenderInput = callback;
      else
        mRenderInput.inputProc = &AudioUnitRender_NullInput;
      PropertyChanged(kPropertySetRenderCallback, kScopeInput, element);
      return kNoError;
    }
    case kPropertyHostCallbacks: {
      mHostCallbacks = Load<HostCallbackInfo>(data);
      // ReadTransport calls both functions without testing them, so missing ones have to be
      // replaced here.
      if (!mHostCallbacks.beatAndTempoProc) mHostCallbacks.beatAndTempoProc = &BeatAndTime_Null;
      if (!mHostCallbacks.transportStateProc) mHostCallbacks.transportStateProc = &TransportState_Null;
      PropertyChanged(kPropertyHostCallbacks, kScopeGlobal, 0);
      return kNoError;
    }
    case kPropertyInPlaceProcessing:
      mInPlace = Load<std::uint32_t>(data) != 0;
      return kNoError;
    case kPropertyEventNotify:
      mEventNotify = Load<AUEventListenerNotifyProc>(data);
      return kNoError;
    default:
      // Make connection and the presets are accepted and change nothing.
      return kNoError;
  }
}

// Packs the unit's identity and the client's state into a dictionary that RestoreClassInfo can
// read back. A further entry needs a larger kClassInfoEntries, because Add refuses a seventh.
CF::Dictionary* AudioUnit::MakeClassInfo() {
  CF::Dictionary* dictionary = CFValues::MakeDictionary(kClassInfoEntries);
  try {
    CFValues::AddNumber(*dictionary, {"version", 7}, kVersion);
    CFValues::AddNumber(*dictionary, {"type", 4}, static_cast<std::int32_t>(kType));
    CFValues::AddNumber(*dictionary, {"manufacturer", 12}, static_cast<std::int32_t>(kManufacturer));
    CFValues::AddNumber(*dictionary, {"subtype", 7}, static_cast<std::int32_t>(kSubType));
    CF::String* key = CFValues::MakeString({"name", 4});
    CFValues::Add(*dictionary, *key, CFValues::GetDefaultText().head);
    // Add has retained the key, so dropping this reference leaves the dictionary as its only
    // owner.
    CF::Release(key);
    mChunk.Clear();
    GetClient().OnGetPluginChunk(mChunk);
    CF::Data* chunk = CFValues::MakeData(mChunk);
    // MakeData has copied the bytes, so the buffer can be emptied before the chunk is added.
    mChunk.Clear();
    key = CFValues::MakeString({"data", 4});
    CFValues::Add(*dictionary, *key, chunk->head);
    CF::Release(key);
    CF::Release(chunk);
  } catch (...) {
    CF::Release(dictionary);
    throw;
  }
  return dictionary;
}

// Looks only at the "data" entry; version, type and the rest are not compared. The chunk's bytes
// are read in place, from a dictionary that stays the host's.
OSStatus AudioUnit::RestoreClassInfo(const CF::Type* value) {
  const CF::Dictionary* dictionary = CFValues::AsDictionary(value);
  const CF::Data* chunk = dictionary ? CFValues::AsData(CFValues::Find(*dictionary, {"data", 4})) : nullptr;
  // A dictionary without the chunk used to reach the client as an empty one.
  if (!chunk) return kInvalidProperty;
  // The update after 36 reads every parameter: one queued before it, or by
  // the restore, used to tell the listeners of 3 first as well.
  const bool queued = IsDisplayUpdatePending();
  DropDisplayUpdate();
  mRestoringClassInfo = true;
  const bool accepted = RestoreState(CFValues::GetBytes(*chunk));
  mRestoringClassInfo = false;
  if (!accepted) {
    // After a refused state there is no new preset to announce, but an update that was waiting has
    // been dropped above and is made up for here.
    if (queued) ReportParametersChanged();
    return kInvalidPropertyValue;
  }
  PropertyChanged(kPropertyPresentPreset, kScopeGlobal, 0);
  OnUpdateDisplay();
  return kNoError;
}

// Element 0 stands for channels 1+2 and element 3 for 7+8, which gives "Input 7+8" in the input
// scope. Other scopes than input and output get the numbers without a word before them.
CF::String* AudioUnit::MakeElementName(std::uint32_t scope, std::uint32_t element) {
  CString name(GetScopeName(scope));
  char numbers[32];
  // The 64-bit factor keeps the largest element from wrapping: 4294967295 gives
  // 8589934591+8589934592. With the space that makes 22 characters, so the text fits and length
  // counts what was written.
  const int length = std::snprintf(numbers, sizeof numbers, " %llu+%llu", 2ull * element + 1, 2ull * element + 2);
  name.Append(CStringView(numbers, static_cast<unsigned int>(length)));
  return CFValues::MakeString(name.GetView());
}

// Tells the host from which file to load the view factory and under which name. The path is that
// of the loaded file containing AudioUnitFactory, or empty when dladdr finds none. The host
// receives one reference to each value.
AudioUnitCocoaViewInfo AudioUnit::MakeViewInfo() const {
  Dl_info library{};
  const bool found = dladdr(reinterpret_cast<void*>(&AudioUnitFactory), &library) != 0 && library.dli_fname;
  CF::URL* location = CFValues::MakeURL(found ? CStringView(library.dli_fname) : CStringView());
  try {
    return {location, CFValues::MakeString(kViewFactoryName)};
  } catch (...) {
    CF::Release(location);
    throw;
  }
}

// Changes a copy, so the stored format keeps its own channel count. A count of 0 is the sign by
// which ReadProperty refuses a scope without channels.
AudioStreamBasicDescription AudioUnit::GetStreamFormat(std::uint32_t scope) const noexcept {
  AudioStreamBasicDescription format = mStreamFormat;
  const bool hasChannels = (scope == kScopeInput && GetInputs()) || (scope == kScopeOutput && GetOutputs());
  format.channelsPerFrame = hasChannels ? 2 : 0;
  return format;
}

// Holds one listener for each property: while one is stored, another for the same id is not taken,
// and the answer is still kNoError.
OSStatus AudioUnit::AddPropertyListener(std::uint32_t id, AudioUnitPropertyListenerProc callback, void* user) {
  if (mListeners.Search(id) == mListeners.kNotFound) mListeners.Insert(id, PropertyListener{callback, user});
  return kNoError;
}

OSStatus AudioUnit::RemovePropertyListener(std::uint32_t id) {
  const unsigned int position = mListeners.Search(id);
  if (position != mListeners.kNotFound) mListeners.Remove(position);
  return kNoError;
}

// The listener runs inside this call and may read the property back, so callers store the new
// value first. Returns whether a listener was told.
bool AudioUnit::PropertyChanged(std::uint32_t id, std::uint32_t scope, std::uint32_t element) {
  const PropertyListener* listener = mListeners.SearchValue(id, static_cast<const PropertyListener*>(nullptr));
  if (!listener || !listener->callback) return false;
  listener->callback(listener->user, mComponentInstance, id, scope, element);
  return true;
}

// Resizes and clears the channel buffers, then renews the pointers into them, in that order
// because SetSize may move their storage. Listener and client are told last, when the pointers are
// valid again.
void AudioUnit::UpdateBufferSize(std::uint32_t frames) {
  if (frames == mMaximumFrames) return;
  mMaximumFrames = frames;
  for (Array<float>& buffer : mChannelBuffers) {
    buffer.SetSize(frames);
    buffer.Wipe();
  }
  const unsigned int pulled = std::min(GetInputs(), kPullBuffers);
  mPullBuffers.numberBuffers = pulled;
  // One channel per buffer at four bytes a sample: 512 frames make 2048 bytes.
  for (unsigned int i = 0; i < pulled; ++i)
    mPullBuffers.buffers[i] = {1, frames * 4, mChannelBuffers[i].GetData()};
  // An output uses the same channel buffer as the input of its index, so writing one overwrites
  // the other.
  for (unsigned int i = 0; i < GetOutputs(); ++i) mOutputPointers[i] = mChannelBuffers[i].GetData();
  PropertyChanged(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0);
  GetClient().OnSetBufferSize(frames);
}

void AudioUnit::UpdateSampleRate(double rate) {
  if (rate == mStreamFormat.sampleRate) return;
  // Stored before the calls below, since a listener may ask for the rate or the format while it
  // runs.
  mStreamFormat.sampleRate = rate;
  GetClient().OnSetSampleRate(static_cast<float>(rate));
  for (const std::uint32_t scope : {kScopeInput, kScopeOutput}) {
    // A scope without channels has no stream format to read, so no change is announced for it.
    if ((scope == kScopeInput ? GetInputs() : GetOutputs()) == 0) continue;
    PropertyChanged(kPropertyStreamFormat, scope, 0);
    PropertyChanged(kPropertySampleRate, scope, 0);
  }
}

}  // namespace Vantor::System
