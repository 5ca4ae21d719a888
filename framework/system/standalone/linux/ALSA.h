#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/EventBanks.h"
#include "framework/system/Listener.h"
#include "framework/system/standalone/Standalone.h"
#include "framework/system/standalone/linux/MidiFilePlayer.h"
#include "framework/system/standalone/linux/MidiSystem.h"
#include "framework/system/standalone/linux/PcmDevice.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Vantor::System::Linux {

class App;
class AlsaSequencer;
class VirtualMidi;

/// The standalone application's host: the contract's host over one ALSA PCM
/// device (or the virtual device) and the MIDI ports of the ALSA sequencer
/// (and the virtual MIDI endpoints). Build it on the main thread with the
/// platform library, attach the client (SetClient), let the client's OnInit
/// restore its choices, then OnStart; OnStop before the client's OnDeinit.
///
/// The device list holds the PCM devices ALSA lists and, last, the virtual
/// device, whose clock thread runs the client at the chosen rate and size.
/// The virtual device stands in wherever no ALSA device opens: when the
/// chosen one cannot be probed or started, and when OnStart finds no device
/// chosen and "default" does not open either.
///
/// Every change of device, size, rate, channel or MIDI port happens inside a
/// Pause and Resume of its own, which nest: the outermost Pause waits until
/// the audio thread has left its block and stops the device; the outermost
/// Resume rebuilds the buffers, reports a changed layout to the client
/// (OnSetIO, OnSetBufferSize, OnSetSampleRate) and starts the device again.
/// Every wait there is bounded. A device whose thread cannot be stopped is
/// kept alive and the host stays silent from then on rather than rebuild
/// memory that thread may still use.
///
/// Threads: the main thread runs every operation; the device's I/O thread
/// runs ProcessAudioCallback; MIDI threads (the sequencer's reader, whoever
/// feeds a virtual source) write the event banks, which the next block
/// delivers.
class ALSA final : public Common::Standalone<AudioPlugin>, private PcmClient, private MidiReader {
  VANTOR_OBJECT_CLASS(ALSA, AudioPlugin, "System::Linux::ALSA")
 public:
  struct AudioDevice {
    WString name;
    /// Its position in the device list, from 1; 0 means none.
    std::uint32_t id;
  };

  struct Channel {
    std::uint32_t deviceID;
    /// The device name, a space and the channel's number within its direction.
    WString name;
    bool enabled = false;
    /// The samples it reads or writes: its own buffer, the silence (a
    /// disabled output) or none (a disabled input).
    float* buffer = nullptr;
  };

  struct MidiPort {
    /// Position in the host's list of ports of that direction.
    std::uint16_t index;
    std::uint32_t endpoint;
    /// The MIDI system the endpoint belongs to.
    MidiSystem* system;
    /// The open connection; 0 when the port is closed.
    std::uint32_t port;
  };

  using Port = Tuple<WString, MidiPort>;

  struct Options {
    /// The virtual device's layout: one input and one output buffer.
    unsigned int virtualInputs = 2;
    unsigned int virtualOutputs = 2;
    /// Where the virtual device writes what it plays; when empty, the path
    /// in the environment variable KERF_AUDIO_CAPTURE, if set.
    WString capturePath;
    /// False: the virtual device has no clock and runs a period only when
    /// asked (VirtualPcm::RunCycle), for tests and benchmarks.
    bool clocked = true;
    /// The virtual device's inputs carry a signal telling channels apart.
    bool testSignal = false;
  };

  static constexpr wchar_t kVirtualDeviceName[] = L"Virtual Device";
  static constexpr wchar_t kNoDevice[] = L"No Device";
  static constexpr unsigned int kDefaultBufferSize = 512;
  static constexpr float kDefaultSampleRate = 44100;
  /// Offered buffer sizes: powers of two from kMinBufferSize to kMaxBufferSize.
  static constexpr unsigned int kMinBufferSize = 64;
  static constexpr unsigned int kMaxBufferSize = 2048;
  /// The clock looks for new MIDI ports every this many ticks (0.8 s).
  static constexpr unsigned int kClockPeriod = 32;
  /// Names of MIDI endpoints keep at most this many bytes of each part.
  static constexpr unsigned int kMaxMidiString = 128;

  /// Channel copy routines: device buffer, its channel count (stride), the
  /// first of the consecutive channels it serves, how many, and the frame
  /// count. Null input channels (disabled) are skipped.
  using ProcessInput = void (*)(const float* buffer, unsigned int stride, float* const* channels, unsigned int count,
                                unsigned int frames) noexcept;
  using ProcessOutput = void (*)(float* buffer, unsigned int stride, const float* const* channels, unsigned int count,
                                 unsigned int frames) noexcept;
  /// By channel count capped at 3: none, mono, stereo, any.
  static const std::array<ProcessInput, 4> st_process_inputs;
  /// By channel count capped at 17: none, mono, stereo, 3 to 16 each, any.
  static const std::array<ProcessOutput, 18> st_process_outputs;

  explicit ALSA(App& app);
  ALSA(App& app, Options options);
  ~ALSA() override;

  Array<WString> GetMidiPorts(bool output) override;
  void EnableMidiPort(bool output, unsigned int index, bool enable) override;
  bool MidiPortEnabled(bool output, unsigned int index) override;

  Array<WString> GetAudioDevices() override;
  void SetAudioDevice(WStringView name) override;
  WString GetAudioDevice() override { return mDeviceName; }
  Array<unsigned int> GetBufferSizes() override { return mBufferSizes; }
  void SetBufferSize(unsigned int frames) override;
  unsigned int GetBufferSize() override { return mBufferSize; }
  Array<float> GetSampleRates() override { return mSampleRates; }
  void SetSampleRate(float rate) override;
  float GetSampleRate() override { return mSampleRate; }
  Array<WString> GetAudioChannels(bool output) override;
  void EnableAudioChannel(bool output, unsigned int index, bool enable) override;
  bool AudioChannelEnabled(bool output, unsigned int index) override;

  /// Runs the clock once, picks a device when none is chosen, and resumes.
  void OnStart() override;
  void OnStop() override { Pause(); }

  void Pause() override;
  void Resume() override;
  bool IsPaused() const noexcept { return mPauseCount.load() != 0; }

  /// The tick listener: every kClockPeriod-th call, starting with the first,
  /// rebuilds the MIDI port lists when the number of endpoints changed,
  /// reopens the ports that are still there by name and tells the
  /// device-change listeners.
  void OnClock();

  /// The virtual MIDI endpoints, listed behind the sequencer's.
  VirtualMidi& GetVirtualMidi() noexcept { return *mVirtualMidi; }
  /// The device running, or the null device while stopped.
  PcmDevice& GetActiveDevice() noexcept { return *mActive; }
  /// Events that found no room in their block's bank.
  unsigned int GetDroppedEventCount() const noexcept { return mBanks.GetDroppedCount(); }

  // The rules by which a device's offer becomes the host's.

  /// One float per range whose minimum is exactly a rate of st_samplerates,
  /// in range order; {44100} when none is.
  static Array<float> OfferSampleRates(ArrayViewOfType<const PcmDevice::Range> ranges);
  /// current when offered, else 44100 when offered, else the last offered.
  static float ChooseSampleRate(float current, const Array<float>& offered) noexcept;
  /// Powers of two from the one at or above the rounded minimum (at least
  /// kMinBufferSize) to the rounded maximum (at most kMaxBufferSize); {512}
  /// when that leaves none.
  static Array<unsigned int> OfferBufferSizes(PcmDevice::Range frames);
  /// current when offered, else 512 when offered, else the last offered.
  static unsigned int ChooseBufferSize(unsigned int current, const Array<unsigned int>& offered) noexcept;

  /// The events of one MIDI packet, each handed to sink as an event word
  /// with offset 0 and port in bits 16 to 31. A channel message's status
  /// fixes the message length n; the packet is then read as whole n-byte
  /// messages and leftover bytes are ignored. Clock, tick, start, continue
  /// and stop are one event each; any other first byte drops the packet.
  template <class Sink>
  static void DecodeMidiPacket(ArrayViewOfType<const unsigned char> packet, std::uint16_t port, Sink&& sink);

  /// model and a space, or "Port <index> " without a model; then the name.
  static WString GetMidiPortName(MidiSystem& system, std::uint32_t endpoint, unsigned int index);

 private:
  /// Pause waits for the audio thread to leave its block kBusyPolls times
  /// kBusyPollMilliseconds at most.
  static constexpr unsigned int kBusyPolls = 2000;
  static constexpr unsigned int kBusyPollMilliseconds = 1;
  /// The rates a device may offer, in the order they are listed.
  static constexpr float st_samplerates[5] = {44100, 48000, 88200, 96000, 192000};
  /// The port the MIDI file's events carry: the first, which every event filter of the client hears.
  static constexpr std::uint16_t kFilePort = 0;
  /// MIDI message length by the high nibble of the status byte; 0 where the
  /// byte starts no channel message.
  static constexpr std::uint32_t kMidiTypeToSize[16] = {0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 2, 2, 3, 0};

  /// What the audio thread uses, built by UpdateBuffers while paused.
  struct Route {
    AudioPlugin::Client* client = nullptr;
    unsigned int frames = 0;
    float sampleRate = kDefaultSampleRate;
    Array<float> silence;
    Array<Array<float>> inputBuffers;
    Array<Array<float>> outputBuffers;
    /// Per device channel: its buffer, null for a disabled input.
    Array<float*> inputs;
    /// Per device channel: its buffer, or the silence.
    Array<const float*> outputs;
    /// What OnProcess gets: the enabled channels' buffers.
    Array<float*> activeInputs;
    Array<float*> activeOutputs;
  };

  bool OnCycle(const PcmCycle& cycle) noexcept override { return ProcessAudioCallback(cycle); }
  void OnMidiPacket(std::uint16_t port, ArrayViewOfType<const unsigned char> packet) noexcept override {
    ProcessMidiInCallback(port, packet);
  }

  /// Audio thread: one device period.
  bool ProcessAudioCallback(const PcmCycle& cycle) noexcept;
  /// Audio thread: the block's events from the banks followed by the MIDI
  /// file's events due in its frames, in the host's own array. No
  /// allocation, no lock, no system call.
  ArrayViewOfType<const std::uint64_t> MergeFileEvents(ArrayViewOfType<const std::uint64_t> events,
                                                       unsigned int frames, float rate) noexcept;
  /// MIDI thread: the packet's events into the banks.
  void ProcessMidiInCallback(std::uint16_t port, ArrayViewOfType<const unsigned char> packet) noexcept;

  static void OnClockTick(void* self) { static_cast<ALSA*>(self)->OnClock(); }

  /// Makes device current (steps 3 to 7 of choosing a device); paused.
  void Select(const AudioDevice& device);
  Reference<PcmDevice> CreateDevice(const AudioDevice& device);
  Reference<PcmDevice> CreateVirtualDevice(Array<unsigned int> inputs, Array<unsigned int> outputs);
  void RebuildChannels(bool output);
  void UpdateBuffers();
  void ReportLayout();
  void StartDevice();
  /// Waits for the audio thread to leave its block and stops the device.
  void StopDevice();

  unsigned int CountMidiEndpoints(bool output);
  void RebuildMidiPorts(bool output);
  void OpenMidiPort(bool output, Port& port);
  void CloseMidiPort(Port& port);

  Options mOptions;
  Common::Signal& mDevicesChanged;
  Reference<Common::Callback, false> mClockListener;
  Array<AudioDevice> mDevices;
  WString mDeviceName;
  std::uint32_t mDeviceID = 0;
  Array<Channel> mInputs;
  Array<Channel> mOutputs;
  Array<unsigned int> mBufferSizes;
  Array<float> mSampleRates;
  unsigned int mBufferSize = kDefaultBufferSize;
  float mSampleRate = kDefaultSampleRate;
  unsigned int mReportedBufferSize = 0;
  float mReportedSampleRate = 0;
  /// Inputs and outputs last reported; all ones forces the next report.
  Tuple<unsigned int, unsigned int> mReportedChannels{~0u, ~0u};
  Route mRoute;
  /// The chosen device, and the one running (it, a stand-in, or the null device).
  Reference<PcmDevice> mDevice;
  Reference<PcmDevice> mActive;
  /// Open Pause calls; a new host starts paused.
  std::atomic<unsigned int> mPauseCount{1};
  /// Set by the audio thread before it looks at the pause count, cleared when it leaves its block.
  std::atomic<unsigned int> mBusy{0};
  /// A device thread did not stop: the host no longer starts any device.
  std::atomic<bool> mStranded{false};

  Reference<AlsaSequencer, false> mSequencer;
  Reference<VirtualMidi, false> mVirtualMidi;
  Array<Port> mMidiPorts[2];
  unsigned int mTickCounter = ~0u;
  EventBanks mBanks;
  /// The file named by KERF_MIDI_FILE, played as the virtual source's input.
  MidiFilePlayer mFilePlayer;
  /// A block's events: the banks' first, then the file's.
  std::array<std::uint64_t, 2 * EventBanks::kBankSize> mBlockEvents{};
};

template <class Sink>
void ALSA::DecodeMidiPacket(ArrayViewOfType<const unsigned char> packet, std::uint16_t port, Sink&& sink) {
  using EventBuffer = AudioPlugin::EventBuffer;
  if (packet.Empty()) return;
  const unsigned int status = packet[0];
  if (status >= 0xF8 && status <= 0xFC) {
    sink(EventBuffer::MakeMidiEvent(0, port, status));
    return;
  }
  if (status < 0x80 || status >= 0xF0) return;
  const unsigned int length = kMidiTypeToSize[status >> 4];
  for (unsigned int at = 0; packet.GetSize() - at >= length; at += length) {
    std::uint32_t bytes = 0;
    for (unsigned int i = 0; i < length; ++i) bytes |= static_cast<std::uint32_t>(packet[at + i]) << (8 * i);
    sink(EventBuffer::MakeMidiEvent(0, port, bytes));
  }
}

}  // namespace Vantor::System::Linux
