#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace Quarry::Server {

/// Copies the store's write-ahead log into its file every kPeriod, on a
/// thread and a connection of its own, until it ends; writers then seldom
/// find much to copy when the log reaches its limit (Store).
class Checkpointer {
 public:
  static constexpr std::chrono::seconds kPeriod{1};

  Checkpointer(const std::string& path, std::size_t logLimit);
  ~Checkpointer();
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

 private:
  void Run(const std::string& path, std::size_t logLimit);

  std::mutex mMutex;
  std::condition_variable mWake;
  bool mStopping = false;
  std::thread mThread;
};

}  // namespace Quarry::Server
