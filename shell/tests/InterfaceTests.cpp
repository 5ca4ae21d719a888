/*
 * Checks that an interface declared on a dynamic object can be looked up again by its type, and
 * that a second declaration swaps the pointer held in the same box.
 */
#include "shell/Interface.h"

#include <gtest/gtest.h>

namespace ORV {
namespace {

struct iCounter {
  virtual int Count() const = 0;

 protected:
  ~iCounter() = default;
};

struct Counter final : iCounter {
  explicit Counter(int value) : value(value) {}
  int Count() const override { return value; }
  int value;
};

// The query leaves found null when nothing was declared. It hands back a plain Object, so the type
// is checked before the cast.
iCounter* Find(Vantor::Data::Dynamic& object) {
  Vantor::Object* found = nullptr;
  object.OnQueryObject(InterfaceAddress<iCounter>(), found);
  return found && found->IsA<InterfaceBox<iCounter>>() ? static_cast<InterfaceBox<iCounter>*>(found)->GetValue()
                                                       : nullptr;
}

TEST(DeclareInterface, AFinderReadsTheInterfaceByItsType) {
  Vantor::Data::Dynamic object;
  EXPECT_EQ(Find(object), nullptr);
  Counter counter(3);
  DeclareInterface<iCounter>(object, counter);
  ASSERT_EQ(Find(object), &counter);
  EXPECT_EQ(Find(object)->Count(), 3);
}

TEST(DeclareInterface, ADeclarationAgainRepointsTheBoxItStoredFirst) {
  Vantor::Data::Dynamic object;
  Counter first(1), second(2);
  DeclareInterface<iCounter>(object, first);
  Vantor::Object* box = nullptr;
  object.OnQueryObject(InterfaceAddress<iCounter>(), box);
  // The box is fetched before this second declaration, so the comparison below shows that the box
  // is kept and only its value changes.
  DeclareInterface<iCounter>(object, second);
  Vantor::Object* again = nullptr;
  object.OnQueryObject(InterfaceAddress<iCounter>(), again);
  EXPECT_EQ(again, box);
  EXPECT_EQ(Find(object), &second);
}

}  // namespace
}  // namespace ORV
