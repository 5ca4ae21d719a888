#pragma once

#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/system/Listener.h"

namespace ORV {

/// A restartable periodic callback on the main thread: while running, its
/// function is called with its context on every tick of the main timer
/// (25 ms by default). The platform library must exist while it runs.
///
///   clock.Start_(this, &Player::OnTick);  // from the next tick on
///   clock.Stop();
///
/// Main thread only. The process's null clock is never started.
class Clock : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Clock, Vantor::Object, "ORV::Clock")
 public:

  using Function = Vantor::System::Common::CallbackFunction;

  /// Stopped.
  Clock() noexcept;
  /// Stops: the function is not called again.
  ~Clock() override;

  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  /// Calls function with context on every tick from the next one on; a
  /// running clock switches to the new function.
  void Start_(void* context, Function function);
  /// Stops; a stopped clock stays stopped.
  void Stop() noexcept;
  bool IsRunning() const noexcept;

 private:
  /// The tick listener, or the null object while stopped.
  Vantor::Reference<Vantor::Object> mListener;
};

}  // namespace ORV

namespace Vantor::Detail {
/// The null clock: a stopped clock that lives as long as the process.
template <>
ORV::Clock* NullInstance<ORV::Clock>::instance;
}  // namespace Vantor::Detail
