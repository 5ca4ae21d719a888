#include "shell/Clock.h"

#include "framework/system/Library.h"

namespace ORV {

Clock::Clock() noexcept : mListener(&Vantor::Detail::gNullObject) {}

Clock::~Clock() = default;

void Clock::Start_(void* context, Function function) {
  // The new listener is made before the old one goes, so a clock restarted
  // from its own tick is never without one.
  mListener = Vantor::System::CreateListener(Vantor::System::kNotifyTick, context, function);
}

void Clock::Stop() noexcept { mListener = &Vantor::Detail::gNullObject; }

bool Clock::IsRunning() const noexcept { return mListener.Get() != &Vantor::Detail::gNullObject; }

}  // namespace ORV
