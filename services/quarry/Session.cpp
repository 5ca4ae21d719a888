#include "services/quarry/Session.h"

namespace Quarry {

bool Session::IsAwake() noexcept { return false; }

std::uint32_t Session::GetUserID() noexcept { return 0; }

}  // namespace Quarry
