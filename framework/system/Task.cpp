/*
 * Looks up the run flag of the worker on the calling thread and supplies the task that stands in
 * when none could be started.
 */
#include "framework/system/Task.h"

namespace Vantor::System {

const Task::RunFlagStruct* Task::GetCurrentRunFlag() noexcept {
  const RunFlagStruct* const* current = RunFlagScope::GetCurrent();
  // GetCurrent yields the address of the scope's stored pointer, hence the null test before the
  // dereference.
  return current ? *current : nullptr;
}

namespace {

/// Never busy; waiting and terminating do nothing.
class NullTask final : public Task {
 public:
  constexpr NullTask() noexcept = default;

  bool IsBusy() const override { return false; }
  void Wait() override {}
  void Terminate() override {}
};

constinit NullTask gNullTask;

}  // namespace

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
constinit System::Task* NullInstance<System::Task>::instance = &System::gNullTask;
}
