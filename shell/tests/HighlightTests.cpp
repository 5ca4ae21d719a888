/*
 * Drives a highlight pulse by hand over a target in an open editor and checks where it lies, how
 * its opacity runs and when it ends. OnBegin places the pulse's object in the foreground, and
 * OnClock then advances it by the time passed in, returning false once it is over. The last test
 * reaches the same effect through a wizard, by sending Tab and running one desktop frame.
 */
#include "shell/Highlight.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Context.h"
#include "shell/Graphics.h"
#include "shell/Wizard.h"
#include "shell/tests/EditorFixture.h"

#include <gtest/gtest.h>

namespace ORV::Testing {
namespace {

using namespace Vantor;
using GLXObject = GLX::Object;

/// A target at (30, 40), 50 x 20, in an open editor's foreground.
class HighlightTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    StartHost({300, 200});
    OpenEditor();
    mGraphics = &Graphics::Aquire();
    target = new (Heap{}) GLXObject();
    // Absolute placement makes the rectangle below count as given, so the pulse's position can be
    // compared with the target's.
    target->SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationNear, GLX::kOrientationNear);
    target->SetParent(Editor().GetForeground());
    target->SetRect({30, 40, 50, 20});
  }
  void TearDown() override {
    target = nullptr;
    mGraphics = nullptr;
    EditorTest::TearDown();
  }

  Reference<Graphics, false> mGraphics;
  Reference<GLXObject, false> target;
};

TEST_F(HighlightTest, ThePulseLiesUnderEverythingOnTheTargetAndPeaksAtHalfTime) {
  // A second object in the foreground, so that being last among the children means something.
  GLXObject& below = *new (Heap{}) GLXObject();
  below.SetParent(Editor().GetForeground());
  const Reference<Highlight> pulse(CreateHighlight(*target, graphics->dragOver, 1.0f));
  const GLX::Core::Context access;
  pulse->OnBegin();
  GLXObject& shown = pulse->GetObject();
  EXPECT_EQ(&shown.GetParent(), &Editor().GetForeground());
  EXPECT_EQ(Editor().GetForeground().GetLast(), &shown) << "at the bottom";
  EXPECT_EQ(shown.MouseEnabled(), 0u);
  EXPECT_EQ(GLX::GetOpacity(shown, Key32()), 0);
  // The arguments are time steps that add up: 0.5, then 0.25, then 0.3. The third brings the sum
  // to 1.05, past the duration of 1, so that call returns false.
  EXPECT_TRUE(pulse->OnClock(0.5f));
  EXPECT_FLOAT_EQ(GLX::GetOpacity(shown, Key32()), 0.25f) << "DragOver's opacity at p = 0.5";
  const GLX::Rect rect = GLX::GetAbsRect(*target);
  EXPECT_EQ(shown.GetPosition(), (GLX::Point{rect.x, rect.y}));
  EXPECT_EQ(GLX::GetBounds(shown, Key32()).first, (GLX::Size{rect.width, rect.height}));
  EXPECT_TRUE(pulse->OnClock(0.25f));
  // At 0.75 of the duration, halfway between the peak and the end, the opacity is half the peak:
  // 0.25 / 2 = 0.125.
  EXPECT_NEAR(GLX::GetOpacity(shown, Key32()), 0.125f, 1e-4f);
  EXPECT_FALSE(pulse->OnClock(0.3f)) << "past the duration";
  EXPECT_FALSE(shown.HasWindow()) << "it removed itself";
}

TEST_F(HighlightTest, ATargetThatLeavesItsWindowEndsThePulseAtTheNextFrame) {
  const Reference<Highlight> pulse(CreateHighlight(*target, graphics->dragOver, 1.0f));
  const GLX::Core::Context access;
  pulse->OnBegin();
  EXPECT_TRUE(pulse->OnClock(0.1f));
  // Only a tenth of the duration has passed, so the false from the next step comes from the lost
  // window and not from the time.
  target->Detach();
  EXPECT_FALSE(pulse->OnClock(0.1f));
  EXPECT_FALSE(pulse->GetObject().HasWindow());
}

TEST_F(HighlightTest, TabInAWizardPulsesTheControlItFocuses) {
  Wizard& wizard = Wizard::Aquire(Editor().GetForeground(), L"Import", true, graphics->overlay);
  const Reference<GLXObject> page(*new (Heap{}) GLXObject());
  // Two controls that want the focus give Tab somewhere to go. They are attached before the page
  // becomes the wizard's content.
  for (int i = 0; i < 2; ++i) {
    GLXObject& control = *new (Heap{}) GLXObject();
    GLX::SetFlag(control, GLX::kWantsFocus, true);
    control.SetParent(*page);
  }
  wizard.SetContent(*page, true);
  Data::Dynamic tab;
  Data::Detail::Setter<System::KeyCode>::Set(tab, GLX::Property::kKeycode, System::kKeyTab);
  GLX::Event::Emit(*page, GLX::MsgID::kKeyDown, std::move(tab));
  // Runs one frame of the desktop, since the key message alone need not have put the pulse on
  // screen yet.
  GLX::Core::Desktop::OnClock(nullptr);
  bool pulsed = false;
  // The test has no handle to the pulse made by the wizard, so it looks for a foreground child
  // whose style is the very block passed for highlights.
  for (GLX::Core::Object* child = Editor().GetForeground().GetLast(); child; child = child->GetPrevious())
    pulsed |= &static_cast<GLXObject&>(*child).GetBaseStyle() == &graphics->dragOver;
  EXPECT_TRUE(pulsed);
}

}  // namespace
}  // namespace ORV::Testing
