#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/system/standalone/linux/AudioThread.h"
#include "framework/system/standalone/linux/PcmDevice.h"

#include <cstdint>

namespace Vantor::System::Linux {

/// An audio device without hardware: a thread clocked at the chosen rate and
/// period size runs the client once per period. The standalone host uses it
/// where no sound card can be opened, so machines without one (and tests) run
/// the same code. It can write what it plays to a WAV file.
///
/// The capture file holds every period the client processed, as 32-bit float
/// samples of all output channels, interleaved in buffer order:
///
///   offset  size  field
///   0       4     "RIFF"
///   4       4     36 + data size
///   8       4     "WAVE"
///   12      4     "fmt "
///   16      4     16, the format's size
///   20      2     3, IEEE float
///   22      2     channels
///   24      4     frames per second
///   28      4     bytes per second
///   32      2     bytes per frame
///   34      2     32, bits per sample
///   36      4     "data"
///   40      4     data size in bytes
///   44      ...   the samples
///
/// The sizes are brought up to date whenever the device stops. Runs with the
/// same rate and channels append to one file; a start with another format
/// begins the file again. Past the 4 GiB the sizes can express it stops
/// recording.
class VirtualPcm final : public PcmDevice {
  VANTOR_OBJECT_CLASS(VirtualPcm, PcmDevice, "System::Linux::VirtualPcm")
 public:
  struct Settings {
    /// The channel count of each input buffer and each output buffer.
    Array<unsigned int> inputs;
    Array<unsigned int> outputs;
    /// Where to write what the device plays; empty for nowhere.
    WString capturePath;
    /// False: no clock thread; the device runs a period only on RunCycle
    /// (tests, benchmarks).
    bool clocked = true;
    /// Inputs carry channel number (from 1) × 1000 + frame count modulo
    /// 1000 instead of silence, so a test can tell channels apart.
    bool testSignal = false;
  };

  static constexpr unsigned int kMinFrames = 16;
  static constexpr unsigned int kMaxFrames = 8192;

  explicit VirtualPcm(Settings settings);
  ~VirtualPcm() override;

  Array<unsigned int> GetStreamConfiguration(bool output) override;
  /// Each of the five standard rates as a range of its own; it takes no other.
  Array<Range> GetSampleRateRanges() override;
  Range GetBufferFrameSizeRange() override { return {kMinFrames, kMaxFrames}; }
  bool SetBufferFrameSize(unsigned int frames) override;
  unsigned int GetBufferFrameSize() override { return mFrames; }
  bool SetSampleRate(double rate) override;
  double GetSampleRate() override { return mRate; }
  bool Start(PcmClient& client) override;
  bool Stop() override;
  bool IsRunning() const override { return mStarted; }

  /// One period as the clock runs it; false while the device is stopped.
  /// For a device without clock; the caller is then its audio thread.
  bool RunCycle() noexcept;

 private:
  static void Clock(void* self) noexcept;

  void BuildBuffers();
  void FillInputs() noexcept;
  void OpenCapture();
  void WriteCaptureHeader() noexcept;
  void Capture() noexcept;
  void CloseCapture() noexcept;

  Settings mSettings;
  unsigned int mFrames = 0;
  double mRate = 0;
  PcmClient* mClient = nullptr;
  bool mStarted = false;
  std::uint64_t mFramesRun = 0;
  /// Every device buffer, inputs first, one after the other.
  Array<float> mSamples;
  Array<PcmCycle::Buffer> mBuffers;
  PcmCycle mCycle{};
  AudioThread mThread;

  int mCaptureFile = -1;
  unsigned int mCaptureChannels = 0;
  double mCaptureRate = 0;
  std::uint32_t mCaptureBytes = 0;
  bool mCaptureFailed = false;
  /// One period of all output channels, interleaved, when there are several output buffers.
  Array<float> mCaptureFrames;
};

}  // namespace Vantor::System::Linux
