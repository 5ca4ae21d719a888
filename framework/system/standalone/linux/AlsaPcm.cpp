/*
 * Runs full-duplex audio on an ALSA PCM device from one I/O thread, with interleaved floats on the
 * client's side. Construction probes both directions and keeps the rates and period sizes they
 * share; a rate and a frame count must be chosen from these before Start succeeds. Start opens the
 * streams, lays out the cycle and launches Run, which alternates Transfer, sample conversion and
 * the client's callback. Errors in Transfer go through Recover, which restarts the stream or sets
 * mFailed to end the loop. Stop ends the thread before it closes the handles that thread uses.
 */
#include "framework/system/standalone/linux/AlsaPcm.h"

#include "framework/core/Conversions.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"
#include "framework/system/standalone/linux/AlsaErrors.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstring>

namespace Vantor::System::Linux {

namespace {

constexpr unsigned int kStandardRates[] = {44100, 48000, 88200, 96000, 192000};
/// The sample formats the host converts to, the most precise first.
constexpr snd_pcm_format_t kFormats[] = {SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S32_LE, SND_PCM_FORMAT_S16_LE};
/// One wait on the device; the thread looks at its run flag between waits.
constexpr int kWaitSliceMilliseconds = 10;
/// A stream that moves nothing for this long has stalled and is restarted.
constexpr int kStallSlices = 50;

snd_pcm_stream_t StreamOf(bool output) noexcept { return output ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE; }

/// Parameters of pcm with interleaved access, narrowed to format and channels
/// when they are given (non-zero channels).
bool Restrict(snd_pcm_t* pcm, snd_pcm_hw_params_t* parameters, int format, unsigned int channels) noexcept {
  // Loads the device's full configuration space first, so the same parameters object can be
  // restricted again from scratch, as Probe does.
  if (snd_pcm_hw_params_any(pcm, parameters) < 0) return false;
  if (snd_pcm_hw_params_set_access(pcm, parameters, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) return false;
  if (channels == 0) return true;
  return snd_pcm_hw_params_set_format(pcm, parameters, static_cast<snd_pcm_format_t>(format)) == 0 &&
         snd_pcm_hw_params_set_channels(pcm, parameters, channels) == 0;
}

// Float streams have no raw buffer and skip this, so a format other than S16 here means S32. Full
// scale is symmetric: 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16384 after rounding.
void ToDevice(const float* samples, unsigned char* raw, unsigned int count, int format) noexcept {
  if (format == SND_PCM_FORMAT_S16_LE) {
    auto* out = reinterpret_cast<std::int16_t*>(raw);
    for (unsigned int i = 0; i < count; ++i) {
      const float clamped = samples[i] < -1.0f ? -1.0f : samples[i] > 1.0f ? 1.0f : samples[i];
      out[i] = static_cast<std::int16_t>(std::lrintf(clamped * 32767.0f));
    }
    return;
  }
  auto* out = reinterpret_cast<std::int32_t*>(raw);
  for (unsigned int i = 0; i < count; ++i) {
    // Computed in double because a float cannot hold 2147483647: it would round up to 2147483648
    // and overflow the integer at full scale.
    const double clamped = samples[i] < -1.0f ? -1.0 : samples[i] > 1.0f ? 1.0 : samples[i];
    out[i] = static_cast<std::int32_t>(std::lrint(clamped * 2147483647.0));
  }
}

// Divides by the magnitude of the most negative integer, so results stay within -1 and 1: for S16,
// -32768 becomes -1.0 and 32767 about 0.99997.
void FromDevice(const unsigned char* raw, float* samples, unsigned int count, int format) noexcept {
  if (format == SND_PCM_FORMAT_S16_LE) {
    const auto* in = reinterpret_cast<const std::int16_t*>(raw);
    for (unsigned int i = 0; i < count; ++i) samples[i] = in[i] * (1.0f / 32768.0f);
    return;
  }
  const auto* in = reinterpret_cast<const std::int32_t*>(raw);
  for (unsigned int i = 0; i < count; ++i) samples[i] = static_cast<float>(in[i] * (1.0 / 2147483648.0));
}

void LogLine(const char* text, CStringView name, long error) {
  CString line(text);
  line.Append(name);
  if (error) {
    line.Append(CStringView(": "));
    line.Append(CStringView(snd_strerror(static_cast<int>(error))));
  }
  Debug::Detail::Print(System::log, Debug::kLogFailure, line);
}

}  // namespace

AlsaPcm::AlsaPcm(CStringView name) : mName(name) {
  QuietAlsaErrors();
  // Must precede the probes, since StreamOf picks playback or capture from this flag.
  mOutput.output = true;
  Probe(mInput);
  Probe(mOutput);
}

AlsaPcm::~AlsaPcm() {
  Stop();
  Close(mInput);
  Close(mOutput);
}

// Asks for the hints of every card (-1). The hint list ends with a null entry, and each name is a
// heap string the caller frees after copying it.
Array<CString> AlsaPcm::ListDevices() {
  QuietAlsaErrors();
  Array<CString> names;
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0) return names;
  for (void** hint = hints; *hint; ++hint) {
    char* name = snd_device_name_get_hint(*hint, "NAME");
    if (!name) continue;
    names.Append(CString(name));
    std::free(name);
  }
  snd_device_name_free_hint(hints);
  return names;
}

// Takes the maximum when it is plausible for hardware, otherwise stereo or the minimum if that is
// higher: 2 to 8 gives 8, 1 to 10000 gives 2, 4 to 10000 gives 4.
unsigned int AlsaPcm::ChooseChannelCount(unsigned int minimum, unsigned int maximum) noexcept {
  if (maximum <= kMaxHardwareChannels) return maximum;
  return minimum > 2 ? minimum : 2;
}

// Leaves channels at 0 when the direction cannot be opened or configured, which the other methods
// read as "no such direction".
void AlsaPcm::Probe(Direction& direction) {
  snd_pcm_t* pcm = nullptr;
  // Non-blocking, so a device in use by another program fails at once instead of holding up the
  // constructor.
  if (snd_pcm_open(&pcm, mName.GetData(), StreamOf(direction.output), SND_PCM_NONBLOCK) < 0) return;
  snd_pcm_hw_params_t* parameters;
  snd_pcm_hw_params_alloca(&parameters);
  unsigned int minimum = 0, maximum = 0;
  if (Restrict(pcm, parameters, 0, 0) && snd_pcm_hw_params_get_channels_min(parameters, &minimum) == 0 &&
      snd_pcm_hw_params_get_channels_max(parameters, &maximum) == 0 && maximum > 0) {
    // The first accepted format wins. Float leads the list because it needs no conversion.
    for (snd_pcm_format_t format : kFormats) {
      if (snd_pcm_hw_params_test_format(pcm, parameters, format) != 0) continue;
      direction.format = format;
      direction.bytesPerSample = static_cast<unsigned int>(snd_pcm_format_physical_width(format) / 8);
      direction.channels = ChooseChannelCount(minimum, maximum);
      break;
    }
  }
  // Restricts again with the chosen format and channel count, because the rates and period sizes a
  // device allows can depend on both.
  if (direction.channels && Restrict(pcm, parameters, direction.format, direction.channels))
    Narrow(pcm, parameters);
  else
    direction.channels = 0;
  snd_pcm_close(pcm);
}

void AlsaPcm::Narrow(snd_pcm_t* pcm, snd_pcm_hw_params_t* parameters) {
  Array<double> rates;
  for (unsigned int rate : kStandardRates)
    if (snd_pcm_hw_params_test_rate(pcm, parameters, rate, 0) == 0) rates.Append(static_cast<double>(rate));
  snd_pcm_uframes_t smallest = 0, largest = 0;
  snd_pcm_hw_params_get_period_size_min(parameters, &smallest, nullptr);
  snd_pcm_hw_params_get_period_size_max(parameters, &largest, nullptr);
  const Range frames{static_cast<double>(smallest), static_cast<double>(largest)};
  // A flag rather than a test for empty mRates, since a first direction that takes none of the
  // standard rates must still limit the second.
  if (!mProbed) {
    mProbed = true;
    mRates = rates;
    mFrameRange = frames;
    return;
  }
  // The second direction keeps what both take.
  Array<double> common;
  // Keeps the intersection: 44100 and 48000 on one side with 48000 and 96000 on the other leave
  // 48000. Period ranges narrow alike, 64 to 4096 and 128 to 2048 giving 128 to 2048.
  for (double rate : mRates)
    for (double other : rates)
      if (rate == other) common.Append(rate);
  mRates = common;
  if (frames.minimum > mFrameRange.minimum) mFrameRange.minimum = frames.minimum;
  if (frames.maximum < mFrameRange.maximum) mFrameRange.maximum = frames.maximum;
}

Array<unsigned int> AlsaPcm::GetStreamConfiguration(bool output) {
  const Direction& direction = output ? mOutput : mInput;
  Array<unsigned int> buffers;
  if (direction.channels) buffers.Append(direction.channels);
  return buffers;
}

Array<PcmDevice::Range> AlsaPcm::GetSampleRateRanges() {
  Array<Range> ranges;
  for (double rate : mRates) ranges.Append(Range{rate, rate});
  return ranges;
}

// Refuses zero even when the range starts there, and leaves the previous size in place on failure.
bool AlsaPcm::SetBufferFrameSize(unsigned int frames) {
  if (frames == 0 || frames < mFrameRange.minimum || frames > mFrameRange.maximum) return false;
  mFrames = frames;
  return true;
}

bool AlsaPcm::SetSampleRate(double rate) {
  // Exact comparison works because the offered rates are whole numbers, which a double holds
  // exactly.
  for (double offered : mRates) {
    if (offered != rate) continue;
    mRate = rate;
    return true;
  }
  return false;
}

bool AlsaPcm::Open(Direction& direction) {
  // An absent direction counts as success with a null handle, so Start can run a device that only
  // plays or only captures.
  if (!direction.channels) return true;
  snd_pcm_t* pcm = nullptr;
  const int opened = snd_pcm_open(&pcm, mName.GetData(), StreamOf(direction.output), SND_PCM_NONBLOCK);
  if (opened < 0) {
    LogLine("ALSA cannot open ", mName.GetView(), opened);
    return false;
  }
  // Stored before configuration so that Close can release the handle if a later step fails.
  direction.handle = pcm;
  snd_pcm_hw_params_t* hardware;
  snd_pcm_hw_params_alloca(&hardware);
  snd_pcm_uframes_t period = mFrames;
  // Asks for two periods, 1024 frames for a period of 512. ALSA may settle on another size and
  // writes it back to ring, which the start threshold and Prime depend on.
  snd_pcm_uframes_t ring = 2 * static_cast<snd_pcm_uframes_t>(mFrames);
  // The first error sticks and skips the remaining steps, so the one logged below is the one that
  // stopped the setup.
  int error = Restrict(pcm, hardware, direction.format, direction.channels) ? 0 : -EINVAL;
  if (error == 0) error = snd_pcm_hw_params_set_rate(pcm, hardware, static_cast<unsigned int>(mRate), 0);
  if (error == 0) error = snd_pcm_hw_params_set_period_size_near(pcm, hardware, &period, nullptr);
  if (error == 0) error = snd_pcm_hw_params_set_buffer_size_near(pcm, hardware, &ring);
  if (error == 0) error = snd_pcm_hw_params(pcm, hardware);
  snd_pcm_sw_params_t* software;
  snd_pcm_sw_params_alloca(&software);
  if (error == 0) error = snd_pcm_sw_params_current(pcm, software);
  // Playback starts once its ring is full, capture with the first read.
  if (error == 0) error = snd_pcm_sw_params_set_start_threshold(pcm, software, direction.output ? ring : 1);
  // Capped at the ring size, since a wake-up level above it could not be reached.
  if (error == 0) error = snd_pcm_sw_params_set_avail_min(pcm, software, mFrames < ring ? mFrames : ring);
  if (error == 0) error = snd_pcm_sw_params(pcm, software);
  if (error < 0) {
    LogLine("ALSA cannot configure ", mName.GetView(), error);
    Close(direction);
    return false;
  }
  direction.ringFrames = ring;
  // Sized by mFrames, not by the period ALSA granted, because Transfer moves mFrames per cycle.
  // Stereo at 512 frames takes 1024 floats, plus 2048 raw bytes for S16; an empty raw buffer marks
  // a float stream.
  direction.samples = Array<float>(direction.channels * mFrames);
  direction.raw = Array<unsigned char>(
      direction.format == SND_PCM_FORMAT_FLOAT_LE ? 0 : direction.channels * mFrames * direction.bytesPerSample);
  return true;
}

// Clearing the handle lets Stop, a failed Start and the destructor close the same direction
// repeatedly.
void AlsaPcm::Close(Direction& direction) noexcept {
  if (!direction.handle) return;
  snd_pcm_close(direction.handle);
  direction.handle = nullptr;
}

bool AlsaPcm::Start(PcmClient& client) {
  if (mThread.IsRunning() || mFrames == 0 || mRate == 0 || !CanOpen()) return false;
  if (!Open(mInput) || !Open(mOutput)) {
    Close(mInput);
    Close(mOutput);
    return false;
  }
  mClient = &client;
  mFailed = false;
  // Taken after Open, which replaces the sample arrays and would leave earlier pointers dangling.
  mBuffers[0] = {mInput.samples.GetData(), mInput.channels};
  mBuffers[1] = {mOutput.samples.GetData(), mOutput.channels};
  const unsigned int inputs = mInput.channels ? 1 : 0;
  // An absent direction is passed with a buffer count of 0. The cycle is complete before the
  // thread starts, as Run hands it to the client unchanged.
  mCycle = PcmCycle{mBuffers, inputs, mBuffers + 1, mOutput.channels ? 1u : 0u, mFrames};
  if (mThread.Start(Run, this)) return true;
  Close(mInput);
  Close(mOutput);
  return false;
}

bool AlsaPcm::Stop() {
  // If the thread has not ended, the handles stay open, since it may still be using them.
  if (!mThread.Stop("ALSA Waiting to stop...", kStopWaits, kWaitMilliseconds)) return false;
  const unsigned int xruns = GetXrunCount();
  // mXruns keeps growing across runs, so the difference is logged: 5 now and 3 reported before
  // gives 2.
  if (xruns != mXrunsReported) {
    CString line("ALSA recovered from xruns: ");
    line.Append(ToCString(xruns - mXrunsReported).GetView());
    Debug::Detail::Print(System::log, Debug::kLogTrace, line);
    mXrunsReported = xruns;
  }
  Close(mInput);
  Close(mOutput);
  return true;
}

void AlsaPcm::Run(void* self) noexcept {
  AlsaPcm& device = *static_cast<AlsaPcm*>(self);
  Direction& input = device.mInput;
  Direction& output = device.mOutput;
  // Primed before the loop, so the first period written fills the ring and reaches the playback
  // start threshold.
  if (output.handle) device.Prime(output);
  if (input.handle) snd_pcm_start(input.handle);
  while (device.mThread.ShouldRun() && !device.mFailed) {
    if (input.handle) {
      // A failed read skips the client and returns to the loop condition: a stop or failed device
      // ends the loop, a recovered xrun begins a fresh period.
      if (!device.Transfer(input)) continue;
      if (!input.raw.Empty())
        FromDevice(input.raw.GetData(), input.samples.GetData(), input.samples.GetSize(), input.format);
    }
    device.mClient->OnCycle(device.mCycle);
    if (output.handle) {
      if (!output.raw.Empty())
        ToDevice(output.samples.GetData(), output.raw.GetData(), output.samples.GetSize(), output.format);
      // The result can be ignored because the loop condition sees both a stop and mFailed.
      device.Transfer(output);
    }
  }
  // Discards queued frames instead of playing them out, so stopping does not wait for the ring.
  // Stop closes the handles later.
  if (output.handle) snd_pcm_drop(output.handle);
  if (input.handle) snd_pcm_drop(input.handle);
}

// Loops over partial transfers until mFrames are done. With 200 of 512 stereo S16 frames moved,
// the next call starts at byte 800 and asks for 312.
bool AlsaPcm::Transfer(Direction& direction) noexcept {
  unsigned char* bytes =
      direction.raw.Empty() ? reinterpret_cast<unsigned char*>(direction.samples.GetData()) : direction.raw.GetData();
  const unsigned int frameBytes = direction.channels * direction.bytesPerSample;
  snd_pcm_uframes_t done = 0;
  int idle = 0;
  while (done < mFrames) {
    if (!mThread.ShouldRun()) return false;
    const snd_pcm_sframes_t moved = direction.output
                                        ? snd_pcm_writei(direction.handle, bytes + done * frameBytes, mFrames - done)
                                        : snd_pcm_readi(direction.handle, bytes + done * frameBytes, mFrames - done);
    if (moved > 0) {
      done += static_cast<snd_pcm_uframes_t>(moved);
      idle = 0;
      continue;
    }
    if (moved == -EAGAIN || moved == 0) {
      const int ready = snd_pcm_wait(direction.handle, kWaitSliceMilliseconds);
      // Counts consecutive empty waits, as progress resets idle. Fifty slices of 10 ms make a
      // stall of about half a second.
      if (ready > 0 || (ready == 0 && ++idle < kStallSlices)) continue;
      idle = 0;
      // A stream that stalled is restarted like one that ran dry.
      if (!Recover(direction, ready < 0 ? ready : -EPIPE) || !direction.output) return false;
      continue;
    }
    // A capture xrun loses the period; a playback one keeps what was written.
    if (!Recover(direction, moved) || !direction.output) return false;
  }
  return true;
}

bool AlsaPcm::Recover(Direction& direction, long error) noexcept {
  // Counts stalls and failed recoveries as well as true xruns. Relaxed order suffices because the
  // counter guards no other data.
  mXruns.fetch_add(1, std::memory_order_relaxed);
  // snd_pcm_recover handles interrupts, xruns and suspends and hands other errors back, so a plain
  // prepare is the second attempt before giving up.
  if (snd_pcm_recover(direction.handle, static_cast<int>(error), 1) < 0 && snd_pcm_prepare(direction.handle) < 0) {
    mFailed = true;
    return false;
  }
  // Recovery leaves the stream prepared but not running. Playback starts again once its ring
  // fills, while capture is started here.
  if (direction.output)
    Prime(direction);
  else
    snd_pcm_start(direction.handle);
  return true;
}

void AlsaPcm::Prime(Direction& direction) noexcept {
  const unsigned int frameBytes = direction.channels * direction.bytesPerSample;
  // Zero bytes are silence in each of the three formats, which are signed or float.
  unsigned char silence[4096] = {};
  // With a ring of 1024 and a period of 512 this writes 512 silent frames; a ring no larger than a
  // period gets none.
  snd_pcm_uframes_t left = direction.ringFrames > mFrames ? direction.ringFrames - mFrames : 0;
  const snd_pcm_uframes_t step = sizeof silence / frameBytes;
  while (left > 0) {
    const snd_pcm_sframes_t written = snd_pcm_writei(direction.handle, silence, left < step ? left : step);
    // Gives up quietly; a lasting error shows up again at the next write in Transfer, which
    // handles it.
    if (written <= 0) return;
    left -= static_cast<snd_pcm_uframes_t>(written);
  }
}

}  // namespace Vantor::System::Linux
