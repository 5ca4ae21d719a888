#include "framework/core/ScopeOf.h"

#include <gtest/gtest.h>

#include <thread>

namespace Vantor::Detail {
namespace {

using IntScope = ScopeOf<int>;
struct OtherUse;
using OtherIntScope = ScopeOf<int, true, OtherUse>;

TEST(ScopeOf, NestedScopesRestoreTheOuterValue) {
  EXPECT_EQ(IntScope::GetCurrent(), nullptr);
  {
    IntScope outer(1);
    EXPECT_EQ(*IntScope::GetCurrent(), 1);
    {
      IntScope inner(2);
      EXPECT_EQ(*IntScope::GetCurrent(), 2);
    }
    EXPECT_EQ(*IntScope::GetCurrent(), 1);
  }
  EXPECT_EQ(IntScope::GetCurrent(), nullptr);
}

TEST(ScopeOf, ValuesBelongToTheirThreadAndTag) {
  IntScope scope(5);
  EXPECT_EQ(OtherIntScope::GetCurrent(), nullptr);
  int* seenByOtherThread = &*IntScope::GetCurrent();
  std::thread([&seenByOtherThread] { seenByOtherThread = IntScope::GetCurrent(); }).join();
  EXPECT_EQ(seenByOtherThread, nullptr);
}

}  // namespace
}  // namespace Vantor::Detail
