#include "framework/system/CriticalSection.h"

namespace Vantor::System {

namespace {

/// Locks nothing.
class NullCriticalSection final : public CriticalSection {
 public:
  constexpr NullCriticalSection() noexcept = default;

  void Enter() override {}
  void Leave() override {}
};

constinit NullCriticalSection gNullCriticalSection;

}  // namespace

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
constinit System::CriticalSection* NullInstance<System::CriticalSection>::instance = &System::gNullCriticalSection;
}
