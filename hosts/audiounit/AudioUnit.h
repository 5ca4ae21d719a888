#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/EventBanks.h"
#include "hosts/audiounit/AU.h"
#include "hosts/audiounit/AudioUnitInterface.h"
#include "hosts/common/AudioPluginImplementation.h"

#include <cstdint>

namespace Vantor::System {

class PluginView;

/// One opened Audio Unit (a music device) of the product: the AudioPlugin of
/// that instance, and what the host's selectors reach. The factory's Open
/// builds it in the host's block, the Component Manager's open on the heap;
/// either close ends it.
///
/// Threads: Render and the MIDI selector on the host's render thread, the
/// parameter selectors on any thread, everything else on the main thread.
/// MIDI and parameter changes off the main thread reach the client through
/// the lock-free event banks as events of the next render.
///
/// Where the host's arguments name what the unit does not offer (a parameter
/// id at or above the count, an output bus past the last, a scope above 5),
/// the unit answers with the interface's error and changes nothing.
class AudioUnit final : public Common::AudioPluginImplementation {
  VANTOR_OBJECT_CLASS(AudioUnit, AudioPluginImplementation, "System::AudioUnit")
 public:
  using OSStatus = AudioUnitV2::OSStatus;
  using Instance = AudioUnitV2::ComponentInstance;

  /// The unit's identity, also in its class-info dictionary.
  static constexpr std::uint32_t kType = AudioUnitV2::FourCC("aumu");
  static constexpr std::uint32_t kSubType = AudioUnitV2::FourCC("kerf");
  static constexpr std::uint32_t kManufacturer = AudioUnitV2::FourCC("ORV_");
  static constexpr std::int32_t kVersion = 1;
  /// The maximum frames after construction.
  static constexpr std::uint32_t kDefaultMaximumFrames = 1024;
  static constexpr double kDefaultSampleRate = 44100;
  /// Input channels the pull buffer list has room for.
  static constexpr unsigned int kPullBuffers = 8;
  /// The most frames a slice may have: a buffer's byte size is 32 bits.
  static constexpr std::uint32_t kLargestSlice = 0xFFFFFFFFu / sizeof(float);
  /// A parameter record's key while it has no name: the empty key.
  static constexpr std::uint32_t kEmptyKey = 5381;

  /// One parameter: the published record, its key and its value.
  struct Parameter {
    AudioUnitV2::AudioUnitParameterInfo info;
    std::uint32_t key;
    float value;
  };

  struct PropertyListener {
    AudioUnitV2::AudioUnitPropertyListenerProc callback;
    void* user;
  };

  /// Builds the unit for the host's instance: asks the product for its
  /// client (OnCreate), initialises it, tells it its channels, 1024 frames
  /// and 44100 Hz, then reads the parameters (OnUpdateDisplay). A failure
  /// throws with everything built so far undone.
  AudioUnit(Instance instance, AU& process);
  /// Closes the editor still shown, then releases the client.
  ~AudioUnit() override;

  // AudioPlugin (AudioUnit.cpp).

  Object& GetLibrary() override { return mProcess->GetLibrary(); }
  /// Opens or closes the editor in the current container; without one
  /// nothing happens.
  void OpenEditor() override;
  void CloseEditor() override;
  unsigned int GetBufferSize() override { return mMaximumFrames; }
  float GetSampleRate() override { return static_cast<float>(mStreamFormat.sampleRate); }
  /// As many unnamed channels as the unit has in that direction.
  Array<WString> GetAudioChannels(bool output) override;
  /// The container takes the editor's new size, keeping its origin; true.
  bool OnSetSize(int width, int height) override;
  /// The latency becomes frames; the host hears of property 12.
  void ReportProcessingDelay(unsigned int frames) override;
  void BeginAutomation(unsigned int parameter) override;
  /// Stores the value first, so that the host reads it when told.
  void Automate(unsigned int parameter, float value) override;
  void EndAutomation(unsigned int parameter) override;
  /// Reads every parameter's name and value from the client and tells the
  /// host of property 3.
  void OnUpdateDisplay() override;
  /// Queues the update as every wrapper does, except while a class info is
  /// restored: that tells the host of property 3 itself, after 36.
  void ReportParametersChanged() override;

  // Properties (AudioUnitProperties.cpp).

  /// Whether the property exists in that scope and element, with its size
  /// and writability.
  bool GetPropertyInfo(std::uint32_t id, std::uint32_t scope, std::uint32_t element, bool& writable,
                       std::uint32_t& size);
  /// size in: the room at data; out: the bytes written.
  OSStatus GetProperty(std::uint32_t id, std::uint32_t scope, std::uint32_t element, void* data,
                       std::uint32_t& size);
  OSStatus SetProperty(std::uint32_t id, std::uint32_t scope, std::uint32_t element, const void* data,
                       std::uint32_t size);
  /// The first listener of an id stays.
  OSStatus AddPropertyListener(std::uint32_t id, AudioUnitV2::AudioUnitPropertyListenerProc callback, void* user);
  /// Removes the listener of id, whatever callback and data are named.
  OSStatus RemovePropertyListener(std::uint32_t id);
  /// Calls the listener of id; whether there was one.
  bool PropertyChanged(std::uint32_t id, std::uint32_t scope, std::uint32_t element);

  /// New maximum frames (at most kLargestSlice): the buffers resized and
  /// cleared, the host and the client told; the same one changes nothing.
  /// Main thread, never during a render.
  void UpdateBufferSize(std::uint32_t frames);
  /// A new rate: the client and the listeners of 8 and 2 (input scope when
  /// there are inputs, then output scope when there are outputs) told.
  void UpdateSampleRate(double rate);

  // Rendering, MIDI and parameters (AudioUnitRender.cpp).

  /// Runs the client once per time stamp and serves output bus from the
  /// result. Render thread: no allocation, no lock.
  OSStatus Render(AudioUnitV2::AudioUnitRenderActionFlags* actionFlags, const AudioUnitV2::AudioTimeStamp& timeStamp,
                  std::uint32_t bus, std::uint32_t frames, AudioUnitV2::AudioBufferList& buffers) noexcept;
  /// The next render processes even a repeated time stamp.
  void Reset() noexcept { mLastSampleTime = -1.0; }
  /// One MIDI event for the next render; a full bank drops it. Any thread.
  OSStatus MidiEvent(std::uint32_t status, std::uint32_t data1, std::uint32_t data2, std::uint32_t offset) noexcept;
  OSStatus GetParameter(std::uint32_t id, float& value) const noexcept;
  /// Stored at once; the client hears of it at once on the main thread, in
  /// the next render elsewhere.
  OSStatus SetParameter(std::uint32_t id, float value, std::uint32_t offset);
  /// Immediate events as SetParameter, ramped ones skipped.
  OSStatus ScheduleParameters(const AudioUnitV2::AudioUnitParameterEvent* events, std::uint32_t count);

  // Editor (PluginView).

  PluginView* GetPluginView() const noexcept { return mPluginView; }
  void SetPluginView(PluginView* view) noexcept { mPluginView = view; }
  /// The client's editor window, made while the unit is st_plugin.
  Reference<Window> CreateEditor() { return CreateEditorWindow(); }
  /// Clears the host view: the container, not the host, holds the editor.
  void ClearHostView() noexcept { SetHostView(0); }
  /// The current container's window, which the editor window is made in.
  std::uintptr_t GetEditorParent() const noexcept override;

  // What the tests look at.

  Instance GetComponentInstance() const noexcept { return mComponentInstance; }
  std::uint32_t GetMaximumFrames() const noexcept { return mMaximumFrames; }
  std::uint32_t GetLatency() const noexcept { return mLatency; }
  const Parameter& GetParameterRecord(std::uint32_t id) const noexcept { return mParameters[id]; }
  std::uint32_t GetParameterCount() const noexcept { return mParameters.GetSize(); }
  const float* GetChannelBuffer(unsigned int channel) const noexcept { return mChannelBuffers[channel].GetData(); }
  unsigned int GetDroppedEventCount() const noexcept { return mBanks.GetDroppedCount(); }
  unsigned int GetInputs() const noexcept { return mInputPointers.GetSize(); }
  unsigned int GetOutputs() const noexcept { return mOutputPointers.GetSize(); }

  // The null forms of the host's callbacks, until it sets its own.

  static OSStatus BeatAndTime_Null(void* user, double* beat, double* tempo);
  static OSStatus TransportState_Null(void* user, std::uint8_t* playing, std::uint8_t* changed, double* sample,
                                      std::uint8_t* cycling, double* cycleStart, double* cycleEnd);
  static OSStatus AudioUnitRender_NullInput(void* user, std::uint32_t* actionFlags,
                                            const AudioUnitV2::AudioTimeStamp* timeStamp, std::uint32_t bus,
                                            std::uint32_t frames, AudioUnitV2::AudioBufferList* buffers);

 private:
  bool IsParameter(std::uint32_t id) const noexcept { return id < mParameters.GetSize(); }
  /// One event for the host's listeners, if it installed AUEventListenerNotify.
  void Notify(AudioUnitV2::EventType type, unsigned int parameter) const;

  // Properties (AudioUnitProperties.cpp).
  OSStatus ReadProperty(std::uint32_t id, std::uint32_t scope, std::uint32_t element, void* data);
  OSStatus WriteProperty(std::uint32_t id, std::uint32_t element, const void* data);
  /// The class-info dictionary, the caller's.
  AudioUnitV2::CF::Dictionary* MakeClassInfo();
  /// The dictionary's chunk to the client; a dictionary without one, or a
  /// chunk the client refuses, changes nothing and tells nobody.
  OSStatus RestoreClassInfo(const AudioUnitV2::CF::Type* value);
  /// "<scope name> <2e + 1>+<2e + 2>", the caller's.
  static AudioUnitV2::CF::String* MakeElementName(std::uint32_t scope, std::uint32_t element);
  AudioUnitV2::AudioUnitCocoaViewInfo MakeViewInfo() const;
  /// Stream format of a scope, with its channels (0 where it has none).
  AudioUnitV2::AudioStreamBasicDescription GetStreamFormat(std::uint32_t scope) const noexcept;

  // Rendering (AudioUnitRender.cpp).
  /// Transport and tempo from the host's callbacks into the block's view.
  void ReadTransport() noexcept;
  /// Pulls the input channels through the render input; its answer.
  OSStatus PullInput(const AudioUnitV2::AudioTimeStamp& timeStamp, std::uint32_t bus, std::uint32_t frames,
                     AudioUnitV2::AudioBufferList& buffers) noexcept;
  /// Copies or lends channels 2 bus and 2 bus + 1 to the host's buffers.
  void ServeBus(std::uint32_t bus, std::uint32_t frames, AudioUnitV2::AudioBufferList& buffers) noexcept;

  Reference<AU> mProcess;
  Instance mComponentInstance;
  std::uint32_t mLatency = 0;
  Array<std::uint32_t> mParameterIDs;
  Array<Parameter> mParameters;
  AudioUnitV2::HostCallbackInfo mHostCallbacks{nullptr, &BeatAndTime_Null, nullptr, &TransportState_Null};
  Sequence<std::uint32_t, PropertyListener, StandardCompare, true> mListeners;
  AudioUnitV2::AURenderCallbackStruct mRenderInput{&AudioUnitRender_NullInput, nullptr};
  bool mInPlace = false;
  /// While RestoreClassInfo hands the client its chunk.
  bool mRestoringClassInfo = false;
  AudioUnitV2::AudioBufferListOf<kPullBuffers> mPullBuffers{};
  AudioUnitV2::AudioStreamBasicDescription mStreamFormat{
      kDefaultSampleRate, AudioUnitV2::kFormatLinearPCM, AudioUnitV2::kFormatFlagsFloatPackedPlanar, 4, 1, 4, 2, 32,
      0};
  std::uint32_t mMaximumFrames = 0;
  /// Pairs of (inputs, outputs) the unit supports.
  Array<std::int16_t> mChannelInfo;
  Array<Array<float>> mChannelBuffers;
  Array<const float*> mInputPointers;
  Array<float*> mOutputPointers;
  EventBanks mBanks;
  EventBuffer mBlockEvents;
  double mLastSampleTime = -1.0;
  Array<unsigned char> mChunk;
  PluginView* mPluginView = nullptr;
  /// The host's AUEventListenerNotify, or null.
  AudioUnitV2::AUEventListenerNotifyProc mEventNotify = nullptr;
};

}  // namespace Vantor::System
