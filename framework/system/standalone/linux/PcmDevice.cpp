/*
 * Supplies the null object for the device interface, so a host without a device can call through
 * the usual reference. It keeps no state.
 */
#include "framework/system/standalone/linux/PcmDevice.h"

namespace Vantor::System::Linux {

namespace {

/// Offers nothing, takes nothing and never starts.
class NullPcmDevice final : public PcmDevice {
 public:
  constexpr NullPcmDevice() noexcept = default;

  Array<unsigned int> GetStreamConfiguration(bool) override { return {}; }
  Array<Range> GetSampleRateRanges() override { return {}; }
  Range GetBufferFrameSizeRange() override { return {0, 0}; }
  bool SetBufferFrameSize(unsigned int) override { return false; }
  unsigned int GetBufferFrameSize() override { return 0; }
  bool SetSampleRate(double) override { return false; }
  double GetSampleRate() override { return 0; }
  bool Start(PcmClient&) override { return false; }
  // True because no thread was ever started, so there is nothing that could fail to end.
  bool Stop() override { return true; }
  bool IsRunning() const override { return false; }
};

// Constant initialisation makes the object and the pointer to it valid before any dynamic
// initialiser runs.
constinit NullPcmDevice gNullPcmDevice;

}  // namespace

}  // namespace Vantor::System::Linux

namespace Vantor::Detail {
template <>
constinit System::Linux::PcmDevice* NullInstance<System::Linux::PcmDevice>::instance = &System::Linux::gNullPcmDevice;
}
