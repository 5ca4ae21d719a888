/*
 * Checks that a table built at compile time holds, at a given index, the function instance whose
 * flags are the bits of that index. The binders supply the function type and the instance for a
 * list of flags; calling an entry reports its index back, so a wrong order shows at once.
 */
#include "framework/core/TBinder.h"

#include <gtest/gtest.h>

#include <iterator>

namespace Vantor::Detail {
namespace {

/// Each instance reports its own flags as a number, flag k as bit k.
template <bool... kFlags>
unsigned int Encode() noexcept {
  // The comma fold runs from left to right, so the first flag lands in bit 0: false, true, true
  // gives 0 + 2 + 4 = 6.
  unsigned int value = 0;
  unsigned int bit = 0;
  ((value |= static_cast<unsigned int>(kFlags) << bit++), ...);
  return value;
}

struct EncodeBinder {
  using Function = unsigned int (*)() noexcept;
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &Encode<kFlags...>;
  }
};

// The table is constant data: entry 6 is the instance with flags 1 and 2 set.
static_assert(TBinder<EncodeBinder, 5>::kFunctions[6] == &Encode<false, true, true, false, false>);
static_assert(std::size(TBinder<EncodeBinder, 5>::kFunctions) == 32);

TEST(TBinder, EveryEntryOfAFiveFlagTableIsTheInstanceOfItsIndex) {
  using Table = TBinder<EncodeBinder, 5>;
  ASSERT_EQ(Table::kCount, 32u);
  for (unsigned int index = 0; index < Table::kCount; ++index)
    EXPECT_EQ(Table::kFunctions[index](), index) << "entry " << index;
}

struct FlagIndexBinder {
  using Function = unsigned int (*)() noexcept;
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &FlagIndex<kFlags...>;
  }
};

static_assert(FlagIndex<>() == 0 && FlagIndex<false, true, true>() == 6 && FlagIndex<true, false, false, true>() == 9);

TEST(TBinder, FlagIndexOfEveryInstanceIsItsPlaceInTheTable) {
  using Table = TBinder<FlagIndexBinder, 8>;
  for (unsigned int index = 0; index < Table::kCount; ++index)
    EXPECT_EQ(Table::kFunctions[index](), index) << "entry " << index;
}

// No flags leave one combination, the empty one, so the table has a single entry.
TEST(TBinder, AFamilyWithoutFlagsHasItsOneInstance) {
  using Table = TBinder<EncodeBinder, 0>;
  ASSERT_EQ(std::size(Table::kFunctions), 1u);
  EXPECT_EQ(Table::kFunctions[0], &Encode<>);
}

}  // namespace
}  // namespace Vantor::Detail
