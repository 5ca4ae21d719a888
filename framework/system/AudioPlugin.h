#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/List.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "framework/system/Window.h"

#include <bit>
#include <cstdint>

// The contract between a host layer (the standalone application's audio host,
// a plug-in wrapper) and the product. The host is an AudioPlugin, the product
// an AudioPlugin::Client; the product describes itself once per process in a
// Configuration. Every host follows one calling order:
//
//   1. once per process: a default Configuration, filled by OnConfigure;
//   2. per instance: build the host (it joins the instance list), ask
//      OnCreate for the client, retain it and hand it to the host;
//   3. the client's OnInit, before any other client operation; the
//      standalone host is still paused, so the client may restore its device,
//      buffer size, rate, channels and MIDI ports;
//   4. the client learns its layout: the standalone's OnStart reports
//      OnSetIO, OnSetBufferSize and OnSetSampleRate before the first block;
//   5. per block, on the audio thread: OnProcess;
//   6. teardown: CloseEditor, (standalone) OnStop, OnDeinit, then the host
//      drops the client and is released, leaving the instance list.

namespace Vantor::System {

/// A member of the process-wide instance list: every live host. Walk it from
/// its oldest member (begin) to reach every instance and, through GetClient,
/// every client. Main thread only.
///
/// The list does not retain its members: a host leaves it when its last
/// reference goes, so the list never keeps a closed instance alive.
class Instance : public Item<Instance, ListPolicy<false, true>, true> {
  VANTOR_OBJECT_CLASS(Instance, Object, "System::Instance")
 public:
  using InstanceList = List<Instance, ListPolicy<false, true>>;

  /// Base of every client.
  class Client : public Object {
    VANTOR_OBJECT_CLASS(Client, Object, "System::Instance::Client")
  };

  /// The process-wide instance list; empty until the first host is built.
  static InstanceList& GetList() noexcept;

 protected:
  /// Links the new host at the head of the list, behind the older hosts.
  Instance() noexcept;
};

/// The host side of the contract: one per running instance of the product.
/// Its operations run on the main thread.
class AudioPlugin : public Instance {
  VANTOR_OBJECT_CLASS(AudioPlugin, Instance, "System::AudioPlugin")
 public:
  class Client;
  class NullClient;
  struct Configuration;
  struct EventBuffer;

  /// The process-wide library object: in the application, the platform library.
  virtual Object& GetLibrary() = 0;
  /// The client this host owns; the null client until one is attached.
  virtual Client& GetClient() = 0;
  /// Asks the client for its editor window and keeps it.
  virtual void OpenEditor() = 0;
  /// Drops the editor window and tells the client.
  virtual void CloseEditor() = 0;

  /// Port names in index order: inputs when output is false, outputs when true.
  virtual Array<WString> GetMidiPorts(bool output) = 0;
  /// Opens or closes one port; an index past the last port does nothing.
  virtual void EnableMidiPort(bool output, unsigned int index, bool enable) = 0;
  virtual bool MidiPortEnabled(bool output, unsigned int index) = 0;

  virtual Array<WString> GetAudioDevices() = 0;
  /// Selects the device of that name; an unknown name changes nothing.
  virtual void SetAudioDevice(WStringView name) = 0;
  virtual WString GetAudioDevice() = 0;
  /// The block lengths in frames the device offers.
  virtual Array<unsigned int> GetBufferSizes() = 0;
  virtual void SetBufferSize(unsigned int frames) = 0;
  virtual unsigned int GetBufferSize() = 0;
  virtual Array<float> GetSampleRates() = 0;
  virtual void SetSampleRate(float rate) = 0;
  virtual float GetSampleRate() = 0;
  /// Channel names of the inputs (output false) or the outputs (true).
  virtual Array<WString> GetAudioChannels(bool output) = 0;
  /// The index must be below the channel count of that direction.
  virtual void EnableAudioChannel(bool output, unsigned int index, bool enable) = 0;
  virtual bool AudioChannelEnabled(bool output, unsigned int index) = 0;

  /// The client's latency in frames.
  virtual void ReportProcessingDelay(unsigned int frames) = 0;
  /// The client's parameter names or ranges changed.
  virtual void ReportParametersChanged() = 0;
  /// An automation gesture of the editor: Begin, any number of values, End.
  virtual void BeginAutomation(unsigned int parameter) = 0;
  virtual void Automate(unsigned int parameter, float value) = 0;
  virtual void EndAutomation(unsigned int parameter) = 0;

  // The plug-in hosts' slots; the standalone keeps these answers.

  /// The editor window took this size in points; true when a host was told.
  virtual bool OnSetSize(int /*width*/, int /*height*/) { return false; }
  /// Tells the host application to show the changed parameters; main thread,
  /// at most once per tick whatever the number of reports.
  virtual void OnUpdateDisplay() {}
  /// Holds processing for a change of layout; Resume restarts it. Plug-in
  /// hosts own their processing and do nothing.
  virtual void Pause() {}
  virtual void Resume() {}
  /// The VST host's platform code; 0 everywhere.
  virtual unsigned int GetPlatform() { return 0; }

  /// Product hook, defined by the product: fills the Configuration once per
  /// process, before the first OnCreate. It has no failure path.
  static void OnConfigure(Configuration& configuration);
  /// Product hook, defined by the product: a new client for host (count 0;
  /// the caller retains it). Sets the Configuration's input and output counts
  /// to the client's channel layout, so it takes the Configuration writable.
  static Client* OnCreate(AudioPlugin& host, Configuration& configuration);
};

/// What the product tells every host about itself; filled by OnConfigure.
/// It owns its strings and menu entries.
struct AudioPlugin::Configuration {
  /// Title, action, key equivalent.
  using MenuEntry = Tuple<WString, FnOfType<void()>, wchar_t>;

  /// The standalone's application menu, in order.
  Array<MenuEntry> menu;
  /// Plug-in hosts announce an editor.
  bool hasEditor = true;
  /// The standalone comes to the front at launch, ignoring other applications.
  bool activateOnLaunch = true;
  /// Unique identifier reported to plug-in hosts.
  std::uint32_t pluginID = 0;
  CString vendorName;
  CString productName;
  /// Plug-in hosts list the product as an instrument.
  bool isInstrument = false;
  /// Channel counts reported to plug-in hosts.
  std::uint8_t inputs = 2;
  std::uint8_t outputs = 2;
  /// Number of host-automatable parameters.
  std::uint16_t parameterCount = 0;
};

/// The transport state and events of one block. It does not own the events:
/// they live in the host's event banks or in the client's own storage.
///
/// Event word, 64 bits:
///
///   bits    MIDI event                          parameter event
///   0       0                                   1
///   1-14    sample offset within the block (0 to 16383)
///   15      0
///   16-31   source port index (standalone)      parameter index
///   32-63   status byte in 32-39, first data    the value's float bits
///           byte in 40-47, second in 48-55
struct AudioPlugin::EventBuffer {
  static constexpr std::uint64_t kKindParameter = 1;
  static constexpr unsigned int kMaxOffset = 16383;

  static constexpr std::uint64_t MakeMidiEvent(unsigned int offset, unsigned int port, std::uint32_t bytes) noexcept {
    return static_cast<std::uint64_t>(bytes) << 32 | Low(offset, port);
  }
  static constexpr std::uint64_t MakeMidiEvent(unsigned int offset, unsigned int port, unsigned char status,
                                               unsigned char first, unsigned char second) noexcept {
    return MakeMidiEvent(offset, port, status | first << 8 | static_cast<std::uint32_t>(second) << 16);
  }
  static constexpr std::uint64_t MakeParameterEvent(unsigned int offset, unsigned int index, float value) noexcept {
    return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value)) << 32 | Low(offset, index) | kKindParameter;
  }

  static constexpr bool IsParameter(std::uint64_t event) noexcept { return (event & kKindParameter) != 0; }
  static constexpr unsigned int GetOffset(std::uint64_t event) noexcept { return (event >> 1) & kMaxOffset; }
  /// The source port of a MIDI event, the parameter of a parameter event.
  static constexpr unsigned int GetIndex(std::uint64_t event) noexcept { return (event >> 16) & 0xFFFFu; }
  /// The MIDI bytes, status in the lowest byte.
  static constexpr std::uint32_t GetMidiBytes(std::uint64_t event) noexcept {
    return static_cast<std::uint32_t>(event >> 32);
  }
  static constexpr float GetValue(std::uint64_t event) noexcept {
    return std::bit_cast<float>(static_cast<std::uint32_t>(event >> 32));
  }

  /// The host's transport is running.
  bool playing = false;
  /// Host tempo divided by 60.
  double beatsPerSecond = 2.0;
  /// Host song position in quarter notes.
  double position = 0;
  const std::uint64_t* events = nullptr;
  unsigned int count = 0;

 private:
  /// Offsets past the largest are clamped rather than spilling into bit 15.
  static constexpr std::uint64_t Low(unsigned int offset, unsigned int index) noexcept {
    return static_cast<std::uint64_t>(index & 0xFFFFu) << 16 | (offset < kMaxOffset ? offset : kMaxOffset) << 1;
  }
};

/// The product side of the contract, one per host. The host calls OnProcess
/// on its audio thread and everything else on the main thread.
class AudioPlugin::Client : public Instance::Client {
  VANTOR_OBJECT_CLASS(Client, Instance::Client, "System::AudioPlugin::Client")
 public:
  /// First call after creation.
  virtual void OnInit() = 0;
  /// Last call before the client is released.
  virtual void OnDeinit() = 0;
  /// Creates the editor window; the null window when there is none.
  virtual Reference<Window> OnOpenEditor() = 0;
  /// The editor window has been dropped.
  virtual void OnCloseEditor() = 0;
  /// Writes the whole state.
  virtual void OnGetPluginChunk(Array<unsigned char>& chunk) = 0;
  /// Restores a whole state; false when it was refused, which leaves the
  /// state the client had whole.
  virtual bool OnSetPluginChunk(ArrayViewOfType<const unsigned char> chunk) = 0;
  /// Number of input and output channel pointers OnProcess will get.
  virtual void OnSetIO(unsigned int inputs, unsigned int outputs) = 0;
  /// Largest block length in frames.
  virtual void OnSetBufferSize(unsigned int frames) = 0;
  virtual void OnSetSampleRate(float rate) = 0;
  /// Display name of a host parameter.
  virtual void OnGetParameterInfo(unsigned int index, CString& name) const = 0;
  virtual float OnGetParameterValue(unsigned int index) const = 0;
  virtual void OnSetParameterValue(unsigned int index, float value) = 0;
  /// Processes one block; audio thread: no allocation, no lock, no system
  /// call. The pointer arrays hold as many channels as the last OnSetIO
  /// announced, each with at least frames floats. The client may point output
  /// at events of its own; the standalone host discards them.
  virtual void OnProcess(unsigned int frames, const EventBuffer& input, EventBuffer& output, const float* const* inputs,
                         float* const* outputs) noexcept = 0;
  /// Hosts take the parameter count from the Configuration instead.
  virtual unsigned int OnGetNumParameters() const { return 0; }
};

/// A client whose every operation does nothing: the shared null client is
/// one; a client that hears only a few calls derives from it.
class AudioPlugin::NullClient : public AudioPlugin::Client {
 public:
  constexpr NullClient() noexcept = default;

  void OnInit() override {}
  void OnDeinit() override {}
  Reference<Window> OnOpenEditor() override { return Reference<Window>(); }
  void OnCloseEditor() override {}
  void OnGetPluginChunk(Array<unsigned char>&) override {}
  bool OnSetPluginChunk(ArrayViewOfType<const unsigned char>) override { return true; }
  void OnSetIO(unsigned int, unsigned int) override {}
  void OnSetBufferSize(unsigned int) override {}
  void OnSetSampleRate(float) override {}
  void OnGetParameterInfo(unsigned int, CString&) const override {}
  float OnGetParameterValue(unsigned int) const override { return 0; }
  void OnSetParameterValue(unsigned int, float) override {}
  void OnProcess(unsigned int, const EventBuffer&, EventBuffer&, const float* const*, float* const*) noexcept override {
  }
};

/// Room for the name of the application hosting the product, terminator included.
inline constexpr unsigned int kPluginHostSize = 256;
/// The name of the application hosting the product; empty in the standalone.
/// A plug-in wrapper sets it (SetPluginHost) when it learns the host's name.
extern char kPluginHost[kPluginHostSize];
/// Stores name in kPluginHost, cut to fit.
void SetPluginHost(CStringView name) noexcept;

}  // namespace Vantor::System

namespace Vantor::Detail {
/// The client a host holds before one is attached: it does nothing.
template <>
System::AudioPlugin::Client* NullInstance<System::AudioPlugin::Client>::instance;
}  // namespace Vantor::Detail
