#include "framework/ide/Console.h"

#include "framework/core/ObjectOf.h"
#include "framework/core/Singleton.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/ide/client/Client.h"
#include "framework/system/linux/App.h"

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/system/Services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace Vantor::IDE {
namespace {

/// A page that keeps its tab's style in its own bag.
Reference<GLX::Object> MakeStyledPage(Data::Dynamic&, const GLX::StyleSheet&) {
  Reference<GLX::Object> page(new (Heap{}) GLX::Object());
  Reference<GLX::Style> own(new (Heap{}) GLX::Style(1.0f, Key32("OwnTab")));
  Data::Detail::Setter<GLX::Style>::Set(*page, Key32(), *own);
  return page;
}
const Detail::ConsolePanelCtr gStyled(WStringView(L"StyledPanel"), &MakeStyledPage, 6);

/// The IDE switched on, and the GUI library the console's windows need.
class ConsoleTest : public GLX::Testing::LibraryTest {
 protected:
  void SetUp() override { mApp.Retain(); }
  void TearDown() override {
    mClient = Reference<Client>();
    mGui = nullptr;
    mApp.Release();
  }

  static bool ConsoleExists() { return Vantor::Detail::The<Console>::IsAwake(); }

  System::Linux::App& mApp = System::Linux::App::Aquire();
  Reference<GLX::Library, false> mGui{&Aquire()};
  Data::Dynamic mSettings;
  Reference<Client> mClient{Client::Create(Global::Enable(mSettings, *mPool, WStringView()), WStringView())};
  Reference<Vantor::Object> mOwner{new (Heap{}) ObjectOf<int>(1)};
};

TEST_F(ConsoleTest, LaterCallsGetTheFirstConsoleAndTheirArgumentsAreNotUsed) {
  std::vector<std::string> closed;
  Data::Dynamic otherSettings;
  Reference<Vantor::Object> otherOwner(new (Heap{}) ObjectOf<int>(2));
  Reference<Console, false> console(&AquireDebugConsole(mSettings, *mOwner, [&] { closed.push_back("first"); }));
  EXPECT_EQ(&AquireDebugConsole(otherSettings, *otherOwner, [&] { closed.push_back("second"); }), console.Get());
  EXPECT_EQ(&console->GetSettings(), &mSettings);
  EXPECT_EQ(&console->GetOwner(), mOwner.Get());
  console->OnClose();
  EXPECT_EQ(closed, (std::vector<std::string>{"first"}));
}

TEST_F(ConsoleTest, TheConsoleHoldsTheIDEAndItsOwnerUntilItsLastReferenceGoes) {
  const unsigned int owners = mOwner->GetRetainCount();
  Reference<Console, false> console(&AquireDebugConsole(mSettings, *mOwner, [] {}));
  EXPECT_EQ(mOwner->GetRetainCount(), owners + 2) << "the console and its window";
  mClient = Reference<Client>();
  EXPECT_TRUE(Global::IsEnabled()) << "the console keeps the IDE on";
  console = nullptr;
  EXPECT_FALSE(ConsoleExists());
  EXPECT_FALSE(Global::IsEnabled());
  EXPECT_EQ(mOwner->GetRetainCount(), owners);
}

TEST_F(ConsoleTest, AConsoleAfterTheLastOneIsBuiltAnewWithItsOwnCallback) {
  std::vector<std::string> closed;
  Reference<Console, false> console(&AquireDebugConsole(mSettings, *mOwner, [&] { closed.push_back("first"); }));
  console = nullptr;
  console = &AquireDebugConsole(mSettings, *mOwner, [&] { closed.push_back("second"); });
  console->OnClose();
  EXPECT_EQ(closed, (std::vector<std::string>{"second"}));
}

TEST_F(ConsoleTest, TheConsoleIsBuiltInsideAGraphicsAccess) {
  renderer.events.clear();
  Reference<Console, false> console(&AquireDebugConsole(mSettings, *mOwner, [] {}));
  EXPECT_EQ(renderer.events, (std::vector<std::string>{"BeginAccess", "EndAccess"}));
}

using Bytes = ObjectOf<Array<unsigned char>>;
using BytesSetter = Data::Detail::Setter<Array<unsigned char>>;

/// The 24 bytes of the console's state entry.
struct StoredState {
  float rect[4];
  unsigned int selected;
  unsigned int undocked;
};

class ConsoleWindowTest : public ConsoleTest {
 protected:
  Reference<Console, false> Open() {
    return Reference<Console, false>(&AquireDebugConsole(mSettings, *mOwner, [] {}));
  }
  bool Stored(StoredState& state) {
    const Bytes* stored = BytesSetter::Find(mSettings, BytesSetter::AddressOf(Key32("IDE/Console")));
    if (!stored || stored->GetValue().GetSize() != sizeof state) return false;
    std::memcpy(&state, stored->GetValue().GetData(), sizeof state);
    return true;
  }
  void Store(const void* bytes, unsigned int size) {
    BytesSetter::Set(
        mSettings, Key32("IDE/Console"),
        Array<unsigned char>(ArrayViewOfType<const unsigned char>(static_cast<const unsigned char*>(bytes), size)));
  }
  static std::vector<GLX::Object*> Pages() {
    std::vector<GLX::Object*> pages;
    Detail::EnumuratePanels([&](GLX::Object& page) { pages.push_back(&page); });
    return pages;
  }
  /// The default rectangle on screen 0: 448 wide at its right edge, 96 shorter, centred.
  static GLX::Rect DefaultRect() {
    const System::Rect<int> screen = System::GetScreen(0);
    return {static_cast<float>(screen.x + screen.width) - 448.0f, 48.0f, 448.0f,
            static_cast<float>(screen.height) - 96.0f};
  }
};

TEST_F(ConsoleWindowTest, OneTabPerPanelInTabOrderEnumeratedWhileTheConsoleLives) {
  EXPECT_TRUE(Pages().empty()) << "no console yet";
  Reference<Console, false> console = Open();
  Console::Delegate& window = console->GetWindow();
  const Array<Detail::ConsolePanel>& panels = window.GetPanels();
  ASSERT_FALSE(panels.Empty());
  EXPECT_EQ(window.GetTabs().GetTabCount(), panels.GetSize());
  std::vector<GLX::Object*> expected;
  for (const Detail::ConsolePanel& panel : panels) expected.push_back(panel.page.Get());
  EXPECT_EQ(Pages(), expected);
  EXPECT_EQ(&window.GetContent(), &window.GetTabs());
  EXPECT_EQ(window.GetTabs().GetPages().GetIndex(), 0u) << "the first tab is shown";
  EXPECT_EQ(window.GetSelected(), panels[0].page->GetID());
  console = nullptr;
  EXPECT_TRUE(Pages().empty());
}

TEST_F(ConsoleWindowTest, ATabTakesTheStyleItsPageKeepsElseTheGroupsTabStyle) {
  Reference<Console, false> console = Open();
  Console::Delegate& window = console->GetWindow();
  const Array<Detail::ConsolePanel>& panels = window.GetPanels();
  std::multiset<std::uint32_t> styled;
  for (unsigned int i = 0; i < panels.GetSize(); ++i) {
    GLX::Style* kept = Data::Detail::Setter<GLX::Style>::Get(*panels[i].page, Key32());
    const GLX::Style& tab = window.GetTabs().GetTab(i).GetBaseStyle();
    if (kept) {
      styled.insert(kept->GetID().GetValue());
      EXPECT_EQ(&tab, kept);
    } else {
      EXPECT_EQ(&tab, &window.GetTabs().GetTabStyle()) << i;
    }
  }
  // The test panel's own style; the IDE's panels keep their tab icons too.
  EXPECT_EQ(styled.count(Key32("OwnTab").GetValue()), 1u);
}

TEST_F(ConsoleWindowTest, WithoutAStateTheConsoleOpensAtTheRightEdgeOfScreenZero) {
  Reference<Console, false> console = Open();
  EXPECT_EQ(console->GetWindow().GetRect(), DefaultRect());
  EXPECT_EQ(console->GetWindow().GetDisplayMode(), System::kWindowNormal);
}

// On a 1280-wide screen the console opened at the right edge under the
// editor, 281 points of it and its tab icons hidden.
TEST(ConsolePlace, BesideTheEditorWhereTheScreenHasRoomElseOverItAtTheRightEdge) {
  const GLX::Rect editor{128, 64, 985, 712};
  struct Case {
    const char* name;
    System::Rect<int> screen;
    GLX::Rect editor;
    GLX::Rect place;
    bool over;
  };
  const Case cases[] = {
      {"1920 wide: right of the editor", {0, 0, 1920, 1080}, editor, {1472, 48, 448, 984}, false},
      {"1600 wide: right of the editor", {0, 0, 1600, 1000}, editor, {1152, 48, 448, 904}, false},
      {"1280 wide: no room on either side", {0, 0, 1280, 800}, editor, {832, 48, 448, 704}, true},
      {"1280 wide, the editor moved right", {0, 0, 1280, 800}, {600, 64, 600, 500}, {0, 48, 448, 704}, false},
      {"touching the right edge's place", {0, 0, 1600, 1000}, {167, 64, 985, 712}, {1152, 48, 448, 904}, false},
      {"one point short of the left's room", {0, 0, 1280, 800}, {447, 64, 600, 500}, {832, 48, 448, 704}, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const GLX::Rect place = Detail::PlaceBeside(test.screen, test.editor);
    EXPECT_EQ(place, test.place);
    EXPECT_EQ(Detail::Overlap(place, test.editor), test.over);
  }
}

TEST_F(ConsoleWindowTest, TheFirstEditorMovesTheConsoleFromItsDefaultPlaceOnce) {
  Reference<Console, false> console = Open();
  System::Window& editor = *Vantor::Detail::NullInstance<System::Window>::instance;
  const System::Rect<int> screen = System::GetScreen(0);
  const GLX::Rect over{static_cast<float>(screen.width) - 600.0f, 64, 500, 400};
  console->GetWindow().ShowBeside(editor, over);
  EXPECT_EQ(console->GetWindow().GetRect(), Detail::PlaceBeside(screen, over));
  const GLX::Rect placed = console->GetWindow().GetRect();
  console->GetWindow().ShowBeside(editor, GLX::Rect{0, 0, 100, 100});
  EXPECT_EQ(console->GetWindow().GetRect(), placed) << "the next editor finds it where it is";

  // Where the user put it, it stays.
  const GLX::Rect moved{40.0f, 60.0f, 500.0f, 600.0f};
  console->GetWindow().SetRect(moved);
  console = nullptr;
  console = Open();
  console->GetWindow().ShowBeside(editor, over);
  EXPECT_EQ(console->GetWindow().GetRect(), moved);
}

TEST_F(ConsoleWindowTest, TheRectangleAndTheSelectedTabAreStoredAndTakenAgain) {
  Reference<Console, false> console = Open();
  const Array<Detail::ConsolePanel>& panels = console->GetWindow().GetPanels();
  ASSERT_GE(panels.GetSize(), 3u);
  const Key32 third = panels[2].page->GetID();
  console->GetWindow().GetTabs().GetPages().SetIndex(2);
  EXPECT_EQ(console->GetWindow().GetSelected(), third) << "Select names the page";
  const GLX::Rect moved{40.0f, 60.0f, 500.0f, 600.0f};
  console->GetWindow().SetRect(moved);
  console = nullptr;

  StoredState state{};
  ASSERT_TRUE(Stored(state));
  EXPECT_EQ((GLX::Rect{state.rect[0], state.rect[1], state.rect[2], state.rect[3]}), moved);
  EXPECT_EQ(state.selected, third.GetValue());
  EXPECT_EQ(state.undocked, 5381u) << "nothing undocked";

  console = Open();
  EXPECT_EQ(console->GetWindow().GetRect(), moved);
  EXPECT_EQ(console->GetWindow().GetTabs().GetPages().GetIndex(), 2u);
  EXPECT_EQ(console->GetWindow().GetSelected(), third);
}

TEST_F(ConsoleWindowTest, AStateCutShortOrNotFiniteGivesTheDefaults) {
  const StoredState nan{{NAN, 10.0f, 400.0f, 500.0f}, Key32("TestUI").GetValue(), 5381u};
  const StoredState infinite{{10.0f, 10.0f, INFINITY, 500.0f}, Key32("TestUI").GetValue(), 5381u};
  const StoredState whole{{10.0f, 20.0f, 400.0f, 500.0f}, Key32("TestUI").GetValue(), 5381u};
  const struct {
    const char* what;
    const void* bytes;
    unsigned int size;
  } cases[] = {{"not a number", &nan, 24}, {"infinite", &infinite, 24}, {"cut short", &whole, 23}};
  for (const auto& test : cases) {
    Store(test.bytes, test.size);
    Reference<Console, false> console = Open();
    EXPECT_EQ(console->GetWindow().GetRect(), DefaultRect()) << test.what;
    EXPECT_EQ(console->GetWindow().GetSelected(), console->GetWindow().GetPanels()[0].page->GetID()) << test.what;
  }
}

TEST_F(ConsoleWindowTest, AStoredKeyOfNoTabSelectsNothing) {
  const StoredState state{{10.0f, 20.0f, 400.0f, 500.0f}, Key32("NoSuchPanel").GetValue(), 5381u};
  Store(&state, sizeof state);
  Reference<Console, false> console = Open();
  EXPECT_EQ(console->GetWindow().GetRect(), (GLX::Rect{10.0f, 20.0f, 400.0f, 500.0f})) << "used unchanged";
  EXPECT_EQ(console->GetWindow().GetSelected(), Key32("NoSuchPanel"));
  EXPECT_NE(console->GetWindow().GetTabs().GetPages().GetIndex(), 0u) << "not even the first tab";
}

class UndockTest : public ConsoleWindowTest {
 protected:
  /// The position of the panel named name among the tabs.
  static unsigned int PositionOf(Console& console, const wchar_t* name) {
    const Array<Detail::ConsolePanel>& panels = console.GetWindow().GetPanels();
    for (unsigned int i = 0; i < panels.GetSize(); ++i)
      if (panels[i].page->GetID() == Key32(WStringView(name))) return i;
    return kNoTab;
  }
  static constexpr unsigned int kNoTab = 0xFFFFFFFFu;
  static bool Hidden(GLX::Object& tab) { return GLX::Detail::IsHidden(tab); }
  bool StoredUndocked(GLX::Rect& rect) {
    const Bytes* stored = BytesSetter::Find(mSettings, BytesSetter::AddressOf(Key32("IDE/Console/Undocked")));
    if (!stored || stored->GetValue().GetSize() != 16) return false;
    float values[4];
    std::memcpy(values, stored->GetValue().GetData(), sizeof values);
    rect = {values[0], values[1], values[2], values[3]};
    return true;
  }
  /// A press on object, the secondary button's when right.
  static void Press(GLX::Object& object, bool right) {
    Reference<GLX::Event> press(new (Heap{}) GLX::Event(GLX::MsgID::kMouseDown));
    if (right) Data::Detail::Setter<bool>::Set(*press, GLX::Property::kRmb, true);
    object.Emit(*press);
  }
  static std::vector<std::wstring> MenuTexts() {
    std::vector<std::wstring> texts;
    if (!GLX::ContextMenu::st_self) return texts;
    GLX::Core::Object::Internal::ForEachChild(GLX::ContextMenu::st_self->GetContent(), [&](GLX::Core::Object& entry) {
      const WString& text = GLX::GetText(static_cast<GLX::Object&>(entry), Key32());
      texts.emplace_back(text.GetData(), text.GetSize());
    });
    return texts;
  }
};

TEST_F(UndockTest, AnUndockedPanelShowsItsPageInAWindowOfItsOwnAndHidesItsTab) {
  Reference<Console, false> console = Open();
  Console::Delegate& window = console->GetWindow();
  const unsigned int ui = PositionOf(*console, L"TestUI");
  ASSERT_NE(ui, kNoTab);
  GLX::Object& page = *window.GetPanels()[ui].page;
  window.SetBackgroundColour({0.25f, 0.5f, 0.75f, 1.0f});
  window.Undock(Key32("TestUI"));

  const Console::UndockedPanel* panel = window.GetUndockedPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(console->GetUndocked(), Key32("TestUI"));
  EXPECT_EQ(&panel->GetPage(), &page);
  EXPECT_EQ(&panel->GetWindow().GetContent(), &page);
  EXPECT_EQ(&panel->GetTab(), &window.GetTabs().GetTab(ui));
  EXPECT_TRUE(Hidden(window.GetTabs().GetTab(ui)));
  EXPECT_TRUE(GLX::GetFlag(page, GLX::kResizeX, false));
  EXPECT_TRUE(GLX::GetFlag(page, GLX::kResizeY, false));
  const GLX::Rect& rect = panel->GetWindow().GetRect();
  EXPECT_EQ(rect.x, 64.0f);
  EXPECT_EQ(rect.y, 64.0f);
  EXPECT_GE(rect.width, page.GetLayoutData().measured_size.width) << "at least the page's natural size";
  EXPECT_GE(rect.height, page.GetLayoutData().measured_size.height);
  const System::Colour& background = panel->GetWindow().GetBackgroundColour();
  EXPECT_EQ((std::vector<float>{background.red, background.green, background.blue, background.alpha}),
            (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}))
      << "the console's";
  EXPECT_EQ(panel->GetWindow().GetDisplayMode(), System::kWindowNormal);
}

TEST_F(UndockTest, UndockingAnotherPanelDocksTheFirstAndItsWindowStoresItsRectangle) {
  Reference<Console, false> console = Open();
  Console::Delegate& window = console->GetWindow();
  const unsigned int ui = PositionOf(*console, L"TestUI");
  // The first tab is shown: its page goes out of the selector and back.
  const unsigned int debug = window.GetTabs().GetPages().GetIndex();
  ASSERT_NE(debug, ui);
  GLX::Object& debugPage = *window.GetPanels()[debug].page;
  window.Undock(debugPage.GetID());
  EXPECT_NE(&debugPage.GetParent(), &window.GetTabs().GetPages());
  const GLX::Rect moved{100.0f, 120.0f, 300.0f, 200.0f};
  window.GetUndockedPanel()->GetWindow().SetRect(moved);

  window.Undock(Key32("TestUI"));
  EXPECT_EQ(&window.GetUndockedPanel()->GetPage(), window.GetPanels()[ui].page.Get());
  EXPECT_EQ(console->GetUndocked(), Key32("TestUI"));
  EXPECT_FALSE(Hidden(window.GetTabs().GetTab(debug))) << "the first is back";
  EXPECT_TRUE(Hidden(window.GetTabs().GetTab(ui)));
  EXPECT_EQ(&debugPage.GetParent(), &window.GetTabs().GetPages()) << "the shown page is in the selector again";
  GLX::Rect stored;
  ASSERT_TRUE(StoredUndocked(stored));
  EXPECT_EQ(stored, moved);
  EXPECT_EQ(window.GetUndockedPanel()->GetWindow().GetRect().x, moved.x) << "the next one opens there";
  EXPECT_EQ(window.GetUndockedPanel()->GetWindow().GetRect().y, moved.y);
}

TEST_F(UndockTest, AKeyOfNoTabUndocksNothing) {
  Reference<Console, false> console = Open();
  console->GetWindow().Undock(Key32("NoSuchPanel"));
  EXPECT_EQ(console->GetWindow().GetUndockedPanel(), nullptr);
  EXPECT_EQ(console->GetUndocked(), Key32());
}

TEST_F(UndockTest, ClosingTheUndockedWindowDocksThePanelAtTheNextFrame) {
  Reference<Console, false> console = Open();
  Console::Delegate& window = console->GetWindow();
  const unsigned int ui = PositionOf(*console, L"TestUI");
  window.Undock(Key32("TestUI"));
  window.GetUndockedPanel()->GetWindow().OnClose();
  EXPECT_EQ(console->GetUndocked(), Key32()) << "docked from the close on";
  EXPECT_NE(window.GetUndockedPanel(), nullptr) << "the window outlives its own close call";
  GLX::Core::Desktop::OnClock(nullptr);
  EXPECT_EQ(window.GetUndockedPanel(), nullptr);
  EXPECT_FALSE(Hidden(window.GetTabs().GetTab(ui)));
  console = nullptr;
  StoredState state{};
  ASSERT_TRUE(Stored(state));
  EXPECT_EQ(state.undocked, 5381u);
}

TEST_F(UndockTest, APanelUndockedBeforeTheFrameAfterAnotherClosedStaysUndocked) {
  Reference<Console, false> console = Open();
  Console::Delegate& window = console->GetWindow();
  window.Undock(Key32("TestUI"));
  window.GetUndockedPanel()->GetWindow().OnClose();
  window.Undock(Key32("TestBuilder"));
  GLX::Core::Desktop::OnClock(nullptr);
  ASSERT_NE(window.GetUndockedPanel(), nullptr);
  EXPECT_EQ(window.GetUndockedPanel()->GetPage().GetID(), Key32("TestBuilder"));
  EXPECT_EQ(console->GetUndocked(), Key32("TestBuilder"));
  EXPECT_FALSE(Hidden(window.GetTabs().GetTab(PositionOf(*console, L"TestUI"))));
}

TEST_F(UndockTest, AConsoleDestroyedWhileAPanelIsUndockedOpensItUndockedWhereItWas) {
  Reference<Console, false> console = Open();
  console->GetWindow().Undock(Key32("TestBuilder"));
  const GLX::Rect moved{200.0f, 150.0f, 320.0f, 240.0f};
  console->GetWindow().GetUndockedPanel()->GetWindow().SetRect(moved);
  console = nullptr;
  StoredState state{};
  ASSERT_TRUE(Stored(state));
  EXPECT_EQ(state.undocked, Key32("TestBuilder").GetValue()) << "stored before the panel went";
  GLX::Rect stored;
  ASSERT_TRUE(StoredUndocked(stored));
  EXPECT_EQ(stored, moved);

  console = Open();
  const Console::UndockedPanel* panel = console->GetWindow().GetUndockedPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetPage().GetID(), Key32("TestBuilder"));
  EXPECT_EQ(panel->GetWindow().GetRect(), moved);
}

TEST_F(UndockTest, AStoredUndockedKeyOfNoTabOpensNoWindow) {
  const StoredState state{{10.0f, 20.0f, 400.0f, 500.0f}, Key32("TestUI").GetValue(), Key32("Gone").GetValue()};
  Store(&state, sizeof state);
  Reference<Console, false> console = Open();
  EXPECT_EQ(console->GetWindow().GetUndockedPanel(), nullptr);
}

TEST_F(UndockTest, TheTabKeyOntoAnUndockedPanelDocksIt) {
  Reference<Console, false> console = Open();
  Console::Delegate& window = console->GetWindow();
  const unsigned int ui = PositionOf(*console, L"TestUI");
  window.Undock(Key32("TestUI"));
  window.GetTabs().GetPages().SetIndex(ui);
  EXPECT_EQ(window.GetUndockedPanel(), nullptr);
  EXPECT_EQ(&window.GetPanels()[ui].page->GetParent(), &window.GetTabs().GetPages());
  EXPECT_EQ(console->GetUndocked(), Key32());
}

TEST_F(UndockTest, ARightPressOnATabOffersUndockAndALeftPressOnlySelects) {
  Reference<Console, false> console = Open();
  Console::Delegate& window = console->GetWindow();
  const unsigned int ui = PositionOf(*console, L"TestUI");
  GLX::CloseContextMenu();
  Press(window.GetTabs().GetTab(ui), false);
  EXPECT_EQ(GLX::ContextMenu::st_self, nullptr);
  EXPECT_EQ(window.GetTabs().GetPages().GetIndex(), ui);

  Press(window.GetTabs().GetTab(0), true);
  ASSERT_NE(GLX::ContextMenu::st_self, nullptr);
  EXPECT_EQ(MenuTexts(), (std::vector<std::wstring>{L"Undock"}));
  EXPECT_EQ(window.GetTabs().GetPages().GetIndex(), ui) << "the right press selects nothing";
  GLX::Object* item = nullptr;
  GLX::Core::Object::Internal::ForEachChild(GLX::ContextMenu::st_self->GetContent(), [&](GLX::Core::Object& entry) {
    item = &static_cast<GLX::Object&>(entry);
  });
  ASSERT_NE(item, nullptr);
  Press(*item, false);
  ASSERT_NE(window.GetUndockedPanel(), nullptr);
  EXPECT_EQ(&window.GetUndockedPanel()->GetPage(), window.GetPanels()[0].page.Get());
  GLX::CloseContextMenu();
}

}  // namespace
}  // namespace Vantor::IDE
