/*
 * Supplies the volume list used when there is no real one; a GetNext loop over it ends at once.
 */
#include "framework/system/Volumes.h"

namespace Vantor::System {

namespace {

/// Lists nothing.
class NullVolumes final : public Volumes {
 public:
  constexpr NullVolumes() noexcept = default;

  bool GetNext(bool&, WString&, WString&) override { return false; }
};

// Holds no state, so one shared instance is enough.
constinit NullVolumes gNullVolumes;

}  // namespace

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
constinit System::Volumes* NullInstance<System::Volumes>::instance = &System::gNullVolumes;
}
