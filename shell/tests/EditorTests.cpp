/*
 * Opens and closes the editors of plugin instances on standalone hosts and checks what that does
 * to the GUI library, the pool, the stored state and the IDE. A test starts a host, prepares
 * settings or a stored record, opens the editor by the host's index, and reads the outcome from
 * counters and singletons that the whole process shares. Hosts stay until the test ends, so in
 * loops that start one per row the row number is also the host's index, while Editor() counts open
 * windows only. A rebuild asked for while an editor is open waits for the next Tick().
 */
#include "framework/core/Conversions.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/tree/Window.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/Console.h"
#include "framework/system/Platform.h"
#include "framework/system/Quit.h"
#include "framework/system/Services.h"
#include "shell/tests/EditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ORV {
namespace {

using namespace Vantor;
using Testing::WindowStateRecord;

using EditorTest = Testing::EditorTest;

bool ConsoleExists() { return Vantor::Detail::The<IDE::Console>::IsAwake(); }

/// Whether line is "Create UI", a space and a number with three decimals.
bool IsOpeningTime(const std::string& line) {
  // For example, "Create UI 12.345" leaves "12.345": the point is at 2, "12" and "345" are digits,
  // and 6 - 2 - 1 gives three decimals.
  const std::string prefix = "Create UI ";
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string number = line.substr(prefix.size());
  const std::size_t point = number.find('.');
  // An empty text has to be refused separately, since all_of is true for an empty range and ".500"
  // would pass.
  const auto digits = [](const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // The test for npos has to come first: without a point, npos + 1 wraps to 0, so "123" would
  // count three decimals and pass as both whole and fraction.
  return point != std::string::npos && digits(number.substr(0, point)) && number.size() - point - 1 == 3 &&
         digits(number.substr(point + 1));
}

TEST_F(EditorTest, AnInstanceWithoutAnEditorAnswersTheNullWindowAndStartsNoGUI) {
  Testing::TestInstance& instance = StartHost({300, 200}, {}, false);
  EXPECT_EQ(instance.OnOpenEditor().Get(), Vantor::Detail::NullOf<System::Window>());
  EXPECT_FALSE(GUIExists());
  EXPECT_EQ(instance.viewsMade, 0u);
  EXPECT_EQ(Window::st_editors, 0u);
}

TEST_F(EditorTest, OpeningAndClosingAgainAndAgainReturnsTheCountAndTheTick) {
  StartHost();
  EXPECT_FALSE(TickRefreshesInGraphicsAccess());
  // A count or a library left over from one round would fail the next.
  for (int round = 0; round < 3; ++round) {
    OpenEditor();
    EXPECT_EQ(Window::st_editors, 1u);
    EXPECT_TRUE(GUIExists());
    EXPECT_TRUE(TickRefreshesInGraphicsAccess()) << round;
    CloseEditor();
    EXPECT_EQ(Window::st_editors, 0u);
    EXPECT_FALSE(GUIExists()) << "the last editor takes the GUI library along";
    EXPECT_FALSE(TickRefreshesInGraphicsAccess()) << round;
  }
}

TEST_F(EditorTest, TwoInstancesShareTheGUIAndOnlyTheSecondCloseLetsItGo) {
  StartHost();
  StartHost();
  OpenEditor(0);
  OpenEditor(1);
  EXPECT_EQ(Window::st_editors, 2u);
  CloseEditor(0);
  EXPECT_EQ(Window::st_editors, 1u);
  EXPECT_TRUE(GUIExists());
  EXPECT_TRUE(TickRefreshesInGraphicsAccess());
  CloseEditor(1);
  EXPECT_EQ(Window::st_editors, 0u);
  EXPECT_FALSE(GUIExists());
  EXPECT_FALSE(TickRefreshesInGraphicsAccess());
}

/// A pooled resource that says whether it went inside a graphics access.
class Resource final : public Vantor::Object {
 public:
  // The int has to outlive the resource, whose destructor writes 0 or 1 into it. A -1 set
  // beforehand therefore means not yet destroyed.
  explicit Resource(int& freedInAccess) : mFreedInAccess(freedInAccess) {}
  ~Resource() override { mFreedInAccess = GLX::Core::Context::st_count > 0; }

 private:
  int& mFreedInAccess;
};

TEST_F(EditorTest, ClosingAnEditorFreesWhatOnlyThePoolHoldsWhileGraphicsCanGo) {
  StartHost();
  StartHost();
  OpenEditor(0);
  OpenEditor(1);
  File::ResourcePool& pool = global->GetResourcePool();
  // Static: the pool may free them after the test when the close does not.
  static int keptFreed;
  static int unusedFreed;
  keptFreed = unusedFreed = -1;
  // This reference holds the first resource beside the pool, while the second has no owner but the
  // pool.
  const Reference<Resource> kept(new (Heap{}) Resource(keptFreed));
  pool.InsertToken(L"kept", 0, 1, *kept);
  pool.InsertToken(L"unused", 0, 1, *new (Heap{}) Resource(unusedFreed));
  CloseEditor(0);
  ASSERT_TRUE(GUIExists()) << "the GUI library's own end frees nothing here";
  EXPECT_EQ(unusedFreed, 1) << "freed, inside a graphics access";
  EXPECT_EQ(keptFreed, -1);
  const File::FileSystem::Lock lock(pool.GetFileSystem());
  EXPECT_NE(pool.Query(lock, 1, L"kept"), nullptr);
  EXPECT_EQ(pool.Query(lock, 1, L"unused"), nullptr);
}

TEST_F(EditorTest, AnEditorThatDidNotOpenClosesNothing) {
  Testing::TestInstance& open = StartHost();
  Testing::TestInstance& closed = StartHost();
  OpenEditor(0);
  // Goes to the instance directly, with no editor opened on it. Were the count lowered for this
  // call too, it would fall from 1 to 0 while the other editor is still open.
  closed.OnCloseEditor();
  EXPECT_EQ(Window::st_editors, 1u) << "the open editor still counts";
  EXPECT_TRUE(GUIExists());
  open.OnCloseEditor();
  EXPECT_EQ(Window::st_editors, 0u);
}

TEST_F(EditorTest, TheViewIsMadeStillAndTheWindowAnimatesOnlyAsTheSettingAllows) {
  struct Case {
    const char* setting;  // nullptr: absent
    bool before;
    bool whileOpen;
  };
  // In these rows the window animates only if animation was on before and the setting is not 0.
  // The last row shows that an absent setting permits animation without turning it on.
  const Case cases[] = {{nullptr, true, true}, {"\x01", true, true}, {"\x00", true, false}, {nullptr, false, false}};
  for (const Case& test : cases) {
    Testing::TestInstance& instance = StartHost();
    // The length 1 is given by hand, since "\x00" read as a C string would be empty rather than
    // one zero byte.
    if (test.setting)
      BytesSetter::Set(global->GetSettings(), kAnimations, Array<unsigned char>(Testing::View({test.setting, 1})));
    else
      RemoveSetting(global->GetSettings(), kAnimations);
    const GLX::AnimationScope before(test.before);
    bool madeStill = false;
    // The wrapper below refers to this copy and to madeStill, which both end with the round, so
    // the editor has to open and close within it.
    const auto makeView = instance.makeView;
    instance.makeView = [&] {
      madeStill = !GLX::AnimationScope::st_enabled;
      return makeView();
    };
    OpenEditor(static_cast<unsigned int>(&test - cases));
    EXPECT_TRUE(madeStill);
    EXPECT_EQ(GLX::AnimationScope::st_enabled, test.whileOpen) << (&test - cases);
    CloseEditor(static_cast<unsigned int>(&test - cases));
    EXPECT_EQ(GLX::AnimationScope::st_enabled, test.before) << "the window puts back what it found";
  }
}

TEST_F(EditorTest, RelativeMouseChoosesIncrementalMouseAndIsOnWhenAbsent) {
  struct Case {
    const char* setting;  // nullptr: absent
    bool incremental;
  };
  // The rows share one host, so each opening has to read the setting anew. With the 0 row first,
  // the absent row has to turn the mode on again; a window that left the mode alone would still
  // show false.
  const Case cases[] = {{"\x00", false}, {nullptr, true}, {"\x01", true}};
  StartHost();
  for (const Case& test : cases) {
    if (test.setting)
      BytesSetter::Set(global->GetSettings(), kRelativeMouse, Array<unsigned char>(Testing::View({test.setting, 1})));
    else
      RemoveSetting(global->GetSettings(), kRelativeMouse);
    OpenEditor();
    EXPECT_EQ(GLX::Core::Window::IncrementalMouseEnabled(), test.incremental) << (test.setting ? "set" : "absent");
    CloseEditor();
  }
}

TEST_F(EditorTest, TheOpeningIsLoggedWithItsMillisecondsToThreeDecimals) {
  StartHost();
  OpenEditor();
  const std::vector<std::string> logged = Logged("GLX");
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(), IsOpeningTime), 1) << ::testing::PrintToString(logged);
}

TEST_F(EditorTest, AFreshEditorOpensWindowedAtTheDefaultPlaceWithItsViewsSize) {
  Testing::TestInstance& instance = StartHost();
  OpenEditor();
  const GLX::Rect rect = Editor().GetRect();
  EXPECT_EQ(rect, (GLX::Rect{128, 64, 300, 200}));
  EXPECT_EQ(Editor().GetDisplayMode(), System::kWindowNormal);
  CloseEditor();
  // The record is read after the close. Its leading 1 goes with a windowed editor; the next test
  // stores 2 for full screen.
  EXPECT_EQ(StoredState(instance), (WindowStateRecord{1, 128, 64, 300, 200}));
}

TEST_F(EditorTest, OnlyTheResizableStandaloneWindowTakesTheStoredSizeAndFullScreen) {
  struct Case {
    unsigned char application;
    bool resizeX;
    WindowStateRecord stored;
  };
  // Each row stores this one record, and what is read back after closing tells what the window
  // made of it. Only the resizable standalone window keeps 2 and 500 by 400; the others keep the
  // place 10, 20 but end up windowed at the view's 300 by 200.
  const WindowStateRecord full{2, 10, 20, 500, 400};
  const Case cases[] = {
      {System::kApplicationStandalone, true, full},
      {System::kApplicationStandalone, false, {1, 10, 20, 300, 200}},
      {System::kApplicationVST, true, {1, 10, 20, 300, 200}},
      {System::kApplicationAudioUnit, false, {1, 10, 20, 300, 200}},
  };
  for (const Case& test : cases) {
    const unsigned int index = static_cast<unsigned int>(&test - cases);
    const Testing::PlayedAs played(test.application);
    Testing::TestInstance& instance = StartHost({300, 200}, {{GLX::kResizeX, test.resizeX}});
    StoreState(instance, Testing::Encode(full));
    OpenEditor(index);
    CloseEditor(index);
    EXPECT_EQ(StoredState(instance), test.stored) << index;
  }
}

TEST_F(EditorTest, ADamagedStateRecordIsNotUsed) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  const std::string sound = Testing::Encode({1, 10, 20, 500, 400});
  // One record is cut to 16 bytes, one has a NaN place and one an infinite width. A bad field
  // discards the whole record: in the last row the good place 10, 20 is dropped too, and the
  // window opens at 128, 64.
  const std::string records[] = {
      sound.substr(0, 16),
      Testing::Encode({1, nan, 20, 500, 400}),
      Testing::Encode({1, 10, 20, infinity, 400}),
  };
  for (const std::string& record : records) {
    const unsigned int index = static_cast<unsigned int>(&record - records);
    Testing::TestInstance& instance = StartHost({300, 200}, {{GLX::kResizeX, true}});
    StoreState(instance, record);
    OpenEditor(index);
    EXPECT_EQ(Editor().GetRect(), (GLX::Rect{128, 64, 300, 200})) << index;
    CloseEditor(index);
  }
}

// A stored size below the view's used to open a window that cut the view.
TEST_F(EditorTest, AStoredSizeBelowTheViewsIsRefusedSideBySide) {
  // Each side is raised on its own to at least the view's, and the place is kept: 500 by 100
  // against a view of 300 by 200 opens as 500 by 200.
  const struct {
    WindowStateRecord stored;
    GLX::Rect opened;
  } cases[] = {
      {{1, 10, 20, 1, 1}, {10, 20, 300, 200}},
      {{1, 10, 20, 500, 100}, {10, 20, 500, 200}},
      {{1, 10, 20, 299, 400}, {10, 20, 300, 400}},
      {{1, 10, 20, 500, 400}, {10, 20, 500, 400}},
  };
  for (const auto& test : cases) {
    const unsigned int index = static_cast<unsigned int>(&test - cases);
    Testing::TestInstance& instance = StartHost({300, 200}, {{GLX::kResizeX, true}});
    StoreState(instance, Testing::Encode(test.stored));
    OpenEditor(index);
    // Index 0 is right in each round, because the windows of the earlier rounds are closed by now.
    EXPECT_EQ(Editor().GetRect(), test.opened) << index;
    CloseEditor(index);
  }
}

TEST_F(EditorTest, AStoredModeOtherThanFullScreenOpensWindowed) {
  Testing::TestInstance& instance = StartHost({300, 200}, {{GLX::kResizeX, true}});
  // Unlike a damaged record, this one still supplies place and size; only its mode 0 is replaced,
  // by 1.
  StoreState(instance, Testing::Encode({0, 10, 20, 500, 400}));
  OpenEditor();
  EXPECT_EQ(Editor().GetDisplayMode(), System::kWindowNormal);
  CloseEditor();
  EXPECT_EQ(StoredState(instance), (WindowStateRecord{1, 10, 20, 500, 400}));
}

TEST_F(EditorTest, TheNullViewOpensAnEmptyEditorAndStaysNobodysContent) {
  Testing::TestInstance& instance = StartHost();
  instance.makeView = nullptr;
  OpenEditor();
  // The null object is shared, so a window that adopted it as real content would leave it with a
  // window and a parent that its other users would see.
  GLX::Object& null = *Vantor::Detail::NullInstance<GLX::Object>::instance;
  EXPECT_EQ(&Editor().GetContent(), &null);
  EXPECT_FALSE(null.HasWindow());
  EXPECT_EQ(&null.GetParent(), &null);
  EXPECT_EQ(Window::st_editors, 1u);
  CloseEditor();
}

TEST_F(EditorTest, ClosingTheWindowQuitsTheApplication) {
  // The quit hook takes a lambda without captures, so the count has to be static, and it is reset
  // in case the test runs again in the same process.
  static unsigned int quits = 0;
  quits = 0;
  const System::QuitFunction saved = System::gQuitFunction.exchange([]() noexcept { ++quits; });
  StartHost();
  OpenEditor();
  Editor().OnRequestClose();
  System::gQuitFunction = saved;
  EXPECT_EQ(quits, 1u);
  EXPECT_EQ(Window::st_editors, 1u) << "the window itself stays until the application ends";
}

// The IDE.

/// Files in the IDE client: a style sheet and another object.
void AddFiles(IDE::Client& client) {
  client.AddFile(WStringView(L"a.txt"), *new (Heap{}) GLX::StyleSheet());
  client.AddFile(WStringView(L"b.dat"), *new (Heap{}) ObjectOf<int>(7));
}

/// Each file of client: path, then "sheet", "null" or "other".
std::vector<std::string> Files(const IDE::Client& client) {
  // Each file adds two entries, so a test can compare the whole list at once. Paths that
  // IsListedSheet() accepts are left out.
  std::vector<std::string> files;
  client.EnumerateFiles([&files](const WString& path, const Object& object) {
    if (Testing::IsListedSheet(path.GetView())) return;
    const CString narrow = ToCString(path.GetView());
    files.emplace_back(narrow.GetData(), narrow.GetSize());
    // A file whose object was let go keeps its path and shows the shared null object, which is
    // recognised by its address.
    files.push_back(object.IsA<GLX::StyleSheet>() ? "sheet" : &object == &Vantor::Detail::gNullObject ? "null" : "other");
  });
  return files;
}

TEST_F(EditorTest, WithTheIDEOnTheConsoleOpensUnlessTheViewSaysNo) {
  struct Case {
    const char* name;
    Testing::EditorTest::Flags flags;
    bool console;
  };
  const Case cases[] = {{"absent", {}, true}, {"true", {{Key32("Console"), true}}, true},
                        {"false", {{Key32("Console"), false}}, false}};
  for (const Case& test : cases) {
    const unsigned int index = static_cast<unsigned int>(&test - cases);
    StartHost({300, 200}, test.flags);
    // The IDE goes on before the opening and off after the close; switched off with an editor
    // open, it would ask for a rebuild at the next tick.
    global->EnableIDE(true);
    OpenEditor(index);
    EXPECT_EQ(ConsoleExists(), test.console) << test.name;
    CloseEditor(index);
    EXPECT_FALSE(ConsoleExists()) << "it lives as long as its editor";
    global->EnableIDE(false);
  }
}

TEST_F(EditorTest, SwitchingTheIDEOffWithAnEditorOpenRebuildsItOnceAtTheNextTick) {
  Testing::TestInstance& instance = StartHost();
  global->EnableIDE(true);
  OpenEditor();
  ASSERT_TRUE(ConsoleExists());
  const Reference<IDE::Client> client(&global->GetIDEClient());
  AddFiles(*client);

  // The style sheets go within this call, but the rebuild waits: viewsMade stays 1, becomes 2 at
  // the first tick and is still 2 after the second.
  global->EnableIDE(false);
  EXPECT_EQ(Files(*client), (std::vector<std::string>{"a.txt", "null", "b.dat", "other"}))
      << "the style sheets are let go, the other files stay";
  EXPECT_EQ(instance.viewsMade, 1u) << "nothing before the tick";
  Tick();
  EXPECT_EQ(instance.viewsMade, 2u);
  EXPECT_FALSE(ConsoleExists()) << "reopened without the IDE";
  EXPECT_EQ(Window::st_editors, 1u);
  Tick();
  EXPECT_EQ(instance.viewsMade, 2u) << "once";
}

TEST_F(EditorTest, ClosingTheConsoleSwitchesTheIDEOffAndTheEditorReopensWithoutIt) {
  Testing::TestInstance& instance = StartHost();
  global->EnableIDE(true);
  OpenEditor();
  ASSERT_TRUE(ConsoleExists());
  // The ASSERT above has to hold before this pointer is followed. Neither console nor rect may be
  // used after the Tick() below, which ends the console.
  IDE::Console& console = *IDE::Console::GetRunning();
  EXPECT_EQ(console.GetWindow().GetDisplayMode(), System::kWindowNormal) << "shown beside the editor";
  const System::Rect<int> screen = System::GetScreen(0);
  const GLX::Rect& rect = console.GetWindow().GetRect();
  // On a screen from 0 to 1920, for example, the window of width 448 starts at 1472.
  EXPECT_EQ(rect.x + rect.width, static_cast<float>(screen.x + screen.width)) << "at the screen's right edge";
  EXPECT_EQ(rect.width, 448.0f);

  console.GetWindow().OnClose();
  EXPECT_FALSE(global->IsIDEEnabled()) << "the user closed it";
  Tick();
  EXPECT_EQ(instance.viewsMade, 2u) << "the editor is made again";
  EXPECT_FALSE(ConsoleExists()) << "without the console";
  EXPECT_EQ(Window::st_editors, 1u);
}

TEST_F(EditorTest, ClosingAnEditorLetsTheIDEsStyleSheetsGo) {
  StartHost();
  global->EnableIDE(true);
  OpenEditor();
  AddFiles(global->GetIDEClient());
  // The IDE stays on here, so it is the close alone that lets the style sheet go.
  CloseEditor();
  EXPECT_EQ(Files(global->GetIDEClient()), (std::vector<std::string>{"a.txt", "null", "b.dat", "other"}));
  global->EnableIDE(false);
}

TEST_F(EditorTest, AGraphicsConfigurationRebuildsTheOpenEditorOnlyWhenAskedTo) {
  struct Case {
    bool open;
    bool restart;
    unsigned int rebuilt;
  };
  const Case cases[] = {{true, false, 0}, {true, true, 1}, {false, true, 0}};
  Testing::TestInstance& instance = StartHost();
  for (const Case& test : cases) {
    // The row number doubles as the value, so each row hands over a different configuration: 0, 1,
    // 2.
    const unsigned int value = static_cast<unsigned int>(&test - cases);
    if (test.open) OpenEditor();
    // Read after OpenEditor(), which makes a view itself, so that the difference counts rebuilds
    // only.
    const unsigned int made = instance.viewsMade;
    Library::GraphicsConfiguration options;
    options.Insert(Key32(1u), value);
    global->SetGraphicsConfiguration(options, test.restart);
    Tick();
    EXPECT_EQ(instance.viewsMade - made, test.rebuilt) << test.open << test.restart;
    EXPECT_EQ(*global->GetGraphicsConfiguration().SearchValue(Key32(1u), nullptr), value) << "stored";
    if (test.open) CloseEditor();
  }
}

}  // namespace
}  // namespace ORV
