#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Quarry::Server {

/// The limit on failed sign-ins, counted per address and account together
/// (the account by its e-mail address, whether or not an account has it, so
/// the limit tells nobody which addresses have one) and per address alone.
/// The first kFreeFailures failures of an address at one account, and the
/// first kFreeAddressFailures of an address at any, cost nothing; each
/// further one closes the sign-ins of that address at that account, or of
/// that address, for a delay that doubles from the first delay up to
/// kMaxDelay. So an address guessing closes only itself: the account's
/// owner signs in from another address all the while. A count is forgotten
/// kForget after its last failure, once its closure has passed; a success
/// clears the count of its address at its account. Addresses count by
/// KeyOfAddress (Host.h), e-mail addresses in any letter case as one. Safe
/// to share between threads.
///
///   if (limit.Closed(address, email, now) > 0ms) refuse;
///   else if (signed in) limit.Succeeded(address, email); else limit.Failed(address, email, now);
class SignInLimit {
 public:
  using Clock = std::chrono::steady_clock;
  using Milliseconds = std::chrono::milliseconds;

  static constexpr unsigned int kFreeFailures = 5;
  /// More than at one account: the users behind one address (a studio's) mistype between them.
  static constexpr unsigned int kFreeAddressFailures = 20;
  static constexpr Milliseconds kMaxDelay = std::chrono::minutes(15);
  static constexpr Milliseconds kForget = std::chrono::minutes(15);
  /// The counts kept of each kind at most: beyond, forgotten ones go first, then the oldest.
  static constexpr std::size_t kMaxCounts = 100000;

  explicit SignInLimit(Milliseconds firstDelay = std::chrono::seconds(1)) : mFirstDelay(firstDelay) {}

  /// How much longer sign-ins from address for email stay closed; zero when one may be tried.
  Milliseconds Closed(const std::string& address, const std::string& email, Clock::time_point now);
  void Failed(const std::string& address, const std::string& email, Clock::time_point now);
  void Succeeded(const std::string& address, const std::string& email);

 private:
  struct Count {
    unsigned int failures = 0;
    Clock::time_point last;
    Clock::time_point closedUntil;
  };
  using Counts = std::unordered_map<std::string, Count>;

  void Fail(Counts& counts, const std::string& key, unsigned int free, Clock::time_point now);
  /// The key of address's count at the account of email.
  static std::string PairKey(const std::string& address, const std::string& email);
  static Milliseconds Remaining(Counts& counts, const std::string& key, Clock::time_point now);
  static bool Forgotten(const Count& count, Clock::time_point now) noexcept;
  static void MakeRoom(Counts& counts, Clock::time_point now);

  Milliseconds mFirstDelay;
  std::mutex mMutex;
  Counts mByAddress;
  Counts mByPair;
};

}  // namespace Quarry::Server
