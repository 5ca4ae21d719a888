#pragma once

#include <cstdint>

// The disk streams behind File::CreateRead and File::CreateWrite.

namespace Vantor::System::Linux {

/// The syncs to disk that the process's disk streams have made, counted when
/// they are asked for: by Sync, and by closing a synced writing stream.
std::uint64_t GetDiskSyncCount() noexcept;

}  // namespace Vantor::System::Linux
