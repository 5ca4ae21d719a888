#include "services/quarry/server/SignInLimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// The failed sign-in limit on a clock of the test's own.

namespace Quarry::Server {
namespace {

using namespace std::chrono_literals;
using Clock = SignInLimit::Clock;

class SignInLimitTest : public ::testing::Test {
 protected:
  /// fails sign-ins of (address, email) count times, a second apart.
  void Fail(const std::string& address, const std::string& email, unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) {
      now += 1s;
      limit.Failed(address, email, now);
    }
  }
  SignInLimit::Milliseconds Closed(const std::string& address, const std::string& email) {
    return limit.Closed(address, email, now);
  }

  SignInLimit limit{1000ms};
  Clock::time_point now{};
};

TEST_F(SignInLimitTest, FailuresPastTheFreeOnesCloseForADelayThatDoubles) {
  Fail("10.0.0.1", "a@example.com", SignInLimit::kFreeFailures);
  EXPECT_EQ(Closed("10.0.0.1", "a@example.com"), 0ms);
  const SignInLimit::Milliseconds expected[] = {1000ms, 2000ms, 4000ms, 8000ms};
  for (const SignInLimit::Milliseconds delay : expected) {
    Fail("10.0.0.1", "a@example.com", 1);
    EXPECT_EQ(Closed("10.0.0.1", "a@example.com"), delay);
  }
  now += 8000ms;
  EXPECT_EQ(Closed("10.0.0.1", "a@example.com"), 0ms) << "the closure passes";
  Fail("10.0.0.1", "a@example.com", 30);
  EXPECT_EQ(Closed("10.0.0.1", "a@example.com"), SignInLimit::kMaxDelay);
}

TEST_F(SignInLimitTest, AnAddressGuessingAtAnAccountClosesItselfAndNotTheOwnersOtherAddress) {
  // The account alone used to be closed too: anyone could keep its owner
  // out, one failure every quarter of an hour once it was closed.
  Fail("10.0.0.1", "a@example.com", SignInLimit::kFreeFailures + 1);
  struct Case {
    const char* address;
    const char* email;
    bool closed;
  };
  const Case cases[] = {
      {"10.0.0.1", "a@example.com", true},                                  // the address at the account it guessed
      {"10.0.0.1", "A@Example.COM", true},                                  // the account typed otherwise
      {"::ffff:10.0.0.1", "a@example.com", true},                           // the address written as IPv6
      {"10.0.0.1", "b@example.com", false},                                 // the address at another account
      {"10.0.0.2", "a@example.com", false},                                 // the owner elsewhere
      {"2001:db8::1", "a@example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Closed(c.address, c.email) > 0ms, c.closed) << c.address << " " << c.email;
}

TEST_F(SignInLimitTest, AnAddressGuessingAtManyAccountsIsClosedAtAllOfThem) {
  // Each account a few times, never past the free failures of one.
  for (unsigned int i = 0; i * 2 < SignInLimit::kFreeAddressFailures; ++i)
    Fail("10.0.0.1", "user" + std::to_string(i) + "@example.com", 2);
  EXPECT_EQ(Closed("10.0.0.1", "new@example.com"), 0ms) << "its free failures are spent, no more";
  Fail("10.0.0.1", "another@example.com", 1);
  EXPECT_GT(Closed("10.0.0.1", "new@example.com"), 0ms);
  EXPECT_EQ(Closed("10.0.0.2", "new@example.com"), 0ms);
  // An IPv6 user holds the whole of a /64: its other addresses are the same.
  Fail("2001:db8:1:2::1", "a@example.com", SignInLimit::kFreeFailures + 1);
  EXPECT_GT(Closed("2001:db8:1:2:ffff::9", "a@example.com"), 0ms);
  EXPECT_EQ(Closed("2001:db8:1:3::1", "a@example.com"), 0ms);
}

TEST_F(SignInLimitTest, ASuccessClearsAndOldFailuresAreForgotten) {
  Fail("10.0.0.1", "a@example.com", SignInLimit::kFreeFailures);
  limit.Succeeded("10.0.0.1", "a@example.com");
  Fail("10.0.0.1", "a@example.com", SignInLimit::kFreeFailures);
  EXPECT_EQ(Closed("10.0.0.1", "a@example.com"), 0ms) << "the count began again";
  // A success at an account of its own does not clear what the address guessed at others.
  for (unsigned int i = 0; i <= SignInLimit::kFreeAddressFailures; ++i) {
    Fail("10.0.0.9", "victim" + std::to_string(i) + "@example.com", 1);
    limit.Succeeded("10.0.0.9", "own@example.com");
  }
  EXPECT_GT(Closed("10.0.0.9", "victim@example.com"), 0ms);
  now += SignInLimit::kForget;
  Fail("10.0.0.1", "a@example.com", 1);
  EXPECT_EQ(Closed("10.0.0.1", "a@example.com"), 0ms) << "the old failures were forgotten";
}

TEST_F(SignInLimitTest, WhenFullTheOldestCountGoesFirst) {
  // Closed for minutes, so that only the lack of room can end it here.
  Fail("first", "a@example.com", SignInLimit::kFreeAddressFailures + 8);
  Fail("second", "b@example.com", SignInLimit::kFreeAddressFailures + 8);
  ASSERT_GT(Closed("first", "c@example.com"), 0ms);
  // Addresses from all over, each failing once at a later moment, fill the counts.
  for (std::size_t i = 0; i + 1 < SignInLimit::kMaxCounts; ++i) {
    now += 1us;
    limit.Failed("address " + std::to_string(i), "c@example.com", now);
  }
  EXPECT_EQ(Closed("first", "d@example.com"), 0ms) << "the oldest count made room";
  EXPECT_GT(Closed("second", "d@example.com"), 0ms);
}

}  // namespace
}  // namespace Quarry::Server
