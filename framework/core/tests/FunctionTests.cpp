/*
 * Checks a wrapper that stores a callable and calls it through a fixed signature. The tests cover
 * the unset state, copying and moving, and use a callable that counts its live copies to show that
 * each is destroyed. The no-op function of FnInfo is checked last.
 */
#include "framework/core/Function.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace Vantor {
namespace {

// Counts live copies, so a test sees every copy ended; Size picks inline or
// heap storage.
template <unsigned int Size>
struct Counted {
  Counted() { ++live; }
  Counted(const Counted& source) noexcept : payload(source.payload) { ++live; }
  ~Counted() { --live; }
  int operator()(int x) const { return x + payload[0]; }

  // One counter per Size, so the two storage cases do not disturb each other.
  static inline int live = 0;
  // The first element is 7 and the rest are zero, so a call with 1 returns 8 if the payload was
  // copied intact.
  std::array<int, Size> payload{7};
};

struct Accumulator {
  int Add(int x) { return total += x; }
  int total = 0;
};

int Twice(int x) { return 2 * x; }

TEST(FnOfType, EmptyWrapperIsUnsetAndCallingItThrows) {
  FnOfType<int(int)> empty;
  EXPECT_FALSE(empty.IsSet());
  EXPECT_THROW(empty(1), std::bad_function_call);
}

TEST(FnOfType, CallablesThatTestFalseLeaveItUnset) {
  int (*none)(int) = nullptr;
  FnOfType<int(int)> fromNullPointer(none);
  FnOfType<int(int)> fromEmptyFunction(std::function<int(int)>{});
  EXPECT_FALSE(fromNullPointer.IsSet());
  EXPECT_FALSE(fromEmptyFunction.IsSet());
  EXPECT_THROW(fromEmptyFunction(1), std::bad_function_call);
}

TEST(FnOfType, CallsFunctionsLambdasAndMembers) {
  FnOfType<int(int)> function(&Twice);
  int offset = 5;
  FnOfType<int(int)> lambda([&offset](int x) { return x + offset; });
  FnOfType<int(Accumulator&, int)> member(&Accumulator::Add);
  Accumulator accumulator;
  EXPECT_TRUE(function.IsSet());
  EXPECT_EQ(function(4), 8);
  EXPECT_EQ(lambda(4), 9);
  member(accumulator, 3);
  EXPECT_EQ(member(accumulator, 4), 7);
}

TEST(FnOfType, CopyCopiesTheCallableAndItsState) {
  FnOfType<int()> counter([count = 0]() mutable { return ++count; });
  // Raises the stored count to 1 before the copy is made. The copy goes on to 2 and 3 by itself,
  // and the original then returns 2.
  counter();
  FnOfType<int()> copy(counter);
  EXPECT_EQ(copy(), 2);
  EXPECT_EQ(copy(), 3);
  EXPECT_EQ(counter(), 2);
}

TEST(FnOfType, MoveLeavesSourceUnset) {
  FnOfType<int(int)> source(&Twice);
  FnOfType<int(int)> moved(std::move(source));
  EXPECT_FALSE(source.IsSet());
  EXPECT_EQ(moved(3), 6);
  source = std::move(moved);
  EXPECT_EQ(source(3), 6);
  EXPECT_FALSE(moved.IsSet());
}

template <unsigned int Size>
void CheckEveryCopyEnds() {
  using C = Counted<Size>;
  {
    FnOfType<int(int)> first(C{});
    FnOfType<int(int)> second(first);
    FnOfType<int(int)> third(std::move(first));
    second = third;
    third = FnOfType<int(int)>(&Twice);
    EXPECT_EQ(second(1), 8);
    EXPECT_EQ(third(1), 2);
    // The move emptied first and the assignment ended the copy in third, so the one in second is
    // left.
    EXPECT_EQ(C::live, 1);
  }
  EXPECT_EQ(C::live, 0);
}

TEST(FnOfType, SmallAndLargeCallablesEndEveryCopy) {
  CheckEveryCopyEnds<1>();   // inline
  CheckEveryCopyEnds<64>();  // on the heap
}

TEST(FnInfo, NullDoesNothingAndReturnsDefault) {
  EXPECT_EQ(FnInfo<int(int, float)>::Null(3, 1.0f), 0);
  FnOfType<void(int)> null(&FnInfo<void(int)>::Null);
  // A function that does nothing still counts as set, so calling it does not throw as an empty
  // wrapper would.
  EXPECT_TRUE(null.IsSet());
  EXPECT_NO_THROW(null(1));
}

}  // namespace
}  // namespace Vantor
