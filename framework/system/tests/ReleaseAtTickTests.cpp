/*
 * Checks that references handed to ReleaseAtNextTick are dropped by the App's next timer call, in
 * argument order and only once. Objects that log their own destruction make the moment of release
 * visible.
 */
#include "framework/system/ReleaseAtTick.h"

#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::System {
namespace {

using Log = std::vector<std::string>;

/// Writes its end into a shared log.
class Logged final : public Vantor::Object {
 public:
  Logged(Log& log, std::string name) : mLog(log), mName(std::move(name)) {}
  ~Logged() override { mLog.push_back(mName); }

 private:
  // Held by reference, so the log must be declared before the objects that write to it on
  // destruction.
  Log& mLog;
  std::string mName;
};

using ReleaseAtTickTest = Linux::AppTest;

TEST_F(ReleaseAtTickTest, TheNextTickLetsTheFirstGoThenTheSecond) {
  Log log;
  ReleaseAtNextTick(new (Heap{}) Logged(log, "first"), new (Heap{}) Logged(log, "second"));
  EXPECT_TRUE(log.empty()) << "held until the tick";
  mApp->OnTimer();
  EXPECT_EQ(log, (Log{"first", "second"}));
  mApp->OnTimer();
  EXPECT_EQ(log.size(), 2u) << "once";
}

TEST_F(ReleaseAtTickTest, AnObjectHeldElsewhereOutlivesTheTick) {
  Log log;
  Reference<Vantor::Object> kept(new (Heap{}) Logged(log, "kept"));
  // The empty second reference shows that one object alone may be handed over.
  ReleaseAtNextTick(kept, Reference<Vantor::Object>());
  mApp->OnTimer();
  EXPECT_TRUE(log.empty()) << "only the pending reference went";
  kept = Reference<Vantor::Object>();
  EXPECT_EQ(log, (Log{"kept"}));
}

}  // namespace
}  // namespace Vantor::System
