#include "services/quarry/server/SignInLimit.h"

#include <algorithm>
#include <cctype>

namespace Quarry::Server {

namespace {

/// Addresses differ in letter case only in how they were typed.
std::string AccountKey(const std::string& email) {
  std::string key = email;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

SignInLimit::Milliseconds SignInLimit::Closed(const std::string& address, const std::string& email,
                                              Clock::time_point now) {
  const std::lock_guard<std::mutex> lock(mMutex);
  return std::max(Remaining(mByAddress, address, now), Remaining(mByAccount, AccountKey(email), now));
}

void SignInLimit::Failed(const std::string& address, const std::string& email, Clock::time_point now) {
  const std::lock_guard<std::mutex> lock(mMutex);
  Fail(mByAddress, address, now);
  Fail(mByAccount, AccountKey(email), now);
}

void SignInLimit::Succeeded(const std::string& address, const std::string& email) {
  const std::lock_guard<std::mutex> lock(mMutex);
  mByAddress.erase(address);
  mByAccount.erase(AccountKey(email));
}

void SignInLimit::Fail(Counts& counts, const std::string& key, Clock::time_point now) {
  auto found = counts.find(key);
  if (found != counts.end() && Forgotten(found->second, now)) found->second = Count{};
  if (found == counts.end()) {
    MakeRoom(counts, now);
    found = counts.emplace(key, Count{}).first;
  }
  Count& count = found->second;
  count.last = now;
  if (++count.failures <= kFreeFailures) return;
  const unsigned int doublings = std::min(count.failures - kFreeFailures - 1, 20u);
  count.closedUntil = now + std::min<Milliseconds>(mFirstDelay * (1ll << doublings), kMaxDelay);
}

SignInLimit::Milliseconds SignInLimit::Remaining(Counts& counts, const std::string& key, Clock::time_point now) {
  const auto found = counts.find(key);
  if (found == counts.end() || found->second.closedUntil <= now) return Milliseconds(0);
  return std::chrono::ceil<Milliseconds>(found->second.closedUntil - now);
}

bool SignInLimit::Forgotten(const Count& count, Clock::time_point now) noexcept {
  return now >= count.closedUntil && now - count.last >= kForget;
}

void SignInLimit::MakeRoom(Counts& counts, Clock::time_point now) {
  if (counts.size() < kMaxCounts) return;
  std::erase_if(counts, [now](const auto& entry) { return Forgotten(entry.second, now); });
  while (counts.size() >= kMaxCounts)
    counts.erase(std::min_element(counts.begin(), counts.end(),
                                  [](const auto& a, const auto& b) { return a.second.last < b.second.last; }));
}

}  // namespace Quarry::Server
