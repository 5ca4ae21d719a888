#include "framework/gui/widgets/Menu.h"

#include "framework/core/Dynamic.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"

#include <gtest/gtest.h>

#include <string>

// Building menus and choosing entries, without a window: presses are emitted
// from the entries as the window would deliver them.

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

/// Writes down the presses that reach the menu itself.
class WatchedMenu final : public MenuImpl {
 public:
  bool OnMessage(Object& source, Msg& msg) override {
    if (msg.GetID() == MsgID::kMouseDown) log += "menu-press ";
    return MenuImpl::OnMessage(source, msg);
  }
  std::string log;
};

/// A menu with a header, two options and a separator, in a style whose
/// "section" and "option" children the entries take; choices are logged.
class MenuTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    style = Testing::MakeStyle().Get();
    section = AddChild(*style, "section");
    option = AddChild(*style, "option");
    menu = new (Vantor::Heap{}) WatchedMenu();
    menu->SetStyle(*style);
    header = &AddMenuSection(*menu, L"Header");
    first = &AddMenuOption(*menu, L"First", true);
    second = &AddMenuOption(*menu, L"Second", false);
    separator = &menu->AddSeparator();
    SetOnMenuSelect(*menu, [this](Object& item, unsigned int index) {
      menu->log += "select " + std::to_string(index) + (&item == second ? " second " : " ");
    });
  }
  void TearDown() override {
    menu = nullptr;
    style = nullptr;
    HeldLibraryTest::TearDown();
  }

  static Style* AddChild(Style& parent, const char* id) {
    Reference<Vantor::Object> child(Testing::MakeStyle());
    Style* made = static_cast<Style*>(child.Get());
    parent.OnStoreObject(Address::Of<Style>(Key32(id)), child);
    return made;
  }
  static void Press(Object& entry) {
    Event msg(MsgID::kMouseDown);
    entry.Emit(msg);
  }

  Reference<Style, false> style;
  Style* section = nullptr;
  Style* option = nullptr;
  Reference<WatchedMenu, false> menu;
  Object* header = nullptr;
  Object* first = nullptr;
  Object* second = nullptr;
  Object* separator = nullptr;
};

TEST_F(MenuTest, EntriesKeepTheirOrderAndTheirChildStyles) {
  const Object* order[] = {header, first, second, separator};
  const Core::Object* child = menu->GetContent().GetLast();
  for (const Object* entry : order) {
    ASSERT_EQ(child, entry);
    child = child->GetPrevious();
  }
  EXPECT_EQ(&header->GetBaseStyle(), section);
  EXPECT_EQ(&first->GetBaseStyle(), option);
  EXPECT_TRUE(first->IsA<Button>());
  EXPECT_EQ(GetText(*header, Key32()), WString(L"Header"));
  EXPECT_EQ(header->GetMouseCursor(), System::kMouseCursorPointer);
}

TEST_F(MenuTest, ACheckedOptionIsSelectedAndAnUncheckedOneIsNot) {
  EXPECT_TRUE(first->CheckState(kSelected));
  EXPECT_FALSE(second->CheckState(kSelected));
}

TEST_F(MenuTest, TheSecondOptionReportsIndex2AndThePressReachesTheMenu) {
  Press(*second);
  EXPECT_EQ(menu->log, "select 2 second menu-press ");
}

TEST_F(MenuTest, TheHeaderIsChosenAsIndex0ButItsPressStopsThere) {
  Press(*header);
  EXPECT_EQ(menu->log, "select 0 ");
}

TEST_F(MenuTest, ASeparatorIsNeverChosen) {
  Press(*separator);
  EXPECT_EQ(menu->log, "");
}

TEST_F(MenuTest, APressInsideAnEntryReportsTheEntry) {
  Object& inner = *new (Vantor::Heap{}) Object();
  inner.SetParent(*second);
  Press(inner);
  EXPECT_EQ(menu->log, "select 2 second menu-press ");
}

TEST_F(MenuTest, AClickedSubMenuEntryReportsNothing) {
  Menu& submenu = menu->AddSubMenu(L"More", Text::kClipNone);
  Object& entry = submenu.GetParentItem();
  EXPECT_EQ(&entry, menu->GetContent().GetFirst());
  EXPECT_EQ(&submenu.GetBaseStyle(), style.Get()) << "styled like its parent";
  Press(entry);
  EXPECT_EQ(menu->log, "") << "a closed menu opens no submenu either";
  EXPECT_FALSE(submenu.IsOpen());
}

TEST_F(MenuTest, ClearRemovesEveryEntry) {
  const Vantor::Detail::WeakReference<Core::Object> weak(header);
  menu->Clear();
  EXPECT_EQ(menu->GetContent().GetFirst(), nullptr);
  EXPECT_EQ(weak.Get(), &Null()) << "the menu held it alone";
}

TEST_F(MenuTest, GetPopupMenuAnswersOnlyAMenuCarriedByMenuOpen) {
  struct Case {
    const char* name;
    Key32 id;
    bool carriesMenu;
    bool carriesOther;
    bool answers;
  };
  const Case cases[] = {
      {"MenuOpen with a menu", MsgID::kMenuOpen, true, false, true},
      {"MouseDown with a menu", MsgID::kMouseDown, true, false, false},
      {"MenuOpen without a field", MsgID::kMenuOpen, false, false, false},
      // Used to be handed back as a menu, unchecked, for the caller to fill.
      {"MenuOpen with another object", MsgID::kMenuOpen, false, true, false},
  };
  for (const Case& test : cases) {
    Event msg(test.id);
    if (test.carriesMenu) Setter<Object>::Set(msg, Property::kMenu, *menu);
    if (test.carriesOther) Setter<Object>::Set(msg, Property::kMenu, *header);
    EXPECT_EQ(GetPopupMenu(msg), test.answers ? menu.Get() : nullptr) << test.name;
  }
}

TEST_F(MenuTest, MenuCreateMakesAnEmptyMenu) {
  const Reference<Menu> made = Menu::Create();
  ASSERT_TRUE(made->IsA<MenuImpl>());
  EXPECT_EQ(static_cast<MenuImpl&>(*made).GetContent().GetFirst(), nullptr);
  EXPECT_FALSE(made->IsOpen());
  EXPECT_EQ(&made->GetParentItem(), &Null());
}

}  // namespace
}  // namespace Vantor::GLX
