/*
 * Plays a stretch analysis by hand and checks the bar that ShowAnalysisProgressBar puts on a
 * display. The analysis is stored on the sample, not on the display, so the bar is reached through
 * the display's sample and a key. Worker and clock are both played by the tests: SetProgress and
 * Finish change the analysis, and OnClock on the bar lets it notice. One fixture covers when a bar
 * appears and the other how it ends, starting from a bar that is already running.
 */
#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleDisplay.h"
#include "audio/timestretch/Analysis.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/EnterExit.h"
#include "instrument/ui/AnalysisProgress.h"
#include "shell/Graphics.h"
#include "shell/Notifications.h"
#include "shell/tests/ShellSheetFixture.h"

#include <gtest/gtest.h>

// When a sample display gets the progress bar of a time-stretch analysis,
// and how the bar ends.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::Reference;

// The analysis is stored on the sample and looked up under this same key; asking with another key
// finds nothing.
constexpr Key32 kStretch{"Stretch"};
constexpr Key32 kProgress{"Progress"};

/// An analysis whose worker the test plays.
class SteppedAnalysis final : public Chrona::Analysis {
 public:
  // Hands out the member itself, so a later SetProgress or Finish shows through a reference taken
  // earlier.
  const Chrona::AnalysisProgress& GetProgress() const override { return progress; }
  void Cancel() override {}
  void SetProgress(float fraction) { progress.fraction.store(fraction); }
  void Finish() { progress.finished.store(true); }

 private:
  Chrona::AnalysisProgress progress;
};

class AnalysisProgressTest : public GLX::Testing::HeldLibraryTest {
 protected:
  // Nothing is stored on the sample here: a test first puts the analysis in the state it wants and
  // then calls Store, which leaves room for the case without an analysis.
  void SetUp() override {
    HeldLibraryTest::SetUp();
    dsp = DSP::AquireLibrary(*mPool, &DSP::Sample::Create);
    sample = new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"loop.wav"), 44100.0f, 1, 1000);
    display = new (Vantor::Heap{}) DSP::SampleDisplay();
    display->SetSample(*sample, {0, DSP::SampleDisplay::kWhole});
    analysis = new (Vantor::Heap{}) SteppedAnalysis();
  }
  void TearDown() override {
    display = nullptr;
    sample = nullptr;
    analysis = nullptr;
    dsp = Reference<Vantor::Object>();
    HeldLibraryTest::TearDown();
  }
  void Store() { Vantor::Data::Detail::Setter<Chrona::Analysis>::Set(*sample, kStretch, *analysis); }
  // Counts direct children by ID. The type check comes first because GetID is called through a
  // cast to GLX::Object.
  unsigned int Bars() const {
    unsigned int bars = 0;
    for (const GLX::Core::Object* child = display->GetFirst(); child; child = child->GetNext())
      if (child->IsA<GLX::Object>() && static_cast<const GLX::Object*>(child)->GetID() == kProgress) ++bars;
    return bars;
  }

  Reference<Vantor::Object> dsp;
  Reference<DSP::Sample, false> sample;
  Reference<DSP::SampleDisplay, false> display;
  Reference<SteppedAnalysis, false> analysis;
};

TEST_F(AnalysisProgressTest, ARunningAnalysisGetsOneBarThatFollowsIt) {
  analysis->SetProgress(0.25f);
  Store();
  ShowAnalysisProgressBar(*display, kStretch);
  ShowAnalysisProgressBar(*display, kStretch);
  ASSERT_EQ(Bars(), 1u) << "a second call adds none";
  auto& bar = static_cast<GLX::Object&>(*display->GetFirst());
  EXPECT_EQ(bar.MouseEnabled(), 0u);
  analysis->SetProgress(0.5f);
  // The bar reads the analysis on its clock, so the new fraction reaches its value with this tick.
  bar.OnClock(0.04f);
  const GLX::Value* value = Vantor::Data::Detail::Setter<GLX::Value>::Get(bar, Key32());
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->value, 0.5f);
}

TEST_F(AnalysisProgressTest, NoAnalysisOrACompleteOneGetsNoBar) {
  ShowAnalysisProgressBar(*display, kStretch);
  EXPECT_EQ(Bars(), 0u) << "none stored";
  // The finished flag is still unset here: a fraction of 1 is enough to count as complete.
  analysis->SetProgress(1.0f);
  Store();
  ShowAnalysisProgressBar(*display, kStretch);
  EXPECT_EQ(Bars(), 0u) << "complete";
  // The opposite case: the fraction is back at one half, and the finished flag alone rules the bar
  // out. The stored object is the same one, so no second Store is needed.
  analysis->SetProgress(0.5f);
  analysis->Finish();
  ShowAnalysisProgressBar(*display, kStretch);
  EXPECT_EQ(Bars(), 0u) << "finished";
  // Finish cannot be undone through SetProgress, so a fresh running analysis is needed; with it
  // stored, the key is what keeps the bar away.
  analysis = new (Vantor::Heap{}) SteppedAnalysis();
  analysis->SetProgress(0.5f);
  Store();
  ShowAnalysisProgressBar(*display, Key32("Other"));
  EXPECT_EQ(Bars(), 0u) << "another key";
}

/// The same in the shell's look, which the completion notice takes.
class AnalysisCompletionTest : public ORV::Testing::ShellSheetTest {
 protected:
  void SetUp() override {
    ShellSheetTest::SetUp();
    graphics = &ORV::Graphics::Aquire();
    dsp = DSP::AquireLibrary(*mPool, &DSP::Sample::Create);
    sample = new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"loop.wav"), 44100.0f, 1, 1000);
    display = new (Vantor::Heap{}) DSP::SampleDisplay();
    display->SetSample(*sample, {0, DSP::SampleDisplay::kWhole});
    analysis = new (Vantor::Heap{}) SteppedAnalysis();
    analysis->SetProgress(0.5f);
    Vantor::Data::Detail::Setter<Chrona::Analysis>::Set(*sample, kStretch, *analysis);
    ShowAnalysisProgressBar(*display, kStretch);
    // A fatal failure here keeps the test body from running, so the tests may use bar without a
    // null check.
    ASSERT_NE(display->GetFirst(), nullptr);
    bar = static_cast<GLX::Object*>(display->GetFirst());
  }
  void TearDown() override {
    bar = nullptr;
    display = nullptr;
    sample = nullptr;
    analysis = nullptr;
    dsp = Reference<Vantor::Object>();
    graphics = nullptr;
    ShellSheetTest::TearDown();
  }
  bool Noticed() const {
    for (const GLX::Core::Object* child = display->GetFirst(); child; child = child->GetNext())
      if (child->IsA<ORV::Notifications>()) return true;
    return false;
  }

  Reference<ORV::Graphics, false> graphics;
  Reference<Vantor::Object> dsp;
  Reference<DSP::Sample, false> sample;
  Reference<DSP::SampleDisplay, false> display;
  Reference<SteppedAnalysis, false> analysis;
  // Held by reference so that the bar can still be examined after it has left.
  Reference<GLX::Object, false> bar;
};

TEST_F(AnalysisCompletionTest, ACompletedAnalysisFillsTheBarTellsTheUserAndTheBarLeaves) {
  analysis->SetProgress(1.0f);
  bar->OnClock(0.04f);
  EXPECT_EQ(Vantor::Data::Detail::Setter<GLX::Value>::Get(*bar, Key32())->value, 1.0f);
  EXPECT_TRUE(Noticed());
  EXPECT_TRUE(GLX::HasExited(*bar));
  EXPECT_EQ(bar->GetEnableBits() & GLX::Core::Object::kEnableClock, 0) << "the clock stopped";
}

TEST_F(AnalysisCompletionTest, AFinishedAnalysisEndsTheBarShortOfTheEnd) {
  // A cancelled analysis is finished without reaching the end.
  analysis->Finish();
  // The fraction is still the 0.5 from SetUp, yet this tick takes the bar's value to 1.
  bar->OnClock(0.04f);
  EXPECT_EQ(Vantor::Data::Detail::Setter<GLX::Value>::Get(*bar, Key32())->value, 1.0f);
  EXPECT_TRUE(Noticed());
  EXPECT_TRUE(GLX::HasExited(*bar));
}

TEST_F(AnalysisCompletionTest, RemovingTheAnalysisCompletesTheBarTheSameWay) {
  // The fixture still holds the analysis, unfinished at 0.5. What the bar meets on its next tick
  // is a sample without one, and it ends as if complete.
  sample->OnRemoveObject(Vantor::Data::Detail::Setter<Chrona::Analysis>::AddressOf(kStretch));
  bar->OnClock(0.04f);
  EXPECT_EQ(Vantor::Data::Detail::Setter<GLX::Value>::Get(*bar, Key32())->value, 1.0f);
  EXPECT_TRUE(Noticed());
  EXPECT_TRUE(GLX::HasExited(*bar));
}

}  // namespace
}  // namespace Plexa::Testing
