/*
 * Walks the quick-start guide from its first step to its last, once as the application and once as
 * the plug-in, and checks each step against the control it points at. The test puts a main view in
 * the editor window, waits until it has its size and the Setup dialog is gone, then starts the
 * guide from the editor's hint file. At each step it compares the ring with the window's bounds
 * and the control's centre, and the control's hint with the deliverable's wording. A press of OK
 * leads on, so the steps must be listed in the guide's own order.
 */
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/system/Platform.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/MainViewImpl.h"
#include "instrument/ui/Tutorial.h"
#include "instrument/ui/TutorialPrivate.h"
#include "product/editor/tests/PageTesting.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The quick-start guide over a main view of the product's page, in an editor
// window of the application's size on an X server of the test's own, in the
// deliverable each case plays.

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Plexa::Tutorial;

/// The application's window.
constexpr float kWindowWidth = 985, kWindowHeight = 712;

class QuickStartGuide : public PageTest, public ::testing::WithParamInterface<unsigned char> {
 protected:
  QuickStartGuide() { mViewSize = {kWindowWidth, kWindowHeight}; }
  void TearDown() override {
    // The view leaves its window before the reference is dropped and the base class tears down. It
    // is null when a case ended before creating it.
    if (mView.Get()) mView->Detach();
    mView = nullptr;
    PageTest::TearDown();
  }

  /// The main view in the editor window the instance's host opened, as the
  /// application opens it, or null.
  static Plexa::MainViewImpl* FindView() {
    for (unsigned int i = 0; i < GLX::Core::Desktop::GetNumWindow(); ++i) {
      GLX::Core::Window& window = GLX::Core::Desktop::GetWindow(i);
      if (!window.IsA<GLX::Window>()) continue;
      GLX::Object& content = static_cast<GLX::Window&>(window).GetContent();
      if (content.IsA<Plexa::MainView>()) return &static_cast<Plexa::MainViewImpl&>(content);
    }
    return nullptr;
  }

  Vantor::Reference<Plexa::MainView, false> mView;
};

// Copies each line of the hint's body by pointer and length into a standard string, so that whole
// vectors compare: a missing, extra or reordered line fails too.
std::vector<std::wstring> Lines(const Plexa::HintFile::Entry& hint) {
  std::vector<std::wstring> lines;
  for (const Vantor::WString& line : hint.Get<Plexa::HintFile::kBody>())
    lines.emplace_back(line.GetData(), line.GetSize());
  return lines;
}

TEST_P(QuickStartGuide, EveryStepRingsItsControlInsideTheWindowInTheDeliverablesWords) {
  // The ring of the header's play button used to stand 18 pixels above the
  // window, and the application's guide spoke of a host transport.
  const bool application = GetParam() == Vantor::System::kApplicationStandalone;
  // Made before the instance, so that the instance and its view are created under the
  // deliverable's application type.
  const ORV::Testing::PlayedAs deliverable(GetParam());
  KerfInstance& kerf = NewInstance();
  mView = Plexa::MainView::Create(kerf, kerf.GetEngine()).Get();
  mView->SetParent(Editor().GetContent());
  mView->SetRect({0, 0, kWindowWidth, kWindowHeight});
  auto& view = static_cast<Plexa::MainViewImpl&>(*mView);
  ASSERT_TRUE(TickUntil([&] { return view.GetSize() == mViewSize; }));
  // The application's first start shows Setup, which holds the guide back until it closes.
  view.GetPrefsDialog().Hide();
  ASSERT_TRUE(TickUntil([&] { return !view.GetPrefsDialog().HasWindow(); }));
  const GLX::Size room = view.GetSize();

  const struct {
    const char* id;
    std::vector<std::wstring> lines;
  } steps[] = {
      {"Play", application ? std::vector<std::wstring>{L"Play the loop in time with the tempo in the header",
                                                       L"Click again to start and stop it"}
                           : std::vector<std::wstring>{L"Play the loop synchronised with the host transport"}},
      {"ExportSlice", {L"Export individual slices as audio", L"Click to Export to Folder"}},
      {"AsgnMngr", {application ? L"Assign MIDI Controllers to the controls"
                                : L"Assign MIDI Controllers and configure Host Automation"}},
      {"MainMenu", {L"Click here to access the User Manual", L"Also for file actions and Setup"}},
  };
  Plexa::HintFile* hints = Vantor::Data::Detail::Setter<Plexa::HintFile>::Get(view.GetEditor(), Vantor::Key32());
  ASSERT_NE(hints, nullptr);
  view.CreateTutorial(*hints, true);
  // Held by reference over the loop, because the guide is still asked for its step index after the
  // last OK.
  const Vantor::Reference<Tutorial> guide(Vantor::Data::Detail::Setter<Tutorial, true>::Get(view, Vantor::Key32()));
  ASSERT_NE(guide.Get(), nullptr);
  ASSERT_TRUE(TickUntil([&] { return guide->HasWindow(); }));
  for (const auto& step : steps) {
    SCOPED_TRACE(step.id);
    GLX::Object* ok = nullptr;
    // The button is looked up anew on each try, since the previous step's press changes what the
    // guide shows, and it counts only once it has a window.
    ASSERT_TRUE(TickUntil([&] {
      ok = Tutorial::Private::FindByID(*guide, Tutorial::kOKID);
      return ok && ok->HasWindow();
    }));
    // The index is one past the step on show: while Play is shown it is 1 and the step's key is at
    // 0.
    ASSERT_EQ(guide->GetSteps()[guide->GetStepIndex() - 1], Vantor::Key32(step.id));
    const GLX::Rect ring = Tutorial::Private::GetHighlight(*guide);
    EXPECT_GE(ring.x, 0.0f);
    EXPECT_GE(ring.y, 0.0f);
    // The far edge counts, not the origin: in a room 985 wide, a ring 40 wide may start at 945 at
    // most.
    EXPECT_LE(ring.x + ring.width, room.width);
    EXPECT_LE(ring.y + ring.height, room.height);
    GLX::Object* circle = Tutorial::Private::FindByID(*guide, Tutorial::kTargetID);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetPosition(), (GLX::Point{ring.x, ring.y})) << "the circle is drawn round the ring";
    // Narrowed or not, the ring keeps its control's centre.
    GLX::Object* control = Tutorial::Private::FindByID(view, Vantor::Key32(step.id));
    ASSERT_NE(control, nullptr);
    const GLX::Rect at = GLX::GetAbsRect(*control);
    EXPECT_NEAR(ring.x + ring.width / 2, at.x + at.width / 2, 1.0f);
    EXPECT_NEAR(ring.y + ring.height / 2, at.y + at.height / 2, 1.0f);
    const Plexa::HintFile::Entry* hint = Plexa::GetHint(*control);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(Lines(*hint), step.lines);
    GLX::Event::Emit(*ok, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
  }
  // The four steps leave the index at 4, and the OK of the last one must not raise it.
  EXPECT_EQ(guide->GetStepIndex(), std::size(steps)) << "no step after the Main Menu's";
}

INSTANTIATE_TEST_SUITE_P(Deliverables, QuickStartGuide,
                         ::testing::Values(Vantor::System::kApplicationStandalone, Vantor::System::kApplicationVST),
                         [](const ::testing::TestParamInfo<unsigned char>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // and they must differ within the suite.
                           return std::string(info.param == Vantor::System::kApplicationStandalone ? "Application"
                                                                                                   : "VstPlugIn");
                         });

}  // namespace
}  // namespace Kerf::Editor::Testing
