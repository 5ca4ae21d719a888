/*
 * Simulates an audio device in memory, optionally recording its output to a 32-bit float WAV file.
 * Start lays out the buffers and opens the capture; then either the clock thread or, when
 * unclocked, the owner calls RunCycle once per period. A cycle fills the inputs, lets the client
 * process them and appends the outputs to the file. Stop ends the thread before it updates the
 * header, and leaves the file open so that a later Start can continue it.
 */
#include "framework/system/standalone/linux/VirtualPcm.h"

#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"
#include "framework/system/linux/PlatformPath.h"

#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace Vantor::System::Linux {

namespace {

constexpr double kStandardRates[] = {44100, 48000, 88200, 96000, 192000};

constexpr unsigned int kHeaderSize = 44;
/// The data size the RIFF size field still holds with the header around it.
constexpr std::uint32_t kMaxCaptureBytes = 0xFFFFFFFFu - (kHeaderSize - 8);
/// The clock sleeps in slices no longer than this, so Stop never waits a whole long period.
constexpr long kSliceNanoseconds = 5'000'000;
constexpr long kNanosecondsPerSecond = 1'000'000'000;

// Least significant byte first, as RIFF requires, whatever the processor's order: 0x1234 is stored
// as 34 12.
void PutU16(unsigned char* at, unsigned int value) noexcept {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void PutU32(unsigned char* at, std::uint32_t value) noexcept {
  for (unsigned int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

/// Writes all of bytes at the file's position; false on a failure.
bool WriteAll(int file, const void* bytes, std::size_t count) noexcept {
  const char* at = static_cast<const char*>(bytes);
  while (count) {
    // A write may take only part of the data, so the loop goes on from where it stopped; an
    // interruption by a signal counts as no progress, not as a failure.
    const ssize_t written = write(file, at, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

unsigned int Sum(const Array<unsigned int>& counts) noexcept {
  unsigned int sum = 0;
  for (unsigned int count : counts) sum += count;
  return sum;
}

std::int64_t Now() noexcept {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

void SleepUntil(std::int64_t time) noexcept {
  const timespec until{static_cast<time_t>(time / kNanosecondsPerSecond),
                       static_cast<long>(time % kNanosecondsPerSecond)};
  // The deadline is absolute, so sleeping again after a signal does not lengthen the wait. The
  // error comes as the return value, not in errno.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace

VirtualPcm::VirtualPcm(Settings settings) : mSettings(std::move(settings)) {}

VirtualPcm::~VirtualPcm() {
  Stop();
  CloseCapture();
}

Array<unsigned int> VirtualPcm::GetStreamConfiguration(bool output) {
  return output ? mSettings.outputs : mSettings.inputs;
}

Array<PcmDevice::Range> VirtualPcm::GetSampleRateRanges() {
  Array<Range> ranges;
  for (double rate : kStandardRates) ranges.Append(Range{rate, rate});
  return ranges;
}

bool VirtualPcm::SetBufferFrameSize(unsigned int frames) {
  if (frames < kMinFrames || frames > kMaxFrames) return false;
  mFrames = frames;
  return true;
}

bool VirtualPcm::SetSampleRate(double rate) {
  for (double offered : kStandardRates) {
    // Exact comparison is enough, as the offered rates are whole numbers a double holds exactly. A
    // refused rate leaves the previous one in place.
    if (offered != rate) continue;
    mRate = rate;
    return true;
  }
  return false;
}

bool VirtualPcm::Start(PcmClient& client) {
  if (mStarted || mFrames == 0 || mRate == 0) return false;
  mClient = &client;
  BuildBuffers();
  OpenCapture();
  // Set before the thread starts, because RunCycle does nothing without it and the first cycle may
  // run at once.
  mStarted = true;
  if (mSettings.clocked && !mThread.Start(Clock, this)) {
    mStarted = false;
    return false;
  }
  return true;
}

bool VirtualPcm::Stop() {
  if (!mStarted) return true;
  // On a timeout the device still counts as started and the header is left alone, since the thread
  // may still be writing; Stop can be called again. Without a clock thread this succeeds at once.
  if (!mThread.Stop("Virtual device Waiting to stop...", kStopWaits, kWaitMilliseconds)) return false;
  mStarted = false;
  WriteCaptureHeader();
  return true;
}

bool VirtualPcm::RunCycle() noexcept {
  if (!mStarted) return false;
  FillInputs();
  // Periods in which the client only wrote silence are not captured, yet they still advance the
  // frame count.
  const bool processed = mClient->OnCycle(mCycle);
  if (processed) Capture();
  mFramesRun += mFrames;
  return true;
}

void VirtualPcm::Clock(void* self) noexcept {
  VirtualPcm& device = *static_cast<VirtualPcm*>(self);
  // Kept as a fraction: 512 frames at 48000 last 10,666,666.67 ns, and the third deadline falls at
  // exactly 32,000,000 ns.
  const double period = device.mFrames * (kNanosecondsPerSecond / device.mRate);
  const std::int64_t start = Now();
  for (std::uint64_t cycle = 1; device.mThread.ShouldRun(); ++cycle) {
    device.RunCycle();
    // Deadlines come from the start, so rounding never adds up to drift;
    // after a stall the clock picks up from now instead of rushing to catch up.
    std::int64_t due = start + static_cast<std::int64_t>(cycle * period);
    if (Now() - due > static_cast<std::int64_t>(period)) due = Now();
    while (device.mThread.ShouldRun()) {
      const std::int64_t now = Now();
      if (now >= due) break;
      SleepUntil(due - now > kSliceNanoseconds ? now + kSliceNanoseconds : due);
    }
  }
}

void VirtualPcm::BuildBuffers() {
  const unsigned int inputChannels = Sum(mSettings.inputs);
  // One block holds all buffers, inputs first. With inputs {2}, outputs {2, 2} and 256 frames it
  // has 1536 floats, and the buffers begin at 0, 512 and 1024.
  mSamples = Array<float>((inputChannels + Sum(mSettings.outputs)) * mFrames);
  mBuffers.Clear();
  float* samples = mSamples.GetData();
  for (const Array<unsigned int>* direction : {&mSettings.inputs, &mSettings.outputs}) {
    for (unsigned int channels : *direction) {
      mBuffers.Append(PcmCycle::Buffer{samples, channels});
      samples += channels * mFrames;
    }
  }
  // Pointers into mBuffers are taken only after the last Append, which may move its storage.
  mCycle = PcmCycle{mBuffers.GetData(), mSettings.inputs.GetSize(), mBuffers.GetData() + mSettings.inputs.GetSize(),
                    mSettings.outputs.GetSize(), mFrames};
  // Allocated here because Capture runs within the audio cycle. A single output buffer is already
  // interleaved as the file needs it.
  mCaptureFrames = Array<float>(mSettings.outputs.GetSize() > 1 ? Sum(mSettings.outputs) * mFrames : 0);
}

void VirtualPcm::FillInputs() noexcept {
  for (unsigned int buffer = 0, first = 0; buffer < mCycle.inputCount; ++buffer) {
    const PcmCycle::Buffer& input = mCycle.inputs[buffer];
    if (!mSettings.testSignal) {
      std::memset(input.samples, 0, mFrames * input.channels * sizeof(float));
      continue;
    }
    // Each sample tells its channel and frame: channels count from 1 across all input buffers, so
    // the second channel at frame 1234 reads 2234. These values lie far outside the usual range of
    // -1 to 1.
    for (unsigned int frame = 0; frame < mFrames; ++frame)
      for (unsigned int channel = 0; channel < input.channels; ++channel)
        input.samples[frame * input.channels + channel] =
            static_cast<float>((first + channel + 1) * 1000 + (mFramesRun + frame) % 1000);
    first += input.channels;
  }
}

void VirtualPcm::OpenCapture() {
  if (mSettings.capturePath.Empty()) return;
  const unsigned int channels = Sum(mSettings.outputs);
  // With the same channel count and rate the recording continues after a restart. Otherwise the
  // file is begun anew, as one header describes only one format.
  if (mCaptureFile >= 0 && channels == mCaptureChannels && mRate == mCaptureRate) return;
  CloseCapture();
  CString path;
  if (ToPlatformPath(mSettings.capturePath.GetView(), path))
    mCaptureFile = open(path.GetData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // Also reached when the path could not be converted, as CloseCapture left -1 here. The device
  // then runs without a capture.
  if (mCaptureFile < 0) {
    CString line("Virtual device cannot write ");
    line.Append(path.GetView());
    Debug::Detail::Print(System::log, Debug::kLogFailure, line);
    return;
  }
  mCaptureChannels = channels;
  mCaptureRate = mRate;
  mCaptureBytes = 0;
  mCaptureFailed = false;
  WriteCaptureHeader();
}

void VirtualPcm::WriteCaptureHeader() noexcept {
  if (mCaptureFile < 0) return;
  unsigned char header[kHeaderSize];
  const unsigned int frameBytes = mCaptureChannels * sizeof(float);
  const std::uint32_t rate = static_cast<std::uint32_t>(mCaptureRate);
  std::memcpy(header, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 2048 bytes of samples give 36 + 2048 = 2084.
  PutU32(header + 4, kHeaderSize - 8 + mCaptureBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutU32(header + 16, 16);
  PutU16(header + 20, 3);
  PutU16(header + 22, mCaptureChannels);
  PutU32(header + 24, rate);
  PutU32(header + 28, rate * frameBytes);
  PutU16(header + 32, frameBytes);
  PutU16(header + 34, 32);
  std::memcpy(header + 36, "data", 4);
  PutU32(header + 40, mCaptureBytes);
  if (pwrite(mCaptureFile, header, kHeaderSize, 0) != kHeaderSize) mCaptureFailed = true;
  // pwrite does not move the file position, so without this the first samples would overwrite the
  // header.
  lseek(mCaptureFile, kHeaderSize + static_cast<off_t>(mCaptureBytes), SEEK_SET);
}

void VirtualPcm::Capture() noexcept {
  if (mCaptureFile < 0 || mCaptureFailed) return;
  const std::uint32_t bytes = mCaptureChannels * mFrames * sizeof(float);
  // Zero bytes means there are no output channels, and perhaps no outputs[0] to read. Subtracting
  // from the limit avoids the overflow a sum could have; a period that does not fit is dropped
  // whole.
  if (bytes == 0 || bytes > kMaxCaptureBytes - mCaptureBytes) return;
  const float* frames = mCycle.outputs[0].samples;
  if (mCycle.outputCount > 1) {
    float* at = mCaptureFrames.GetData();
    for (unsigned int frame = 0; frame < mFrames; ++frame) {
      // Merges the buffers frame by frame: two stereo outputs A and B become A0 A1 B0 B1 for each
      // frame.
      for (unsigned int buffer = 0; buffer < mCycle.outputCount; ++buffer) {
        const PcmCycle::Buffer& output = mCycle.outputs[buffer];
        for (unsigned int channel = 0; channel < output.channels; ++channel)
          *at++ = output.samples[frame * output.channels + channel];
      }
    }
    frames = mCaptureFrames.GetData();
  }
  // After a failed write the file's end is unknown; the header keeps what got through.
  if (WriteAll(mCaptureFile, frames, bytes))
    mCaptureBytes += bytes;
  else
    mCaptureFailed = true;
}

void VirtualPcm::CloseCapture() noexcept {
  if (mCaptureFile < 0) return;
  // The sizes must be written while the descriptor is still open.
  WriteCaptureHeader();
  close(mCaptureFile);
  mCaptureFile = -1;
}

}  // namespace Vantor::System::Linux
