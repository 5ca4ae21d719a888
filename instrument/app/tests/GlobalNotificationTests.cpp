/*
 * Posts texts and analytics events and checks what reaches each open framework instance. A post on
 * the main thread is queued on every instance's network before the call returns. A worker's text
 * is held back until the main thread calls DeliverGlobalNotifications or posts a text itself.
 */
#include "instrument/engine/GlobalNotification.h"

#include "framework/core/Signal.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/tests/AppTesting.h"
#include "instrument/engine/Module.h"
#include "shell/Analytics.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace Plexa {
namespace {

using GlobalNotificationTest = Testing::AppTest;

// Takes the oldest waiting message off the network's queue; an empty result means that none is
// left.
std::string Next(Nodal::Network& network) { return Testing::Narrow(network.GetNextMessage().GetView()); }

TEST_F(GlobalNotificationTest, EveryFrameworkInstanceQueuesACopyInHostListOrder) {
  Testing::TestInstance& first = OpenInstance();
  // A host without a framework instance as its client is passed over.
  Vantor::Testing::StandaloneHost bare(0, 2);
  Testing::TestInstance& second = OpenInstance();
  std::vector<int> heard;
  // The listeners run inside the post, so the order in heard is complete once it returns. They
  // refer to heard and are declared after it, so they are destroyed first.
  const Vantor::SignalListener<unsigned int> one(first.GetNetwork().GetRoot().GetChangeSignal(),
                                                 [&heard](unsigned int) { heard.push_back(1); });
  const Vantor::SignalListener<unsigned int> two(second.GetNetwork().GetRoot().GetChangeSignal(),
                                                 [&heard](unsigned int) { heard.push_back(2); });
  PostGlobalNotification(L"Installed Drums");
  EXPECT_EQ(heard, (std::vector<int>{1, 2}));
  EXPECT_EQ(Next(first.GetNetwork()), "Installed Drums");
  EXPECT_EQ(Next(second.GetNetwork()), "Installed Drums");
  EXPECT_EQ(Next(first.GetNetwork()), "") << "one copy each";
}

TEST_F(GlobalNotificationTest, WithoutInstancesNothingIsPosted) {
  // A text posted while no instance is open is dropped, not kept for the next one to open.
  PostGlobalNotification(L"Nobody");
  Testing::TestInstance& later = OpenInstance();
  EXPECT_EQ(Next(later.GetNetwork()), "");
}

TEST_F(GlobalNotificationTest, AWorkersTextWaitsForTheMainThreadAndIsPostedOnce) {
  // A worker used to walk the host list and signal the networks itself.
  Testing::TestInstance& instance = OpenInstance();
  // Joining ensures that the worker has finished posting, so the empty queue below means the text
  // is held back, not late.
  std::thread([] { PostGlobalNotification(L"From a worker"); }).join();
  EXPECT_EQ(Next(instance.GetNetwork()), "") << "nothing reaches a network off the main thread";
  DeliverGlobalNotifications();
  EXPECT_EQ(Next(instance.GetNetwork()), "From a worker");
  DeliverGlobalNotifications();
  EXPECT_EQ(Next(instance.GetNetwork()), "") << "delivered once";
}

TEST_F(GlobalNotificationTest, AMainThreadPostGoesBehindTheTextsWorkersLeft) {
  Testing::TestInstance& instance = OpenInstance();
  std::thread([] { PostGlobalNotification(L"Earlier"); }).join();
  // This post first hands out the waiting text and then its own, with no call to
  // DeliverGlobalNotifications.
  PostGlobalNotification(L"Later");
  EXPECT_EQ(Next(instance.GetNetwork()), "Earlier");
  EXPECT_EQ(Next(instance.GetNetwork()), "Later");
}

TEST_F(GlobalNotificationTest, AnEventIsLoggedOnceOnTheModuleOfEveryFrameworkInstance) {
  Testing::TestInstance& first = OpenInstance();
  Vantor::Testing::StandaloneHost bare(0, 2);
  Testing::TestInstance& second = OpenInstance();
  LogAnalyticsEvent(Vantor::CStringView("Nimbus/Shop/InstallSoundPack"));
  for (Testing::TestInstance* instance : {&first, &second}) {
    const ORV::Analytics::Instance* analytics = instance->GetEngine().GetAnalytics();
    ASSERT_NE(analytics, nullptr);
    // One entry, with a count of 1 below, shows that the event was neither missed nor logged
    // twice, although two instances and a bare host are open.
    ASSERT_EQ(analytics->GetEvents().GetSize(), 1u);
    EXPECT_EQ(*analytics->GetEvents().SearchValue(Vantor::Key32("Nimbus/Shop/InstallSoundPack"), nullptr), 1u);
  }
}

}  // namespace
}  // namespace Plexa
