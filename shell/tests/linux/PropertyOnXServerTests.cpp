/*
 * Clicks and types on property rows and checks which menu opens and which style a field wears. The
 * fixture builds a small style tree by hand, with known sizes for name, value and menu entry;
 * Place gives it to a row and hangs the row into the owner shown in the window. The tests then
 * wait for layout before any input, since positions and looks mean nothing earlier.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/tests/NaturalObject.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "shell/Popup.h"
#include "shell/Property.h"

#include <gtest/gtest.h>

// Property rows in a window of the X11 layer: xdotool clicks on a chooser's
// name and types into a field.

namespace ORV {
namespace {

using namespace Vantor;
using Data::Detail::Setter;
using GLX::Label;
using GLX::Object;

// Stores a new style below parent under id. The returned reference outlives the local one, so it
// relies on parent holding the style.
GLX::Style& AddChild(GLX::Style& parent, const char* id, GLX::Size size) {
  Reference<Vantor::Object> child(GLX::Testing::MakeStyle());
  GLX::Style& made = static_cast<GLX::Style&>(*child);
  // A width of 0 leaves the size unset, as for the "menu" style, which is given {}.
  if (size.width > 0) GLX::Testing::PutNumbers(made, "size", {size.width, size.height});
  parent.OnStoreObject(Address::Of<GLX::Style>(Key32(id)), child);
  return made;
}

/// A row style whose name is 80 x 20 and whose value 100 x 20, shown at once;
/// menus made from it have 100 x 20 entries.
class PropertyOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    // A skip or failure in the base SetUp only returns from there, so it has to be asked for
    // before the window is used.
    if (IsSkipped() || HasFatalFailure()) return;
    owner = new (Vantor::Heap{}) GLX::Testing::Holder();
    Show(*owner);
    rowStyle = GLX::Testing::MakeStyle().Get();
    Setter<Key32>::Set(*rowStyle, Key32("animate"), Key32("false"));
    AddChild(*rowStyle, "key", {80, 20});
    valueStyle = &AddChild(*rowStyle, "value", {100, 20});
    GLX::Style& menu = AddChild(*rowStyle, "menu", {});
    Setter<Key32>::Set(menu, Key32("animate"), Key32("false"));
    AddChild(menu, "item", {100, 20});
    GLX::Core::Window::st_current = mWindow.Get();
  }
  void TearDown() override {
    // Style and owner are let go before the base takes the window down.
    rowStyle = nullptr;
    owner = nullptr;
    GuiWindowTest::TearDown();
  }

  /// row placed at (20, 30) in the owner, styled with the row style.
  template <class Row>
  Row& Place(Row& row) {
    row.SetStyle(*rowStyle);
    row.SetParent(*owner);
    // 180 is the name's 80 and the value's 100 side by side.
    row.SetRect({20, 30, 180, 20});
    return row;
  }

  Reference<Object, false> owner;
  Reference<GLX::Style, false> rowStyle;
  GLX::Style* valueStyle = nullptr;
};

TEST_F(PropertyOnXServerTest, AClickOnAChoosersNameOpensItsMenu) {
  auto& row = Place(*new (Vantor::Heap{}) Property<Popup, Label>(L"Size", L"Medium"));
  GLX::Menu* opened = nullptr;
  GLX::SetEventHandler(*owner, GLX::MsgID::kMenuOpen, [&](Object&, GLX::Msg& msg) {
    opened = GLX::GetPopupMenu(msg);
    // The chooser brings no entries of its own here; the handler adds one while the menu is
    // opening.
    if (opened) opened->AddItem(L"Small", GLX::Text::kClipNone);
    return true;
  });
  ASSERT_TRUE(RunUntil([&] { return row.key.GetSize() == (GLX::Size{80, 20}); })) << "the name is laid out";
  EXPECT_EQ(row.key.GetPosition(), (GLX::Point{0, 0}));
  // The middle of the 80 x 20 name in a row at (20, 30), that is (60, 40).
  ASSERT_TRUE(ClickOn(row, 20 + 40, 30 + 10)) << "the pointer over the name finds the row";
  ASSERT_TRUE(RunUntil([&] { return opened && opened->IsOpen(); }));
  row.GetBehaviour().Close();
}

TEST_F(PropertyOnXServerTest, AnEmptyFieldShowsTheHintUntilTypedInto) {
  // The sheet's hint is the look of a field's content while it is not "used".
  GLX::Style& content = AddChild(*valueStyle, "content", {100, 20});
  // The two styles are told apart by address: content is the hint's look, used the look of typed
  // text.
  GLX::Style& used = GLX::Testing::AddState(content, GLX::kUsed.key);
  auto& row = Place(*new (Vantor::Heap{}) Property<Object, GLX::TextEdit>(L"Name", L""));
  Object& field = row.value.GetContent();
  ASSERT_TRUE(RunUntil([&] { return field.GetSize().width > 0; }));
  EXPECT_EQ(&field.GetAppliedStyle(), &content) << "the hint shows";
  GLX::Core::desktop->SetFocus(field);
  // Time for a wrong change of style to show, as there is nothing to wait for.
  RunFor(100);
  EXPECT_EQ(&field.GetAppliedStyle(), &content) << "the focus alone keeps the hint";
  ASSERT_TRUE(Key("k", [&] { return GLX::GetText(field, Key32()).GetSize() == 1; }));
  EXPECT_EQ(&field.GetAppliedStyle(), &used) << "typed into, the text shows";
  ASSERT_TRUE(Key("BackSpace", [&] { return GLX::GetText(field, Key32()).GetSize() == 0; }));
  EXPECT_EQ(&field.GetAppliedStyle(), &content) << "emptied, the hint is back";
}

}  // namespace
}  // namespace ORV
