#include "product/app/TerminalReport.h"

#include "audio/dsp/Log.h"
#include "framework/core/file/Log.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/DebugPrint.h"

#include <gtest/gtest.h>

#include <string>

namespace Kerf {
namespace {

// A trim the sample display could not write out used to reach only the log.
TEST(TerminalReport, FailuresWithTheUsersFilesReachStandardErrorAndOthersDoNot) {
  Vantor::Object owner;
  // The ring fills while the debug library runs, as in the application.
  const Vantor::Reference<Vantor::Debug::Library, false> library =
      &Vantor::Debug::Enable(owner, Vantor::Reference<Vantor::System::File>());
  TerminalReport report;
  report.Update();
  testing::internal::CaptureStderr();
  Vantor::Debug::Detail::Print(DSP::log, Vantor::Debug::kLogFailure, "Apply Trim: the file could not be written");
  Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogFailure, "cannot open /x/loop.wav");
  Vantor::Debug::Detail::Print(DSP::log, Vantor::Debug::kLogTrace, "a trace");
  report.Update();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kerf: Apply Trim: the file could not be written\nkerf: cannot open /x/loop.wav\n");
}

}  // namespace
}  // namespace Kerf
