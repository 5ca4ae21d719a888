#pragma once

#include <cstddef>
#include <vector>

// Logs that test callbacks write on the audio thread: their room is reserved
// ahead, so a test that counts the audio thread's heap calls may keep them.

namespace Sampler::Testing {

/// An empty log with room for capacity entries.
template <typename T>
std::vector<T> ReservedLog(std::size_t capacity = 1 << 16) {
  std::vector<T> log;
  log.reserve(capacity);
  return log;
}

/// Notes entry while the log has room; a full log drops it rather than
/// growing (audio thread: allocates nothing).
template <typename T>
void LogIfRoom(std::vector<T>& log, const T& entry) noexcept {
  if (log.size() < log.capacity()) log.push_back(entry);
}

}  // namespace Sampler::Testing
