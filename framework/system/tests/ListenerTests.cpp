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

/// A listener held as a member, as an object that ticks holds it.
struct Owner {
  Owner(Signal& signal, std::vector<int>& calls, int id)
      : probe{&calls, id, nullptr, nullptr}, callback(signal, &probe, Record) {}
  Probe probe;
  Callback callback;
};

/// Ends the owners with the ids gone; gone is a copy, since the caller may
/// go with them.
void Destroy(std::optional<Owner> (&owners)[5], std::vector<int> gone) {
  for (int id : gone) owners[id - 1].reset();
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

TEST_F(SignalTest, MemberCallbacksThatGoWithTheirOwnersInAPassLetEveryOtherOneRunOnce) {
  // Owners 1 to 5, each holding its callback as a member; owner 3 destroys
  // the owners named. A callback that went with its owner during its own
  // call used to end the pass (its links were read after its end).
  struct Case {
    std::vector<int> gone;
    std::vector<int> called;
  };
  const Case cases[] = {
      {{3}, {1, 2, 3, 4, 5}}, {{3, 4}, {1, 2, 3, 5}}, {{4, 5}, {1, 2, 3}}, {{1, 2, 3}, {1, 2, 3, 4, 5}}};
  for (const Case& test : cases) {
    mCalls.clear();
    std::optional<Owner> owners[5];
    for (int id = 1; id <= 5; ++id) owners[id - 1].emplace(mSignal, mCalls, id);
    owners[2]->probe.action = [&owners, gone = test.gone] { Destroy(owners, gone); };
    mSignal.Notify();
    EXPECT_EQ(mCalls, test.called) << "owner 3 destroying " << test.gone.size() << " owners";
  }
}

TEST_F(SignalTest, APassInsideACallbackCallsEveryCallbackAndTheOuterPassGoesOn) {
  Add(1);
  Probe& second = Add(2);
  Probe& third = Add(3);
  second.action = [&] {
    if (mCalls.size() > 2) return;
    // The outer pass was to call the third next.
    third.callback = nullptr;
    mSignal.Notify();
  };
  mSignal.Notify();
  EXPECT_EQ(mCalls, (std::vector<int>{1, 2, 1, 2}));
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
