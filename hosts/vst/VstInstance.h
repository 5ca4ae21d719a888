#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/EventBanks.h"
#include "framework/system/Window.h"
#include "hosts/common/AudioPluginImplementation.h"
#include "hosts/vst/VstInterface.h"

#include <cstdint>

namespace Vantor::System::Common {

/// One VST 2.4 instance of the product: the effect record a host drives and
/// the AudioPlugin through which the product's client talks back to it.
/// VSTPluginMain makes one per call (Create); the host ends it with effClose.
///
/// Threads: the dispatcher runs on whatever thread the host calls it, the
/// product's calls come on the main thread, ProcessReplacing and the
/// dispatcher's event intake on the host's audio thread, SetParameter from
/// any thread. Parameter changes off the main thread and MIDI from the host
/// go through the lock-free event banks into the next block.
class VstInstance final : public AudioPluginImplementation {
  VANTOR_OBJECT_CLASS(VstInstance, AudioPluginImplementation, "System::Common::VstInstance")
 public:
  /// MIDI events the host gets per audioMaster call; more go in further calls.
  static constexpr unsigned int kOutputEvents = 64;
  /// The editor rectangle before the product sizes its editor.
  static constexpr std::int16_t kDefaultEditorSize = 256;
  static constexpr std::int32_t kVersion = 1;
  static constexpr std::intptr_t kVendorVersion = 1000;
  static constexpr std::intptr_t kVstVersion = 2400;

  /// A new instance for host in one block of the C heap, its effect record
  /// filled with the fixed values; null, with nothing made, when the host's
  /// version call answers 0. library is the platform library, configuration
  /// the process's, both outliving the instance. Start it next.
  static Vst::AEffect* Create(Vst::HostCallback host, Object& library, Configuration& configuration);
  /// Ends the instance and frees its block: effClose, or a Start that threw.
  static void Destroy(Vst::AEffect* effect) noexcept;
  static VstInstance& Get(Vst::AEffect* effect) noexcept { return *static_cast<VstInstance*>(effect->object); }

  /// Makes the client through OnCreate, initialises it, tells it its
  /// channels and completes the effect record.
  void Start();

  /// The effect record's flags for a product: has editor, can replace,
  /// program chunks, is synth.
  static std::int32_t GetFlags(const Configuration& configuration) noexcept;

  Object& GetLibrary() override { return *mLibrary; }
  /// Opens the editor into the host's window; without one (the host has not
  /// opened the editor) it closes the editor instead.
  void OpenEditor() override;
  void CloseEditor() override;
  unsigned int GetBufferSize() override { return mBlockSize; }
  float GetSampleRate() override { return mSampleRate; }
  /// As many unnamed channels as the Configuration has in that direction.
  Array<WString> GetAudioChannels(bool output) override;
  void ReportProcessingDelay(unsigned int frames) override;
  void BeginAutomation(unsigned int parameter) override;
  /// Reaches the host only inside a gesture.
  void Automate(unsigned int parameter, float value) override;
  void EndAutomation(unsigned int parameter) override;
  /// Tells the host the editor's new size; answers true.
  bool OnSetSize(int width, int height) override;
  /// Asks the host to show the parameters again; held back during a gesture
  /// until the last one ends, and only while an editor is open.
  void OnUpdateDisplay() override;
  unsigned int GetPlatform() override { return 0; }
  /// The block is the host's: only effClose ends the instance.
  void OnDelete() const override {}

  // The effect record's callbacks.

  static std::intptr_t Dispatcher(Vst::AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                  void* pointer, float option);
  /// One block. Audio thread: no allocation, no lock.
  static void ProcessReplacing(Vst::AEffect* effect, float** inputs, float** outputs, std::int32_t frames) noexcept;
  /// On the main thread at once, elsewhere as an event of the next block; an
  /// index outside the parameters is ignored.
  static void SetParameter(Vst::AEffect* effect, std::int32_t index, float value);
  /// 0 for an index outside the parameters.
  static float GetParameter(Vst::AEffect* effect, std::int32_t index);

  Vst::AEffect& GetEffect() noexcept { return mEffect; }
  const Vst::ERect& GetEditorRect() const noexcept { return mEditorRect; }
  bool HasEditorWindow() const noexcept { return mEditor != Detail::NullOf<Window>(); }
  /// Open automation gestures.
  unsigned int GetAutomationNesting() const noexcept { return mAutomationNesting; }
  unsigned int GetDroppedEventCount() const noexcept { return mBanks.GetDroppedCount(); }

 private:
  VstInstance(Vst::HostCallback host, Object& library, Configuration& configuration) noexcept;
  /// Closes an editor still open, as the host's effEditClose would, then
  /// releases the client and the chunk.
  ~VstInstance() override;

  std::intptr_t CallHost(Vst::HostOpcode opcode, std::int32_t index = 0, std::intptr_t value = 0,
                         void* pointer = nullptr, float option = 0) const {
    return mHost(const_cast<Vst::AEffect*>(&mEffect), opcode, index, value, pointer, option);
  }
  bool IsParameter(std::int32_t index) const noexcept { return index >= 0 && index < mEffect.numParams; }

  // The dispatcher's work (VstDispatcher.cpp).
  std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* pointer, float option);
  std::intptr_t OpenHostEditor(void* parent);
  void GetParameterDisplay(std::int32_t index, char* text);
  void GetParameterName(std::int32_t index, char* text);
  std::intptr_t GetParameterProperties(std::int32_t index, Vst::VstParameterProperties& properties);
  std::intptr_t GetChunk(void** bytes);
  /// Appends the MIDI events of a host's list to the bank being written.
  /// Audio thread.
  void ReceiveEvents(const Vst::VstEvents& events) noexcept;

  // The audio path (VstProcessing.cpp).
  /// Transport of the host's time request; the contract's defaults when the
  /// host gives none. Audio thread.
  void ReadTime(EventBuffer& block) const noexcept;
  /// Hands the client's output events to the host in lists of kOutputEvents.
  /// Audio thread.
  void SendEvents(const EventBuffer& output) noexcept;

  Vst::HostCallback mHost;
  Vst::AEffect mEffect{};
  Reference<Object> mLibrary;
  Configuration& mConfiguration;
  std::uint16_t mAutomationNesting = 0;
  /// A display update was asked for during a gesture; the last End sends it.
  bool mDisplayUpdateHeld = false;
  unsigned int mBlockSize = 0;
  float mSampleRate = 1;
  /// The client's state as the host last asked for it; valid until it asks again.
  Array<unsigned char> mChunk;
  Vst::ERect mEditorRect{0, 0, kDefaultEditorSize, kDefaultEditorSize};
  Reference<Window> mEditor;
  EventBanks mBanks;
  EventBuffer mBlockEvents;
  /// The MIDI output block: the list with its pointers at mOutputEvents.
  Vst::VstEventsOf<kOutputEvents> mOutputList{};
  Vst::VstMidiEvent mOutputEvents[kOutputEvents]{};
};

}  // namespace Vantor::System::Common
