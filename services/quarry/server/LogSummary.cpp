/*
 * Counts events under a mutex and lets one background thread turn the counts into log lines. Count
 * adds to the tallies from the callers' threads, Watch sleeps for the interval and calls Flush,
 * and the destructor wakes and joins the watcher.
 */
#include "services/quarry/server/LogSummary.h"

#include "services/quarry/server/Log.h"

#include <algorithm>

namespace Quarry::Server {

// mWatcher is declared last, so the mutex, the condition and the tallies exist before Watch can
// touch them.
LogSummary::LogSummary(Seconds interval) : mInterval(interval), mWatcher([this] { Watch(); }) {}

LogSummary::~LogSummary() {
  {
    const std::lock_guard<std::mutex> lock(mMutex);
    // Set under the lock, so the watcher cannot check it and then miss the notification.
    mEnding = true;
  }
  mWake.notify_one();
  mWatcher.join();
}

void LogSummary::Count(std::string_view what, std::string_view address) {
  const std::lock_guard<std::mutex> lock(mMutex);
  auto found = mTallies.find(what);
  if (found == mTallies.end()) found = mTallies.emplace(std::string(what), Tally{}).first;
  Tally& tally = found->second;
  ++tally.count;
  if (tally.named.size() < kNamedAddresses &&
      std::find(tally.named.begin(), tally.named.end(), address) == tally.named.end())
    tally.named.emplace_back(address);
}

void LogSummary::Flush() {
  const auto now = std::chrono::steady_clock::now();
  // Whole seconds, rounded, and at least one.
  const auto seconds = std::max<Seconds::rep>(
      1, std::chrono::duration_cast<Seconds>(now - mBegun + std::chrono::milliseconds(500)).count());
  mBegun = now;
  for (const auto& [what, tally] : mTallies) {
    std::string line = what + ": " + std::to_string(tally.count) + " in " + std::to_string(seconds) + " s, from";
    for (const std::string& address : tally.named) line += " " + address;
    Log(line);
  }
  mTallies.clear();
}

void LogSummary::Watch() {
  std::unique_lock<std::mutex> lock(mMutex);
  while (!mEnding) {
    // Flush follows a timeout and an early wake alike, so the last part interval is logged too.
    mWake.wait_for(lock, mInterval, [this] { return mEnding; });
    Flush();
  }
}

}  // namespace Quarry::Server
