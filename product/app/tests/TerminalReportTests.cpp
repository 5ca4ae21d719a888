#include "product/app/TerminalReport.h"

#include "audio/dsp/Log.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/file/Log.h"
#include "framework/script/Log.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"
#include "framework/testing/PrintBursts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Kerf {
namespace {

/// What a report, once it has read the ring so far, says on standard error
/// of what print logs.
std::string Said(const std::function<void()>& print) {
  Vantor::Object owner;
  // The ring fills while the debug library runs, as in the application.
  const Vantor::Reference<Vantor::Debug::Library, false> library =
      &Vantor::Debug::Enable(owner, Vantor::Reference<Vantor::System::File>());
  TerminalReport report;
  report.Update();
  testing::internal::CaptureStderr();
  print();
  report.Update();
  return testing::internal::GetCapturedStderr();
}

// A trim the sample display could not write out used to reach only the log.
TEST(TerminalReport, FailuresWithTheUsersFilesReachStandardErrorAndOthersDoNot) {
  EXPECT_EQ(Said([] {
              Vantor::Debug::Detail::Print(DSP::log, Vantor::Debug::kLogFailure,
                                           "Apply Trim: the file could not be written");
              Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogFailure, "cannot open /x/loop.wav");
              Vantor::Debug::Detail::Print(DSP::log, Vantor::Debug::kLogTrace, "a trace");
            }),
            "kerf: Apply Trim: the file could not be written\nkerf: cannot open /x/loop.wav\n");
}

// A script that did not compile was said only to the IDE, which is off by default.
TEST(TerminalReport, ScriptFailuresReachStandardError) {
  EXPECT_EQ(Said([] {
              using Vantor::Debug::kLogFailure;
              Vantor::Debug::Detail::Print(Vantor::VM::log, kLogFailure, "/s/program.txt:3: compile: expected type");
              Vantor::Debug::Detail::Print(Vantor::VM::log, Vantor::Debug::kLogTrace, "compile /s/program.txt 0.001");
              // Said by every script context: of a type its bindings leave without a null object, of the cycles
              // it broke.
              Vantor::Debug::Detail::Print(Vantor::VM::log, kLogFailure, "Transaction is non-nullable");
              Vantor::Debug::Detail::Print(Vantor::VM::log, kLogFailure, "Cleaned up 4 remaining objects in 4 steps");
            }),
            "kerf: /s/program.txt:3: compile: expected type\n");
}

/// The report's SayPrinted as the scripts' print gate's echo, as the application sets it, for a test's life.
struct EchoToTerminal {
  EchoToTerminal() { Vantor::Debug::GetScriptPrintGate().SetEcho(&TerminalReport::SayPrinted); }
  ~EchoToTerminal() { Vantor::Debug::GetScriptPrintGate().SetEcho(nullptr); }
};

void PrintThroughGate(const std::string& text) {
  Vantor::Debug::GetScriptPrintGate().Take(Vantor::VM::log_client,
                                           Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size())));
}

// A script's Print once reached no one; then its lines came only at the report's next tick, so a handler's
// lines showed when it returned, not as it printed them.
TEST(TerminalReport, AScriptsPrintedLinesAreSaidWithItsFileNameAsTheyArePrinted) {
  const EchoToTerminal echo;
  testing::internal::CaptureStderr();
  PrintThroughGate("[program.txt] 5");
  // No tick of the report between: the line is on the terminal as the script goes on.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "kerf: program.txt: 5\n");
  // Once, though the log's ring, which the report reads at its tick, holds it too.
  EXPECT_EQ(Said([] { PrintThroughGate("[view.txt] hello there"); }), "kerf: view.txt: hello there\n");
}

// From 1,000 prints in one handler the first 501 vanished (the ring was overwritten before the report read
// it), the count said 482 where 983 were left out, and the lines after the loop never came.
TEST(TerminalReport, ABurstOfPrintedLinesShowsItsFirstLinesOneExactCountAndItsLastLines) {
  for (const Vantor::Testing::PrintBurst& burst : Vantor::Testing::kPrintBursts) {
    SCOPED_TRACE(burst.printed);
    std::string expected;
    for (const std::string& line : Vantor::Testing::ExpectedOf(burst, [](const std::string& printed) {
           return printed.substr(1, printed.find(']') - 1) + ":" + printed.substr(printed.find(']') + 1);
         }))
      expected += "kerf: " + line + "\n";
    Vantor::Object owner;
    const Vantor::Reference<Vantor::Debug::Library, false> library =
        &Vantor::Debug::Enable(owner, Vantor::Reference<Vantor::System::File>());
    TerminalReport report;
    report.Update();
    const EchoToTerminal echo;
    testing::internal::CaptureStderr();
    // The report's ticks, as the application's timer calls it.
    Vantor::Testing::PrintBurstThroughGate(Vantor::VM::log_client, burst, [&] { report.Update(); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
  }
}

// Without an X display the application played and captured, and said nothing.
TEST(TerminalReport, NoDisplayIsSaidOnceWithWhyAndOtherPlatformFailuresAreNot) {
  const char* kept = std::getenv("DISPLAY");
  const std::string before = kept ? kept : "";
  const struct {
    const char* display;
    const char* said;
  } cases[] = {
      {nullptr, "kerf: no window can open: DISPLAY is not set, so there is no X display to open it on\n"},
      {"", "kerf: no window can open: DISPLAY is not set, so there is no X display to open it on\n"},
      {":97", "kerf: no window can open: no X display answers at DISPLAY=:97\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "unset");
    if (c.display)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    Vantor::Object owner;
    const Vantor::Reference<Vantor::Debug::Library, false> library =
        &Vantor::Debug::Enable(owner, Vantor::Reference<Vantor::System::File>());
    TerminalReport report;
    testing::internal::CaptureStderr();
    Vantor::Debug::Detail::Print(Vantor::System::log, Vantor::Debug::kLogFailure, Vantor::System::kNoDisplayFailure);
    Vantor::Debug::Detail::Print(Vantor::System::log, Vantor::Debug::kLogFailure, "X error: BadWindow");
    report.Update();
    Vantor::Debug::Detail::Print(Vantor::System::log, Vantor::Debug::kLogFailure, Vantor::System::kNoDisplayFailure);
    report.Update();
    // The ring's older messages (the cases and tests before) are said too; of this kind, one line only.
    std::istringstream printed(testing::internal::GetCapturedStderr());
    std::vector<std::string> noWindow;
    for (std::string line; std::getline(printed, line);)
      if (line.find("no window") != std::string::npos) noWindow.push_back(line + "\n");
    EXPECT_EQ(noWindow, std::vector<std::string>{c.said});
  }
  if (kept)
    setenv("DISPLAY", before.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

}  // namespace
}  // namespace Kerf
