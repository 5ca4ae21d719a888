/*
 * Connects an audio client to one PCM device and to MIDI endpoints, and rebuilds that connection
 * whenever a setting changes. Settings calls on the main thread pause the device, edit the chosen
 * device, channel lists or ports, and resume; only the resume that brings the pause count to zero
 * builds the route, tells the client what changed and starts the device. The device's thread then
 * enters with one period at a time, copies interleaved inputs into per-channel buffers, adds the
 * events waiting in the banks, runs the client and interleaves its outputs back. Both threads
 * share the route without a lock: a busy flag and the pause count keep a rebuild and a block
 * apart. MIDI threads touch only the event banks.
 */
#include "framework/system/standalone/linux/ALSA.h"

#include "framework/core/Conversions.h"
#include "framework/core/UTF8.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Library.h"
#include "framework/system/Log.h"
#include "framework/system/linux/App.h"
#include "framework/system/primitives/Thread.h"
#include "framework/system/standalone/linux/AlsaPcm.h"
#include "framework/system/standalone/linux/AlsaSequencer.h"
#include "framework/system/standalone/linux/VirtualMidi.h"
#include "framework/system/standalone/linux/VirtualPcm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Vantor::System::Linux {

namespace {

/// Resume waits for a started device to report that it runs at most this many polls of kStartPollMilliseconds.
constexpr unsigned int kStartPolls = 100;
// With kStartPolls this bounds the wait at 100 × 20 ms, so a device that never reports running
// delays Resume by about two seconds and no more.
constexpr unsigned int kStartPollMilliseconds = 20;

void Log(const char* text) { Debug::Detail::Print(System::log, Debug::kLogTrace, text); }

// Joins text and name before printing, so the two go out as one log line. It builds strings, so
// keep it off the audio thread.
void Log(const char* text, WStringView name) {
  CString line(text);
  line.Append(ToCString(name).GetView());
  Debug::Detail::Print(System::log, Debug::kLogTrace, line);
}

unsigned int Smaller(unsigned int a, unsigned int b) noexcept { return a < b ? a : b; }

// The channel copy routines. Frame f of channel c of a device buffer with n
// channels is float f × n + c of that buffer.

void ProcessNullInput(const float*, unsigned int, float* const*, unsigned int, unsigned int) noexcept {}

// A mono buffer is already contiguous, so one block copy does. Like the other input routines it
// must accept a null channel, which is how a disabled input arrives.
void ProcessMonoInput(const float* buffer, unsigned int, float* const* channels, unsigned int,
                      unsigned int frames) noexcept {
  if (channels[0]) std::memcpy(channels[0], buffer, frames * sizeof(float));
}

void ProcessStereoInput(const float* buffer, unsigned int, float* const* channels, unsigned int,
                        unsigned int frames) noexcept {
  // With both channels enabled one pass over the buffer serves them. Otherwise at most one of the
  // loops further down runs, and with both disabled neither does.
  float* left = channels[0];
  float* right = channels[1];
  if (left && right) {
    for (unsigned int frame = 0; frame < frames; ++frame) {
      left[frame] = buffer[2 * frame];
      right[frame] = buffer[2 * frame + 1];
    }
    return;
  }
  if (left)
    for (unsigned int frame = 0; frame < frames; ++frame) left[frame] = buffer[2 * frame];
  if (right)
    for (unsigned int frame = 0; frame < frames; ++frame) right[frame] = buffer[2 * frame + 1];
}

void ProcessInputs(const float* buffer, unsigned int stride, float* const* channels, unsigned int count,
                   unsigned int frames) noexcept {
  // The only input routine that reads stride, so it is also the one that can serve fewer channels
  // than the buffer holds. With stride 4 and count 2, frame 3 is read from floats 12 and 13, and
  // floats 14 and 15 are skipped.
  for (unsigned int channel = 0; channel < count; ++channel) {
    float* samples = channels[channel];
    if (!samples) continue;
    for (unsigned int frame = 0; frame < frames; ++frame) samples[frame] = buffer[frame * stride + channel];
  }
}

void ProcessNullOutput(float*, unsigned int, const float* const*, unsigned int, unsigned int) noexcept {}

void ProcessMonoOutput(float* buffer, unsigned int, const float* const* channels, unsigned int,
                       unsigned int frames) noexcept {
  // No null test, unlike the input side: a disabled output points at the route's silence buffer,
  // so the output routines can rely on a readable pointer per channel.
  std::memcpy(buffer, channels[0], frames * sizeof(float));
}

void ProcessStereoOutput(float* buffer, unsigned int, const float* const* channels, unsigned int,
                         unsigned int frames) noexcept {
  const float* left = channels[0];
  const float* right = channels[1];
  for (unsigned int frame = 0; frame < frames; ++frame) {
    buffer[2 * frame] = left[frame];
    buffer[2 * frame + 1] = right[frame];
  }
}

/// Interleaves exactly count channels, so the inner loop has a fixed length.
template <unsigned int count>
void ProcessOutputsOf(float* buffer, unsigned int, const float* const* channels, unsigned int,
                      unsigned int frames) noexcept {
  for (unsigned int frame = 0; frame < frames; ++frame)
    for (unsigned int channel = 0; channel < count; ++channel)
      buffer[frame * count + channel] = channels[channel][frame];
}

void ProcessOutputs(float* buffer, unsigned int stride, const float* const* channels, unsigned int count,
                    unsigned int frames) noexcept {
  // The counterpart of ProcessInputs for a buffer wider than count. Floats of the channels beyond
  // count are not written, so the caller has to clear them beforehand.
  for (unsigned int frame = 0; frame < frames; ++frame)
    for (unsigned int channel = 0; channel < count; ++channel)
      buffer[frame * stride + channel] = channels[channel][frame];
}

// The index into the table is the channel count. Offsets 0 to 13 give the fixed routines for 3 to
// 16 channels, and with three entries before them and the generic one after, 3 + 14 + 1 fills the
// 18 places. The length of the sequence passed in and the array size must therefore change
// together.
template <unsigned int... offset>
constexpr std::array<ALSA::ProcessOutput, 18> MakeOutputTable(std::integer_sequence<unsigned int, offset...>) {
  return {ProcessNullOutput, ProcessMonoOutput, ProcessStereoOutput, ProcessOutputsOf<offset + 3>..., ProcessOutputs};
}

/// Zeroes every output buffer from frame on.
void SilenceOutputs(const PcmCycle& cycle, unsigned int frame) noexcept {
  // The test against cycle.frames also keeps the unsigned subtraction from wrapping when frame
  // lies at or past the end. For a stereo period of 1024 frames and frame 512, it clears 1024
  // floats starting at float 1024.
  for (unsigned int i = 0; i < cycle.outputCount; ++i) {
    const PcmCycle::Buffer& buffer = cycle.outputs[i];
    if (cycle.frames > frame)
      std::memset(buffer.samples + frame * buffer.channels, 0,
                  (cycle.frames - frame) * buffer.channels * sizeof(float));
  }
}

}  // namespace

const std::array<ALSA::ProcessInput, 4> ALSA::st_process_inputs = {ProcessNullInput, ProcessMonoInput,
                                                                   ProcessStereoInput, ProcessInputs};
const std::array<ALSA::ProcessOutput, 18> ALSA::st_process_outputs =
    MakeOutputTable(std::make_integer_sequence<unsigned int, 14>());

ALSA::ALSA(App& app) : ALSA(app, Options()) {}

ALSA::ALSA(App& app, Options options)
    : Standalone(app),
      mOptions(std::move(options)),
      mDevicesChanged(app.GetSignal(kNotifyDevicesChanged)),
      mDeviceName(kNoDevice),
      mSequencer(new (Heap{}) AlsaSequencer()),
      mVirtualMidi(new (Heap{}) VirtualMidi()) {
  // A path given in the options wins; the environment is consulted only when that one is empty.
  if (mOptions.capturePath.Empty())
    if (const char* path = std::getenv("KERF_AUDIO_CAPTURE")) DecodeUTF8(CStringView(path), mOptions.capturePath);
  if (const char* path = std::getenv("KERF_MIDI_FILE")) {
    mFilePlayer = MidiFilePlayer(GetMidiFileReader()(CStringView(path)));
    if (mFilePlayer.Empty()) Log("ALSA nothing to play in KERF_MIDI_FILE");
  }
  // Ids start at 1 because OnStart reads id 0 as "no device chosen yet".
  std::uint32_t id = 1;
  for (const CString& name : AlsaPcm::ListDevices()) {
    WString wide;
    DecodeUTF8(name.GetView(), wide);
    mDevices.Append(AudioDevice{std::move(wide), id++});
  }
  // Must stay the last entry: Select, CreateDevice and OnStart find the virtual device through
  // GetLast. The list is not changed after construction, so references to its elements, and
  // comparisons of their addresses, hold for the host's lifetime.
  mDevices.Append(AudioDevice{WString(kVirtualDeviceName), id});
  mClockListener = CreateListener(kNotifyTick, this, OnClockTick);
}

ALSA::~ALSA() {
  // Released without OnStop, the device would go on calling into a dead host.
  if (!IsPaused()) Pause();
  // Open inputs hold the host as their reader.
  for (Array<Port>& ports : mMidiPorts)
    for (Port& port : ports) CloseMidiPort(port);
}

// Devices, sizes, rates, channels.

Array<WString> ALSA::GetAudioDevices() {
  Array<WString> names;
  for (const AudioDevice& device : mDevices) names.Append(device.name);
  return names;
}

void ALSA::SetAudioDevice(WStringView name) {
  // Holding a pause around Select keeps the nested pauses inside it from starting the device
  // halfway through. A name that is not in the list changes nothing, but a running device is still
  // stopped and started again.
  Pause();
  for (const AudioDevice& device : mDevices) {
    if (!(device.name == name)) continue;
    Select(device);
    break;
  }
  Resume();
}

// Expects the caller to hold a pause and device to be an element of mDevices, not a copy, since
// the virtual device is recognised by its address. The fallback recurses once at most, because the
// second call passes the virtual device itself.
void ALSA::Select(const AudioDevice& device) {
  Reference<PcmDevice> opened = CreateDevice(device);
  const AudioDevice& virtualDevice = mDevices.GetLast();
  if (opened == Detail::NullOf<PcmDevice>() && &device != &virtualDevice) {
    Log("ALSA cannot open the device, using the virtual device instead: ", device.name.GetView());
    Select(virtualDevice);
    return;
  }
  // Name and id are those of the device that really opened, so after a fallback GetAudioDevice
  // names the virtual one. They and mDevice have to be set before RebuildChannels, which reads all
  // three.
  mDeviceName = device.name;
  mDeviceID = device.id;
  // Even if the new device ends up with the same channel counts as the old one, the client gets a
  // fresh OnSetIO.
  mReportedChannels = {~0u, ~0u};
  mDevice = std::move(opened);
  RebuildChannels(false);
  RebuildChannels(true);
  // The previous rate and size survive the switch if the new device offers them. Both setters talk
  // to mDevice, hence only after it has been replaced.
  const Array<PcmDevice::Range> rates = mDevice->GetSampleRateRanges();
  mSampleRates = OfferSampleRates(rates.GetView());
  SetSampleRate(ChooseSampleRate(mSampleRate, mSampleRates));
  mBufferSizes = OfferBufferSizes(mDevice->GetBufferFrameSizeRange());
  SetBufferSize(ChooseBufferSize(mBufferSize, mBufferSizes));
}

Reference<PcmDevice> ALSA::CreateDevice(const AudioDevice& device) {
  // Compares addresses, so an ALSA device that happens to bear the virtual device's name is not
  // mistaken for it. A channel count of 0 in the options yields no buffer in that direction rather
  // than an empty one.
  if (&device == &mDevices.GetLast()) {
    Array<unsigned int> inputs, outputs;
    if (mOptions.virtualInputs) inputs.Append(mOptions.virtualInputs);
    if (mOptions.virtualOutputs) outputs.Append(mOptions.virtualOutputs);
    return CreateVirtualDevice(std::move(inputs), std::move(outputs));
  }
  CString name;
  EncodeUTF8(device.name.GetView(), name);
  AlsaPcm& pcm = *new (Heap{}) AlsaPcm(name.GetView());
  // Takes ownership before the probe, so a device that cannot open is released on the early
  // return. The empty reference is what Select tests for.
  Reference<PcmDevice> held(pcm);
  if (!pcm.CanOpen()) return Reference<PcmDevice>();
  return held;
}

Reference<PcmDevice> ALSA::CreateVirtualDevice(Array<unsigned int> inputs, Array<unsigned int> outputs) {
  VirtualPcm::Settings settings;
  settings.inputs = std::move(inputs);
  settings.outputs = std::move(outputs);
  settings.capturePath = mOptions.capturePath;
  settings.clocked = mOptions.clocked;
  settings.testSignal = mOptions.testSignal;
  return Reference<PcmDevice>(new (Heap{}) VirtualPcm(std::move(settings)));
}

void ALSA::RebuildChannels(bool output) {
  Array<Channel>& channels = output ? mOutputs : mInputs;
  // Replaces the list, so every channel of that direction ends up disabled. Numbers run on across
  // the device's buffers: a configuration of {2, 2} gives channels 1 to 4, in the order in which
  // the audio callback walks the buffers.
  channels.Clear();
  unsigned int number = 1;
  for (unsigned int count : mDevice->GetStreamConfiguration(output)) {
    for (unsigned int i = 0; i < count; ++i) {
      WString name(mDeviceName);
      name.Append(L' ');
      name.Append(ToWString(number++).GetView());
      channels.Append(Channel{mDeviceID, std::move(name), false, nullptr});
    }
  }
}

void ALSA::SetBufferSize(unsigned int frames) {
  Pause();
  // If the device refuses the size, the host adopts the one the device reports, so that
  // mBufferSize matches what the route is built for. A reported 0 falls back to 512.
  if (!mDevice->SetBufferFrameSize(frames)) {
    frames = mDevice->GetBufferFrameSize();
    if (frames == 0) frames = kDefaultBufferSize;
  }
  mBufferSize = frames;
  Resume();
}

void ALSA::SetSampleRate(float rate) {
  Pause();
  // The same rule as for the buffer size: a refused rate is replaced by the device's own, or by
  // 44100 when the device reports 0.
  if (!mDevice->SetSampleRate(rate)) {
    const double current = mDevice->GetSampleRate();
    rate = current == 0 ? kDefaultSampleRate : static_cast<float>(current);
  }
  mSampleRate = rate;
  Resume();
}

Array<WString> ALSA::GetAudioChannels(bool output) {
  Array<WString> names;
  for (const Channel& channel : output ? mOutputs : mInputs) names.Append(channel.name);
  return names;
}

void ALSA::EnableAudioChannel(bool output, unsigned int index, bool enable) {
  Array<Channel>& channels = output ? mOutputs : mInputs;
  // An index out of range returns before the pause, so it does not interrupt the sound.
  if (index >= channels.GetSize()) return;
  Pause();
  channels[index].enabled = enable;
  // Counts alone would hide a change of channels: with channel 0 switched off and channel 1
  // switched on under one outer pause, the count is still 1 although the client's buffer now
  // belongs to another channel.
  mReportedChannels = {~0u, ~0u};
  Resume();
}

bool ALSA::AudioChannelEnabled(bool output, unsigned int index) {
  const Array<Channel>& channels = output ? mOutputs : mInputs;
  return index < channels.GetSize() && channels[index].enabled;
}

// The rules of the offer.

Array<float> ALSA::OfferSampleRates(ArrayViewOfType<const PcmDevice::Range> ranges) {
  // Ranges of 44100 to 44100 and 48000 to 48000 give {44100, 48000}. A single range of 8000 to
  // 192000 matches no listed rate by its minimum and gives {44100}. The result is never empty,
  // which ChooseSampleRate needs for its GetLast.
  Array<float> rates;
  for (const PcmDevice::Range& range : ranges)
    for (float rate : st_samplerates)
      if (range.minimum == rate) rates.Append(rate);
  if (rates.Empty()) rates.Append(kDefaultSampleRate);
  return rates;
}

float ALSA::ChooseSampleRate(float current, const Array<float>& offered) noexcept {
  for (float rate : offered)
    if (rate == current) return current;
  for (float rate : offered)
    if (rate == kDefaultSampleRate) return rate;
  return offered.GetLast();
}

Array<unsigned int> ALSA::OfferBufferSizes(PcmDevice::Range frames) {
  Array<unsigned int> sizes;
  const double smallest = std::round(frames.minimum);
  const double largest = std::round(frames.maximum);
  // The comparison is made in double and comes before the cast, so a huge maximum is capped at
  // 2048 instead of being converted out of range.
  const unsigned int limit = largest < kMaxBufferSize ? static_cast<unsigned int>(largest) : kMaxBufferSize;
  unsigned int size = kMinBufferSize;
  // Past the limit there is nothing to offer, and doubling further could only overflow.
  while (size < smallest && size <= limit) size *= 2;
  // For a device range of 100 to 1000 the loop above moves size from 64 to 128, and this one
  // offers 128, 256 and 512. For 3000 to 4096 size passes the limit of 2048 first, nothing is
  // offered and the default 512 is used.
  for (; size <= limit; size *= 2) sizes.Append(size);
  if (sizes.Empty()) sizes.Append(kDefaultBufferSize);
  return sizes;
}

unsigned int ALSA::ChooseBufferSize(unsigned int current, const Array<unsigned int>& offered) noexcept {
  // Relies on a list that is not empty, as OfferBufferSizes returns it.
  for (unsigned int size : offered)
    if (size == current) return current;
  for (unsigned int size : offered)
    if (size == kDefaultBufferSize) return size;
  return offered.GetLast();
}

// Pause and resume.

void ALSA::OnStart() {
  // Runs while the host is still paused: it fills the MIDI port lists and notifies the listeners
  // before any block can run.
  OnClock();
  if (mDeviceID == 0) {
    // Nothing restored: the system's default device, or the virtual one.
    const AudioDevice* chosen = &mDevices.GetLast();
    for (const AudioDevice& device : mDevices)
      if (device.name == WStringView(L"default")) chosen = &device;
    // If "default" is listed but does not open, Select falls back to the virtual device. The
    // channels enabled next belong to whichever device was opened, so they must follow this call.
    Select(*chosen);
    // Nor any channel: the first two outputs play.
    for (unsigned int i = 0; i < Smaller(mOutputs.GetSize(), 2); ++i) mOutputs[i].enabled = true;
  }
  Resume();
}

void ALSA::Pause() {
  // Only the step from 0 to 1 stops the device; deeper pauses just count. Raising the count before
  // looking at the busy flag is one half of the handshake with ProcessAudioCallback.
  if (mPauseCount.fetch_add(1) != 0) return;
  StopDevice();
}

void ALSA::Resume() {
  // A compare-and-exchange loop instead of a plain decrement, so that a surplus Resume is logged
  // and cannot wrap the count below zero.
  unsigned int count = mPauseCount.load();
  do {
    if (count == 0) {
      Log("ALSA Resume without Pause");
      return;
    }
  } while (!mPauseCount.compare_exchange_weak(count, count - 1));
  // Goes on only for the last open pause. The count is already 0 here, so what keeps the audio
  // thread out of the route is that the device is stopped; StartDevice therefore has to come last.
  // The layout is reported from the route, so the route is built before that.
  if (count != 1 || mStranded.load()) return;
  UpdateBuffers();
  ReportLayout();
  StartDevice();
}

void ALSA::StopDevice() {
  // Waits up to 2000 polls of 1 ms. Blocks that begin after the count went up see the pause and
  // leave at once, so the flag settles unless one block is stuck.
  for (unsigned int poll = 0; mBusy.load() != 0; ++poll) {
    if (poll == kBusyPolls) {
      Log("ALSA audio thread still in its block, stopping the device anyway");
      break;
    }
    SuspendThread(kBusyPollMilliseconds);
  }
  // Nothing is running when the last start failed or none has happened yet.
  if (mActive == Detail::NullOf<PcmDevice>()) return;
  if (!mActive->Stop()) {
    // Its thread may still use the device and the buffers: keep both, for good.
    mActive->Retain();
    mStranded.store(true);
    Log("ALSA device did not stop; audio stays off");
  }
  mActive = nullptr;
}

void ALSA::StartDevice() {
  if (mDevice->Start(*this)) {
    mActive = mDevice;
    Log("ALSA Start");
  } else {
    Log("ALSA Fail");
    if (mDevice->IsA<VirtualPcm>()) return;
    // The device would not open: the virtual device keeps the client running in the same layout.
    Reference<PcmDevice> standIn =
        CreateVirtualDevice(mDevice->GetStreamConfiguration(false), mDevice->GetStreamConfiguration(true));
    if (!standIn->SetSampleRate(mSampleRate) || !standIn->SetBufferFrameSize(mBufferSize) || !standIn->Start(*this))
      return;
    mActive = std::move(standIn);
    Log("ALSA running the virtual device in place of ", mDeviceName.GetView());
  }
  for (unsigned int poll = 0; poll < kStartPolls && !mActive->IsRunning(); ++poll)
    SuspendThread(kStartPollMilliseconds);
}

// Call only with the device stopped: it replaces the memory the audio thread reads and writes.
// Each direction gets two lists, one entry per device channel for the copy routines and a compact
// one for the client. With 4 outputs of which 0 and 2 are enabled, outputs has 4 entries, 1 and 3
// pointing at the silence, and activeOutputs has 2.
void ALSA::UpdateBuffers() {
  Route& route = mRoute;
  const unsigned int frames = mBufferSize;
  route.client = &GetClient();
  route.frames = frames;
  route.sampleRate = mSampleRate;
  route.silence = Array<float>(frames);
  route.inputBuffers.SetSize(mInputs.GetSize());
  route.inputs.Clear();
  route.activeInputs.Clear();
  for (unsigned int i = 0; i < mInputs.GetSize(); ++i) {
    Channel& channel = mInputs[i];
    // The buffer is replaced before its data pointer is taken, since the pointer goes into the
    // route and would otherwise refer to the old memory.
    route.inputBuffers[i] = Array<float>(channel.enabled ? frames : 0);
    channel.buffer = channel.enabled ? route.inputBuffers[i].GetData() : nullptr;
    route.inputs.Append(channel.buffer);
    if (channel.enabled) route.activeInputs.Append(channel.buffer);
  }
  route.outputBuffers.SetSize(mOutputs.GetSize());
  route.outputs.Clear();
  route.activeOutputs.Clear();
  for (unsigned int i = 0; i < mOutputs.GetSize(); ++i) {
    Channel& channel = mOutputs[i];
    route.outputBuffers[i] = Array<float>(channel.enabled ? frames : 0);
    // The silence is left out of activeOutputs, so the client never gets it to write to, and
    // several disabled outputs can share it.
    channel.buffer = channel.enabled ? route.outputBuffers[i].GetData() : route.silence.GetData();
    route.outputs.Append(channel.buffer);
    if (channel.enabled) route.activeOutputs.Append(channel.buffer);
  }
}

void ALSA::ReportLayout() {
  AudioPlugin::Client& client = GetClient();
  const Tuple<unsigned int, unsigned int> channels{mRoute.activeInputs.GetSize(), mRoute.activeOutputs.GetSize()};
  // Calls the client only for values that differ from the last report. Each value is stored before
  // its call. The initial size and rate of 0 and channel counts of all ones make the first report
  // complete.
  if (!(channels == mReportedChannels)) {
    mReportedChannels = channels;
    client.OnSetIO(channels.Get<0>(), channels.Get<1>());
  }
  if (mBufferSize != mReportedBufferSize) {
    mReportedBufferSize = mBufferSize;
    client.OnSetBufferSize(mBufferSize);
  }
  if (mSampleRate != mReportedSampleRate) {
    mReportedSampleRate = mSampleRate;
    client.OnSetSampleRate(mSampleRate);
  }
}

// The audio thread.

bool ALSA::ProcessAudioCallback(const PcmCycle& cycle) noexcept {
  // Busy goes up before the pause count is read, both sequentially
  // consistent: either Pause sees the block coming and waits for it, or the
  // block sees the pause and stays out.
  mBusy.store(1);
  if (mPauseCount.load() != 0 || mStranded.load()) {
    SilenceOutputs(cycle, 0);
    mBusy.store(0, std::memory_order_release);
    return false;
  }
  // From here until the busy flag drops, StopDevice waits for this block, which is why the route
  // can be read without a lock.
  const Route& route = mRoute;
  // The route's buffers hold route.frames samples. In a longer period the excess input is dropped
  // and the excess output silenced at the end; in a shorter one the client simply runs fewer
  // frames.
  const unsigned int frames = Smaller(cycle.frames, route.frames);

  // A device that hands over more channels than it announced gets the ones
  // announced; the generic routines take any count of a wider buffer.
  const unsigned int inputChannels = route.inputs.GetSize();
  for (unsigned int i = 0, first = 0; i < cycle.inputCount && first < inputChannels; ++i) {
    const PcmCycle::Buffer& buffer = cycle.inputs[i];
    const unsigned int count = Smaller(buffer.channels, inputChannels - first);
    // The mono and stereo routines take the stride for granted, so they are used only when the
    // whole buffer is served. If a buffer has 4 channels and only 2 remain in the route, the
    // generic routine is called with stride 4 and count 2.
    const ProcessInput copy = count == buffer.channels ? st_process_inputs[Smaller(count, 3)] : ProcessInputs;
    copy(buffer.samples, buffer.channels, route.inputs.GetData() + first, count, frames);
    first += count;
  }

  ArrayViewOfType<const std::uint64_t> events = mBanks.Take();
  // The file's events need the frame count actually run, not that of the whole device period.
  if (!mFilePlayer.Empty()) events = MergeFileEvents(events, frames, route.sampleRate);
  AudioPlugin::EventBuffer input;
  input.events = events.GetData();
  input.count = events.GetSize();
  AudioPlugin::EventBuffer output;
  route.client->OnProcess(frames, input, output, route.activeInputs.GetData(), route.activeOutputs.GetData());

  const unsigned int outputChannels = route.outputs.GetSize();
  // Unlike the input loop, this one visits every buffer even after the route's channels are used
  // up, because an output left untouched would play whatever it held.
  for (unsigned int i = 0, first = 0; i < cycle.outputCount; ++i) {
    const PcmCycle::Buffer& buffer = cycle.outputs[i];
    const unsigned int count = first < outputChannels ? Smaller(buffer.channels, outputChannels - first) : 0;
    // A partial copy skips the surplus channels, so they are zeroed first. Frames past the
    // client's block are left to SilenceOutputs.
    if (count < buffer.channels) std::memset(buffer.samples, 0, frames * buffer.channels * sizeof(float));
    const ProcessOutput copy = count == buffer.channels ? st_process_outputs[Smaller(count, 17)] : ProcessOutputs;
    copy(buffer.samples, buffer.channels, route.outputs.GetData() + first, count, frames);
    first += count;
  }
  SilenceOutputs(cycle, frames);
  // The release store publishes this block's writes before the main thread can read 0 and begin to
  // rebuild.
  mBusy.store(0, std::memory_order_release);
  return true;
}

ArrayViewOfType<const std::uint64_t> ALSA::MergeFileEvents(ArrayViewOfType<const std::uint64_t> events,
                                                           unsigned int frames, float rate) noexcept {
  // The array holds two banks' worth, so capping the first part at one bank leaves the file at
  // least a full bank of room. MIDI input events carry offset 0, so placing them first puts them
  // ahead of file events for later frames. The returned view is overwritten by the next block.
  const unsigned int count = Smaller(events.GetSize(), EventBanks::kBankSize);
  std::copy_n(events.GetData(), count, mBlockEvents.data());
  const unsigned int played =
      mFilePlayer.Play(frames, rate, kFilePort, mBlockEvents.data() + count, mBlockEvents.size() - count);
  return ArrayViewOfType<const std::uint64_t>(mBlockEvents.data(), count + played);
}

// MIDI.

void ALSA::ProcessMidiInCallback(std::uint16_t port, ArrayViewOfType<const unsigned char> packet) noexcept {
  // Runs on the MIDI thread and hands events over only through the banks. The bytes 90 3C 7F 90 40
  // 7F become two events, with message words 0x7F3C90 and 0x7F4090, both marked with port.
  DecodeMidiPacket(packet, port, [this](std::uint64_t event) { mBanks.Write(event); });
}

Array<WString> ALSA::GetMidiPorts(bool output) {
  Array<WString> names;
  for (const Port& port : mMidiPorts[output]) names.Append(port.Get<0>());
  return names;
}

void ALSA::EnableMidiPort(bool output, unsigned int index, bool enable) {
  Array<Port>& ports = mMidiPorts[output];
  if (index >= ports.GetSize()) return;
  Pause();
  // Closing first means that enabling an open port reopens it instead of leaking its connection.
  CloseMidiPort(ports[index]);
  if (enable) OpenMidiPort(output, ports[index]);
  Resume();
}

bool ALSA::MidiPortEnabled(bool output, unsigned int index) {
  const Array<Port>& ports = mMidiPorts[output];
  return index < ports.GetSize() && ports[index].Get<1>().port != 0;
}

void ALSA::OnClock() {
  // The counter starts at all ones, so the first call wraps it to 0 and looks for ports
  // immediately; the next look is at call 33.
  mTickCounter = (mTickCounter + 1) % kClockPeriod;
  if (mTickCounter != 0) return;
  if (CountMidiEndpoints(false) == mMidiPorts[false].GetSize() &&
      CountMidiEndpoints(true) == mMidiPorts[true].GetSize())
    return;
  Pause();
  RebuildMidiPorts(false);
  RebuildMidiPorts(true);
  // Listeners re-apply their saved port choices, so they run while still paused.
  mDevicesChanged.Notify();
  Resume();
}

unsigned int ALSA::CountMidiEndpoints(bool output) {
  return mSequencer->GetCount(output) + mVirtualMidi->GetCount(output);
}

void ALSA::RebuildMidiPorts(bool output) {
  Array<Port>& ports = mMidiPorts[output];
  // Names are collected and connections closed before the list is cleared, because the entries
  // hold the only handles to them.
  Array<WString> remembered;
  for (Port& port : ports) {
    if (port.Get<1>().port == 0) continue;
    remembered.Append(port.Get<0>());
    CloseMidiPort(port);
  }
  ports.Clear();
  for (MidiSystem* system :
       {static_cast<MidiSystem*>(mSequencer.Get()), static_cast<MidiSystem*>(mVirtualMidi.Get())}) {
    const unsigned int count = system->GetCount(output);
    // Port indices are 16 bits wide in the event word.
    for (unsigned int i = 0; i < count && ports.GetSize() <= 0xFFFFu; ++i) {
      const std::uint32_t endpoint = system->GetEndpoint(output, i);
      const unsigned int index = ports.GetSize();
      ports.Append(Port{GetMidiPortName(*system, endpoint, index),
                        MidiPort{static_cast<std::uint16_t>(index), endpoint, system, 0}});
    }
  }
  // Each remembered name reopens one port of that name.
  for (Port& port : ports) {
    for (unsigned int i = 0; i < remembered.GetSize(); ++i) {
      if (!(remembered[i] == port.Get<0>())) continue;
      // Using up the name keeps duplicates apart: if two ports of one name were open and three now
      // exist, the first two are reopened.
      remembered.Remove(i);
      OpenMidiPort(output, port);
      break;
    }
  }
}

void ALSA::OpenMidiPort(bool output, Port& port) {
  MidiPort& midi = port.Get<1>();
  // The host itself becomes the reader, so the port has to be closed before the host goes away. A
  // result of 0 leaves the port counted as closed.
  midi.port = midi.system->Open(output, midi.endpoint, midi.index, *this);
}

void ALSA::CloseMidiPort(Port& port) {
  MidiPort& midi = port.Get<1>();
  // Makes closing a closed port harmless, which EnableMidiPort and the destructor rely on.
  if (midi.port == 0) return;
  midi.system->Close(midi.port);
  midi.port = 0;
}

WString ALSA::GetMidiPortName(MidiSystem& system, std::uint32_t endpoint, unsigned int index) {
  CString model, name;
  system.GetStrings(endpoint, model, name);
  // Cuts before decoding, so the limit counts UTF-8 bytes and not characters. The view points into
  // model or name, which outlive its use here.
  auto cut = [](const CString& text) { return CStringView(text.GetData(), Smaller(text.GetSize(), kMaxMidiString)); };
  WString result;
  if (model.Empty()) {
    result = L"Port ";
    result.Append(ToWString(index).GetView());
  } else {
    DecodeUTF8(cut(model), result);
  }
  // Added even when no name follows: model "Synth" alone gives "Synth " with a trailing space,
  // while index 3 without a model but with name "Out" gives "Port 3 Out". RebuildMidiPorts matches
  // ports by this exact text, so changing the format affects which ports reopen.
  result.Append(L' ');
  if (name.Empty()) return result;
  WString wide;
  DecodeUTF8(cut(name), wide);
  result.Append(wide.GetView());
  return result;
}

}  // namespace Vantor::System::Linux
