/*
 * Drives an overlay dialog through showing, placing, dragging, hiding and styling over a null
 * platform window, then checks its place in the tree, its layout, the focus and the transaction
 * log. Each test starts with the dialog hidden; Show puts it under the host and on the desktop's
 * clock list, and a hand-made OnClock call stands for the frame that places it. Pointer tests set
 * the window's mouse position and hit-test before they press, then run the layout so that the
 * rectangles they read have settled. The order matters: a drag before the first tick would act on
 * a dialog that is still floating.
 */
#include "framework/gui/widgets/Dialog.h"

#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Window.h"
#include "framework/gui/widgets/ZonePrivate.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/TransactionLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Vantor::GLX {
namespace {

/// A 300 x 200 overlay dialog over an 800 x 600 host at (20, 10) in a
/// window of its own; the host logs the transactions that reach it.
class DialogTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    window = new (Heap{}) Window(platform, Vantor::Detail::gNullObject);
    owner = new (Heap{}) Testing::Holder();
    window->SetContent(*owner);
    host = new (Heap{}) Object();
    host->SetParent(*owner);
    host->SetRect({20, 10, 800, 600});
    dialog = new (Heap{}) Dialog(*host, L"Settings");
    dialog->SetSize({300, 200});
    Testing::LogTransactions(*host, log);
  }
  // The focus is reset while the tree still exists. The references then go from the dialog up to
  // the window, the reverse of SetUp, before the library itself is taken down.
  void TearDown() override {
    Core::desktop->ResetFocus();
    dialog = nullptr;
    host = nullptr;
    owner = nullptr;
    window = nullptr;
    HeldLibraryTest::TearDown();
  }

  bool OnClockList() const {
    return Core::desktop->GetClockList().Search(static_cast<Core::Object*>(dialog.Get())) !=
           Core::Desktop::ClockList::kNotFound;
  }
  // The low six bits hold the positioning and, from bits 2 and 4, one orientation for each axis.
  // The mask drops the other align flags, so the result compares directly with the two constants
  // below.
  unsigned int Alignment() const { return dialog->GetLayoutData().align_flags & 0x3Fu; }
  /// Shows the dialog and runs the frame's clock for it once.
  void ShowAndTick() {
    dialog->Show();
    dialog->OnClock(0.02f);
  }
  /// Puts the pointer at local in the dialog's coordinates and hit-tests it.
  void HoverAt(const Point& local) {
    // With the dialog at (270, 210) in the window, local (150, 10) becomes the window point (420,
    // 220).
    const AbsolutePosition abs = GetAbs(*dialog);
    window->SetMousePosition({abs.position.x + local.x, abs.position.y + local.y});
    dialog->OnMouseOver(Core::kMouseOverMove, 0);
  }
  void Drag(const Point& local, const Point& offset) {
    // The hover comes first because the press acts on the part found under the pointer, the title
    // or an edge.
    HoverAt(local);
    // A failed ASSERT_EQ returns from this helper alone; the calling test goes on with its next
    // line.
    ASSERT_EQ(dialog->OnMouseClick(0), Core::kMouseCaptureDrag);
    dialog->OnMouseDrag(offset);
    dialog->OnMouseRelease();
    Detail::BringUpToDate(*host);
  }

  static constexpr unsigned int kFloatCentred = kPositioningFloat | kOrientationCenter << 2 | kOrientationCenter << 4;
  static constexpr unsigned int kAbsoluteFit = kPositioningAbsolute | kOrientationFit << 2 | kOrientationFit << 4;

  // Declared before the references, so it is destroyed after them.
  System::NullWindow platform;
  Reference<Window, false> window;
  Reference<Object, false> owner;
  Reference<Object, false> host;
  Reference<Dialog, false> dialog;
  std::string log;
};

TEST_F(DialogTest, HeaderBodyAndFooterAreStackedWithTheTitleOnTheHeader) {
  EXPECT_EQ(dialog->GetLayoutData().layout_flags & 1u, 1u) << "the dialog flows down";
  // Newest first.
  const Core::Object* order[] = {&dialog->GetFooter(), &dialog->GetBody(), &dialog->GetHeader()};
  unsigned int index = 0;
  for (const Core::Object* child = dialog->GetFirst(); child; child = child->GetNext()) {
    // The bound is checked before order is read, so a fourth child ends the test instead of
    // reading past the array. The count after the loop catches a missing child.
    ASSERT_LT(index, 3u);
    EXPECT_EQ(child, order[index++]);
  }
  EXPECT_EQ(index, 3u);
  EXPECT_EQ(GetText(dialog->GetHeader(), Key32()), WString(L"Settings"));
  EXPECT_EQ(dialog->GetHeader().MouseEnabled(), 0) << "presses on the title reach the dialog";
  EXPECT_EQ(dialog->GetBody().GetLayoutData().layout_flags & 1u, 1u);
  EXPECT_EQ(dialog->GetBody().ClipEnabled(), (std::pair<bool, bool>{true, true}));
  EXPECT_EQ(dialog->GetFlags(), Zone::kMoveX | Zone::kMoveY | Zone::kResizeX | Zone::kResizeY | Zone::kBounds);
  EXPECT_FALSE(dialog->IsVisible());
}

TEST_F(DialogTest, TheFirstTickWithASizedHostPlacesItAbsolutelyAtTheCentre) {
  dialog->Show();
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_EQ(&dialog->GetParent(), host.Get());
  EXPECT_EQ(Alignment(), kFloatCentred) << "the host's layout centres it until it is placed";
  ASSERT_TRUE(OnClockList());
  dialog->OnClock(0.02f);
  EXPECT_FALSE(OnClockList()) << "placed once";
  // (800 - 300) / 2 is 250 and (600 - 200) / 2 is 200. The position is relative to the host, so
  // the host's own (20, 10) is not part of it.
  EXPECT_EQ(dialog->GetPosition(), (Point{250, 200}));
  EXPECT_EQ(dialog->GetSize(), (Size{300, 200}));
  EXPECT_EQ(Alignment(), kAbsoluteFit);
  Detail::BringUpToDate(*host);
  EXPECT_EQ(dialog->GetPosition(), (Point{250, 200})) << "the layout keeps it there";
}

TEST_F(DialogTest, OddRemaindersRoundDown) {
  host->SetRect({20, 10, 801, 599});
  ShowAndTick();
  // 801 - 300 leaves 501, halved to 250; 599 - 200 leaves 399, halved to 199.
  EXPECT_EQ(dialog->GetPosition(), (Point{250, 199}));
}

TEST_F(DialogTest, AHostOfOnePixelDelaysThePlacement) {
  // A 1 x 1 host counts as not yet sized. The tick must leave the dialog floating and on the clock
  // list, so that a later tick can still place it.
  host->SetRect({20, 10, 1, 1});
  ShowAndTick();
  EXPECT_TRUE(OnClockList());
  EXPECT_EQ(Alignment(), kFloatCentred);
  host->SetRect({20, 10, 800, 600});
  dialog->OnClock(0.02f);
  EXPECT_FALSE(OnClockList());
  EXPECT_EQ(dialog->GetPosition(), (Point{250, 200}));
}

TEST_F(DialogTest, DraggingTheTitleMovesItAndTheEdgesResizeItAsAZone) {
  ShowAndTick();
  Detail::BringUpToDate(*host);
  log.clear();
  Drag({150, 10}, {-40, 30});
  // Before the colon stands the phase: 0 for the press, 1 for a drag, 2 for the release. After it,
  // moving gives 4 here and resizing 5.
  EXPECT_EQ(log, "0:4 1:4 2:4 ");
  EXPECT_EQ(dialog->GetPosition(), (Point{210, 230}));
  log.clear();
  // x = 298 is two pixels inside the right edge of the 300 wide dialog, so the drag widens it to
  // 325 instead of moving it.
  Drag({298, 100}, {25, 0});
  EXPECT_EQ(log, "0:5 1:5 2:5 ");
  EXPECT_EQ(dialog->GetSize(), (Size{325, 200}));
  log.clear();
  Drag({150, 10}, {2000, 2000});
  // The dialog is 325 wide by now, so the furthest corner is 800 - 325 = 475 and 600 - 200 = 400.
  EXPECT_EQ(dialog->GetPosition(), (Point{475, 400})) << "the host bounds it";
}

TEST_F(DialogTest, ToggleTwiceShowsAndHidesGivingTheFocusBackToTheHost) {
  Core::desktop->SetFocus(*host);
  dialog->Toggle();
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_EQ(&Core::desktop->GetFocus(), static_cast<Core::Object*>(dialog.Get())) << "shown in the focus's window";
  dialog->Toggle();
  EXPECT_FALSE(dialog->IsVisible());
  // Hiding takes the dialog out of the host; its parent is then the null object, which is why
  // addresses are compared.
  EXPECT_EQ(&dialog->GetParent(), &Null());
  EXPECT_EQ(&Core::desktop->GetFocus(), static_cast<Core::Object*>(host.Get()));
}

TEST_F(DialogTest, EveryShowingStartsCentred) {
  ShowAndTick();
  Detail::BringUpToDate(*host);
  Drag({150, 10}, {-100, -100});
  ASSERT_EQ(dialog->GetPosition(), (Point{150, 100}));
  // The drag left an absolute position behind. Showing again must drop it, or the next tick would
  // find the dialog at (150, 100).
  dialog->Hide();
  dialog->Show();
  EXPECT_EQ(Alignment(), kFloatCentred);
  dialog->OnClock(0.02f);
  EXPECT_EQ(dialog->GetPosition(), (Point{250, 200}));
}

TEST_F(DialogTest, HidingADetachedOverlayOnlyGivesTheHostTheFocus) {
  dialog->Hide();
  EXPECT_EQ(&Core::desktop->GetFocus(), static_cast<Core::Object*>(host.Get()));
  EXPECT_FALSE(dialog->IsVisible());
}

TEST_F(DialogTest, AFocusNotificationBringsTheObjectHoldingTheFocusToTheFront) {
  ShowAndTick();
  Object& sibling = *new (Heap{}) Object();
  sibling.SetParent(*host);
  // A new child becomes the first one, in front of the dialog, so the second notification below
  // has an order to change.
  ASSERT_EQ(host->GetFirst(), &sibling);
  // The focus goes to the footer, not to the dialog itself: holding it in a descendant is enough
  // to come to the front.
  Core::desktop->SetFocus(dialog->GetFooter());
  Dialog::OnFocusNotification(sibling);
  EXPECT_EQ(host->GetFirst(), &sibling) << "the focus is not in the sibling";
  Dialog::OnFocusNotification(*dialog);
  EXPECT_EQ(host->GetFirst(), dialog.Get());
}

TEST_F(DialogTest, TheStylesChildrenStyleThePartsAndAMissingOneIsTheNullStyle) {
  Reference<Style> style = Testing::MakeStyle();
  Style* children[2] = {};
  // There is deliberately no "footer" entry; the last check needs a part whose style is missing.
  const char* ids[2] = {"header", "body"};
  for (unsigned int i = 0; i < 2; ++i) {
    Reference<Vantor::Object> child(new (Heap{}) Style(1.0f, Key32(ids[i])));
    children[i] = static_cast<Style*>(child.Get());
    style->OnStoreObject(Address::Of<Style>(Key32(ids[i])), child);
  }
  dialog->SetStyle(*style);
  Detail::BringUpToDate(*dialog);
  EXPECT_EQ(&dialog->GetHeader().GetBaseStyle(), children[0]);
  EXPECT_EQ(&dialog->GetBody().GetBaseStyle(), children[1]);
  EXPECT_EQ(&dialog->GetFooter().GetBaseStyle(), Vantor::Detail::NullInstance<Style>::instance);
}

}  // namespace
}  // namespace Vantor::GLX
