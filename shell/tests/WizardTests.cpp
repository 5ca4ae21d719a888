/*
 * Drives the wizard, its page buttons, overlays, message boxes and highlights as live GUI objects
 * and checks the tree, texts, styles and focus that result. A wizard sits in an overlay that is a
 * child of the fixture's owner; pages go into its body through SetContent, which also fills the
 * footer with the buttons stored on the page. Clicks are sent as messages, and their return value
 * tells whether something took them. Where a frame matters, the test calls OnClock itself.
 */
#include "shell/Wizard.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "shell/DialogButton.h"
#include "shell/DialogTexts.h"
#include "shell/Graphics.h"
#include "shell/Highlight.h"
#include "shell/MessageBox.h"
#include "shell/Progress.h"
#include "shell/ShellOverlay.h"
#include "shell/tests/ShellSheetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ORV::Testing {
namespace {

using namespace Vantor;
using Data::Detail::Setter;
using GLX::Button;
using GLXObject = GLX::Object;

// The text is the one under the empty key, copied so that it compares with a wide literal and does
// not depend on the object afterwards.
std::wstring Shown(const GLXObject& object) {
  const WString& text = GLX::GetText(object, Key32());
  return std::wstring(text.begin(), text.end());
}

/// Oldest first.
std::vector<GLXObject*> Children(GLXObject& object) {
  std::vector<GLXObject*> children;
  // GetLast gives the oldest child and GetPrevious leads on to newer ones, so the list needs no
  // reversing: in a footer the left button is at index 0 and the right one at index 1.
  for (GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious())
    children.push_back(static_cast<GLXObject*>(child));
  return children;
}

bool Disabled(const GLXObject& object) { return object.CheckState(GLX::kDisabled); }

// True when a handler took the click, false when it passed through unhandled. The message carries
// no values, so handlers see no position.
bool Click(GLXObject& target) {
  Data::Dynamic click;
  return GLX::Event::Send(target, target, GLX::MsgID::kMouseDown, std::move(click));
}

/// An owner in the shell's look; each test's wizard lives in its overlay.
class WizardTest : public ShellSheetTest {
 protected:
  void SetUp() override {
    ShellSheetTest::SetUp();
    mGraphics = &Graphics::Aquire();
    owner = new (Heap{}) GLXObject();
  }
  // Pages and owner go first, while the Graphics whose styles they may use is still held, and the
  // base is torn down last.
  void TearDown() override {
    pages.clear();
    owner = nullptr;
    mGraphics = nullptr;
    ShellSheetTest::TearDown();
  }

  // While a wizard is open on the owner this returns that one and its title stays as it was. After
  // a close it makes a new one, so a test that needs the old wizard's overlay must fetch it before
  // closing.
  Wizard& Open(WStringView title = L"Import") { return Wizard::Aquire(*owner, title, true, graphics->overlay); }
  GLXObject& Overlay() { return static_cast<GLXObject&>(Open().GetParent()); }
  /// A page the test holds until its end.
  GLXObject& NewPage() {
    pages.emplace_back(*new (Heap{}) GLXObject());
    // Returns the heap object, not the vector's slot, so references to earlier pages stay valid
    // when the vector grows.
    return *pages.back();
  }

  Reference<Graphics, false> mGraphics;
  Reference<GLXObject, false> owner;
  std::vector<Reference<GLXObject>> pages;
};

TEST_F(WizardTest, TheKeysOfThePageButtonsAreTheirNames) {
  EXPECT_EQ(Wizard::kPrev, Key32("Prev"));
  EXPECT_EQ(Wizard::kNext, Key32("Next"));
  EXPECT_EQ(kOverlayID, Key32("Overlay"));
}

TEST_F(WizardTest, TwoAquiresGiveOneWizardWithTheFirstTitleAndTheSecondCallsOverlay) {
  Wizard& first = Wizard::Aquire(*owner, L"First", true, graphics->overlay);
  const Reference<GLX::Style> other = GLX::Testing::MakeStyle();
  // Differs from the first call in title, modality and overlay style, so the checks below show
  // what an existing wizard takes over: modality and style, but not the title.
  Wizard& second = Wizard::Aquire(*owner, L"Second", false, *other);
  EXPECT_EQ(&first, &second);
  GLXObject& overlay = static_cast<GLXObject&>(first.GetParent());
  EXPECT_EQ(&overlay.GetParent(), owner.Get());
  EXPECT_EQ(overlay.GetID(), kOverlayID);
  EXPECT_EQ(Children(*owner).size(), 1u);
  EXPECT_EQ(Children(overlay).size(), 1u);
  EXPECT_EQ(Shown(first.GetHeader()), L"First");
  EXPECT_EQ(&overlay.GetBaseStyle(), other.Get());
  EXPECT_EQ(&first.GetBaseStyle(), &graphics->wizard);
  EXPECT_FALSE(Click(overlay)) << "non-modal now: the click goes on";
}

TEST_F(WizardTest, APageWithoutButtonsGetsCancelAndAnEmptyRightButtonThatIsStoredOnIt) {
  Wizard& wizard = Open();
  GLXObject& page = NewPage();
  EXPECT_EQ(&wizard.SetContent(page, true), &page);
  EXPECT_EQ(&wizard.GetContent(), &page);
  const std::vector<GLXObject*> row = Children(wizard.GetFooter());
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(Shown(*row[0]), L"Cancel");
  EXPECT_EQ(Setter<Button>::Get(page, Wizard::kPrev), nullptr) << "Cancel belongs to the wizard";
  EXPECT_EQ(row[1], Setter<Button>::Get(page, Wizard::kNext));
  EXPECT_EQ(Shown(*row[1]), L"");
  EXPECT_FALSE(Click(*row[1])) << "the empty button does nothing";
  // The low six bits hold three fields of two bits: the positioning, then one orientation at shift
  // 2 and the other at shift 4. The mask drops the flags above them.
  EXPECT_EQ(row[0]->GetLayoutData().align_flags & 0x3F,
            GLX::kPositioningInline | GLX::kOrientationNear << 2 | GLX::kOrientationFit << 4);
  EXPECT_EQ(row[1]->GetLayoutData().align_flags & 0x3F,
            GLX::kPositioningFloat | GLX::kOrientationFar << 2 | GLX::kOrientationCenter << 4);
  for (GLXObject* button : row) EXPECT_EQ(&button->GetBaseStyle(), &graphics->dialogButton);

  // Fetched before the click, because once Cancel has closed the overlay, Overlay() would open a
  // new wizard and return that one's parent.
  GLXObject& overlay = Overlay();
  EXPECT_TRUE(Click(*row[0]));
  EXPECT_NE(overlay.GetID(), kOverlayID) << "Cancel closed the overlay";
  EXPECT_NE(&Wizard::Aquire(*owner, L"Again", true, graphics->overlay), &wizard) << "a fresh wizard";
}

TEST_F(WizardTest, APrevButtonWithTheEmptyFunctionIsDisabledAndTakesCancelsPlace) {
  Wizard& wizard = Open();
  GLXObject& page = NewPage();
  Button& back = SetWizardButton(page, false, kBack, FnOfType<void()>());
  EXPECT_TRUE(Disabled(back));
  wizard.SetContent(page, false);
  const std::vector<GLXObject*> row = Children(wizard.GetFooter());
  // The page brought only its left button, so SetContent added the empty right one and no Cancel.
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0], &back);
  EXPECT_EQ(Shown(back), L"Back");
  EXPECT_FALSE(Click(back));
}

TEST_F(WizardTest, SettingAButtonAgainChangesTheSameButtonAndItsEnabledState) {
  GLXObject& page = NewPage();
  int runs = 0;
  Button& next = SetWizardButton(page, true, kNext, [&runs] { ++runs; });
  EXPECT_FALSE(Disabled(next));
  EXPECT_TRUE(Click(next));
  EXPECT_EQ(runs, 1);
  // The button is found again on the page by its side: true stands for kNext, false for kPrev.
  // Label, function and enabled state are replaced together, so the counting function from the
  // first call is gone and runs stays at 1.
  EXPECT_EQ(&SetWizardButton(page, true, kAgree, FnOfType<void()>()), &next);
  EXPECT_TRUE(Disabled(next));
  EXPECT_EQ(Shown(next), L"Agree");
  EXPECT_FALSE(Click(next));
  EXPECT_EQ(runs, 1);
}

TEST_F(WizardTest, ThePageFunctionOfAButtonShowsItsPageAndAnEmptyOneDisablesIt) {
  Wizard& wizard = Open();
  GLXObject& first = NewPage();
  GLXObject* second = nullptr;
  // The page is made only when the function runs, so second stays null until the click. NewPage
  // keeps the page alive to the end of the test.
  const PageFunction makeSecond = [this, &second](Wizard&) -> GLXObject& { return *(second = &NewPage()); };
  Button& next = SetWizardButton(wizard, first, true, kNext, makeSecond, 255);
  Button& prev = SetWizardButton(wizard, first, false, kBack, PageFunction(), 255);
  EXPECT_FALSE(Disabled(next));
  EXPECT_TRUE(Disabled(prev));
  // Binding an empty page function gives an empty function, the same condition that left prev
  // disabled above.
  EXPECT_FALSE(BindPage(wizard, PageFunction(), true));
  EXPECT_TRUE(BindPage(wizard, makeSecond, true));
  wizard.SetContent(first, true);
  EXPECT_TRUE(Click(next));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(&wizard.GetContent(), second);
}

TEST_F(WizardTest, TheSamePageTwiceKeepsOnePairOfButtonsAndWithoutTexturesOnePageInTheBody) {
  Wizard& wizard = Open();
  GLXObject& page = NewPage();
  wizard.SetContent(page, true);
  // The buttons are stored on the page, so showing it again must reuse them; a second pair would
  // make the count 4.
  wizard.SetContent(page, true);
  EXPECT_EQ(Children(wizard.GetFooter()).size(), 2u);
  GLXObject& other = NewPage();
  wizard.SetContent(other, false);
  const std::vector<GLXObject*> body = Children(wizard.GetBody());
  ASSERT_EQ(body.size(), 1u) << "the old page left at once";
  EXPECT_EQ(body[0], &other);
  EXPECT_EQ(other.GetLayoutData().align_flags & 0x3F,
            GLX::kPositioningFloat | GLX::kOrientationFit << 2 | GLX::kOrientationFit << 4);
  EXPECT_EQ(&GLX::Core::desktop->GetFocus(), &other) << "the page takes the focus";
}

TEST_F(WizardTest, ThePageKeepsTheFocusWhenSomethingInsideItHasIt) {
  Wizard& wizard = Open();
  GLXObject& page = NewPage();
  GLXObject& field = *new (Heap{}) GLXObject();
  field.SetParent(page);
  // The focus is set before the page enters the wizard, so SetContent meets a page that already
  // holds it inside. Taking the focus for the page itself here would pull the user out of the
  // field.
  field.Focus();
  wizard.SetContent(page, true);
  EXPECT_EQ(&GLX::Core::desktop->GetFocus(), &field);
}

TEST_F(WizardTest, TheWizardTakesEveryClickSoTheOverlayStaysOpen) {
  Wizard& wizard = Open();
  EXPECT_TRUE(Click(wizard));
  // A non-modal overlay lets clicks pass, so from here on the wizard itself has to take the click.
  wizard.SetModal(false);
  EXPECT_TRUE(Click(wizard));
  EXPECT_EQ(Overlay().GetID(), kOverlayID);
}

TEST_F(WizardTest, CloseMakesTheOverlayLeaveAndGiveUpItsKey) {
  Wizard& wizard = Open();
  GLXObject& overlay = Overlay();
  // Keeps the overlay alive past Close, so that its ID and its answer to a click can still be
  // read.
  const Reference<GLXObject> held(overlay);
  wizard.Close();
  EXPECT_NE(overlay.GetID(), kOverlayID);
  EXPECT_FALSE(Click(overlay)) << "non-modal: clicks pass";
}

TEST_F(WizardTest, TheFirstFrameSetsTheBodysMinimumOnceFromThePage) {
  Wizard& wizard = Open();
  GLXObject& page = NewPage();
  // The first size is the minimum, the second the maximum.
  GLX::SetBounds(page, Key32(), GLX::Size{300, 120}, GLX::kLarge);
  wizard.SetContent(page, true);
  {
    const GLX::Core::Context access;
    wizard.OnClock(0.025f);
  }
  const auto bounds = GLX::GetBounds(wizard.GetBody(), Key32());
  // The body's minimum is the page's plus the padding on both sides: with a padding of 10 all
  // round, a page of 300 by 120 would give 320 by 140. The maximum is taken over without padding.
  const GLX::Margin& padding = wizard.GetBody().GetLayoutData().cstyle->GetBlock().padding;
  EXPECT_EQ(bounds.first.width, 300 + padding.left + padding.right);
  EXPECT_EQ(bounds.first.height, 120 + padding.top + padding.bottom);
  EXPECT_EQ(bounds.second, GLX::kLarge);
  GLXObject& larger = NewPage();
  GLX::SetBounds(larger, Key32(), GLX::Size{600, 400}, GLX::kLarge);
  // This page asks for a width of 600, yet SetContent leaves the body at 300 plus padding.
  wizard.SetContent(larger, true);
  EXPECT_EQ(GLX::GetBounds(wizard.GetBody(), Key32()).first.width, 300 + padding.left + padding.right)
      << "later pages keep the minimum";
}

TEST_F(WizardTest, AFirstFrameBeforeAnyPageLeavesTheBodyItsPadding) {
  Wizard& wizard = Open();
  {
    const GLX::Core::Context access;
    wizard.OnClock(0.025f);
  }
  const GLX::Margin& padding = wizard.GetBody().GetLayoutData().cstyle->GetBlock().padding;
  // With no page the content counts as 0 wide, which leaves just the left and right padding.
  EXPECT_EQ(GLX::GetBounds(wizard.GetBody(), Key32()).first.width, padding.left + padding.right);
}

TEST_F(WizardTest, AProgressPageHasTwoDisabledButtonsAndABusyOverlay) {
  Wizard& wizard = Open();
  GLXObject& page = CreateProgressPage(wizard, L"Importing");
  wizard.SetContent(page, true);
  const std::vector<GLXObject*> row = Children(wizard.GetFooter());
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(Shown(*row[0]), L"Back");
  EXPECT_EQ(Shown(*row[1]), L"Next");
  EXPECT_TRUE(Disabled(*row[0]));
  EXPECT_TRUE(Disabled(*row[1]));
  const std::vector<GLXObject*> covers = Children(page);
  ASSERT_EQ(covers.size(), 1u);
  // The same ID as the wizard's own overlay, but under another parent: an overlay is looked up by
  // its owner and key, so the two do not clash.
  EXPECT_EQ(covers[0]->GetID(), kOverlayID);
  EXPECT_EQ(&covers[0]->GetBaseStyle(), &graphics->busy);
  EXPECT_TRUE(Click(*covers[0])) << "the busy overlay swallows clicks";
  // Owner and key match the overlay already on the page, so it is reused and the page still has
  // one child.
  ShowProgressOverlay(page, L"Importing 50%", graphics->busy, kOverlayID);
  EXPECT_EQ(Children(page).size(), 1u);
}

TEST_F(WizardTest, DiscardingAnUnknownKeyChangesNothing) {
  GLXObject& overlay = AquireOverlay(*owner, true, kOverlayID, graphics->overlay);
  EXPECT_FALSE(ORV::DiscardOverlay(*owner, Key32("Elsewhere")));
  EXPECT_EQ(overlay.GetID(), kOverlayID);
  // The result tells whether an overlay was found under that key. A discarded overlay gives up its
  // ID at once, which frees the key for a new one.
  EXPECT_TRUE(ORV::DiscardOverlay(*owner, kOverlayID));
  EXPECT_NE(overlay.GetID(), kOverlayID);
}

TEST_F(WizardTest, EnableAndDisableSetLabelStateAndActionTogether) {
  Button button;
  int runs = 0;
  EnableButton(button, L"Go", [&runs] { ++runs; });
  EXPECT_EQ(Shown(button), L"Go");
  EXPECT_FALSE(Disabled(button));
  EXPECT_TRUE(Click(button));
  DisableButton(button, L"Wait");
  EXPECT_EQ(Shown(button), L"Wait");
  EXPECT_TRUE(Disabled(button));
  EXPECT_FALSE(Click(button));
  // Counts the click made while enabled; the one after DisableButton ran nothing.
  EXPECT_EQ(runs, 1);
}

TEST_F(WizardTest, AMessageBoxHasItsTitleAndOneWrappedLinePerLine) {
  const Reference<MessageBoxForm> box(
      CreateMessageBox(*graphics, L"Login failed", Array<WString>{L"No such user.", L"Try again."}));
  EXPECT_EQ(Shown(box->GetHeader()), L"Login failed");
  const std::vector<GLXObject*> lines = Children(box->GetBody());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Shown(*lines[0]), L"No such user.");
  EXPECT_EQ(Shown(*lines[1]), L"Try again.");
  for (GLXObject* line : lines) {
    EXPECT_EQ(&line->GetBaseStyle(), &graphics->message);
    EXPECT_EQ(line->GetLayoutData().align_flags & 0x3F,
              GLX::kPositioningInline | GLX::kOrientationNear << 2 | GLX::kOrientationFit << 4);
  }
  // CString lines are read as UTF-8: the 7 bytes here become 5 characters. The literal is split
  // before the e, which would otherwise be read as one more hex digit of the escape.
  const Reference<MessageBoxForm> utf8(CreateMessageBox(*graphics, L"Server",
                                                        Array<CString>{"Gr\xC3\xBC\xC3\x9F"
                                                                       "e"}));
  ASSERT_EQ(Children(utf8->GetBody()).size(), 1u);
  EXPECT_EQ(Shown(*Children(utf8->GetBody())[0]), L"Gr\u00FC\u00DFe");
  // No lines is valid input and gives a box with an empty body.
  const Reference<MessageBoxForm> empty(CreateMessageBox(*graphics, L"Empty", Array<WString>{}));
  EXPECT_TRUE(Children(empty->GetBody()).empty());
}

TEST_F(WizardTest, ThePulsePeaksAtHalfTimeAtTheStylesOpacityElse0075) {
  // The second argument is the position in the pulse, from 0 to 1. At a quarter the value is half
  // the peak, 0.125 of 0.25, where a plain half sine wave would give about 0.177.
  EXPECT_FLOAT_EQ(Highlight::Pulse(0.25f, 0), 0);
  EXPECT_FLOAT_EQ(Highlight::Pulse(0.25f, 0.5f), 0.25f);
  // Compared with a tolerance, since the computed end of the pulse need not be exactly 0.
  EXPECT_NEAR(Highlight::Pulse(0.25f, 1), 0, 1e-7f);
  EXPECT_FLOAT_EQ(Highlight::Pulse(0.25f, 0.25f), 0.125f);
  GLXObject target;
  const Reference<Highlight> styled(CreateHighlight(target, graphics->dragOver, 1.0f));
  EXPECT_FLOAT_EQ(styled->GetMaximum(), 0.25f) << "DragOver's opacity";
  const Reference<Highlight> plain(CreateHighlight(target, *GLX::Testing::MakeStyle(), 1.0f));
  EXPECT_FLOAT_EQ(plain->GetMaximum(), 0.075f);
}

TEST_F(WizardTest, AHighlightWhoseTargetIsInNoWindowEndsAtOnce) {
  GLXObject target;
  const Reference<Highlight> pulse(CreateHighlight(target, graphics->dragOver, 1.0f));
  pulse->OnBegin();
  // False ends the animation. The target has no window to draw in, so the highlight's own object
  // must not have been given one either.
  EXPECT_FALSE(pulse->OnClock(0.025f));
  EXPECT_FALSE(pulse->GetObject().HasWindow());
}

}  // namespace
}  // namespace ORV::Testing
