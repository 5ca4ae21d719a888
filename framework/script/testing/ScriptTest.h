#pragma once

#include "framework/script/testing/ScriptHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::VM::Testing {

/// A test fixture over a ScriptHarness that builds text as "main.txt".
class ScriptTest : public ::testing::Test {
 protected:
  /// The lines text prints when built and run; expects a clean build and a
  /// valid context.
  std::vector<std::string> Output(const std::string& text) {
    harness.Source(L"main.txt", CStringView(text.c_str()));
    ScriptHarness::ClearLines();
    Reference<Context> context = harness.BuildAndRun(L"main.txt");
    EXPECT_TRUE(harness.Error(L"main.txt").Empty()) << text << ": " << harness.Error(L"main.txt").message;
    EXPECT_TRUE(context->IsValid()) << text;
    return ScriptHarness::ScriptLines();
  }

  /// The error text publishes; expects its build to fail.
  PublishedError Failure(const std::string& text) {
    harness.Source(L"main.txt", CStringView(text.c_str()));
    EXPECT_FALSE(harness.Build(L"main.txt")) << text;
    return harness.Error(L"main.txt");
  }

  ScriptHarness harness;
};

}  // namespace Vantor::VM::Testing
