#pragma once

#include "framework/core/Allocator.h"
#include "framework/script/testing/ScriptHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::VM::Testing {

/// The context of text built and run as "main.txt" by harness, with the
/// lines printed before cleared; expects a clean build.
inline Reference<Context> RunMain(ScriptHarness& harness, const std::string& text) {
  harness.Source(L"main.txt", CStringView(text.c_str()));
  ScriptHarness::ClearLines();
  Reference<Context> context = harness.BuildAndRun(L"main.txt");
  EXPECT_TRUE(harness.Error(L"main.txt").Empty()) << text << ": " << harness.Error(L"main.txt").message;
  return context;
}

/// The lines text prints as "main.txt" built and run by harness; expects a
/// clean build and a valid context.
inline std::vector<std::string> RunOutput(ScriptHarness& harness, const std::string& text) {
  Reference<Context> context = RunMain(harness, text);
  EXPECT_TRUE(context->IsValid()) << text;
  return ScriptHarness::ScriptLines();
}

/// The lines scripts printed, one entry a line, without the "[main.txt] "
/// tag of the lines "main.txt" printed.
inline std::vector<std::string> MainLines() {
  std::vector<std::string> printed;
  for (const std::string& line : ScriptHarness::ScriptLines())
    printed.push_back(line.rfind("[main.txt] ", 0) == 0 ? line.substr(11) : line);
  return printed;
}

/// What text, built as "main.txt", prints in a context of its own run and
/// then released, and in leaked how many more allocations there are after
/// the release than before the run; expects a clean build and a valid context.
inline std::vector<std::string> RunAndRelease(ScriptHarness& harness, const std::string& text, long& leaked) {
  harness.Source(L"main.txt", CStringView(text.c_str()));
  Executable& executable = harness.Build(L"main.txt");
  leaked = 0;
  EXPECT_TRUE(executable) << harness.Error(L"main.txt").message;
  if (!executable) return {};
  ScriptHarness::ClearLines();
  const unsigned int live = Vantor::Detail::GetGlobalAllocator().GetAllocationCount();
  {
    Reference<Context> context = executable.CreateContext();
    context->Run();
    EXPECT_TRUE(context->IsValid()) << text;
  }
  leaked = static_cast<long>(Vantor::Detail::GetGlobalAllocator().GetAllocationCount()) - static_cast<long>(live);
  return ScriptHarness::ScriptLines();
}

/// The error text as "main.txt" publishes; expects its build to fail.
inline PublishedError BuildFailure(ScriptHarness& harness, const std::string& text) {
  harness.Source(L"main.txt", CStringView(text.c_str()));
  EXPECT_FALSE(harness.Build(L"main.txt")) << text;
  return harness.Error(L"main.txt");
}

/// A test fixture over a ScriptHarness that builds text as "main.txt".
class ScriptTest : public ::testing::Test {
 protected:
  std::vector<std::string> Output(const std::string& text) { return RunOutput(harness, text); }
  PublishedError Failure(const std::string& text) { return BuildFailure(harness, text); }

  ScriptHarness harness;
};

}  // namespace Vantor::VM::Testing
