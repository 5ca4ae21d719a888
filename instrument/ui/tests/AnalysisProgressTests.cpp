#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleDisplay.h"
#include "audio/timestretch/Analysis.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "instrument/ui/AnalysisProgress.h"

#include <gtest/gtest.h>

// When a sample display gets the progress bar of a time-stretch analysis.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::Reference;

constexpr Key32 kStretch{"Stretch"};
constexpr Key32 kProgress{"Progress"};

class SteppedAnalysis final : public Chrona::Analysis {
 public:
  using Analysis::SetProgress;
};

class AnalysisProgressTest : public GLX::Testing::HeldLibraryTest {
 protected:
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
  bar.OnClock(0.04f);
  const GLX::Value* value = Vantor::Data::Detail::Setter<GLX::Value>::Get(bar, Key32());
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->value, 0.5f);
}

TEST_F(AnalysisProgressTest, NoAnalysisOrACompleteOneGetsNoBar) {
  ShowAnalysisProgressBar(*display, kStretch);
  EXPECT_EQ(Bars(), 0u) << "none stored";
  analysis->SetProgress(1.0f);
  Store();
  ShowAnalysisProgressBar(*display, kStretch);
  EXPECT_EQ(Bars(), 0u) << "complete";
  analysis->SetProgress(0.5f);
  ShowAnalysisProgressBar(*display, Key32("Other"));
  EXPECT_EQ(Bars(), 0u) << "another key";
}

}  // namespace
}  // namespace Plexa::Testing
