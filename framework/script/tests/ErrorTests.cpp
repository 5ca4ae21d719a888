/*
 * Checks how a script error is thrown, copied and moved. The tests call FAIL or build an Error
 * directly, then read back its source, stage and message. Comparing buffer addresses as well as
 * contents tells a text that was handed over from one that was copied. Caught turns a throw into a
 * value that can be examined after the handler has ended.
 */
#include "framework/script/Error.h"

#include "framework/core/SystemAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Vantor::VM {
namespace {

/// Runs raise, which must throw an Error, and answers a copy of it.
template <class F>
Error Caught(F raise) {
  try {
    raise();
  } catch (const Error& error) {
    // The copy outlives the handler, whereas the caught reference must not be used once the
    // exception object is gone.
    return Error(error);
  }
  ADD_FAILURE() << "nothing thrown";
  // Reached when nothing was thrown: the failure is already recorded, and an empty Error lets the
  // test run on.
  return Error(Source{}, CString(), CString());
}

TEST(ScriptError, FailStandsWhereAValueIsExpectedAndThrowsTheTextsUnchanged) {
  const Error error = Caught([] {
    // Parenthesised: the test framework has a macro of that name.
    const int value = true ? (VM::FAIL<int>)({7, 2}, "Bind", CString("unknown argument type [P1]")) : 1;
    ADD_FAILURE() << value;
  });
  EXPECT_EQ(error.GetSource().Pack(), 7u | (2u << 16));
  EXPECT_STREQ(error.GetStage().GetData(), "Bind");
  EXPECT_EQ(error.GetStage().GetSize(), 4u);
  EXPECT_STREQ(error.GetMessage().GetData(), "unknown argument type [P1]");
}

TEST(ScriptError, TheThrownErrorOwnsTheCallersTextAndLeavesItsArrayUsable) {
  CString detail("function not defined");
  const char* const buffer = detail.GetData();
  try {
    (VM::FAIL)({}, kErrorStageLink, std::move(detail));
  } catch (const Error& error) {
    // An equal address proves that the text was moved all the way into the exception, with no new
    // buffer.
    EXPECT_EQ(error.GetMessage().GetData(), buffer);
    EXPECT_STREQ(error.GetMessage().GetData(), "function not defined");
  }
  EXPECT_TRUE(detail.Empty());
  ASSERT_NE(detail.GetData(), nullptr);
  EXPECT_EQ(detail.GetData()[0], '\0');
  detail.Append(CStringView("again"));
  EXPECT_STREQ(detail.GetData(), "again");
}

TEST(ScriptError, AStageLongerThanTheRoomGetsExactlyItsLength) {
  const std::string shortStage = "compile";
  const std::string longStage(40, 's');
  const Error small = Caught([&] { (VM::FAIL)({}, CStringView(shortStage.c_str()), CString()); });
  const Error large = Caught([&] { (VM::FAIL)({}, CStringView(longStage.c_str()), CString()); });
  EXPECT_STREQ(small.GetStage().GetData(), "compile");
  EXPECT_EQ(large.GetStage().GetSize(), 40u);
  EXPECT_EQ(std::string(large.GetStage().GetData()), longStage);
  // The thrown error was moved, not copied: Caught's copy of it is measured,
  // so measure the thrown one directly.
  try {
    (VM::FAIL)({}, CStringView(longStage.c_str()), CString());
  } catch (const Error& error) {
    EXPECT_EQ(error.GetStage().GetCapacity(), 40u);
  }
}

TEST(ScriptError, ConstructionAndMovingTakeTheTextsOverAndLeaveEmptyOnes) {
  // A text of an allocator of its own: the error frees it through that one.
  Vantor::Detail::SystemAllocator own;
  // The allocator is declared before the strings and errors, so it is destroyed after them and is
  // still there when they free their buffers.
  CString stage("parse", own);
  CString message("unexpected token");
  const char* const stageBuffer = stage.GetData();
  const char* const messageBuffer = message.GetData();
  Error error({5, 0}, std::move(stage), std::move(message));
  EXPECT_EQ(error.GetStage().GetData(), stageBuffer);
  EXPECT_EQ(error.GetMessage().GetData(), messageBuffer);
  EXPECT_EQ(&error.GetStage().GetAllocator(), &own);
  // The moved-from stage keeps its allocator, so the Append below has one to allocate from.
  EXPECT_EQ(&stage.GetAllocator(), &own);
  for (CString* left : {&stage, &message}) {
    EXPECT_TRUE(left->Empty());
    ASSERT_NE(left->GetData(), nullptr);
    EXPECT_EQ(left->GetData()[0], '\0');
    left->Append(CStringView("x"));
    EXPECT_STREQ(left->GetData(), "x");
  }

  Error moved(std::move(error));
  EXPECT_EQ(moved.GetSource().Pack(), 5u);
  EXPECT_EQ(moved.GetStage().GetData(), stageBuffer);
  EXPECT_EQ(moved.GetMessage().GetData(), messageBuffer);
  EXPECT_TRUE(error.GetStage().Empty());
  EXPECT_TRUE(error.GetMessage().Empty());
  EXPECT_STREQ(error.GetMessage().GetData(), "");
}

}  // namespace
}  // namespace Vantor::VM
