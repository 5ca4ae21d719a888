#pragma once

#include <filesystem>
#include <iterator>
#include <system_error>

namespace Vantor::Testing {

/// The threads of this process: the test hosts' proof that a plug-in they
/// unloaded left none of its own behind. 0 where the count cannot be read.
inline unsigned int CountThreads() {
  std::error_code error;
  const std::filesystem::directory_iterator tasks("/proc/self/task", error);
  if (error) return 0;
  return static_cast<unsigned int>(std::distance(tasks, std::filesystem::directory_iterator()));
}

}  // namespace Vantor::Testing
