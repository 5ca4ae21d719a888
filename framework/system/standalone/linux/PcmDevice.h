#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"

namespace Vantor::System::Linux {

/// One period of a running device: its interleaved buffers, as the device's
/// I/O thread hands them to its client.
struct PcmCycle {
  struct Buffer {
    float* samples;
    unsigned int channels;
  };

  const Buffer* inputs;
  unsigned int inputCount;
  const Buffer* outputs;
  unsigned int outputCount;
  unsigned int frames;
};

/// Whom a running device calls once per period.
class PcmClient {
 public:
  /// Reads the inputs and fills the outputs; true when it processed the
  /// period, false when it only wrote silence (it is pausing). Audio thread:
  /// no allocation, no lock, no system call.
  virtual bool OnCycle(const PcmCycle& cycle) noexcept = 0;

 protected:
  ~PcmClient() = default;
};

/// An audio device as the standalone host drives it: the channel layout of
/// its buffers, the rates and period sizes it takes, and an I/O thread that
/// calls the client once per period. Rates and sizes are only recorded while
/// the device is stopped and apply from the next Start. Main thread, except
/// the client's calls.
class PcmDevice : public Object {
  VANTOR_OBJECT_CLASS(PcmDevice, Object, "System::Linux::PcmDevice")
 public:
  struct Range {
    double minimum;
    double maximum;
  };

  /// How long Stop waits for the I/O thread: kStopWaits polls kWaitMilliseconds apart.
  static constexpr unsigned int kWaitMilliseconds = 20;
  static constexpr unsigned int kStopWaits = 100;

  /// The channel count of each device buffer of one direction, in order.
  virtual Array<unsigned int> GetStreamConfiguration(bool output) = 0;
  /// The sample rate ranges the device offers, in its own order.
  virtual Array<Range> GetSampleRateRanges() = 0;
  /// The smallest and largest period in frames.
  virtual Range GetBufferFrameSizeRange() = 0;
  /// False when the device refuses the size; it keeps the one it had.
  virtual bool SetBufferFrameSize(unsigned int frames) = 0;
  /// 0 until a size was accepted.
  virtual unsigned int GetBufferFrameSize() = 0;
  virtual bool SetSampleRate(double rate) = 0;
  /// 0 until a rate was accepted.
  virtual double GetSampleRate() = 0;
  /// Opens the device with its layout, size and rate and starts the I/O
  /// thread; false when it cannot.
  virtual bool Start(PcmClient& client) = 0;
  /// Ends the I/O thread, logging "<name> Waiting to stop..." while it waits.
  /// False when the thread did not end in time: the device must then be
  /// kept alive for as long as the process runs.
  virtual bool Stop() = 0;
  virtual bool IsRunning() const = 0;
  /// Periods the device lost and recovered from since it was built.
  virtual unsigned int GetXrunCount() const { return 0; }
};

}  // namespace Vantor::System::Linux

namespace Vantor::Detail {
/// A device that refuses everything and never starts: what the host holds
/// while no device is chosen.
template <>
System::Linux::PcmDevice* NullInstance<System::Linux::PcmDevice>::instance;
}  // namespace Vantor::Detail
