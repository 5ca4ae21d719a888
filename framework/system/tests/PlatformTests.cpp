/*
 * Checks the platform and application type constants of a program that sets no type itself.
 */
#include "framework/system/Platform.h"

#include <gtest/gtest.h>

namespace Vantor::System {
namespace {

TEST(Platform, AProgramThatDefinesNoApplicationTypeIsTheStandaloneApplication) {
  EXPECT_EQ(kPlatform, 1);
  EXPECT_EQ(kApplicationType, kApplicationStandalone);
}

}  // namespace
}  // namespace Vantor::System
