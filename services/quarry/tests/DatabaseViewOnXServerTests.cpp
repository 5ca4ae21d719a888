/*
 * Exercises a database view and a store view in a live window, with keystrokes sent through
 * xdotool and messages emitted straight at widgets. Both fixtures extend the window fixture, take
 * their view out of the window before releasing it, and release the database or session after it.
 * Typed keys and list updates take effect in later passes of the event loop, so the tests poll
 * with RunUntil instead of checking at once. Both login tests need a signed-out session and look
 * for the wizard in the window's foreground tree before and after the press.
 */
#include "services/quarry/tests/DatabaseViewTesting.h"

#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "services/quarry/Session.h"
#include "services/quarry/View.h"
#include "shell/Wizard.h"

#include <gtest/gtest.h>

#include <string>

// A database view filling a window of the X11 layer on a virtual X server
// of the test's own: xdotool types into its search box.

namespace Quarry {
namespace {

namespace GLX = Vantor::GLX;

class DatabaseViewOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // checked again here before the window is used.
    if (IsSkipped() || HasFatalFailure()) return;
    mDatabase = new (Vantor::Heap{}) Testing::PlainDatabase();
    const char* names[] = {"alpha", "beta", "gamma", "delta"};
    std::uint32_t uid = 1;
    // The rows get unique ids 1 to 4 in the order of names, with no wide text and no genre.
    for (const char* name : names) mDatabase->Add({uid++, name, u"", {}});
    mView = DatabaseView::Create(*mDatabase).Get();
    Show(*mView);
    ASSERT_TRUE(RunUntil([&] { return Count() == L"4 items"; })) << Narrow(Count());
  }
  void TearDown() override {
    // An early return from SetUp leaves mView empty, and the window is then not touched.
    if (mView.Get()) mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
    mView = nullptr;
    mDatabase = nullptr;
    GuiWindowTest::TearDown();
  }

  DatabaseViewImpl::ResultsPane& Results() { return static_cast<DatabaseViewImpl&>(*mView).GetResultsPane(); }
  std::wstring Count() {
    const Vantor::WString& text = GLX::GetText(Results().GetCountLabel(), Vantor::Key32());
    return std::wstring(text.begin(), text.end());
  }
  // Cuts each character to a char, which is enough for the ASCII labels printed in failure
  // messages.
  static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

  Vantor::Reference<Testing::PlainDatabase, false> mDatabase;
  Vantor::Reference<DatabaseView, false> mView;
};

TEST_F(DatabaseViewOnXServerTest, TypingInTheSearchBoxNarrowsTheListAndItsCount) {
  // Puts the keyboard focus in the search box, where the keys typed next have to arrive.
  mView->StartQuickSearch();
  ASSERT_TRUE(XDoTool({"type", "ta"}));
  ASSERT_TRUE(RunUntil([&] { return Count() == L"2 items"; })) << Narrow(Count()) << " (beta, delta)";
  EXPECT_EQ(Results().GetList().GetNumItem(), 2u);
  EXPECT_EQ(mView->GetQuery().GetQuickSearch(), Vantor::WString(L"ta"));
  // The box now holds "tam", which is in none of the four names; BackSpace then brings back "ta"
  // and its two matches.
  ASSERT_TRUE(XDoTool({"type", "m"}));
  EXPECT_TRUE(RunUntil([&] { return Count() == L"0 items"; })) << Narrow(Count());
  ASSERT_TRUE(Key("BackSpace", [&] { return Count() == L"2 items"; })) << Narrow(Count());
  EXPECT_EQ(Results().GetList().GetNumItem(), 2u);
}

TEST_F(DatabaseViewOnXServerTest, ADraggedRowIsAnnouncedWithItsItemPinnedAndBareOfAnOldPayload) {
  GLX::Vector& list = Results().GetList();
  ASSERT_TRUE(RunUntil([&] { return list.GetCachedCount() > 1; })) << "items are made";
  // Children are stored in reverse of the list positions: the last child is position 0 and the one
  // before it position 1.
  auto& second = static_cast<GLX::Object&>(*list.GetLast()->GetPrevious());
  Vantor::Reference<Vantor::Object> old(*new (Vantor::Heap{}) Vantor::ObjectOf<int>(5));
  // Leaves a payload from an earlier drag on the item, so that the check below proves the new drag
  // discards it.
  GLX::Detail::StoreDragData(second, Vantor::Key32(1u), *old);
  std::vector<GLX::Object*> dragged;
  mContent->SetDelegate(Vantor::Key32(), [&](GLX::Object&, GLX::Msg& msg) {
    if (!msg.IsA<DatabaseView::ItemEvent>()) return false;
    auto& event = static_cast<DatabaseView::ItemEvent&>(msg);
    if (event.GetType() == DatabaseView::kItemDragged) dragged.push_back(&event.GetItem());
    return true;
  });
  GLX::Event drag(GLX::MsgID::kListDrag);
  Vantor::Data::Detail::Setter<unsigned int>::Set(drag, GLX::Property::kIndex, 1u);
  // Emit returns the object that took the message, here the view above the list.
  EXPECT_EQ(&list.Emit(drag), mView.Get());
  EXPECT_EQ(dragged, (std::vector<GLX::Object*>{&second})) << "the item of position 1";
  EXPECT_EQ(Vantor::Data::Detail::Setter<GLX::Detail::DragData>::Get(second, Vantor::Key32()), nullptr);
  EXPECT_EQ(GLX::GetBounds(second, Vantor::Key32(0u)).first, second.GetSize()) << "its size pinned";
  // The delegate refers to the local vector dragged, so it has to go before the test returns.
  mContent->ClearDelegate(Vantor::Key32());
}

/// Whether a login wizard lies anywhere under root.
bool HoldsWizard(GLX::Core::Object& root) {
  // The search is depth first, counts root itself and stops at the first wizard found.
  if (root.IsA<ORV::Wizard>()) return true;
  for (GLX::Core::Object* at = root.GetFirst(); at; at = at->GetNext())
    if (HoldsWizard(*at)) return true;
  return false;
}

/// Presses the left button on object.
void Press(GLX::Object& object) {
  GLX::Event press(GLX::MsgID::kMouseDown);
  object.Emit(press);
}

TEST_F(DatabaseViewOnXServerTest, TheMainMenusLoginOpensTheLoginWizardOverTheWindow) {
  ASSERT_EQ(Session::GetUserID(), 0u);
  ASSERT_FALSE(HoldsWizard(mWindow->GetForeground()));
  Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
  DatabaseViewImpl::PopulateMenu(static_cast<DatabaseViewImpl&>(*mView), *menu, DatabaseViewImpl::kMainMenu);
  GLX::Object* login = nullptr;
  // The menu is filled but not opened; its entry is found by the text it shows.
  for (GLX::Core::Object* at = menu->GetContent().GetFirst(); at; at = at->GetNext())
    if (GLX::GetText(static_cast<GLX::Object&>(*at), Vantor::Key32()) == Vantor::WString(L"Login"))
      login = static_cast<GLX::Object*>(at);
  ASSERT_NE(login, nullptr);
  Press(*login);
  EXPECT_TRUE(RunUntil([&] { return HoldsWizard(mWindow->GetForeground()); }));
}

class StoreViewOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mSession = &Session::Aquire(false);
  }
  void TearDown() override {
    if (mView.Get()) mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
    mView = nullptr;
    mSession = nullptr;
    GuiWindowTest::TearDown();
  }
  Vantor::Reference<Session, false> mSession;
  Vantor::Reference<View, false> mView;
};

TEST_F(StoreViewOnXServerTest, SignedOutItsLoginButtonOpensTheLoginWizardOverTheWindow) {
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_EQ(Session::GetUserID(), 0u);
  mView = View::Create(Vantor::Key32("Kerf"), {Vantor::Key32("local"), Vantor::Key32(1u)},
                       *Vantor::Detail::NullInstance<GLX::Style>::instance)
              .Get();
  Show(*mView);
  GLX::Object* button = nullptr;
  // The button is the first child of an overlay among the view's direct children, and it is looked
  // for again on each pass until the overlay has been built.
  ASSERT_TRUE(RunUntil([&] {
    for (GLX::Core::Object* at = mView->GetFirst(); at; at = at->GetNext())
      if (static_cast<GLX::Object&>(*at).GetID() == GLX::kOverlayID && at->GetFirst())
        button = static_cast<GLX::Object*>(at->GetFirst());
    return button != nullptr;
  }));
  EXPECT_FALSE(HoldsWizard(mWindow->GetForeground()));
  Press(*button);
  EXPECT_TRUE(RunUntil([&] { return HoldsWizard(mWindow->GetForeground()); }));
}

}  // namespace
}  // namespace Quarry
