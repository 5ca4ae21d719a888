#include "framework/system/Listener.h"

#include "framework/core/Library.h"
#include "framework/core/Reference.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Vantor::System::Common {
namespace {

/// A listener of a test: records its id when called, then runs its action.
struct Probe {
  std::vector<int>* calls;
  int id;
  std::function<void()> action;
  Reference<Callback, false> callback;
};

void Record(void* user) {
  Probe& probe = *static_cast<Probe*>(user);
  probe.calls->push_back(probe.id);
  if (probe.action) probe.action();
}

class SignalTest : public ::testing::Test {
 protected:
  /// Adds a heap callback for probe id, held by the probe.
  Probe& Add(int id) {
    Probe& probe = *mProbes.emplace_back(new Probe{&mCalls, id, nullptr, nullptr});
    probe.callback = mSignal.Create(&probe, Record);
    return probe;
  }

  Reference<Library, false> mCore{&Vantor::AquireLibrary()};
  std::vector<int> mCalls;
  std::vector<std::unique_ptr<Probe>> mProbes;
  Signal mSignal;
};

TEST_F(SignalTest, CallbacksRunInTheOrderTheyWereAdded) {
  Add(1);
  Probe inPlace{&mCalls, 2, nullptr, nullptr};
  Callback member(mSignal, &inPlace, Record);
  Add(3);
  EXPECT_EQ(mSignal.GetCount(), 3u);
  mSignal.Notify();
  mSignal.Notify();
  EXPECT_EQ(mCalls, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST_F(SignalTest, CallbackThatReleasesItselfIsDeletedAfterItsCallAndTheRestStillRun) {
  Detail::Allocator& standard = Detail::GetGlobalAllocator();
  Add(1);
  Probe& second = Add(2);
  Add(3);
  const unsigned int blocks = standard.GetAllocationCount();
  second.action = [&second] { second.callback = nullptr; };
  mSignal.Notify();
  EXPECT_EQ(mCalls, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(standard.GetAllocationCount(), blocks - 1);
  EXPECT_EQ(mSignal.GetCount(), 2u);
  mSignal.Notify();
  EXPECT_EQ(mCalls, (std::vector<int>{1, 2, 3, 1, 3}));
}

TEST_F(SignalTest, CallbackMayReleaseTheOneAfterIt) {
  Probe& first = Add(1);
  Probe& second = Add(2);
  Add(3);
  first.action = [&second] { second.callback = nullptr; };
  mSignal.Notify();
  EXPECT_EQ(mCalls, (std::vector<int>{1, 3}));
  EXPECT_EQ(mSignal.GetCount(), 2u);
}

TEST_F(SignalTest, CallbackAddedDuringANotificationRunsInThatNotificationAfterTheOthers) {
  Probe& first = Add(1);
  Add(2);
  first.action = [this] {
    if (mCalls.size() == 1) Add(4);
  };
  Add(3);
  mSignal.Notify();
  EXPECT_EQ(mCalls, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(SignalTest, DestroyedCallbackLeavesItsSignal) {
  Add(1);
  {
    Probe inPlace{&mCalls, 2, nullptr, nullptr};
    Callback member(mSignal, &inPlace, Record);
    EXPECT_EQ(member.GetSignal(), &mSignal);
    EXPECT_EQ(mSignal.GetCount(), 2u);
  }
  EXPECT_EQ(mSignal.GetCount(), 1u);
  mSignal.Notify();
  EXPECT_EQ(mCalls, (std::vector<int>{1}));
}

TEST_F(SignalTest, EndingTheSignalDetachesItsCallbacksWhichStayAlive) {
  std::optional<Signal> signal;
  signal.emplace();
  Probe probe{&mCalls, 1, nullptr, nullptr};
  probe.callback = signal->Create(&probe, Record);
  signal.reset();
  EXPECT_EQ(probe.callback->GetSignal(), nullptr);
  EXPECT_EQ(probe.callback->GetRetainCount(), 1u);
  EXPECT_EQ(probe.callback->GetUser(), &probe);
  probe.callback = nullptr;
  EXPECT_TRUE(mCalls.empty());
}

}  // namespace
}  // namespace Vantor::System::Common
