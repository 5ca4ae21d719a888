/*
 * Runs the console against a live X server and judges it from outside, by where its windows are,
 * how they answer to input and which bytes they leave behind. Settings, client and owner stay
 * while a test destroys and reopens the console, so the second Open() meets the state the first
 * one stored. Input and window changes arrive through the server at their own pace, so the steps
 * wait with RunUntil for a condition before going on. UndockByMenu uses fatal assertions, which
 * leave only the helper, so the tests check HasFatalFailure() after it.
 */
#include <gtest/gtest.h>

#include "framework/core/ObjectOf.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/render/tests/CommandOutput.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "framework/ide/Console.h"
#include "framework/ide/client/Client.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

// The console on a 1440 x 900 virtual X server of the test's own: where
// xwininfo finds it, what it stores (read back by python3's struct), and
// undocking played with xdotool's right clicks and the window manager's
// close message.

namespace Vantor::IDE {
namespace {

using Bytes = ObjectOf<Array<unsigned char>>;
using BytesSetter = Data::Detail::Setter<Array<unsigned char>>;

/// A window's place as xwininfo reports it.
struct Geometry {
  // The starting values match what NumberAfter returns for a missing label, so a window that
  // xwininfo could not describe does not compare equal to an expected place.
  int x = -1;
  int y = -1;
  int width = -1;
  int height = -1;
  bool viewable = false;
  // Leaves viewable out on purpose of the comparison: expected values are written with four
  // numbers and a false flag, and still equal a window that is on screen.
  bool operator==(const Geometry& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }
};

// Lets a failed comparison print the two places in readable form.
std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << " x " << g.height << " at " << g.x << ", " << g.y << (g.viewable ? "" : " (not viewable)");
}

// Reads the number after the first occurrence of label, with atoi skipping the blanks between: in
// "Width: 448" the label "Width:" gives 448. A missing label gives -1.
int NumberAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

class ConsoleOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  // The expected places below are worked out from this size, so changing it changes them.
  const char* GetServerScreen() const override { return "1440x900x24"; }

  void SetUp() override {
    GuiWindowTest::SetUp();
    // The base set-up may skip or fail the test, and then there is nothing here to build the
    // console on.
    if (IsSkipped() || HasFatalFailure()) return;
    {
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      File::CreateResourceLocator()->Attach(lock, true);
    }
    mClient = Client::Create(Global::Enable(mSettings, *mPool, WStringView()), WStringView());
  }
  // An open context menu goes first, as it may belong to one of the console's tabs. The console
  // then ends before the client, and the base class closes last.
  void TearDown() override {
    GLX::CloseContextMenu();
    mConsole = nullptr;
    mClient = Reference<Client>();
    GuiWindowTest::TearDown();
  }

  Console& Open() {
    // Reads whatever state mSettings holds, so a second call after the console was dropped acts as
    // a restart. The callback counts closes for the test that needs it.
    mConsole = &AquireDebugConsole(mSettings, *mOwner, [this] { ++closes; });
    EXPECT_TRUE(RunUntil([&] { return GetView(Platform(mConsole->GetWindow())).IsMapped(); }));
    return *mConsole;
  }
  static System::Window& Platform(GLX::Window& window) { return window.GetPlatformWindow(); }
  // xwininfo is a separate process with its own connection, so the server is synchronised first;
  // otherwise it could report a place from before the latest requests.
  Geometry Where(GLX::Window& window) {
    SyncServer();
    const std::string info =
        GLX::Testing::CommandOutput("xwininfo -id " + std::to_string(GetXWindow(Platform(window))));
    return {NumberAfter(info, "Absolute upper-left X:"), NumberAfter(info, "Absolute upper-left Y:"),
            NumberAfter(info, "Width:"), NumberAfter(info, "Height:"),
            info.find("Map State: IsViewable") != std::string::npos};
  }
  /// Moves the pointer onto object of window and clicks button (1 left, 3 right). The
  /// pointer follows the object while a layout pass still moves it.
  bool Click(GLX::Window& window, GLX::Object& object, int button) {
    const std::string id = std::to_string(GetXWindow(Platform(window)));
    // No laid-out object has this box, so the first pass moves the pointer. After that the pointer
    // is moved again only when the object's box has changed, not on each turn of the wait.
    GLX::Rect moved{-1, -1, 0, 0};
    const bool over = RunUntil([&] {
      const GLX::Rect box = GLX::GetAbsRect(object);
      if (!(box == moved)) {
        moved = box;
        EXPECT_TRUE(XDoTool({"mousemove", "--window", id, std::to_string(static_cast<int>(box.x + box.width / 2)),
                             std::to_string(static_cast<int>(box.y + box.height / 2))}));
      }
      // Waits for the desktop itself to report the object under the pointer, because the click
      // that follows goes to whatever lies there.
      return &GLX::Core::desktop->GetMouseOver() == &object;
    });
    return over && XDoTool({"click", std::to_string(button)});
  }
  /// The entries of the open context menu, once it is open.
  std::vector<GLX::Object*> MenuEntries() {
    // Stays empty when no menu opens in time, so callers check the number of entries before they
    // use one.
    std::vector<GLX::Object*> entries;
    if (!RunUntil([] { return GLX::ContextMenu::st_self && GLX::ContextMenu::st_self->IsOpen(); })) return entries;
    GLX::Core::Object::Internal::ForEachChild(GLX::ContextMenu::st_self->GetContent(), [&](GLX::Core::Object& entry) {
      entries.push_back(&static_cast<GLX::Object&>(entry));
    });
    return entries;
  }
  static std::wstring TextOf(const GLX::Object& object) {
    const WString& text = GLX::GetText(object, Key32());
    return std::wstring(text.GetData(), text.GetSize());
  }
  /// Right-clicks the tab at position and chooses "Undock", the menu's only entry.
  void UndockByMenu(unsigned int position) {
    Console::Delegate& window = mConsole->GetWindow();
    ASSERT_TRUE(Click(window, window.GetTabs().GetTab(position), 3));
    const std::vector<GLX::Object*> entries = MenuEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(TextOf(*entries[0]), L"Undock");
    ASSERT_TRUE(Click(window, *entries[0], 1));
    // Mapping alone is not enough: a panel undocked earlier may still be there, so the page is
    // compared too. The window is waited for last because callers measure it next.
    ASSERT_TRUE(RunUntil([&] {
      const Console::UndockedPanel* panel = window.GetUndockedPanel();
      return panel && &panel->GetPage() == window.GetPanels()[position].page.Get() &&
             GetView(Platform(panel->GetWindow())).IsMapped();
    }));
  }
  /// The window manager's close message to window.
  void SendClose(GLX::Window& window) {
    const unsigned long id = GetXWindow(Platform(window));
    // Asks the window to close as a window manager does, so the program's own closing code runs
    // instead of the window being destroyed from outside. Format 32 makes the receiver read the
    // data as longs, where the first one names the protocol.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = id;
    close.xclient.message_type = XInternAtom(mPeer, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(mPeer, "WM_DELETE_WINDOW", False));
    XSendEvent(mPeer, id, False, NoEventMask, &close);
    // Xlib buffers requests, so without the flush the message could stay on this side while the
    // test waits for its effect.
    XFlush(mPeer);
  }
  // Finds a tab by the key of its name and returns 0xFFFFFFFF when no panel has it.
  unsigned int PositionOf(const wchar_t* name) const {
    const Array<Detail::ConsolePanel>& panels = mConsole->GetWindow().GetPanels();
    for (unsigned int i = 0; i < panels.GetSize(); ++i)
      if (panels[i].page->GetID() == Key32(WStringView(name))) return i;
    return 0xFFFFFFFFu;
  }
  /// The stored console state as python3 reads it with struct.unpack('<4fII').
  std::string StoredByPython() {
    const Bytes* stored = BytesSetter::Find(mSettings, BytesSetter::AddressOf(Key32("IDE/Console")));
    if (!stored) return "none";
    char path[] = "/tmp/kerf-console-state-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "no file";
    close(fd);
    // The stream is a temporary that ends with this statement, so its bytes are in the file before
    // python3 opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(stored->GetValue().GetData()), stored->GetValue().GetSize());
    // Four floats and two 32-bit numbers take 24 bytes, and unpack fails for any other length. The
    // star makes print separate the values with blanks.
    const std::string printed = GLX::Testing::CommandOutput(
        std::string(
            "python3 -c \"import struct,sys; print(*struct.unpack('<4fII', open(sys.argv[1],'rb').read()))\" ") +
        path);
    unlink(path);
    return printed;
  }

  Data::Dynamic mSettings;
  Reference<Client> mClient;
  Reference<Vantor::Object> mOwner{new (Heap{}) ObjectOf<int>(1)};
  Reference<Console, false> mConsole;
  int closes = 0;
};

TEST_F(ConsoleOnXServerTest, WithoutAStateTheConsoleIs448WideAtTheRightEdgeWithTheTabsInOrder) {
  Console& console = Open();
  // The left edge is 1440 - 448 = 992. Vertically 48 + 804 = 852, which leaves the same 48 free
  // below as above on a screen 900 high.
  EXPECT_EQ(Where(console.GetWindow()), (Geometry{992, 48, 448, 804}));
  EXPECT_TRUE(Where(console.GetWindow()).viewable);
  // The test's own panels among the IDE's.
  const std::set<std::wstring> own = {L"Debug", L"UI", L"Builder", L"Documentation"};
  std::vector<std::wstring> names;
  // Follows the registration order and looks each page up by address in the console's list to
  // learn its name, so the result shows the order of the enumeration and not of the tabs.
  Detail::EnumuratePanels([&](GLX::Object& page) {
    for (const Detail::ConsolePanel& panel : console.GetWindow().GetPanels()) {
      const std::wstring name(panel.name.GetData(), panel.name.GetSize());
      if (panel.page.Get() == &page && !own.count(name)) names.push_back(name);
    }
  });
  EXPECT_EQ(names, (std::vector<std::wstring>{L"TestDebug", L"TestUI", L"TestBuilder", L"TestDocumentation",
                                              L"TestLater", L"TestEarlier", L"StyledPanel", L"Test\u00dcber"}));
}

TEST_F(ConsoleOnXServerTest, TheLastRectangleAndTabAreStoredAndTheConsoleReopensThere) {
  Console& console = Open();
  const std::string id = std::to_string(GetXWindow(Platform(console.GetWindow())));
  ASSERT_TRUE(XDoTool({"windowsize", id, "500", "600"}));
  ASSERT_TRUE(XDoTool({"windowmove", id, "100", "80"}));
  // The console stores the rectangle it knows itself, so the test waits until the window has heard
  // of both the resize and the move before destroying it.
  ASSERT_TRUE(RunUntil([&] {
    return console.GetWindow().GetRect() == (GLX::Rect{100, 80, 500, 600});
  })) << "the window hears where it went";
  const unsigned int ui = PositionOf(L"TestUI");
  ASSERT_TRUE(Click(console.GetWindow(), console.GetWindow().GetTabs().GetTab(ui), 1));
  ASSERT_TRUE(RunUntil([&] { return console.GetWindow().GetSelected() == Key32("TestUI"); }));
  mConsole = nullptr;
  // The first four numbers are x, y, width and height, followed by the key of the selected tab.
  EXPECT_EQ(StoredByPython(), "100.0 80.0 500.0 600.0 " + std::to_string(Key32("TestUI").GetValue()) + " 5381\n");

  Console& again = Open();
  EXPECT_EQ(Where(again.GetWindow()), (Geometry{100, 80, 500, 600}));
  EXPECT_EQ(again.GetWindow().GetTabs().GetPages().GetIndex(), ui);
}

TEST_F(ConsoleOnXServerTest, ARightClickOffersUndockWhichMapsThePanelsWindowAndHidesItsTab) {
  Console& console = Open();
  const unsigned int ui = PositionOf(L"TestUI");
  const unsigned int builder = PositionOf(L"TestBuilder");
  UndockByMenu(ui);
  if (HasFatalFailure()) return;
  Console::Delegate& window = console.GetWindow();
  EXPECT_TRUE(GLX::Detail::IsHidden(window.GetTabs().GetTab(ui)));
  const Geometry first = Where(window.GetUndockedPanel()->GetWindow());
  EXPECT_TRUE(first.viewable);
  EXPECT_EQ(first.x, 64);
  EXPECT_EQ(first.y, 64);

  // Only one panel can be undocked at a time, so this must bring the first one back to its tab.
  UndockByMenu(builder);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(GLX::Detail::IsHidden(window.GetTabs().GetTab(ui))) << "undocking another docks the first";
  EXPECT_TRUE(GLX::Detail::IsHidden(window.GetTabs().GetTab(builder)));

  // The id is noted before closing, because afterwards there is no undocked panel left to ask.
  const std::string closed = std::to_string(GetXWindow(Platform(window.GetUndockedPanel()->GetWindow())));
  SendClose(window.GetUndockedPanel()->GetWindow());
  ASSERT_TRUE(RunUntil([&] { return window.GetUndockedPanel() == nullptr; })) << "closing it docks it";
  SyncServer();
  int status = 0;
  // A failing xwininfo means the server knows no such window. Starting status at 0 keeps an unset
  // value from passing.
  GLX::Testing::CommandOutput("xwininfo -id " + closed + " 2>/dev/null", &status);
  EXPECT_NE(status, 0) << "its window is gone";
  EXPECT_FALSE(GLX::Detail::IsHidden(window.GetTabs().GetTab(builder)));
  // The console has also forgotten the key, not just closed the window.
  EXPECT_EQ(console.GetUndocked(), Key32());
  EXPECT_EQ(closes, 0) << "the console stays";
}

TEST_F(ConsoleOnXServerTest, ALeftClickOnATabOpensNoMenu) {
  Console& console = Open();
  const unsigned int builder = PositionOf(L"TestBuilder");
  ASSERT_TRUE(Click(console.GetWindow(), console.GetWindow().GetTabs().GetTab(builder), 1));
  ASSERT_TRUE(RunUntil([&] { return console.GetWindow().GetTabs().GetPages().GetIndex() == builder; }));
  // The absence of a menu cannot be waited for, so after the click has visibly switched the page
  // the events run on for a while before the check.
  RunFor(200);
  EXPECT_EQ(GLX::ContextMenu::st_self, nullptr);
}

TEST_F(ConsoleOnXServerTest, AConsoleDestroyedWhileAPanelIsUndockedReopensItUndockedWhereItWas) {
  Open();
  const unsigned int ui = PositionOf(L"TestUI");
  UndockByMenu(ui);
  if (HasFatalFailure()) return;
  GLX::Window& undocked = mConsole->GetWindow().GetUndockedPanel()->GetWindow();
  const std::string id = std::to_string(GetXWindow(Platform(undocked)));
  ASSERT_TRUE(XDoTool({"windowmove", id, "300", "200"}));
  ASSERT_TRUE(RunUntil([&] { return undocked.GetRect().x == 300 && undocked.GetRect().y == 200; }));
  // Taken from the server as the place to compare with after reopening, since the window object
  // itself ends with the console on the next line.
  const Geometry moved = Where(undocked);
  mConsole = nullptr;

  Console& again = Open();
  const Console::UndockedPanel* panel = again.GetWindow().GetUndockedPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetPage().GetID(), Key32("TestUI"));
  // Open waits for the console's window alone, so the undocked one needs a wait of its own before
  // it is measured.
  ASSERT_TRUE(RunUntil([&] { return GetView(Platform(panel->GetWindow())).IsMapped(); }));
  EXPECT_EQ(Where(panel->GetWindow()), moved);
  EXPECT_TRUE(GLX::Detail::IsHidden(again.GetWindow().GetTabs().GetTab(ui)));
}

TEST_F(ConsoleOnXServerTest, ClosingTheConsoleRunsTheCloseCallback) {
  Console& console = Open();
  // Unlike closing an undocked panel, which leaves closes at 0, closing the console's own window
  // must reach the callback exactly once.
  SendClose(console.GetWindow());
  EXPECT_TRUE(RunUntil([&] { return closes == 1; }));
}

}  // namespace
}  // namespace Vantor::IDE
