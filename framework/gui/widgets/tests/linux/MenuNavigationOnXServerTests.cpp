/*
 * Tests how a menu moves its focus, opens and closes submenus, scrolls, reacts to a resting
 * pointer and handles drags. One base fixture builds a menu from short texts and keeps its entries
 * by index; derived fixtures add a long menu for scrolling, a hand-driven hover timer, and drag
 * messages from a popup. Most keys are emitted straight from the focus holder, so their effect can
 * be checked at once, while choices close the menu in a later frame and need RunUntil. The entries
 * are raw pointers into the current menu and are renewed with each Build.
 */
#include "framework/core/Address.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Tuple.h"
#include "framework/core/TypeIndex.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ScrollTo.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/Timer.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <ostream>
#include <string>
#include <vector>

// A menu's keys, type-ahead, hover timer and the drag of its popup, in a
// window of the X11 layer. Keys are emitted from the focus holder as the
// window delivers them; the hover timer runs on a clock of the test's own,
// with the pointer set by hand.

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;
using ScrollY = ViewPort::Private::ScrollTo<Detail::YAxis>;

constexpr float kEntryHeight = 20;

void AddChild(Style& parent, const char* id, Size size) {
  Reference<Vantor::Object> child(Testing::MakeStyle());
  // The size is stored as two plain numbers, width and then height, under the name "size".
  Testing::PutNumbers(static_cast<Style&>(*child), "size", {size.width, size.height});
  parent.OnStoreObject(Address::Of<Style>(Key32(id)), child);
}

/// A 300 x 200 window showing an owner that places nothing, and a menu style
/// whose entries are 100 x 20 (separators 100 x 4), shown at once.
class MenuNavigationTest : public Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The pointer stays off the window: only the test says what it is over.
    ASSERT_TRUE(XDoTool({"mousemove", "0", "0"}));
    owner = new (Vantor::Heap{}) Testing::Holder();
    Show(*owner);
    style = Testing::MakeStyle().Get();
    Setter<Key32>::Set(*style, Key32("animate"), Key32("false"));
    AddChild(*style, "item", {100, kEntryHeight});
    AddChild(*style, "folder", {100, kEntryHeight});
    AddChild(*style, "separator", {100, 4});
    // The tests call into the menu directly and not from the window's event handling, so the
    // current window is set by hand.
    Core::Window::st_current = mWindow.Get();
    // An open menu takes its bounds from the foreground, so no menu may be opened before that has
    // the window's full size.
    ASSERT_TRUE(RunUntil([&] { return mWindow->GetForeground().GetSize() == (Size{300, 200}); }));
  }
  void TearDown() override {
    // A test may end with its menu still open; it is detached while its style and owner are still
    // held.
    if (menu.Get() && menu->IsOpen()) menu->Detach();
    menu = nullptr;
    style = nullptr;
    owner = nullptr;
    GuiWindowTest::TearDown();
  }

  /// A new menu of texts in order, "-" a separator and "+" before a text a
  /// submenu entry whose submenu holds "Alpha" and "Beta"; choices are
  /// logged. Not opened.
  void Build(const std::vector<std::wstring>& texts) {
    menu = new (Vantor::Heap{}) MenuImpl();
    menu->SetStyle(*style);
    // The old pointers belong to the menu just replaced. Separators are stored too, so an index
    // into entries equals the index into texts.
    entries.clear();
    for (const std::wstring& text : texts) {
      if (text == L"-") {
        entries.push_back(&menu->AddSeparator());
      } else if (text[0] == L'+') {
        // The "+" is a mark and not part of the label, hence the text from its second character
        // on.
        Menu& submenu = menu->AddSubMenu(WStringView(text.c_str() + 1), Text::kClipNone);
        submenu.AddItem(L"Alpha", Text::kClipNone);
        submenu.AddItem(L"Beta", Text::kClipNone);
        // Stores the entry that opens the submenu, not the submenu; SubMenuOf finds the way back.
        entries.push_back(&submenu.GetParentItem());
      } else {
        entries.push_back(&menu->AddItem(WStringView(text.c_str()), Text::kClipNone));
      }
    }
    // The index logged counts separators as well: in kKeyMenu "save as" is "select 4".
    SetOnMenuSelect(*menu, [this](Object&, unsigned int index) { log += "select " + std::to_string(index) + " "; });
  }
  bool Open(const Point& at) {
    menu->Open(*mWindow, at);
    return menu->IsOpen();
  }

  static void PressKey(System::KeyCode key) {
    Event msg(MsgID::kKeyDown);
    Setter<System::KeyCode>::Set(msg, Property::kKeycode, key);
    // Emits from the focus holder without the X server, so the handlers have run by the time this
    // returns. The focus must be on an object of the GUI library for the cast to hold.
    static_cast<Object&>(Core::desktop->GetFocus()).Emit(msg);
  }
  static void Type(wchar_t character) {
    // Type-ahead listens to characters, which are a message apart from the key press.
    Event msg(MsgID::kKeyCharacter);
    Setter<wchar_t>::Set(msg, Property::kCharacter, character);
    static_cast<Object&>(Core::desktop->GetFocus()).Emit(msg);
  }
  /// The place of the focused entry; -1 when the focus is on none.
  int FocusedIndex() const {
    for (unsigned int i = 0; i < entries.size(); ++i)
      if (&Core::desktop->GetFocus() == entries[i]) return static_cast<int>(i);
    return -1;
  }
  // The index must name an entry built with "+", since the submenu found is dereferenced.
  MenuImpl& SubMenuOf(int index) const { return *MenuImpl::GetSubMenu(*entries[index]); }
  float ScrollTarget() const {
    // The running vertical scroll is kept on the menu under "y". -1 means that nothing is
    // scrolling, a value no target in these tests has.
    Animation* playing = Setter<Animation>::Get(*menu, Key32("y"));
    return playing ? static_cast<ScrollY*>(playing)->GetTarget() : -1;
  }

  Reference<Object, false> owner;
  Reference<Style, false> style;
  Reference<MenuImpl, false> menu;
  std::vector<Object*> entries;
  std::string log;
};

TEST_F(MenuNavigationTest, TheMenuIsAViewPortThatHandsTheFocusToItsContentAndBoundsItselfByTheForeground) {
  Build({L"One", L"Two"});
  ASSERT_TRUE(Open({20, 30}));
  EXPECT_TRUE(menu->IsA<ViewPort>());
  EXPECT_EQ(&GetContainingViewPort(*entries[1]), menu.Get());
  // On opening, the content has the focus and no entry does, which FocusedIndex reports as -1.
  EXPECT_EQ(&Core::desktop->GetFocus(), &menu->GetContent());
  // Used to be kept under the implementation's class name, "GLX::MenuImpl".
  const auto bounds = GetBounds(*menu, Key32(0x65C0AE39u));
  EXPECT_EQ(bounds.first, kSmall);
  EXPECT_EQ(bounds.second, (Size{300, 200}));
  // The menu is as large as its two entries, 100 x 40; the 300 x 200 above is its bound.
  EXPECT_EQ(menu->GetSize(), (Size{100, 2 * kEntryHeight}));
  EXPECT_EQ(entries[1]->GetPosition(), (Point{0, kEntryHeight}));
}

// The menu of the key table: a leading separator, "s" twice, a separator in
// the middle and a submenu entry last.
const std::vector<std::wstring> kKeyMenu = {L"-", L"Open", L"Save", L"-", L"save as", L"Close", L"+More"};

/// A key or a typed character.
struct Stroke {
  System::KeyCode key;
  // Zero marks a key press; any other value is typed and the key is ignored.
  wchar_t character;
};
constexpr Stroke Pressed(System::KeyCode key) { return {key, 0}; }
constexpr Stroke Typed(wchar_t character) { return {System::KeyCode{}, character}; }

struct KeyCase {
  // Also the suffix of the test's name, so each has to be unique.
  const char* name;
  int focusedBefore;  ///< an entry of kKeyMenu; -1 the menu's own focus as it opened
  std::vector<Stroke> strokes;
  int focusedAfter;
};
// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class MenuKeyTable : public MenuNavigationTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeyTable, KeysMoveTheFocusAmongTheEntries) {
  const KeyCase& c = GetParam();
  Build(kKeyMenu);
  ASSERT_TRUE(Open({20, 20}));
  // With -1 the focus stays where Open put it, on the content.
  if (c.focusedBefore >= 0) Core::desktop->SetFocus(*entries[c.focusedBefore]);
  for (const Stroke& stroke : c.strokes) stroke.character ? Type(stroke.character) : PressKey(stroke.key);
  EXPECT_EQ(FocusedIndex(), c.focusedAfter);
  // Holds for every row: moving the focus neither closes the menu nor chooses anything, not even
  // Return with no entry focused.
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_EQ(log, "");
}

// Indices count the separators at 0 and 3, so Down from 2 lands on 4. The arrows stop at the ends,
// but letters go round: "s" matches 2 and 4, and typing it three times from outside gives 2, 4 and
// 2 again.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuKeyTable,
    ::testing::Values(KeyCase{"DownFromOutsideSkipsTheLeadingSeparator", -1, {Pressed(System::kKeyDown)}, 1},
                      KeyCase{"UpFromOutsideTakesTheLast", -1, {Pressed(System::kKeyUp)}, 6},
                      KeyCase{"DownSkipsASeparator", 2, {Pressed(System::kKeyDown)}, 4},
                      KeyCase{"UpSkipsASeparator", 4, {Pressed(System::kKeyUp)}, 2},
                      KeyCase{"UpStopsAtTheFirstEntry", 1, {Pressed(System::kKeyUp)}, 1},
                      KeyCase{"DownStopsAtTheLastEntry", 6, {Pressed(System::kKeyDown)}, 6},
                      KeyCase{"HomeSkipsTheLeadingSeparator", 5, {Pressed(System::kKeyHome)}, 1},
                      KeyCase{"EndTakesTheLast", 1, {Pressed(System::kKeyEnd)}, 6},
                      KeyCase{"sFromOutsideTakesTheFirstThatStartsWithIt", -1, {Typed(L's')}, 2},
                      KeyCase{"sAgainTakesTheNextWhateverItsCase", -1, {Typed(L's'), Typed(L's')}, 4},
                      KeyCase{"sCyclesBackToTheFirst", -1, {Typed(L's'), Typed(L's'), Typed(L's')}, 2},
                      KeyCase{"SMatchesLowerCase", 4, {Typed(L'S')}, 2},
                      KeyCase{"aLetterNoEntryStartsWithChangesNothing", 2, {Typed(L'x')}, 2},
                      KeyCase{"TheOnlyEntryOfALetterKeepsTheFocus", 5, {Typed(L'c')}, 5},
                      KeyCase{"ReturnWithoutAFocusedEntryDoesNothing", -1, {Pressed(System::kKeyReturn)}, -1},
                      KeyCase{"RightOnAPlainEntryDoesNothing", 2, {Pressed(System::kKeyRight)}, 2}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(MenuNavigationTest, ReturnOnAPlainEntryChoosesItAndTheMenuClosesAtTheNextFrame) {
  Build(kKeyMenu);
  ASSERT_TRUE(Open({20, 20}));
  Core::desktop->SetFocus(*entries[4]);
  PressKey(System::kKeyReturn);
  // The choice is reported within the key press; only the closing waits for a frame.
  EXPECT_EQ(log, "select 4 ");
  EXPECT_TRUE(menu->IsOpen()) << "not before the next frame";
  ASSERT_TRUE(RunUntil([&] { return !menu->IsOpen(); }));
  EXPECT_EQ(log, "select 4 ");
}

TEST_F(MenuNavigationTest, ReturnAndRightOnASubMenuEntryOpenItAndFocusItsFirstEntry) {
  for (const System::KeyCode key : {System::kKeyReturn, System::kKeyRight}) {
    Build(kKeyMenu);
    ASSERT_TRUE(Open({20, 20}));
    Core::desktop->SetFocus(*entries[6]);
    PressKey(key);
    MenuImpl& submenu = SubMenuOf(6);
    ASSERT_TRUE(submenu.IsOpen()) << key;
    // The content's last child stands for the submenu's first entry here.
    EXPECT_EQ(&Core::desktop->GetFocus(), submenu.GetContent().GetLast()) << key;
    EXPECT_TRUE(entries[6]->CheckState(kSelected));
    EXPECT_EQ(log, "") << key;
    // Closes this round's menu before the next Build replaces it.
    menu->Detach();
  }
}

TEST_F(MenuNavigationTest, LeftAndEscapeCloseTheSubMenuAloneAndTheFocusGoesBackToItsEntry) {
  for (const System::KeyCode key : {System::kKeyLeft, System::kKeyEscape}) {
    Build(kKeyMenu);
    ASSERT_TRUE(Open({20, 20}));
    Core::desktop->SetFocus(*entries[6]);
    PressKey(System::kKeyRight);
    MenuImpl& submenu = SubMenuOf(6);
    ASSERT_TRUE(submenu.IsOpen());
    // Moves on within the submenu, so that closing it has to bring the focus back from an entry
    // other than the one focused on opening.
    PressKey(System::kKeyDown);
    PressKey(key);
    EXPECT_FALSE(submenu.IsOpen()) << key;
    EXPECT_EQ(&Core::desktop->GetFocus(), entries[6]) << key;
    // Used to stay "selected", its menu still counting the closed submenu as open.
    EXPECT_FALSE(entries[6]->CheckState(kSelected)) << key;
    EXPECT_EQ(menu->GetOpenSubMenu(), nullptr) << key;
    // A choice closes the menu in a later frame, so some frames are run to show that Left and
    // Escape do not.
    RunFor(100);
    EXPECT_TRUE(menu->IsOpen()) << key;
    menu->Detach();
  }
}

TEST_F(MenuNavigationTest, EscapeInTheRootMenuClosesItAndGivesTheFocusBack) {
  Object& before = *new (Vantor::Heap{}) Object();
  before.SetParent(*owner);
  Core::desktop->SetFocus(before);
  Build(kKeyMenu);
  ASSERT_TRUE(Open({20, 20}));
  PressKey(System::kKeyEscape);
  // Unlike after a choice, the menu is closed as soon as the key has been handled.
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(&Core::desktop->GetFocus(), &before);
}

// A letter's press used to go to the view port untaken, so the platform never
// sent its character and type-ahead never happened.
TEST_F(MenuNavigationTest, KeysTypedOnTheKeyboardMoveTheFocusAndChoose) {
  Build(kKeyMenu);
  ASSERT_TRUE(Open({20, 20}));
  // These strokes go through the X server, so each has to be waited for. Down reaches "Open" at 1,
  // and the shifted letter then takes "Save" at 2.
  ASSERT_TRUE(Key("Down", [&] { return FocusedIndex() == 1; }));
  ASSERT_TRUE(Key("S", [&] { return FocusedIndex() == 2; })) << "shift+s, typed";
  ASSERT_TRUE(Key("Return", [&] { return !menu->IsOpen(); }));
  EXPECT_EQ(log, "select 2 ");
}

/// Twelve entries 20 tall opened at the origin: 200 of 240 show.
class MenuRevealTest : public MenuNavigationTest {
 protected:
  void SetUp() override {
    MenuNavigationTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<std::wstring> texts;
    for (int i = 0; i < 12; ++i) texts.push_back(L"Entry " + std::to_wstring(i));
    Build(texts);
    // Opened at the top of a window 200 high, the menu is cut to that height. With 12 * 20 = 240
    // of content, the offset can run from 0 to 40.
    ASSERT_TRUE(Open({0, 0}));
    ASSERT_EQ(menu->GetSize(), (Size{100, 200}));
    ASSERT_EQ(menu->GetView().GetMaxRange().height, 240);
  }
};

struct RevealCase {
  const char* name;
  // The scroll offset before the key, in pixels from the top of the content.
  float offset;
  int focused;
  System::KeyCode key;
  float target;
};
void PrintTo(const RevealCase& c, std::ostream* out) { *out << c.name; }

class MenuRevealTable : public MenuRevealTest, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(MenuRevealTable, TheFocusedEntryScrollsIntoViewWithOneMoreBesideIt) {
  const RevealCase& c = GetParam();
  // The view is scrolled before the entry takes the focus, so each row starts from a known offset.
  menu->GetView().SetOffset({0, c.offset});
  Core::desktop->SetFocus(*entries[c.focused]);
  PressKey(c.key);
  // A scroll has to be playing in every row, even where the target equals the present offset;
  // without one ScrollTarget gives -1.
  EXPECT_EQ(ScrollTarget(), c.target);
  ASSERT_TRUE(RunUntil([&] { return menu->GetView().GetOffset().y == c.target; }));
}

// The view shows 200 from its offset. Up from entry 3 reaches entry 2 at 40 to 60; one more above
// starts at 20, the target. Down from 8 reaches 9 at 180 to 200; one more below ends at 220, so
// the target is 220 - 200 = 20. At the last entry the same sum gives 260 - 200 = 60, which is
// limited to 40.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuRevealTable,
    ::testing::Values(RevealCase{"UpToAnEntryAtTheTopEdgeShowsOneMoreAbove", 40, 3, System::kKeyUp, 20},
                      RevealCase{"DownToAnEntryEndingAtTheBottomEdgeShowsOneMoreBelow", 0, 8, System::kKeyDown, 20},
                      RevealCase{"AnEntryInsideTheViewStays", 20, 5, System::kKeyDown, 20},
                      RevealCase{"TheFirstEntryStopsAtTheTop", 20, 1, System::kKeyUp, 0},
                      RevealCase{"TheLastEntryStopsAtTheEnd", 0, 10, System::kKeyEnd, 40}),
    [](const ::testing::TestParamInfo<RevealCase>& info) { return std::string(info.param.name); });

/// A plain entry and two submenu entries; the pointer is set by the test and
/// the root's hover timer ticked by hand, the window's clock never running.
class MenuHoverTest : public MenuNavigationTest {
 protected:
  void SetUp() override {
    MenuNavigationTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Build({L"Plain", L"+More", L"+Other"});
    ASSERT_TRUE(Open({20, 20}));
  }
  void TearDown() override {
    // The object under the pointer is static state, so it is reset before the base fixture lets go
    // of the menu and its entries.
    Core::Window::Processor::ChangeMouseOver(*Vantor::Detail::NullInstance<Core::Object>::instance);
    MenuNavigationTest::TearDown();
  }
  static void PointAt(Core::Object& object) { Core::Window::Processor::ChangeMouseOver(object); }
  /// Ticks the root menu's hover timer; false when it has none.
  bool Tick(float seconds) const {
    // The timer is kept on the menu under the default key and is gone once it has fired or been
    // stopped, which the tests read from a false result.
    Detail::Timer* timer = Setter<Detail::Timer>::Get(*menu, Key32());
    if (!timer) return false;
    timer->OnClock(seconds);
    return true;
  }
};

TEST_F(MenuHoverTest, RestingOnASubMenuEntryOpensItsSubMenuAfterTheHoverTimeOnce) {
  PointAt(*entries[1]);
  ASSERT_TRUE(Tick(0.25f));
  // The steps are binary fractions, so their sums are exact: 0.25 + 0.09375 = 0.34375 is too
  // early, and another 0.03125 makes 0.375, when the submenu opens.
  ASSERT_TRUE(Tick(0.09375f));
  EXPECT_FALSE(SubMenuOf(1).IsOpen()) << "0.34375 s";
  ASSERT_TRUE(Tick(0.03125f));
  EXPECT_TRUE(SubMenuOf(1).IsOpen());
  EXPECT_TRUE(entries[1]->CheckState(kSelected));
  EXPECT_FALSE(Tick(1)) << "the timer fires once";
}

TEST_F(MenuHoverTest, MovingToAnotherEntryFirstStartsTheTimeAgain) {
  PointAt(*entries[1]);
  ASSERT_TRUE(Tick(0.25f));
  PointAt(*entries[2]);
  // Half a second has passed in all, but only 0.25 since the pointer changed entries; 0.125 more
  // completes the wait for the second one.
  ASSERT_TRUE(Tick(0.25f));
  EXPECT_FALSE(SubMenuOf(1).IsOpen());
  EXPECT_FALSE(SubMenuOf(2).IsOpen());
  ASSERT_TRUE(Tick(0.125f));
  EXPECT_FALSE(SubMenuOf(1).IsOpen());
  EXPECT_TRUE(SubMenuOf(2).IsOpen());
}

TEST_F(MenuHoverTest, LeavingTheEntryBeforeTheTimerFiresOpensNothing) {
  PointAt(*entries[1]);
  ASSERT_TRUE(Tick(0.25f));
  PointAt(*owner);
  // The timer is not stopped when the pointer leaves. It runs to 0.375, finds the pointer off the
  // entries and is used up.
  ASSERT_TRUE(Tick(0.125f));
  EXPECT_FALSE(SubMenuOf(1).IsOpen());
  EXPECT_FALSE(Tick(1)) << "the timer went all the same";
}

TEST_F(MenuHoverTest, RestingOnAPlainEntryClosesTheOpenSubMenu) {
  // Opened by a direct call, so the hover timer starts only with the pointer's move to the plain
  // entry.
  ASSERT_TRUE(menu->OpenSubMenu(*entries[2]));
  PointAt(*entries[0]);
  ASSERT_TRUE(Tick(0.25f));
  EXPECT_TRUE(SubMenuOf(2).IsOpen());
  ASSERT_TRUE(Tick(0.125f));
  EXPECT_FALSE(SubMenuOf(2).IsOpen());
  EXPECT_FALSE(entries[2]->CheckState(kSelected));
  EXPECT_TRUE(menu->IsOpen());
}

TEST_F(MenuHoverTest, AnEntryOfTheSubMenuRestartsTheRootsTimer) {
  ASSERT_TRUE(menu->OpenSubMenu(*entries[1]));
  PointAt(*entries[2]);
  ASSERT_TRUE(Tick(0.25f));
  PointAt(*SubMenuOf(1).GetContent().GetLast());
  // Without the restart, 0.25 + 0.25 would have passed the hover time and opened the other
  // submenu.
  ASSERT_TRUE(Tick(0.25f));
  EXPECT_TRUE(SubMenuOf(1).IsOpen()) << "Other's wait was cut short";
  EXPECT_FALSE(SubMenuOf(2).IsOpen());
  EXPECT_EQ(Setter<Detail::Timer>::Get(SubMenuOf(1), Key32()), nullptr) << "kept by the root alone";
}

TEST_F(MenuHoverTest, ClosingOrClearingTheMenuStopsItsHoverTimer) {
  PointAt(*entries[1]);
  menu->Detach();
  EXPECT_FALSE(Tick(1));
  // Opened again to check Clear on its own, with a new timer started by a move to another entry.
  ASSERT_TRUE(Open({20, 20}));
  PointAt(*entries[2]);
  menu->Clear();
  EXPECT_FALSE(Tick(1));
}

/// What the popup leaves on the object it drags: the payload's type and a
/// pointer at the open menu.
void MarkDragOf(Object& dragged, Object& menu) {
  using MenuPointer = ObjectOf<Object*>;
  using DragData = ObjectOf<Tuple<Key32, Reference<Vantor::Object>>>;
  // The menu's address is wrapped in an object of its own, and the key of that object's type is
  // stored beside it, so a reader can tell what the payload is before using it.
  Reference<Vantor::Object> pointer(new (Vantor::Heap{}) MenuPointer(&menu));
  Reference<Vantor::Object> data(new (Vantor::Heap{}) DragData(
      Tuple<Key32, Reference<Vantor::Object>>(Key32(RunTimeTypeIndex<MenuPointer>::value), pointer)));
  dragged.OnStoreObject(Address::Of<DragData>(Key32()), data);
}

/// A drag of a popup over a menu of three entries at (20, 20): the pointer is
/// moved there by xdotool, the drag messages are emitted by the test.
class MenuDragTest : public MenuNavigationTest {
 protected:
  void SetUp() override {
    MenuNavigationTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    popup = new (Vantor::Heap{}) Object();
    popup->SetParent(*owner);
    // In the window the entries cover y 20 to 40, 40 to 44 for the separator and 44 to 64, all at
    // x 20 to 120.
    Build({L"One", L"-", L"Three"});
    ASSERT_TRUE(Open({20, 20}));
  }
  bool MoveTo(int x, int y) {
    const std::string id = std::to_string(GetXWindow(*mPlatform));
    if (!XDoTool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)})) return false;
    // The drag messages carry no position, so the window's own mouse position has to be up to date
    // before one is emitted.
    return RunUntil([&] { return mWindow->GetMousePosition() == (Point{static_cast<float>(x), static_cast<float>(y)}); });
  }
  bool Drag(Key32 id, Object& over) {
    Event msg(id);
    Setter<Object>::Set(msg, Property::kDragSource, *popup);
    // Emit returns the object that took the message; true means that it was the menu and not
    // something further up.
    return &over.Emit(msg) == menu.Get();
  }

  Object* popup = nullptr;
};

TEST_F(MenuDragTest, ADragOfItsPopupShowsHoverOnTheEntryUnderThePointerAlone) {
  MarkDragOf(*popup, *menu);
  // A hover left over from before, which the drag has to take away from this entry.
  entries[0]->SetState(kHoverState);
  // The sum is the menu's top, the first entry, the separator and half of the third entry: 54.
  ASSERT_TRUE(MoveTo(60, 20 + 20 + 4 + 10));
  EXPECT_TRUE(Drag(MsgID::kDragOver, *entries[2]));
  EXPECT_TRUE(entries[2]->CheckState(kHover));
  EXPECT_FALSE(entries[0]->CheckState(kHover));
}

TEST_F(MenuDragTest, ADragOverTheSeparatorMarksItAndOutsideTheEntriesNothingIsTaken) {
  MarkDragOf(*popup, *menu);
  ASSERT_TRUE(MoveTo(60, 20 + 20 + 2));
  EXPECT_TRUE(Drag(MsgID::kDragOver, *entries[1]));
  EXPECT_TRUE(entries[1]->CheckState(kHover));
  ASSERT_TRUE(MoveTo(200, 150));
  // (200, 150) is beyond the menu's right edge at 120 and its bottom at 64.
  EXPECT_FALSE(Drag(MsgID::kDragOver, *menu));
  EXPECT_FALSE(entries[1]->CheckState(kHover)) << "cleared all the same";
}

TEST_F(MenuDragTest, AnotherDragIsLeftToTheViewPort) {
  Object& other = *new (Vantor::Heap{}) Object();
  other.SetParent(*owner);
  // The payload names another object, so this is not a drag of this menu's popup, although the
  // source is the same.
  MarkDragOf(*popup, other);
  entries[2]->SetState(kHoverState);
  ASSERT_TRUE(MoveTo(60, 30));
  EXPECT_FALSE(Drag(MsgID::kDragOver, *entries[0]));
  EXPECT_TRUE(entries[2]->CheckState(kHover)) << "the menu cleared nothing";
}

TEST_F(MenuDragTest, ADropOnAnEntryChoosesItAndOnTheSeparatorNothing) {
  // The popup is not marked here: a drop is taken by the menu without the payload that the hover
  // tests set.
  ASSERT_TRUE(MoveTo(60, 20 + 20 + 2));
  EXPECT_TRUE(Drag(MsgID::kDragDrop, *entries[1]));
  EXPECT_EQ(log, "");
  ASSERT_TRUE(MoveTo(60, 20 + 20 + 4 + 10));
  EXPECT_TRUE(Drag(MsgID::kDragDrop, *entries[2]));
  // The separator counts, so the third entry is reported as 2.
  EXPECT_EQ(log, "select 2 ");
  ASSERT_TRUE(RunUntil([&] { return !menu->IsOpen(); }));
}

}  // namespace
}  // namespace Vantor::GLX
