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

TEST_F(SignInLimitTest, AnAddressAndAnAccountAreEachClosedByTheirOwnFailures) {
  Fail("10.0.0.1", "a@example.com", SignInLimit::kFreeFailures + 1);
  struct Case {
    const char* address;
    const char* email;
    bool closed;
  };
  const Case cases[] = {
      {"10.0.0.1", "a@example.com", true},  {"10.0.0.1", "b@example.com", true},  // the address guesses another account
      {"10.0.0.2", "a@example.com", true},                                        // another address guesses the account
      {"10.0.0.2", "A@Example.COM", true},                                        // the same address typed otherwise
      {"10.0.0.2", "b@example.com", false},                                       // neither
  };
  for (const Case& c : cases) EXPECT_EQ(Closed(c.address, c.email) > 0ms, c.closed) << c.address << " " << c.email;
}

TEST_F(SignInLimitTest, ASuccessClearsAndOldFailuresAreForgotten) {
  Fail("10.0.0.1", "a@example.com", SignInLimit::kFreeFailures);
  limit.Succeeded("10.0.0.1", "a@example.com");
  Fail("10.0.0.1", "a@example.com", SignInLimit::kFreeFailures);
  EXPECT_EQ(Closed("10.0.0.1", "a@example.com"), 0ms) << "the count began again";
  now += SignInLimit::kForget;
  Fail("10.0.0.1", "a@example.com", 1);
  EXPECT_EQ(Closed("10.0.0.1", "a@example.com"), 0ms) << "the old failures were forgotten";
}

TEST_F(SignInLimitTest, WhenFullTheOldestCountGoesFirst) {
  // Closed for minutes, so that only the lack of room can end it here.
  Fail("first", "a@example.com", SignInLimit::kFreeFailures + 8);
  Fail("second", "b@example.com", SignInLimit::kFreeFailures + 8);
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
