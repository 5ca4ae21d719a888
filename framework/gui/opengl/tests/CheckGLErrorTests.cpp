/*
 * Exercises CheckGLError, which calls glGetError once when it is built and once when it goes out
 * of scope, and logs a pending error under the label it was given. The first tests queue error
 * codes in a recording GL and compare the captured lines and calls. A second group replaces the
 * log's output with hooks that keep the length and the byte behind the text, or that throw, to pin
 * down the hand-over and the behaviour under exceptions. The last tests use a real context, where
 * the GL raises the error itself and error-free checks are measured for heap calls.
 */
#include "framework/gui/opengl/CheckGLError.h"

#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/tests/GLContext.h"
#include "framework/gui/opengl/tests/LogCapture.h"
#include "framework/gui/opengl/tests/RecordingGL.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantor::System::Common {
namespace {

using Testing::Call;
using Testing::LogLine;

// A glGetError call takes the front code of mGL.errors; an empty queue reads as no error. Both
// mGL.calls and mLog.lines keep growing, so a test that loops over cases has to clear them before
// it compares whole lists.
class CheckGLErrorTest : public ::testing::Test {
 protected:
  Testing::RecordingGL mGL;
  Testing::LogCapture mLog;
};

TEST_F(CheckGLErrorTest, EachErrorIsOneLineOfTheLabelASpaceAndTheErrorsNameNeverItsValue) {
  const struct {
    unsigned int error;
    const char* label;
    const char* line;
  } cases[] = {
      {0x0500, "OpenGL::Init", "OpenGL::Init GL_INVALID_ENUM"},
      {0x0501, "SetClip", "SetClip GL_INVALID_VALUE"},
      {0x0502, "SetClip", "SetClip GL_INVALID_OPERATION"},
      {0x0503, "Render", "Render GL_STACK_OVERFLOW"},
      {0x0504, "Render", "Render GL_STACK_UNDERFLOW"},
      {0x0505, "Flush", "Flush GL_OUT_OF_MEMORY"},
      {0x0506, "Flush", "Flush GL_INVALID_FRAMEBUFFER_OPERATION"},
      {0x0507, "Init", "Init GL_CONTEXT_LOST"},
      {0x8031, "Render", "Render GL_TABLE_TOO_LARGE1"},
      {0x1234, "OpenGL::Deinit", "OpenGL::Deinit (unknown)"},
      {0xFFFFFFFF, "OpenGL::Deinit", "OpenGL::Deinit (unknown)"},
  };
  for (const auto& c : cases) {
    mLog.lines.clear();
    mGL.calls.clear();
    mGL.errors = {c.error};
    CheckGLError::Check(CStringView(c.label));
    EXPECT_EQ(mLog.lines, (std::vector<LogLine>{{Debug::kLogFailure, c.line}})) << std::hex << c.error;
    EXPECT_EQ(mGL.calls, (std::vector<std::string>{Call("glGetError")})) << "one call per check";
  }
  // 12 characters of label, 1 space and 15 of name make 28.
  EXPECT_EQ(std::string("OpenGL::Init GL_INVALID_ENUM").size(), 28u);
}

// The inner braces end the check's life before the expectations run, so both of its glGetError
// calls are already recorded.
TEST_F(CheckGLErrorTest, WithoutAnErrorNothingIsWritten) {
  { CheckGLError check("OpenGL::Init"); }
  EXPECT_TRUE(mLog.lines.empty());
  EXPECT_EQ(mGL.calls, (std::vector<std::string>{Call("glGetError"), Call("glGetError")}));
}

TEST_F(CheckGLErrorTest, TwoPendingErrorsGoOneToTheOpeningAndOneToTheClosingCheck) {
  mGL.errors = {0x0501, 0x0502};
  {
    CheckGLError check("SetClip");
    EXPECT_EQ(mLog.lines, (std::vector<LogLine>{{Debug::kLogFailure, "SetClip GL_INVALID_VALUE"}}));
    // Recorded between the two glGetError calls, which shows that the opening check is done before
    // the work starts and the closing one waits until it is over.
    gl.glEnable(0x0C11);  // the operation goes on
  }
  EXPECT_EQ(mLog.Of(Debug::kLogFailure),
            (std::vector<std::string>{"SetClip GL_INVALID_VALUE", "SetClip GL_INVALID_OPERATION"}));
  CheckGLError::Check(CStringView("SetClip"));
  EXPECT_EQ(mLog.lines.size(), 2u) << "a third check finds nothing";
  EXPECT_EQ(mGL.calls, (std::vector<std::string>{Call("glGetError"), Call("glEnable", 0x0C11u), Call("glGetError"),
                                                 Call("glGetError")}));
}

TEST_F(CheckGLErrorTest, AnExceptionLeavingTheScopeStillGetsTheClosingCheck) {
  bool caught = false;
  try {
    CheckGLError check("OpenGL::Init");
    // Queued only after the constructor has made its check, so the closing check is the one that
    // can find it.
    mGL.errors = {0x0505};
    throw std::runtime_error("step failed");
  } catch (const std::runtime_error&) {
    caught = true;
    EXPECT_EQ(mLog.lines, (std::vector<LogLine>{{Debug::kLogFailure, "OpenGL::Init GL_OUT_OF_MEMORY"}}))
        << "checked while unwinding, before the exception arrived";
  }
  EXPECT_TRUE(caught);
  EXPECT_EQ(mGL.calls.size(), 2u);
}

/// What an output hook was handed: the text within the length, and whether a zero follows it.
struct HandedLine {
  std::string text;
  unsigned int length;
  // Taken from the byte just past the text, which the length does not count.
  bool terminated;
  int hook;

  bool operator==(const HandedLine&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const HandedLine& line) {
    return out << "hook " << line.hook << " \"" << line.text << "\" (" << line.length
               << (line.terminated ? ", terminated)" : ", unterminated)");
  }
};

/// Two recording hooks and a throwing one. A LogCapture puts back the output they replace.
struct HandedLines {
  // The hooks are plain static functions and reach this object through current, so current is set
  // before First is installed. The destructor clears it without touching the output, so nothing
  // may be logged between then and the moment the LogCapture restores the earlier routine.
  HandedLines() {
    current = this;
    log.SetOutput(&First);
  }
  ~HandedLines() { current = nullptr; }
  HandedLines(const HandedLines&) = delete;
  HandedLines& operator=(const HandedLines&) = delete;

  static void First(Key32, Debug::LogType type, CStringView text) { Record(1, type, text); }
  static void Second(Key32, Debug::LogType type, CStringView text) { Record(2, type, text); }
  static void Throwing(Key32, Debug::LogType, CStringView) { throw std::runtime_error("output failed"); }

  std::vector<HandedLine> lines;

 private:
  static void Record(int hook, Debug::LogType type, CStringView text) {
    EXPECT_EQ(type, Debug::kLogFailure);
    // Reads one byte beyond the reported size, so the text handed to the hook must have at least
    // that byte behind it.
    current->lines.push_back(
        {std::string(text.GetData(), text.GetSize()), text.GetSize(), text.GetData()[text.GetSize()] == 0, hook});
  }

  static inline HandedLines* current = nullptr;
};

// The member order matters. mRestored is built first and saves the original output, then mHanded
// installs its hook over the capture; destruction runs the other way round, so the original output
// comes back last. Swapped, the capture would take the lines away from the hooks and afterwards
// restore a hook whose object is gone.
class CheckGLErrorLineTest : public ::testing::Test {
 protected:
  Testing::RecordingGL mGL;
  Testing::LogCapture mRestored;
  HandedLines mHanded;
};

TEST_F(CheckGLErrorLineTest, EveryCodeUnderEveryLabelIsHandedOverAtItsExactLengthWithAZeroBehind) {
  const char* const labels[] = {"WritableBitmap::SetSize", "Write", "SetCurrent", "AquireRenderBuffer",
                                "ApplySetCurrent", "Flush", "SetClip", "CreateTextures", "~Bitmap", "CreateBitmap"};
  // Besides the named codes, the table holds their direct neighbours 0x04FF, 0x0508, 0x8030 and
  // 0x8032, so a range test that reaches one too far would show up as a wrong name.
  const struct {
    unsigned int error;
    const char* suffix;
  } codes[] = {
      {0x0500, " GL_INVALID_ENUM"},
      {0x0501, " GL_INVALID_VALUE"},
      {0x0502, " GL_INVALID_OPERATION"},
      {0x0503, " GL_STACK_OVERFLOW"},
      {0x0504, " GL_STACK_UNDERFLOW"},
      {0x0505, " GL_OUT_OF_MEMORY"},
      {0x0506, " GL_INVALID_FRAMEBUFFER_OPERATION"},
      {0x0507, " GL_CONTEXT_LOST"},
      {0x8031, " GL_TABLE_TOO_LARGE1"},
      {0x04FF, " (unknown)"},
      {0x0508, " (unknown)"},
      {0x8030, " (unknown)"},
      {0x8032, " (unknown)"},
      {0xFFFFFFFF, " (unknown)"},
  };
  for (const char* label : labels) {
    for (const auto& code : codes) {
      SCOPED_TRACE(std::string(label) + code.suffix);
      mHanded.lines.clear();
      mGL.errors = {code.error};
      CheckGLError::Check(CStringView(label));
      const std::string line = std::string(label) + code.suffix;
      EXPECT_EQ(mHanded.lines,
                (std::vector<HandedLine>{{line, static_cast<unsigned int>(line.size()), true, 1}}));
    }
  }
}

// "SetClip" has 7 characters: 7 + 1 + 15 for GL_INVALID_ENUM is 23, and 7 + 1 + 9 for (unknown) is
// 17. Counting the zero would give 24 and 18.
TEST_F(CheckGLErrorLineTest, TheLengthHandedOverNeverCountsTheZero) {
  const struct {
    unsigned int error;
    unsigned int length;
  } cases[] = {{0x0500, 23}, {0x0508, 17}};
  for (const auto& c : cases) {
    mHanded.lines.clear();
    mGL.errors = {c.error};
    CheckGLError::Check(CStringView("SetClip"));
    ASSERT_EQ(mHanded.lines.size(), 1u);
    EXPECT_EQ(mHanded.lines[0].length, c.length) << mHanded.lines[0];
  }
}

TEST_F(CheckGLErrorLineTest, TheOutputIsReadAnewForEveryLine) {
  // The opening check takes 0x0500 and reports through First; the hook is then swapped, so 0x0501
  // must arrive through Second. A check that kept the routine from its construction would report
  // hook 1 twice.
  mGL.errors = {0x0500, 0x0501};
  {
    CheckGLError check("Flush");
    log.SetOutput(&HandedLines::Second);
  }
  EXPECT_EQ(mHanded.lines, (std::vector<HandedLine>{{"Flush GL_INVALID_ENUM", 21, true, 1},
                                                    {"Flush GL_INVALID_VALUE", 22, true, 2}}));
}

TEST_F(CheckGLErrorLineTest, AnOpeningReportThatThrowsLeavesBeforeTheWorkAndRunsNoClosingCheck) {
  log.SetOutput(&HandedLines::Throwing);
  // The opening check takes 0x0502 and its report throws out of the constructor. An object whose
  // constructor did not finish gets no destructor call, so 0x0501 stays in the queue.
  mGL.errors = {0x0502, 0x0501};
  bool worked = false;
  EXPECT_THROW(
      {
        CheckGLError check("SetCurrent");
        worked = true;
      },
      std::runtime_error);
  EXPECT_FALSE(worked);
  EXPECT_EQ(mGL.calls, (std::vector<std::string>{Call("glGetError")})) << "no closing check";
  EXPECT_EQ(mGL.errors, (std::deque<unsigned int>{0x0501}));
}

TEST_F(CheckGLErrorLineTest, AClosingReportThatThrowsLetsNothingOutAndTheScopesOwnExceptionTravelsOn) {
  log.SetOutput(&HandedLines::Throwing);
  // The leading 0 lets the opening check pass without a report, which leaves 0x0501 for the
  // destructor to report through the throwing hook.
  mGL.errors = {0, 0x0501};
  EXPECT_NO_THROW({ CheckGLError check("Write"); });
  EXPECT_TRUE(mGL.errors.empty()) << "the closing check ran";

  // The harder case: the destructor runs while another exception is unwinding the stack. If the
  // hook's exception left the destructor, the program would end in std::terminate, so reaching the
  // handler with the original text shows that it was held back.
  const std::logic_error thrown("work failed");
  mGL.errors = {0, 0x0505};
  try {
    CheckGLError check("Write");
    throw thrown;
  } catch (const std::logic_error& caught) {
    EXPECT_STREQ(caught.what(), "work failed");
  }
  EXPECT_TRUE(mGL.errors.empty()) << "the closing check ran while unwinding";
}

// In a real context.
class CheckGLErrorInContextTest : public Testing::ContextTest {};

TEST_F(CheckGLErrorInContextTest, ReportsWhatTheGLRaised) {
  // An error still pending from earlier calls would be picked up by the opening check and add a
  // second line.
  Testing::ClearErrors();
  Testing::LogCapture capture;
  {
    CheckGLError check("EnableBlend");
    gl.glEnable(0x1234);  // no such capability
  }
  EXPECT_EQ(capture.lines, (std::vector<LogLine>{{Debug::kLogFailure, "EnableBlend GL_INVALID_ENUM"}}));
}

TEST_F(CheckGLErrorInContextTest, AnErrorFreeCheckMakesNoHeapCall) {
  Testing::ClearErrors();
  CheckGLError::Check(CStringView("Render"));  // the GL's first call of the thread may set itself up
  Vantor::Testing::AudioThreadCounter counter;
  // Each pass makes an opening and a closing check, 200 in all, so even a single allocation in
  // either would show in the count.
  for (int i = 0; i < 100; ++i) {
    CheckGLError check("Render");
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
}

}  // namespace
}  // namespace Vantor::System::Common
