/*
 * Counts failed sign-ins in two tables, by address and by address with account, both under one
 * mutex. A caller asks Closed before it tries a password, then reports the result to Failed or
 * Succeeded. The private helpers that touch the tables take no lock themselves and rely on the
 * public methods to hold it.
 */
#include "services/quarry/server/SignInLimit.h"

#include "services/quarry/server/Email.h"
#include "services/quarry/server/Host.h"

#include <algorithm>

namespace Quarry::Server {

std::string SignInLimit::PairKey(const std::string& address, const std::string& email) {
  // No e-mail address holds a space.
  return KeyOfAddress(address) + " " + FoldEmail(email);
}

// The longer wait of the two counts, so a sign-in opens once both tables let it.
SignInLimit::Milliseconds SignInLimit::Closed(const std::string& address, const std::string& email,
                                              Clock::time_point now) {
  const std::lock_guard<std::mutex> lock(mMutex);
  return std::max(Remaining(mByAddress, KeyOfAddress(address), now),
                  Remaining(mByPair, PairKey(address, email), now));
}

void SignInLimit::Failed(const std::string& address, const std::string& email, Clock::time_point now) {
  const std::lock_guard<std::mutex> lock(mMutex);
  Fail(mByAddress, KeyOfAddress(address), kFreeAddressFailures, now);
  Fail(mByPair, PairKey(address, email), kFreeFailures, now);
}

void SignInLimit::Succeeded(const std::string& address, const std::string& email) {
  const std::lock_guard<std::mutex> lock(mMutex);
  // The address's own count stays: a sign-in to an account of its own must
  // not let it guess at others' on and on.
  mByPair.erase(PairKey(address, email));
}

void SignInLimit::Fail(Counts& counts, const std::string& key, unsigned int free, Clock::time_point now) {
  auto found = counts.find(key);
  if (found != counts.end() && Forgotten(found->second, now)) found->second = Count{};
  if (found == counts.end()) {
    MakeRoom(counts, now);
    found = counts.emplace(key, Count{}).first;
  }
  Count& count = found->second;
  count.last = now;
  if (++count.failures <= free) return;
  // With 5 free failures and a first delay of one second, the sixth gives 6 - 5 - 1 = 0 doublings
  // and closes for 1 s, the seventh for 2 s, and the sixteenth would be 1024 s but is cut to 900.
  // The bound of 20 keeps the shift in range however many failures come.
  const unsigned int doublings = std::min(count.failures - free - 1, 20u);
  count.closedUntil = now + std::min<Milliseconds>(mFirstDelay * (1ll << doublings), kMaxDelay);
}

SignInLimit::Milliseconds SignInLimit::Remaining(Counts& counts, const std::string& key, Clock::time_point now) {
  const auto found = counts.find(key);
  if (found == counts.end() || found->second.closedUntil <= now) return Milliseconds(0);
  // Rounded up: a rest below a millisecond must not become zero, which means open.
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
