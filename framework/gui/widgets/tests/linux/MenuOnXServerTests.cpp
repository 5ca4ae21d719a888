/*
 * Drives menus with real X11 input and checks where they open, how large they get, which index a
 * choice reports and who holds the focus afterwards. The input tool works outside the program, so
 * tests act and then run the event loop until the expected state shows, or for a fixed time where
 * the point is that nothing happens. The first fixture supplies window, style and a focused
 * object; the second derives from it, adds a popup and plays the owner that fills a menu when the
 * popup asks with kMenuOpen. Choices from both fixtures end up in one log string, compared as a
 * whole. Tear-down releases the derived fixture's references before the base's.
 */
#include "framework/core/Dynamic.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/NaturalObject.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <functional>
#include <string>

// Menus, context menus and popups in a window of the X11 layer: xdotool
// clicks on entries, outside menus and on popups, and presses keys.

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

/// Writes down the presses that reach the menu itself.
class WatchedMenu final : public MenuImpl {
 public:
  bool OnMessage(Object& source, Msg& msg) override {
    // Logged before the base class handles the message, so the press is on record whatever the
    // base does with it, closing the menu included.
    if (msg.GetID() == MsgID::kMouseDown) log += "menu-press ";
    return MenuImpl::OnMessage(source, msg);
  }
  std::string log;
};

// Stores a style of the given size in the parent under the key made from id, which is how a menu
// style holds the look of each kind of entry.
Style& AddChild(Style& parent, const char* id, Size size) {
  Reference<Vantor::Object> child(Testing::MakeStyle());
  Style& made = static_cast<Style&>(*child);
  Testing::PutNumbers(made, "size", {size.width, size.height});
  parent.OnStoreObject(Address::Of<Style>(Key32(id)), child);
  return made;
}

/// A 300 x 200 window showing an owner that places nothing, a menu style
/// whose entries are 100 x 20 (separators 100 x 4) and shown at once, and
/// an object of the content that holds the focus.
class MenuOnXServerTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    // Skipping or failing fatally returns only from the base SetUp, not from this one, so it has
    // to be asked for before the window is used.
    if (IsSkipped() || HasFatalFailure()) return;
    owner = new (Vantor::Heap{}) Testing::Holder();
    Show(*owner);
    style = Testing::MakeStyle().Get();
    Setter<Key32>::Set(*style, Key32("animate"), Key32("false"));
    for (const char* id : {"section", "option", "item", "folder"}) AddChild(*style, id, {100, 20});
    AddChild(*style, "separator", {100, 4});
    // Both objects lie clear of a menu at (20, 30) of 100 x 60, which covers x 20 to 120 and y 30
    // to 90, so they can be clicked while it is open.
    focused = AddObject({200, 150, 50, 30});
    other = AddObject({200, 20, 50, 30});
    Core::desktop->SetFocus(*focused);
    // A static that outlives the single test, so it is set again for each new window.
    Core::Window::st_current = mWindow.Get();
    // The expected positions depend on the window's 300 x 200, so no test starts before the
    // foreground has that size.
    ASSERT_TRUE(RunUntil([&] { return mWindow->GetForeground().GetSize() == (Size{300, 200}); }));
  }
  // The context menu goes first, while window and style still exist. The references are cleared by
  // hand because the members' destructors run only after the base TearDown.
  void TearDown() override {
    CloseContextMenu();
    menu = nullptr;
    style = nullptr;
    owner = nullptr;
    GuiWindowTest::TearDown();
  }

  // Coordinates are those of the window, and the rectangle stays as set because the owner does no
  // layout. The natural size is made to match it.
  Object* AddObject(const Rect& rect) {
    Object& object = *new (Vantor::Heap{}) Testing::NaturalObject({rect.width, rect.height});
    object.SetParent(*owner);
    object.SetRect(rect);
    return &object;
  }

  /// A header, two options and a trailing separator in a watched menu,
  /// opened at (20, 30); choices are logged.
  bool OpenStandardMenu() {
    menu = new (Vantor::Heap{}) WatchedMenu();
    menu->SetStyle(*style);
    // The header takes an index like an option does: Header is 0, First is 1, Second is 2.
    header = &AddMenuSection(*menu, L"Header");
    AddMenuOption(*menu, L"First", true);
    second = &AddMenuOption(*menu, L"Second", false);
    menu->AddSeparator();
    SetOnMenuSelect(*menu, [this](Object&, unsigned int index) { log += "select " + std::to_string(index) + " "; });
    menu->Open(*mWindow, {20, 30});
    // Three entries of 20 make the height 60. With the trailing separator still there it would be
    // 64 and the wait would fail.
    return RunUntil([&] { return menu->IsOpen() && menu->GetSize() == (Size{100, 60}); });
  }

  /// Clicks at (x, y) of the window, on whatever is there.
  bool ClickAt(int x, int y) {
    const std::string id = std::to_string(GetXWindow(*mPlatform));
    if (!XDoTool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)})) return false;
    // No target is named here that could be waited for, so the pointer's movement gets a fixed
    // time to arrive before the click.
    RunFor(100);
    return XDoTool({"click", "1"});
  }
  // Getters that return a reference stand for "none" with this shared instance, so tests compare
  // addresses with it instead of with nullptr.
  static Core::Object& Null() { return *Vantor::Detail::NullInstance<Core::Object>::instance; }

  Reference<Object, false> owner;
  Reference<Style, false> style;
  Object* focused = nullptr;
  Object* other = nullptr;
  Reference<WatchedMenu, false> menu;
  Object* header = nullptr;
  Object* second = nullptr;
  std::string log;
};

TEST_F(MenuOnXServerTest, ATrailingSeparatorIsDroppedWhenTheMenuOpens) {
  ASSERT_TRUE(OpenStandardMenu());
  // GetFirst gives the newest child. Were the separator still in the menu, it would be found here
  // in place of the second option.
  EXPECT_EQ(menu->GetContent().GetFirst(), second);
  EXPECT_EQ(menu->GetPosition(), (Point{20, 30}));
  EXPECT_EQ(&Core::desktop->GetFocus(), &menu->GetContent()) << "the menu takes the focus, a view port handing it to its content";
}

TEST_F(MenuOnXServerTest, TheSecondOptionReportsIndex2AndTheMenuClosesGivingTheFocusBack) {
  ASSERT_TRUE(OpenStandardMenu());
  // The entries cover y 30 to 50, 50 to 70 and 70 to 90, so y 80 is in the middle of the second
  // option.
  ASSERT_TRUE(ClickOn(*second, 70, 80));
  ASSERT_TRUE(RunUntil([&] { return !menu->IsOpen(); })) << log;
  EXPECT_EQ(log, "select 2 ");
  EXPECT_EQ(menu->log, "menu-press ");
  // Closing takes the menu out of its parent. The fixture's reference is what keeps it alive for
  // these checks.
  EXPECT_EQ(&menu->GetParent(), &Null());
  EXPECT_EQ(&Core::desktop->GetFocus(), focused);
}

TEST_F(MenuOnXServerTest, TheHeaderReportsIndex0ClosesTheMenuAndThePressStopsAtIt) {
  ASSERT_TRUE(OpenStandardMenu());
  // At y 40 the pointer is on the header, which covers y 30 to 50.
  ASSERT_TRUE(ClickOn(*header, 70, 40));
  ASSERT_TRUE(RunUntil([&] { return !menu->IsOpen(); })) << log;
  EXPECT_EQ(log, "select 0 ");
  EXPECT_EQ(menu->log, "") << "the menu never sees the press";
}

TEST_F(MenuOnXServerTest, AClickOutsideClosesTheMenuWithoutAChoice) {
  ASSERT_TRUE(OpenStandardMenu());
  ASSERT_TRUE(ClickOn(*other, 220, 30));
  ASSERT_TRUE(RunUntil([&] { return !menu->IsOpen(); }));
  EXPECT_EQ(log, "");
  // The focus goes back to its former holder only when the menu still has it on closing. Here the
  // click had already moved it to another object.
  EXPECT_EQ(&Core::desktop->GetFocus(), other) << "the focus stays where the click put it";
}

TEST_F(MenuOnXServerTest, AClickedSubMenuEntryOpensItsSubMenuBesideIt) {
  ASSERT_TRUE(OpenStandardMenu());
  // The entry joins a menu that is already open, which has to grow from 60 to 80. The separator
  // dropped on opening does not come back, or the height would be 84.
  Menu& submenu = menu->AddSubMenu(L"More", Text::kClipNone);
  submenu.AddItem(L"Inner", Text::kClipNone);
  Object& entry = submenu.GetParentItem();
  ASSERT_TRUE(RunUntil([&] { return menu->GetSize().height == 80; }));
  // The new entry covers y 90 to 110, so the click at y 95 hits it.
  const float y = 30 + 60;  // below the second option
  ASSERT_TRUE(ClickAt(70, static_cast<int>(y) + 5));
  ASSERT_TRUE(RunUntil([&] { return submenu.IsOpen(); }));
  // The submenu starts level with its entry and overlaps the parent menu by 8: 20 + 100 - 8 = 112.
  EXPECT_EQ(submenu.GetPosition(), (Point{20 + 100 - 8, y}));
  EXPECT_TRUE(entry.CheckState(kSelected));
  EXPECT_TRUE(menu->IsOpen()) << "the focus moved inside the cascade";
  EXPECT_EQ(log, "");
}

TEST_F(MenuOnXServerTest, AContextMenuNearTheBottomRightCornerEndsAtTheWindowsEdges) {
  // Has to exist before the menu is opened, since the test compares all lines logged from here on.
  Testing::LogCapture trace;
  ContextMenu& context = OpenContextMenu({280, 190}, *style);
  // The menu is returned before it is shown, which leaves the rest of the frame for adding
  // entries.
  for (const wchar_t* text : {L"One", L"Two", L"Three"}) context.AddItem(text, Text::kClipNone);
  EXPECT_FALSE(context.IsOpen()) << "not before the next frame";
  ASSERT_TRUE(RunUntil([&] { return context.IsOpen(); }));
  // The menu of 100 x 60 does not fit at (280, 190), so it is pushed back to 300 - 100 = 200 and
  // 200 - 60 = 140.
  EXPECT_EQ(context.GetPosition(), (Point{200, 140}));
  EXPECT_EQ(context.GetSize(), (Size{100, 60}));
  EXPECT_EQ(trace.GetLines(), std::vector<std::string>{"OpenContextMenu"});
}

TEST_F(MenuOnXServerTest, AContextMenuLargerThanTheWindowFillsItFromTheOrigin) {
  ContextMenu& context = OpenContextMenu({150, 100}, *style);
  // The entries ask for 400 x 240 in all, more than the 300 x 200 window in both directions.
  for (int i = 0; i < 12; ++i) context.AddItem(*new (Vantor::Heap{}) Testing::NaturalObject({400, 20}));
  ASSERT_TRUE(RunUntil([&] { return context.IsOpen(); }));
  EXPECT_EQ(context.GetPosition(), kOrigin);
  EXPECT_EQ(context.GetSize(), (Size{300, 200}));
}

TEST_F(MenuOnXServerTest, ASecondContextMenuInTheSameFrameDestroysTheFirstAtOnce) {
  ContextMenu& first = OpenContextMenu({10, 10}, *style);
  first.AddItem(L"First", Text::kClipNone);
  const Vantor::Detail::WeakReference<Core::Object> weak(&first);
  ContextMenu& second = OpenContextMenu({40, 40}, *style);
  // From the second call on the reference "first" points to a destroyed object, so the test goes
  // through the weak reference, which then yields the null instance.
  EXPECT_EQ(weak.Get(), &Null());
  EXPECT_EQ(ContextMenu::st_self, &second);
  second.AddItem(L"Second", Text::kClipNone);
  ASSERT_TRUE(RunUntil([&] { return second.IsOpen(); }));
  EXPECT_EQ(second.GetPosition(), (Point{40, 40}));
}

TEST_F(MenuOnXServerTest, AnEmptyContextMenuIsNeverShownAndGoesAtTheNextFrame) {
  std::string closes;
  // Listens on the parent the menu would be shown in. The comma operator appends to the string and
  // then returns true.
  SetEventHandler(mWindow->GetForeground(), MsgID::kMenuOpen, [&](Object&, Msg&) { return closes += "open ", true; });
  const Vantor::Detail::WeakReference<Core::Object> weak(&OpenContextMenu({10, 10}, *style));
  // The weak reference shows the destruction itself; a menu merely hidden would keep it set.
  ASSERT_TRUE(RunUntil([&] { return weak.Get() == &Null(); }));
  EXPECT_EQ(ContextMenu::st_self, nullptr);
  EXPECT_EQ(closes, "");
  EXPECT_EQ(mWindow->GetForeground().GetFirst(), nullptr);
}

TEST_F(MenuOnXServerTest, AClosingContextMenusMenuCloseGoesNoFurther) {
  std::string heard;
  SetEventHandler(mWindow->GetForeground(), MsgID::kMenuClose, [&](Object&, Msg&) { return heard += "close ", true; });
  ContextMenu& context = OpenContextMenu({10, 10}, *style);
  context.AddItem(L"One", Text::kClipNone);
  ASSERT_TRUE(RunUntil([&] { return context.IsOpen(); }));
  // The static is already cleared when this returns; no frame has to pass in between.
  CloseContextMenu();
  EXPECT_EQ(ContextMenu::st_self, nullptr);
  EXPECT_EQ(heard, "");
}

TEST_F(MenuOnXServerTest, AMenuClosedWhileItHoldsTheFocusGivesItBack) {
  ContextMenu& context = OpenContextMenu({10, 10}, *style);
  context.AddItem(L"One", Text::kClipNone);
  ASSERT_TRUE(RunUntil([&] { return context.IsOpen(); }));
  // The focus is on the menu's content and not on an entry, which is the case this test is about.
  ASSERT_EQ(&Core::desktop->GetFocus(), &context.GetContent());
  // Only a focused entry used to count: the focus stayed on the closed menu.
  CloseContextMenu();
  EXPECT_EQ(&Core::desktop->GetFocus(), focused);
}

/// A popup at (40, 50), 120 x 24, whose owner fills its menu with two
/// entries unless told not to.
class PopupOnXServerTest : public MenuOnXServerTest {
 protected:
  void SetUp() override {
    MenuOnXServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    popupStyle = Testing::MakeStyle().Get();
    // The popup finds the style of its menu as a child under kMenu, so its menus share the entry
    // sizes set up by the base fixture.
    Reference<Vantor::Object> child(style.Get());
    popupStyle->OnStoreObject(Address::Of<Style>(Property::kMenu), child);
    popup = new (Vantor::Heap{}) Popup();
    popup->SetStyle(*popupStyle);
    popup->SetParent(*owner);
    popup->SetRect({40, 50, 120, 24});
    // The popup sends the still empty menu with the message and looks afterwards at whether it was
    // filled. The handler runs at each opening, so "openings" counts how often the owner was
    // asked.
    SetEventHandler(*owner, MsgID::kMenuOpen, [this](Object&, Msg& msg) {
      opened = GetPopupMenu(msg);
      ++openings;
      if (fill && opened) {
        opened->AddItem(L"One", Text::kClipNone);
        two = &opened->AddItem(L"Two", Text::kClipNone);
        SetOnMenuSelect(*opened,
                        [this](Object&, unsigned int index) { log += "select " + std::to_string(index) + " "; });
      }
      // Called also when "fill" is off, with the menu then still empty.
      if (opened && onOpen) onOpen(*opened);
      return true;
    });
  }
  void TearDown() override {
    popupStyle = nullptr;
    MenuOnXServerTest::TearDown();
  }
  // Reads the menu from the popup itself. It is null while closed, unlike "opened", which keeps
  // the last address.
  Menu* OpenMenu() const { return static_cast<Menu*>(Setter<Object>::Get(*popup, Property::kMenu)); }

  /// Presses on the popup at (100, 60) and moves the pointer, the button
  /// held, by (dx, dy).
  bool PressAndMove(int dx, int dy) {
    const std::string id = std::to_string(GetXWindow(*mPlatform));
    EXPECT_TRUE(XDoTool({"mousemove", "--window", id, "100", "60"}));
    // The press must land on the popup, so the pointer has to have arrived there first.
    if (!RunUntil([&] { return &Core::desktop->GetMouseOver() == popup; })) return false;
    if (!XDoTool({"mousedown", "1"})) return false;
    // Waiting for the capture makes sure the press was handled before the pointer moves, so the
    // movement counts from (100, 60).
    if (!RunUntil([&] { return Core::Window::Processor::self.mouseMode == Core::Window::Processor::kMouseCaptured; }))
      return false;
    return XDoTool({"mousemove", "--window", id, std::to_string(100 + dx), std::to_string(60 + dy)});
  }
  /// Moves the pointer to (x, y) of the window and lets the button go there.
  bool ReleaseAt(int x, int y) {
    const std::string id = std::to_string(GetXWindow(*mPlatform));
    if (!XDoTool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)})) return false;
    // Lets the movement be handled first, so the release is judged at the new place.
    RunFor(150);
    return XDoTool({"mouseup", "1"});
  }
  static bool Dragging() { return Core::Window::Processor::self.mouseMode == Core::Window::Processor::kMouseDragging; }

  Reference<Style, false> popupStyle;
  // Not owned here: the popup lives as a child of the owner.
  Popup* popup = nullptr;
  Menu* opened = nullptr;
  /// The second entry of the last menu filled.
  Object* two = nullptr;
  bool fill = true;
  int openings = 0;
  /// Runs after the owner filled a menu.
  std::function<void(Menu&)> onOpen;
};

TEST_F(PopupOnXServerTest, AClickOpensAFreshMenuBelowThePopupAtLeastAsWide) {
  EXPECT_EQ(popup->GetMouseCursor(), System::kMouseCursorPointer);
  ASSERT_TRUE(ClickOn(*popup, 100, 60));
  ASSERT_TRUE(RunUntil([&] { return OpenMenu() && OpenMenu()->IsOpen(); }));
  EXPECT_EQ(OpenMenu(), opened);
  // The popup's lower edge is at 50 + 24 = 74.
  EXPECT_EQ(OpenMenu()->GetPosition(), (Point{40, 74}));
  // The entries need only 100, but without a named align the menu is widened to the popup's 120.
  // Two entries of 20 give the height.
  ASSERT_TRUE(RunUntil([&] { return OpenMenu()->GetSize() == (Size{120, 40}); }));
  popup->GetBehaviour().Close();
  EXPECT_EQ(OpenMenu(), nullptr) << "kept only while open";
  EXPECT_EQ(popup->GetFirst(), nullptr) << "the click catcher went with it";
}

TEST_F(PopupOnXServerTest, NearTheBottomTheMenuOpensAboveThePopupAndFarAlignsItsRightEdge) {
  Setter<Key32>::Set(*popupStyle, Key32("align"), Key32("far"));
  popup->SetRect({40, 170, 120, 24});
  popup->GetBehaviour().Open();
  ASSERT_NE(OpenMenu(), nullptr);
  // Right edges line up at 40 + 120 = 160, so x is 160 - 100 = 60. Below, the menu would end at
  // 194 + 40 = 234, past the window's 200, so it goes above: 170 - 40 = 130.
  EXPECT_EQ(OpenMenu()->GetPosition(), (Point{60, 130}));
}

TEST_F(PopupOnXServerTest, AClickOnThePopupWhileItsMenuIsOpenOnlyClosesTheMenu) {
  popup->GetBehaviour().Open();
  ASSERT_NE(OpenMenu(), nullptr);
  ASSERT_NE(popup->GetFirst(), nullptr);
  ASSERT_TRUE(ClickOn(*popup->GetFirst(), 100, 60)) << "the click catcher covers the popup";
  ASSERT_TRUE(RunUntil([&] { return OpenMenu() == nullptr; })) << "the focus left the menu";
  // A click that also reached the popup would open a second menu. The wait gives that time to show
  // before the count is checked.
  RunFor(200);
  EXPECT_EQ(OpenMenu(), nullptr);
  EXPECT_EQ(openings, 1);
}

TEST_F(PopupOnXServerTest, ARightPressNeverOpens) {
  const std::string id = std::to_string(GetXWindow(*mPlatform));
  ASSERT_TRUE(XDoTool({"mousemove", "--window", id, "100", "60"}));
  ASSERT_TRUE(RunUntil([&] { return &Core::desktop->GetMouseOver() == popup; }));
  ASSERT_TRUE(XDoTool({"click", "3"}));
  RunFor(300);
  EXPECT_EQ(opened, nullptr);
  EXPECT_EQ(OpenMenu(), nullptr);
}

TEST_F(PopupOnXServerTest, ReturnAndDownOpenTheMenu) {
  for (const char* key : {"Return", "Down"}) {
    // Each round starts with the focus on the popup and its menu closed, or the second key would
    // go elsewhere or find the first menu still open.
    Core::desktop->SetFocus(*popup);
    ASSERT_TRUE(Key(key, [&] { return OpenMenu() != nullptr; })) << key;
    popup->GetBehaviour().Close();
  }
}

TEST_F(PopupOnXServerTest, AnOwnerThatFillsNothingGetsNoMenuAndCanOpenAgain) {
  fill = false;
  popup->GetBehaviour().Open();
  // The owner was asked and did get a menu; the popup dropped it because it came back empty. Only
  // the address is looked at, as the menu may be gone.
  EXPECT_NE(opened, nullptr);
  EXPECT_EQ(OpenMenu(), nullptr);
  EXPECT_EQ(mWindow->GetForeground().GetFirst(), nullptr);
  fill = true;
  popup->GetBehaviour().Open();
  EXPECT_NE(OpenMenu(), nullptr);
}

// One row of the placement table, with popup and expected menu in window coordinates. In the
// padded row, x is 40 + 4 + 2 = 46, the width 120 - 8 - 4 = 108, and y is 74 - 3 - 2 = 69.
struct PlacementCase {
  const char* name;
  const char* align;  // nullptr: absent
  Rect popup;
  Margin padding;  // of the popup's style
  Margin margin;   // of the menu's style
  Rect menu;
  const char* menuAlign = nullptr;  // the menu style's "align"; nullptr: absent
};

// Entries are 100 x 20, so the menu measures 100 x 40; the window is 300 x 200.
const PlacementCase kPlacementCases[] = {
    {"fit: below, as wide as the popup", nullptr, {40, 50, 120, 24}, {}, {}, {40, 74, 120, 40}},
    {"fit: inside the padding and the menu's margin",
     nullptr,
     {40, 50, 120, 24},
     {4, 3, 4, 3},
     {2, 2, 2, 2},
     {46, 69, 108, 40}},
    {"near", "near", {40, 50, 120, 24}, {}, {}, {40, 74, 100, 40}},
    {"center", "center", {40, 50, 120, 24}, {}, {}, {50, 74, 100, 40}},
    {"far: right edges line up", "far", {40, 50, 120, 24}, {}, {}, {60, 74, 100, 40}},
    {"anything else fits", "left", {40, 50, 80, 24}, {}, {}, {40, 74, 100, 40}},
    {"near the right edge: pushed left", nullptr, {250, 50, 40, 24}, {}, {}, {200, 74, 100, 40}},
    {"near the bottom: above the popup", nullptr, {40, 170, 120, 24}, {}, {}, {40, 130, 120, 40}},
    {"above, inside the padding", nullptr, {40, 170, 120, 24}, {0, 5, 0, 5}, {}, {40, 135, 120, 40}},
    {"in the corner: above and pushed left", "near", {250, 170, 40, 24}, {}, {}, {200, 130, 100, 40}},
    // Sheets write the menu's placement in the menu's own block; it used to
    // be read only from the popup's, so such menus always fitted.
    {"center in the menu's style", nullptr, {40, 50, 120, 24}, {}, {}, {50, 74, 100, 40}, "center"},
    {"the popup's own align wins", "far", {40, 50, 120, 24}, {}, {}, {60, 74, 100, 40}, "center"},
};

TEST_F(PopupOnXServerTest, TheMenuIsPlacedByAlignAndKeptInTheWindow) {
  for (const PlacementCase& c : kPlacementCases) {
    SCOPED_TRACE(c.name);
    // A style of its own per case: a popup style keeps what it compiled.
    Reference<Style> menuStyle(Testing::MakeStyle());
    AddChild(*menuStyle, "item", {100, 20});
    Setter<Key32>::Set(*menuStyle, Key32("animate"), Key32("false"));
    Setter<Margin>::Set(*menuStyle, Key32("margin"), c.margin);
    // An absent align has to stay unset, since unset and set to some other word are separate rows
    // of the table.
    if (c.menuAlign) Setter<Key32>::Set(*menuStyle, Key32("align"), Key32(c.menuAlign));
    Reference<Style> caseStyle(Testing::MakeStyle());
    Reference<Vantor::Object> child(menuStyle.Get());
    caseStyle->OnStoreObject(Address::Of<Style>(Property::kMenu), child);
    Setter<Margin>::Set(*caseStyle, Key32("padding"), c.padding);
    if (c.align) Setter<Key32>::Set(*caseStyle, Key32("align"), Key32(c.align));
    popup->SetStyle(*caseStyle);
    popup->SetRect(c.popup);
    popup->GetBehaviour().Open();
    ASSERT_NE(OpenMenu(), nullptr);
    // The position is final as soon as Open returns, while the size follows with a later layout
    // and has to be waited for.
    EXPECT_EQ(OpenMenu()->GetPosition(), (Point{c.menu.x, c.menu.y}));
    EXPECT_TRUE(RunUntil([&] {
      return OpenMenu()->GetSize() == (Size{c.menu.width, c.menu.height});
    })) << OpenMenu()->GetSize().width
        << " x " << OpenMenu()->GetSize().height;
    // The next row needs a menu opened anew under its own style.
    popup->GetBehaviour().Close();
  }
}

TEST_F(PopupOnXServerTest, ANamedAlignLetsTheMenuKeepItsNaturalWidth) {
  Setter<Key32>::Set(*popupStyle, Key32("align"), Key32("near"));
  // What an earlier fit would have left: a "Popup" minimum wider than the entries.
  onOpen = [](Menu& menu) { SetBounds(menu, kPopupKey, {250, 0}, kLarge); };
  popup->GetBehaviour().Open();
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(GetBounds(*OpenMenu(), kPopupKey).first, kSmall);
  EXPECT_TRUE(RunUntil([&] { return OpenMenu()->GetSize() == (Size{100, 40}); }));
}

TEST_F(PopupOnXServerTest, TheClickCatcherIsTheNewestChildCoveringThePopup) {
  EXPECT_EQ(kPopupKey, Key32(0x0DE57279u));
  // An existing child gives the catcher something to be in front of; it must come before the label
  // in the child order.
  Object& label = *new (Vantor::Heap{}) Object();
  label.SetParent(*popup);
  popup->GetBehaviour().Open();
  ASSERT_NE(OpenMenu(), nullptr);
  ASSERT_NE(popup->GetFirst(), &label);
  const Object& catcher = static_cast<const Object&>(*popup->GetFirst());
  EXPECT_EQ(catcher.GetID(), kPopupKey);
  // The low six bits hold three fields of two bits: positioning at bit 0 and one orientation each
  // at bits 2 and 4. The mask leaves the higher flags out of the comparison.
  EXPECT_EQ(catcher.GetLayoutData().align_flags & 0x3Fu,
            kPositioningFloat | kOrientationFit << 2 | kOrientationFit << 4);
}

// One movement of the pressed pointer, relative to (100, 60), and whether it passes the threshold.
// The two distances are added, so (1, -1) counts as 2 and (2, 1) as 3.
struct DragCase {
  const char* name;
  int dx, dy;
  bool opensAtOnce;
};

const DragCase kDragCases[] = {
    {"|dx| + |dy| = 2: waits for the release", 1, -1, false},
    {"|dx| + |dy| = 3: opens and drags", 2, 1, true},
    {"straight down by 3", 0, 3, true},
};

TEST_F(PopupOnXServerTest, MovingThePressedPointerPastTwoPixelsOpensAtOnceAndDrags) {
  for (const DragCase& c : kDragCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PressAndMove(c.dx, c.dy));
    if (c.opensAtOnce) {
      ASSERT_TRUE(RunUntil([&] { return OpenMenu() != nullptr && Dragging(); }));
      EXPECT_EQ(&Core::desktop->GetDragSource(), popup);
    } else {
      // Time for a wrong opening to show before its absence is checked.
      RunFor(300);
      EXPECT_EQ(OpenMenu(), nullptr);
    }
    // All three end points are still over the popup and above the menu's top edge at 74, so the
    // release chooses no entry.
    ASSERT_TRUE(ReleaseAt(100 + c.dx, 60 + c.dy));
    ASSERT_TRUE(RunUntil([&] { return OpenMenu() != nullptr && !Dragging(); })) << "the release opens in any case";
    popup->GetBehaviour().Close();
  }
  // One request per case: the release after a drag does not ask the owner a second time.
  EXPECT_EQ(openings, 3);
}

TEST_F(PopupOnXServerTest, ADragCarriesTheOpenMenuAndDrawsNothingUnderThePointer) {
  ASSERT_TRUE(PressAndMove(3, 0));
  ASSERT_TRUE(RunUntil([&] { return OpenMenu() != nullptr && Dragging(); }));
  EXPECT_EQ(GetDragType(*popup), Key32(RunTimeTypeIndex<ObjectOf<Object*>>::value));
  const Detail::DragData* data = Setter<Detail::DragData>::Get(*popup, Key32());
  ASSERT_NE(data, nullptr);
  const Vantor::Object* payload = data->GetValue().Get<1>().Get();
  ASSERT_TRUE(payload->IsA<ObjectOf<Object*>>());
  // The drag carries a pointer to the open menu, wrapped in an object so that its type can serve
  // as the drag type.
  EXPECT_EQ(static_cast<const ObjectOf<Object*>&>(*payload).GetValue(), OpenMenu());
  using DragImageFn = FnOfType<Object&()>;
  const DragImageFn image = Setter<DragImageFn>::Get(*popup, Key32("DragCursor"), DragImageFn());
  // An unset function is what the getter was told to return if nothing is stored, so this is
  // checked before the call.
  ASSERT_TRUE(image.IsSet());
  // The null instance as image means that nothing is drawn.
  EXPECT_EQ(&image(), Vantor::Detail::NullInstance<Object>::instance);
  EXPECT_EQ(Core::Window::Processor::self.dragCursor, System::kMouseCursorArrow);
  // With the same cursor for both states, the pointer looks no different over places that refuse
  // the drop.
  EXPECT_EQ(Core::Window::Processor::self.noDropCursor, System::kMouseCursorArrow);
  // Lets the button go over the popup, so the drag ends without a choice and the server's pointer
  // is not left pressed.
  ASSERT_TRUE(ReleaseAt(100, 64));
  ASSERT_TRUE(RunUntil([&] { return !Dragging(); }));
}

TEST_F(PopupOnXServerTest, ReleasingADragOverAnEntryChoosesItAfterHoveringIt) {
  ASSERT_TRUE(PressAndMove(3, 0));
  ASSERT_TRUE(RunUntil([&] { return OpenMenu() != nullptr && Dragging(); }));
  ASSERT_NE(two, nullptr);
  const std::string id = std::to_string(GetXWindow(*mPlatform));
  // The menu is at (40, 74); its second entry covers y 94 to 114.
  ASSERT_TRUE(XDoTool({"mousemove", "--window", id, "100", "104"}));
  // The release must wait for the hover, or it could come before the movement was handled.
  ASSERT_TRUE(RunUntil([&] { return two->CheckState(kHover); })) << "hovered while dragged over";
  EXPECT_TRUE(Dragging());
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  // This menu has no header, so "Two" has index 1.
  ASSERT_TRUE(RunUntil([&] { return log == "select 1 "; })) << log;
  EXPECT_TRUE(RunUntil([&] { return OpenMenu() == nullptr; })) << "a choice closes the menu";
}

TEST_F(PopupOnXServerTest, ReleasingADragAwayFromTheMenuLeavesItOpen) {
  ASSERT_TRUE(PressAndMove(0, 3));
  ASSERT_TRUE(RunUntil([&] { return OpenMenu() != nullptr && Dragging(); }));
  Menu* menu = OpenMenu();
  // The point (250, 20) is outside both the popup and the menu, which covers x 40 to 160 and y 74
  // to 114.
  ASSERT_TRUE(ReleaseAt(250, 20));
  ASSERT_TRUE(RunUntil([&] { return !Dragging(); }));
  RunFor(300);
  // The same address together with a count of 1 shows that the menu stayed open and was not closed
  // and opened again.
  EXPECT_EQ(OpenMenu(), menu);
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_EQ(log, "");
  EXPECT_EQ(openings, 1);
}

TEST_F(PopupOnXServerTest, AnOwnerThatFillsNothingStartsNoDragAndTheReleaseOpensNothing) {
  fill = false;
  ASSERT_TRUE(PressAndMove(3, 0));
  ASSERT_TRUE(RunUntil([&] { return openings == 1; }));
  RunFor(200);
  EXPECT_FALSE(Dragging());
  // The release is over the popup, where it would open the menu if the press had not already asked
  // the owner.
  ASSERT_TRUE(ReleaseAt(103, 60));
  RunFor(300);
  EXPECT_EQ(OpenMenu(), nullptr);
  EXPECT_EQ(openings, 1) << "neither the further movement nor the release asks the owner again";
}

}  // namespace
}  // namespace Vantor::GLX
