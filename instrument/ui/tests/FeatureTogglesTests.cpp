/*
 * Checks the feature toggles that AddFeatureToggles puts on a Setup page: which ones each
 * application type gets, what state they show and what a press does. The fixture opens an editor
 * and sets a dialog over it, and Toggles() then builds a page and hands back its toggles for a
 * test to read or press. Application type and default features outlast a single test, so TearDown
 * puts both back.
 */
#include "instrument/ui/FeatureToggles.h"

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Window.h"
#include "framework/system/Platform.h"
#include "instrument/app/CheckFeature.h"
#include "shell/tests/EditorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The feature switches on Setup's "User Interface" page.

namespace Plexa {
namespace {

using GLXObject = Vantor::GLX::Object;

/// A Setup dialog over an open editor of a shell instance, and its "User Interface" page with the feature
/// toggles; the application's defaults are both features.
class FeatureTogglesTest : public ORV::Testing::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    const Vantor::Key32 defaults[] = {kPlayerFeature, kScreenCaptureFeature};
    SetDefaultFeatures({defaults, 2});
    mInstance = &StartHost();
    OpenEditor();
    mDialog = new (Vantor::Heap{}) ORV::PrefsDialog(Editor().GetForeground(), *mInstance);
  }
  void TearDown() override {
    Vantor::System::kApplicationType = Vantor::System::kApplicationStandalone;
    SetDefaultFeatures({});
    mDialog = nullptr;
    EditorTest::TearDown();
  }

  /// The page's View section's toggles after its own, by their labels.
  std::vector<GLXObject*> Toggles() {
    // Each call builds a page of its own, so the toggles start from the features as they stand at
    // that moment.
    ORV::GraphicsDialog& page = ORV::AddGraphicsDialog(*mDialog, false);
    AddFeatureToggles(page);
    // The size row and the animations toggle belong to the page itself and are passed over, which
    // leaves Screen Capture at 0 and Player View at 1 in the application.
    std::vector<GLXObject*> toggles;
    // From the first placed on.
    for (Vantor::GLX::Core::Object* child = page.GetViewSection().GetBody().GetLast(); child;
         child = child->GetPrevious())
      if (child != &page.GetSizeRow() && child != &page.GetAnimations())
        toggles.push_back(static_cast<GLXObject*>(child));
    return toggles;
  }
  static std::wstring Text(const GLXObject& object) {
    const Vantor::WString& text = Vantor::GLX::GetText(object, Vantor::Key32());
    return std::wstring(text.begin(), text.end());
  }
  // Sends the message straight to the toggle, without pointer or window. No release follows, so
  // the toggle has to act on the press alone.
  static void Press(GLXObject& target) {
    Vantor::Data::Dynamic data;
    Vantor::GLX::Event::Emit(target, Vantor::GLX::MsgID::kMouseDown, std::move(data));
  }
  // The tick lets a rebuild that a press asked for take place before the views are counted.
  unsigned int Openings() {
    Tick();
    return mInstance->viewsMade;
  }

  ORV::Testing::TestInstance* mInstance = nullptr;
  Vantor::Reference<ORV::PrefsDialog, false> mDialog;
};

TEST_F(FeatureTogglesTest, TheApplicationOffersBothFeaturesAndAPlugInThePlayerViewAlone) {
  struct Case {
    unsigned char type;
    std::vector<std::wstring> labels;
  };
  const Case cases[] = {
      {Vantor::System::kApplicationStandalone, {L"Screen Capture", L"Player View"}},
      {Vantor::System::kApplicationVST, {L"Player View"}},
      {Vantor::System::kApplicationAudioUnit, {L"Player View"}},
  };
  for (const Case& c : cases) {
    Vantor::System::kApplicationType = c.type;
    std::vector<std::wstring> labels;
    for (const GLXObject* toggle : Toggles()) labels.push_back(Text(*toggle));
    // An unsigned char would print as a character, so the type is widened to show its number.
    EXPECT_EQ(labels, c.labels) << int{c.type};
  }
}

TEST_F(FeatureTogglesTest, AToggleShowsItsFeatureAndAPressSwitchesItAndRebuildsTheEditors) {
  // The two features start out different, so a toggle tied to the wrong one would show the wrong
  // state.
  SetFeature(kPlayerFeature, false);
  std::vector<GLXObject*> toggles = Toggles();
  ASSERT_EQ(toggles.size(), 2u);
  EXPECT_TRUE(toggles[0]->CheckState(Vantor::GLX::kSelected)) << "the screen recorder, on by default";
  EXPECT_FALSE(toggles[1]->CheckState(Vantor::GLX::kSelected)) << "the player view, switched off";
  const unsigned int before = Openings();
  Press(*toggles[0]);
  EXPECT_FALSE(CheckFeature(kScreenCaptureFeature));
  EXPECT_FALSE(CheckFeature(kPlayerFeature));
  EXPECT_EQ(Openings(), before + 1) << "the editors are made anew";
  // The toggles are fetched again because the first press had the editors made anew.
  Press(*Toggles()[1]);
  EXPECT_TRUE(CheckFeature(kPlayerFeature));
  EXPECT_FALSE(CheckFeature(kScreenCaptureFeature));
  EXPECT_EQ(Openings(), before + 2);
}

}  // namespace
}  // namespace Plexa
