#include "instrument/ui/SampleDisplay.h"

#include "audio/dsp/Library.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/AbstractViewBar.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/ViewTexts.h"

#include <gtest/gtest.h>

// The framework's sample display: its zoom bar carries the zoom bar's hint.

namespace Plexa::Testing {
namespace {

class PlexaSampleDisplayTest : public Vantor::GLX::Testing::HeldLibraryTest {
 protected:
  Vantor::Reference<Vantor::Object> dsp{DSP::AquireLibrary(*mPool, &DSP::Sample::Create)};
};

TEST_F(PlexaSampleDisplayTest, TheZoomBarCarriesItsHintOnceTheLayoutMadeIt) {
  Vantor::Reference<Vantor::GLX::Object> parent(new (Vantor::Heap{}) Vantor::GLX::Object());
  Vantor::Reference<SampleDisplay> display(new (Vantor::Heap{}) SampleDisplay());
  display->SetParent(*parent);
  display->SetRect({0, 0, 400, 200});
  EXPECT_NE(display->GetBar(false).GetID(), SampleDisplay::kZoombarHint) << "no bar before the layout";
  Vantor::GLX::Core::Object::Internal::Refresh(*parent);
  Vantor::GLX::AbstractViewBar& bar = display->GetBar(false);
  ASSERT_EQ(bar.GetID(), Vantor::Key32("x")) << "the layout made and named the zoom bar";
  display->OnClock(0.016f);
  EXPECT_EQ(bar.GetID(), SampleDisplay::kZoombarHint);
  EXPECT_EQ(&GetHintFile(bar), HintFile::Retrieve(kPlexaHintsTxt).Get());
  EXPECT_NE(display->GetBar(true).GetID(), SampleDisplay::kZoombarHint) << "the other bar and the null bar keep theirs";
}

}  // namespace
}  // namespace Plexa::Testing
