#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/system/standalone/linux/AudioThread.h"
#include "framework/system/standalone/linux/PcmDevice.h"

#include <atomic>

struct _snd_pcm;
struct _snd_pcm_hw_params;

namespace Vantor::System::Linux {

/// An ALSA PCM device, named as ALSA names it ("hw:CARD=PCH,DEV=0",
/// "default", "null"). Building it opens each direction briefly to learn its
/// channel count, the standard rates it takes and its period range; Start
/// opens it for good. The device has one interleaved buffer per direction.
///
/// The I/O thread reads one period from the capture side, runs the client and
/// writes the period to the playback side, converting to and from the
/// device's sample format. After an xrun it recovers the stream, refills the
/// playback side with silence and goes on. It waits on the device in short
/// slices, so Stop is answered within a few milliseconds.
class AlsaPcm final : public PcmDevice {
  VANTOR_OBJECT_CLASS(AlsaPcm, PcmDevice, "System::Linux::AlsaPcm")
 public:
  /// A device that allows more channels than this converts whatever it gets
  /// (a plug-in of ALSA's rather than hardware); it is offered in stereo.
  static constexpr unsigned int kMaxHardwareChannels = 32;

  explicit AlsaPcm(CStringView name);
  ~AlsaPcm() override;

  /// The ALSA names of the PCM devices the system lists, in its order.
  static Array<CString> ListDevices();
  /// The channel count to use of a direction that allows minimum to maximum.
  static unsigned int ChooseChannelCount(unsigned int minimum, unsigned int maximum) noexcept;

  /// Either direction could be opened when the device was built.
  bool CanOpen() const noexcept { return mInput.channels || mOutput.channels; }

  Array<unsigned int> GetStreamConfiguration(bool output) override;
  Array<Range> GetSampleRateRanges() override;
  Range GetBufferFrameSizeRange() override { return mFrameRange; }
  bool SetBufferFrameSize(unsigned int frames) override;
  unsigned int GetBufferFrameSize() override { return mFrames; }
  bool SetSampleRate(double rate) override;
  double GetSampleRate() override { return mRate; }
  bool Start(PcmClient& client) override;
  bool Stop() override;
  bool IsRunning() const override { return mThread.IsRunning(); }
  unsigned int GetXrunCount() const override { return mXruns.load(std::memory_order_relaxed); }

 private:
  /// One direction of the device.
  struct Direction {
    bool output = false;
    /// 0 when the device has no such direction.
    unsigned int channels = 0;
    /// The sample format the device takes, an ALSA format code.
    int format = 0;
    unsigned int bytesPerSample = 0;
    _snd_pcm* handle = nullptr;
    /// Frames the device's ring holds, once open.
    unsigned long ringFrames = 0;
    /// One period as the host sees it, interleaved floats.
    Array<float> samples;
    /// One period in the device's format when that is not float.
    Array<unsigned char> raw;
  };

  /// Learns the direction's format and channel count, closing it again.
  void Probe(Direction& direction);
  /// Keeps the standard rates and the period range the parameters allow,
  /// narrowing what an earlier direction found.
  void Narrow(_snd_pcm* pcm, _snd_pcm_hw_params* parameters);
  bool Open(Direction& direction);
  void Close(Direction& direction) noexcept;

  static void Run(void* self) noexcept;
  /// Moves one period through direction; false when it did not (an xrun
  /// recovered, a stop, a failed device).
  bool Transfer(Direction& direction) noexcept;
  /// After error from the device: true when the stream runs again.
  bool Recover(Direction& direction, long error) noexcept;
  /// Fills the playback ring with silence but for one period, so the next
  /// write starts it with a period of room before the first underrun.
  void Prime(Direction& direction) noexcept;

  CString mName;
  Direction mInput;
  Direction mOutput;
  /// The standard rates both directions take.
  Array<double> mRates;
  Range mFrameRange{0, 0};
  bool mProbed = false;
  unsigned int mFrames = 0;
  double mRate = 0;
  PcmClient* mClient = nullptr;
  PcmCycle::Buffer mBuffers[2]{};
  PcmCycle mCycle{};
  /// The device failed beyond recovery; the I/O thread ends.
  bool mFailed = false;
  std::atomic<unsigned int> mXruns{0};
  unsigned int mXrunsReported = 0;
  AudioThread mThread;
};

}  // namespace Vantor::System::Linux
