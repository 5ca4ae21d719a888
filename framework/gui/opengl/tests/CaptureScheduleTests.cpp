#include "framework/gui/opengl/CaptureSchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::System::Common {
namespace {

using Target = CaptureSchedule::Target;

/// One frame of a captured canvas: whether it is lost (drawn whole), whether the copy is of the canvas's size,
/// the clip it sets (empty for none); where it should draw, what the window should be shown anew of a copy of
/// kPixels (when it drew into one), and whether a capture reads the copy after it.
struct Frame {
  bool lost;
  bool fits;
  Rect<int> clip;
  Target target;
  Rect<int> presented;
  bool reads;
};

constexpr Size<int> kPixels{100, 50};
constexpr Rect<int> kWhole{0, 0, 100, 50};
constexpr Rect<int> kNone{};

struct Sequence {
  const char* name;
  std::vector<Frame> frames;
};

// Each sequence starts with capturing turned on.
const Sequence kSequences[] = {
    {"a frame drawn in part before any whole one goes to the window",
     {{false, false, kNone, CaptureSchedule::kWindow, kNone, false},
      {true, false, kNone, CaptureSchedule::kNewCopy, kWhole, true}}},
    {"a whole frame fills a new copy, which later frames draw into and captures read",
     {{true, false, kNone, CaptureSchedule::kNewCopy, kWhole, true},
      {false, true, kNone, CaptureSchedule::kCopy, kWhole, true}}},
    {"a frame drawn in part shows only its clips anew, joined",
     {{true, false, kNone, CaptureSchedule::kNewCopy, kWhole, true},
      {false, true, {10, 10, 5, 5}, CaptureSchedule::kCopy, {10, 10, 5, 5}, true}}},
    {"a lost frame shows all of the copy, clipped or not",
     {{true, false, kNone, CaptureSchedule::kNewCopy, kWhole, true},
      {true, true, {10, 10, 5, 5}, CaptureSchedule::kCopy, kWhole, true}}},
    {"a copy of another size waits for the whole frame of the new one",
     {{true, false, kNone, CaptureSchedule::kNewCopy, kWhole, true},
      {false, false, kNone, CaptureSchedule::kWindowAskingWhole, kNone, false},
      {false, false, kNone, CaptureSchedule::kWindow, kNone, false},
      {true, false, kNone, CaptureSchedule::kNewCopy, kWhole, true}}},
};

TEST(CaptureSchedule, FramesGoIntoTheCopyOnlyOnceAWholeOneFilledIt) {
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.name);
    CaptureSchedule schedule;
    schedule.SetCapturing(true);
    for (unsigned int index = 0; index < sequence.frames.size(); ++index) {
      SCOPED_TRACE("frame " + std::to_string(index));
      const Frame& frame = sequence.frames[index];
      schedule.NoteLostFrame(frame.lost);
      EXPECT_EQ(schedule.BeginFrame(frame.fits), frame.target);
      // Asked again within the frame, it answers the same.
      if (frame.target != CaptureSchedule::kWindowAskingWhole) {
        EXPECT_EQ(schedule.BeginFrame(true) == CaptureSchedule::kWindow, frame.target == CaptureSchedule::kWindow);
      }
      if (!IsEmpty(frame.clip)) {
        schedule.AddClip({frame.clip.x, frame.clip.y, 2, 2});
        schedule.AddClip(frame.clip);
      }
      EXPECT_EQ(schedule.IsDrawingCopy(), frame.target == CaptureSchedule::kCopy ||
                                              frame.target == CaptureSchedule::kNewCopy);
      if (schedule.IsDrawingCopy()) {
        EXPECT_EQ(schedule.PresentedPart(kPixels), frame.presented);
      }
      schedule.EndFrame();
      EXPECT_EQ(schedule.ReadsCopy(true), frame.reads);
    }
  }
}

TEST(CaptureSchedule, WithoutCaptureEveryFrameGoesToTheWindowAndNoneIsRead) {
  CaptureSchedule schedule;
  schedule.NoteLostFrame(true);
  EXPECT_EQ(schedule.BeginFrame(true), CaptureSchedule::kWindow);
  schedule.EndFrame();
  EXPECT_FALSE(schedule.ReadsCopy(true));
  // Turned off after a copy was filled, the copy is no more read.
  schedule.SetCapturing(true);
  schedule.NoteLostFrame(true);
  EXPECT_EQ(schedule.BeginFrame(false), CaptureSchedule::kNewCopy);
  schedule.EndFrame();
  ASSERT_TRUE(schedule.ReadsCopy(true));
  EXPECT_FALSE(schedule.ReadsCopy(false)) << "a copy of another size is not read";
  schedule.SetCapturing(false);
  EXPECT_FALSE(schedule.ReadsCopy(true));
  EXPECT_EQ(schedule.BeginFrame(true), CaptureSchedule::kWindow);
}

TEST(CaptureSchedule, ACopyThatCannotBeMadeEndsTheCapture) {
  CaptureSchedule schedule;
  schedule.SetCapturing(true);
  schedule.NoteLostFrame(true);
  ASSERT_EQ(schedule.BeginFrame(false), CaptureSchedule::kNewCopy);
  schedule.CopyFailed();
  EXPECT_FALSE(schedule.IsDrawingCopy());
  schedule.EndFrame();
  EXPECT_FALSE(schedule.ReadsCopy(true)) << "the failed frame does not count as whole";
  schedule.NoteLostFrame(true);
  EXPECT_EQ(schedule.BeginFrame(false), CaptureSchedule::kWindow);
}

}  // namespace
}  // namespace Vantor::System::Common
