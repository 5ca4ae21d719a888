#include "framework/core/AutoNull.h"
#include "framework/core/Singleton.h"
#include "framework/core/StaticItem.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::Detail {
namespace {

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

}  // namespace
}  // namespace Vantor::Detail
