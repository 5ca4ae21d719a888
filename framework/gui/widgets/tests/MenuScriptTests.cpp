#include "framework/core/ObjectOf.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/script/String.h"

#include <gtest/gtest.h>

// A script fills a menu through its call entry: a script string or an
// object for AddItem and AddSubMenu, anything for AddSeparator.

namespace Vantor::GLX {
namespace {

class MenuScriptTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    menu = new (Vantor::Heap{}) MenuImpl();
  }
  void TearDown() override {
    menu = nullptr;
    HeldLibraryTest::TearDown();
  }
  /// The newest entry.
  Core::Object* Newest() const { return menu->GetContent().GetFirst(); }

  Reference<MenuImpl, false> menu;
};

TEST_F(MenuScriptTest, AScriptStringMakesAnEntryOrASubMenuEntryWithThatText) {
  Reference<VM::String> text(new (Vantor::Heap{}) VM::String(L"Open"));
  Vantor::Object& item = (*menu)(Key32("AddItem"), *text);
  EXPECT_EQ(&item, Newest());
  EXPECT_EQ(GetText(static_cast<Object&>(item), Key32()), WString(L"Open"));
  Vantor::Object& submenu = (*menu)(Key32("AddSubMenu"), *text);
  ASSERT_TRUE(submenu.IsA<MenuImpl>());
  Object& entry = static_cast<MenuImpl&>(submenu).GetParentItem();
  EXPECT_EQ(&entry, Newest());
  EXPECT_EQ(GetText(entry, Key32()), WString(L"Open"));
  EXPECT_EQ(MenuImpl::GetSubMenu(entry), &submenu);
}

TEST_F(MenuScriptTest, AnObjectBecomesTheEntryOrTheEntryOfANewSubMenu) {
  Reference<Object> item(new (Vantor::Heap{}) Object());
  EXPECT_EQ(&(*menu)(Key32("AddItem"), *item), item.Get());
  EXPECT_EQ(Newest(), item.Get());
  Reference<Object> folder(new (Vantor::Heap{}) Object());
  Vantor::Object& submenu = (*menu)(Key32("AddSubMenu"), *folder);
  ASSERT_TRUE(submenu.IsA<MenuImpl>());
  EXPECT_EQ(&static_cast<MenuImpl&>(submenu).GetParentItem(), folder.Get());
  EXPECT_EQ(&static_cast<MenuImpl&>(submenu).GetRoot(), menu.Get());
}

TEST_F(MenuScriptTest, AddSeparatorTakesAnyArgument) {
  Vantor::Object& separator = (*menu)(Key32("AddSeparator"), Vantor::Detail::gNullObject);
  EXPECT_EQ(&separator, Newest());
  EXPECT_TRUE(MenuImpl::IsSeparator(*Newest()));
}

TEST_F(MenuScriptTest, AnUnknownCallOrAnUnsuitableArgumentAnswersTheNullObjectAndAddsNothing) {
  Reference<Vantor::Object> number(new (Vantor::Heap{}) ObjectOf<int>(3));
  Reference<VM::String> text(new (Vantor::Heap{}) VM::String(L"Open"));
  const struct {
    const char* key;
    Vantor::Object* argument;
  } cases[] = {{"AddItem", number.Get()}, {"AddSubMenu", number.Get()}, {"Clear", text.Get()}, {"SetContent", text.Get()}};
  for (const auto& c : cases) {
    EXPECT_EQ(&(*menu)(Key32(c.key), *c.argument), &Vantor::Detail::gNullObject) << c.key;
    EXPECT_EQ(Newest(), nullptr) << c.key;
  }
}

}  // namespace
}  // namespace Vantor::GLX
