/*
 * Puts an analysis's progress bar on a sample display and follows it from the first frame to its
 * removal. Most tests write the progress of a staged analysis by hand and tick the bar directly,
 * so a single frame's effect can be read at once; detaching is awaited over whole desktop frames.
 * Bars finds the bar by its ID among the display's children, and ValueOf reads the number it
 * shows. The last test swaps in a real analysis running in the background.
 */
#include "audio/timestretch/AnalysisProgressBar.h"

#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleDisplay.h"
#include "audio/timestretch/tests/ViewsFixture.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/primitives/Thread.h"

#include <gtest/gtest.h>

#include <vector>

// When a sample display gets an analysis's progress bar, what the bar shows
// and how it ends.

namespace Chrona::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::Reference;

constexpr Key32 kProgress{"Progress"};

class AnalysisProgressBarTest : public ViewsTest {
 protected:
  // The DSP library is acquired before the sample and the display are made, and TearDown lets it
  // go after both.
  void SetUp() override {
    ViewsTest::SetUp();
    dsp = DSP::AquireLibrary(*mPool, &DSP::Sample::Create);
    sample = new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"loop.wav"), 44100.0f, 1, 1000);
    display = new (Vantor::Heap{}) DSP::SampleDisplay();
    display->SetSample(*sample, {0, DSP::SampleDisplay::kWhole});
    analysis = new (Vantor::Heap{}) StagedAnalysis();
  }
  void TearDown() override {
    display = nullptr;
    sample = nullptr;
    analysis = nullptr;
    style = nullptr;
    dsp = Reference<Vantor::Object>();
    ViewsTest::TearDown();
  }

  /// A display style with a child "Progress", applied.
  void StyleDisplay() {
    // Afterwards progressStyle is a bare pointer to the child stored in style. It owns nothing and
    // serves to compare addresses, so style has to stay held while it is used.
    style = new (Vantor::Heap{}) GLX::Style(1.0f, Key32("display"));
    Reference<Vantor::Object> child(new (Vantor::Heap{}) GLX::Style(1.0f, kProgress));
    progressStyle = static_cast<GLX::Style*>(child.Get());
    style->OnStoreObject(Vantor::Address::Of<GLX::Style>(kProgress), child);
    display->SetStyle(*style);
    display->ApplyStyle();
  }
  // Looks at direct children and checks the type before the cast, as a display may have children
  // of other kinds. The pointers do not keep a bar alive; a test that waits for the bar to detach
  // takes its own Reference first.
  std::vector<GLX::Object*> Bars() const {
    std::vector<GLX::Object*> bars;
    for (GLX::Core::Object* child = display->GetFirst(); child; child = child->GetNext())
      if (child->IsA<GLX::Object>() && static_cast<GLX::Object*>(child)->GetID() == kProgress)
        bars.push_back(static_cast<GLX::Object*>(child));
    return bars;
  }
  static const GLX::Value* ValueOf(GLX::Object& bar) {
    return Vantor::Data::Detail::Setter<GLX::Value>::Get(bar, Key32());
  }
  /// Runs desktop frames until done says so, at most a few seconds' worth.
  template <class Done>
  static bool FramesUntil(Done done) {
    // With 10 ms of sleep a frame, 300 frames last at least three seconds. The condition is asked
    // once more after the loop, so one that turns true on the last frame still counts; it must
    // bear being called repeatedly.
    for (int frame = 0; frame < 300 && !done(); ++frame) {
      GLX::Core::Desktop::OnClock(nullptr);
      Vantor::System::SuspendThread(10);
    }
    return done();
  }

  Reference<Vantor::Object> dsp;
  Reference<DSP::Sample, false> sample;
  Reference<DSP::SampleDisplay, false> display;
  Reference<StagedAnalysis, false> analysis;
  Reference<GLX::Style, false> style;
  GLX::Style* progressStyle = nullptr;
};

TEST_F(AnalysisProgressBarTest, ARunningAnalysisGetsOneFloatingCentredBar) {
  StyleDisplay();
  ShowAnalysisProgressBar(*display, *analysis);
  StagedAnalysis& other = *new (Vantor::Heap{}) StagedAnalysis();
  Reference<StagedAnalysis, false> otherHeld(&other);
  ShowAnalysisProgressBar(*display, other);
  ASSERT_EQ(Bars().size(), 1u) << "a second call, with another analysis, adds none";
  GLX::Object& bar = *Bars()[0];
  // The one count is otherHeld's own, so the refused call kept no reference to the second
  // analysis.
  EXPECT_EQ(other.GetRetainCount(), 1u);
  EXPECT_EQ(analysis->GetRetainCount(), 2u) << "the bar holds its analysis";
  EXPECT_EQ(bar.MouseEnabled(), 0u);
  EXPECT_EQ(&bar.GetBaseStyle(), progressStyle);
  EXPECT_TRUE(bar.GetEnableBits() & GLX::Core::Object::kEnableClock);
  ASSERT_NE(ValueOf(bar), nullptr);
  EXPECT_EQ(ValueOf(bar)->value, 0.0f);
  EXPECT_EQ(ValueOf(bar)->minimum, 0.0f);
  EXPECT_EQ(ValueOf(bar)->maximum, 1.0f);
  const GLX::Detail::LayoutData& layout = bar.GetLayoutData();
  // The low six bits hold three two-bit fields: the positioning, then one orientation at bit 2 and
  // another at bit 4. The mask keeps higher flags out of the comparison.
  EXPECT_EQ(layout.align_flags & 0x3F,
            GLX::kPositioningFloat | GLX::kOrientationCenter << 2 | GLX::kOrientationCenter << 4);
}

TEST_F(AnalysisProgressBarTest, TheBarShowsTheFractionOnTheNextFrameClamped) {
  ShowAnalysisProgressBar(*display, *analysis);
  ASSERT_EQ(Bars().size(), 1u);
  GLX::Object& bar = *Bars()[0];
  // Exact comparison works because these fractions have exact float forms; 1.5 is the case past
  // the end and must show as 1.
  for (const float fraction : {0.25f, 0.5f, 1.5f}) {
    analysis->progress.fraction.store(fraction);
    bar.OnClock(0.04f);
    EXPECT_EQ(ValueOf(bar)->value, std::min(fraction, 1.0f)) << fraction;
  }
}

TEST_F(AnalysisProgressBarTest, AFinishedOrNullAnalysisGetsNoBar) {
  ShowAnalysisProgressBar(*display, *Vantor::Detail::NullInstance<Analysis>::instance);
  EXPECT_TRUE(Bars().empty()) << "the null analysis";
  // The fraction is left at 0, so it is the finished mark alone that keeps the bar away.
  analysis->progress.finished.store(true);
  ShowAnalysisProgressBar(*display, *analysis);
  EXPECT_TRUE(Bars().empty()) << "finished";
}

// A display whose style has no "Progress" child still gets a bar; it draws
// nothing and ends all the same.
TEST_F(AnalysisProgressBarTest, ACancelledAnalysisEndsTheBarAtTheNextFrameAndIsLetGo) {
  // The second pass runs on the new display made at the end of the first, which has been given no
  // style.
  for (const bool styled : {true, false}) {
    if (styled) StyleDisplay();
    ShowAnalysisProgressBar(*display, *analysis);
    ASSERT_EQ(Bars().size(), 1u) << styled;
    Reference<GLX::Object> bar(Bars()[0]);
    if (!styled) {
      EXPECT_EQ(&bar->GetBaseStyle(), Vantor::Detail::NullInstance<GLX::Style>::instance) << "the null style";
    }
    analysis->progress.fraction.store(0.5f);
    // Puts 0.5 on the bar before the cancel, so that the check below can tell a kept fraction from
    // the initial 0.
    bar->OnClock(0.04f);
    analysis->Cancel();
    bar->OnClock(0.04f);
    EXPECT_TRUE(GLX::HasExited(*bar)) << styled;
    EXPECT_FALSE(bar->GetEnableBits() & GLX::Core::Object::kEnableClock) << "off the clock";
    EXPECT_EQ(ValueOf(*bar)->value, 0.5f) << "the last fraction stays";
    ASSERT_TRUE(FramesUntil([&] { return Bars().empty(); })) << "detached after its exit animation";
    // Just the test's reference is left, so neither the display nor the exit animation still holds
    // the bar.
    EXPECT_EQ(bar->GetRetainCount(), 1u);
    // The bar has to go first: it holds the analysis, whose count would otherwise still include
    // it.
    bar = nullptr;
    EXPECT_EQ(analysis->GetRetainCount(), 1u) << "the bar let its analysis go";
    // The old analysis is cancelled and would not serve a second pass, which needs a running one
    // to get a bar.
    analysis = new (Vantor::Heap{}) StagedAnalysis();
    display = new (Vantor::Heap{}) DSP::SampleDisplay();
    display->SetSample(*sample, {0, DSP::SampleDisplay::kWhole});
  }
}

TEST_F(AnalysisProgressBarTest, ARealAnalysisIsFollowedUntilCancelled) {
  // Declared ahead of the analysis and so destroyed after it, since source merely points at these
  // samples. They hold a four-sample click every 441 samples, a hundred a second for a minute.
  std::vector<float> left(44100 * 60);
  for (size_t i = 0; i < left.size(); ++i) left[i] = (i % 441 < 4) ? 0.9f : 0.0f;
  Sample source;
  source.left = left.data();
  source.frameCount = static_cast<std::uint32_t>(left.size());
  Reference<Analysis> running(Analysis::Create(source, Properties()));
  ASSERT_FALSE(running->GetProgress().finished) << "a minute takes longer than this";
  ShowAnalysisProgressBar(*display, *running);
  ASSERT_EQ(Bars().size(), 1u);
  Reference<GLX::Object> bar(Bars()[0]);
  ASSERT_TRUE(FramesUntil([&] { return running->GetProgress().fraction.load() > 0.0f; }));
  bar->OnClock(0.04f);
  const float shown = ValueOf(*bar)->value;
  EXPECT_GT(shown, 0.0f);
  // The worker may have moved on since the bar's tick, so the fraction read now can be higher than
  // the one shown, but not lower while progress only grows.
  EXPECT_LE(shown, running->GetProgress().fraction.load());
  running->Cancel();
  ASSERT_TRUE(running->GetProgress().finished);
  bar->OnClock(0.04f);
  EXPECT_TRUE(GLX::HasExited(*bar));
  ASSERT_TRUE(FramesUntil([&] { return Bars().empty(); }));
}

}  // namespace
}  // namespace Chrona::Testing
