/*
 * Tests objects that enter themselves in shared lists during static initialisation, and what is
 * later built from those lists. One part walks the linked items in order; another acquires a
 * library by key, which makes the null instances registered under that key, and its last release
 * destroys them. The singletons follow the same lifetime: Aquire builds on first use and hands
 * back the living object afterwards. Aquire leaves the counting to the caller, so a Retain and
 * Release pair is what ends the object.
 */
#include "framework/core/AutoNull.h"
#include "framework/core/Singleton.h"
#include "framework/core/StaticItem.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::Detail {
namespace {

// Passing itself as the template argument gives this type a list of its own, apart from that of
// Deferred.
struct Registered : StaticItem<Registered> {
  explicit Registered(const char* name) : name(name) {}
  const char* name;
};

// Constructed during static initialisation, in this order.
Registered gAlpha("A");
Registered gBravo("B");
Registered gCharlie("C");

TEST(StaticItem, ListKeepsStaticInitialisationOrder) {
  std::string order;
  for (Registered* item = Registered::GetFirst(); item; item = item->GetNext()) order += item->name;
  EXPECT_EQ(order, "ABC");
}

struct Deferred : StaticItem<Deferred> {
  explicit Deferred(const char* name) : StaticItem(Unlisted{}), name(name) {}
  void Append() noexcept { Link(); }
  const char* name;
};

Deferred gFirstMade("1");
Deferred gSecondMade("2");
Deferred gThirdMade("3");

TEST(StaticItem, UnlistedItemsJoinInTheOrderTheyAreLinkedAndOnlyOnce) {
  EXPECT_EQ(Deferred::GetFirst(), nullptr) << "nothing is listed before it is linked";
  // The second mentions of the third and first items are ignored, which leaves 3, 1, 2.
  for (Deferred* item : {&gThirdMade, &gFirstMade, &gThirdMade, &gSecondMade, &gFirstMade}) item->Append();
  std::string order;
  for (Deferred* item = Deferred::GetFirst(); item; item = item->GetNext()) order += item->name;
  EXPECT_EQ(order, "312");
}

struct Widget {
  Widget() { ++alive; }
  ~Widget() { --alive; }
  static inline int alive = 0;
};
struct Gadget {
  int value = 7;
};

constexpr unsigned int kTestLibrary = Key32("TestLibrary").GetValue();
AutoNullOfType<kTestLibrary, Widget> gWidgetNull;
AutoNullOfType<kTestLibrary, Gadget> gGadgetNull;

TEST(AutoLibrary, MakesAndDestroysTheNullInstancesOfItsKey) {
  // Holds just while nothing has acquired this library yet.
  EXPECT_EQ(NullInstance<Widget>::instance, nullptr);
  AutoLibrary<kTestLibrary>& library = The<AutoLibrary<kTestLibrary>>::Aquire();
  ASSERT_NE(NullInstance<Widget>::instance, nullptr);
  ASSERT_NE(NullInstance<Gadget>::instance, nullptr);
  EXPECT_EQ(NullInstance<Gadget>::instance->value, 7);
  EXPECT_EQ(Widget::alive, 1);

  library.Retain();
  library.Release();
  EXPECT_EQ(Widget::alive, 0);
  EXPECT_EQ(NullInstance<Widget>::instance, nullptr);
}

// Ranks given out of order: the library makes lower ranks first whatever the
// registration order, and destroys in the opposite rank order.
std::string gRankLog;

template <int kRank>
struct Ranked {
  Ranked() { gRankLog += "+" + std::to_string(kRank); }
  ~Ranked() { gRankLog += "-" + std::to_string(kRank); }
};

/// A null instance that names its own slot while it is made.
struct SelfNamed {
  SelfNamed() : self(NullInstance<SelfNamed>::instance) {}
  SelfNamed* self;
};
struct SelfNamedBase {
  virtual ~SelfNamedBase() = default;
};
struct SelfNamedDerived : SelfNamedBase {
  // Reads the base's slot, not its own, so it shows that this slot too is filled before the
  // constructor runs.
  SelfNamedDerived() : base(NullInstance<SelfNamedBase>::instance) {}
  SelfNamedBase* base;
};

constexpr unsigned int kRankedLibrary = Key32("RankedLibrary").GetValue();
AutoNullInPlace<kRankedLibrary, Ranked<2>> gRankTwo(2);
AutoNullInPlace<kRankedLibrary, Ranked<0>> gRankZero(0);
AutoNullInPlace<kRankedLibrary, Ranked<1>> gRankOne(1);
AutoNullInPlace<kRankedLibrary, SelfNamed> gSelfNamed(1);
// The third argument names a second slot to fill with the same object, seen as its base.
AutoNullInPlace<kRankedLibrary, SelfNamedDerived, SelfNamedBase> gSelfNamedDerived(3);

TEST(AutoLibrary, MakesLowerRanksFirstAndDestroysThemLast) {
  gRankLog.clear();
  ASSERT_NE(NullInstance<SelfNamed>::instance, nullptr) << "in-place slots are set from program start";
  AutoLibrary<kRankedLibrary>& library = The<AutoLibrary<kRankedLibrary>>::Aquire();
  // The two self-naming instances also take part, with ranks 1 and 3, but write nothing to the
  // log.
  EXPECT_EQ(gRankLog, "+0+1+2");
  EXPECT_EQ(NullInstance<SelfNamed>::instance->self, NullInstance<SelfNamed>::instance);
  EXPECT_EQ(NullInstance<SelfNamedDerived>::instance->base,
            static_cast<SelfNamedBase*>(NullInstance<SelfNamedDerived>::instance));
  EXPECT_EQ(NullInstance<SelfNamedBase>::instance, NullInstance<SelfNamedDerived>::instance->base);

  gRankLog.clear();
  library.Retain();
  library.Release();
  EXPECT_EQ(gRankLog, "-2-1-0");
}

/// Built by The from arguments.
class Counted : public Object {
 public:
  Counted(int first, std::string second) : first(first), second(std::move(second)) {}
  int first;
  std::string second;
};

TEST(The, AquireBuildsFromTheFirstCallsArguments) {
  Counted& counted = The<Counted>::Aquire(3, std::string("three"));
  counted.Retain();
  Counted& again = The<Counted>::Aquire(4, std::string("four"));
  EXPECT_EQ(&again, &counted);
  EXPECT_EQ(again.first, 3);
  EXPECT_EQ(again.second, "three");
  // This gives back the sole count taken above, so the object ends and the next Aquire builds a
  // new one from its own arguments.
  counted.Release();
  EXPECT_FALSE(The<Counted>::IsAwake());
  Counted& fresh = The<Counted>::Aquire(5, std::string("five"));
  EXPECT_EQ(fresh.first, 5);
  // Without this pair the object would outlive the test.
  fresh.Retain();
  fresh.Release();
}

}  // namespace
}  // namespace Vantor::Detail
