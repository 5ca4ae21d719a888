/*
 * Has a view fill its main menu as the menu button would, then either writes the entries out as
 * one line of text to compare, or finds an entry by its label and sends it a mouse-down to check
 * the effect. What the menu offers is settled when it opens, so features, IDE client, recorder and
 * hint file have to be set up before OpenMenu. Open swaps the callback table only while an editor
 * is being opened and returns the view of the newest instance. The tests of the manual and of the
 * window size also look outside the program, through a scripted opener and through xwininfo.
 */
#include "framework/core/WeakReference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/Global.h"
#include "framework/system/Services.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/ScriptedProgram.h"
#include "instrument/app/CheckFeature.h"
#include "instrument/app/Folders.h"
#include "instrument/engine/Callback.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/Tutorial.h"
#include "product/app/tests/MainViewTesting.h"
#include "product/engine/Product.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/Notifications.h"
#include "shell/recorder/ScreenRecorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The main menu of the product's editor windows, built afresh at every
// opening from what holds at that moment.

namespace Kerf::Testing {
namespace {

using Plexa::MainView;
using Plexa::MainViewImpl;
namespace GLX = Vantor::GLX;

// Copies by pointer and length, so the result does not depend on a terminating null.
std::wstring Str(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

/// The entries of menu: texts, "-" for a separator, "*" after a marked
/// option and a submenu's entries in brackets.
std::wstring Entries(GLX::Menu& menu) {
  std::wstring out;
  // Going from the last child back to the first gives the order in which the expected strings list
  // the entries.
  for (GLX::Core::Object* at = menu.GetContent().GetLast(); at; at = at->GetPrevious()) {
    GLX::Object& entry = static_cast<GLX::Object&>(*at);
    // The comma goes before every entry but the first, separators included, which gives text such
    // as "Setup, -, Quit".
    if (!out.empty()) out += L", ";
    if (GLX::MenuImpl::IsSeparator(entry)) {
      out += L"-";
      continue;
    }
    out += Str(GLX::GetText(entry, Vantor::Key32()));
    if (entry.CheckState(GLX::kSelected)) out += L"*";
    // A submenu is written by the same function, so it may nest to any depth; its brackets follow
    // the entry's own text and mark.
    if (GLX::MenuImpl* sub = GLX::MenuImpl::GetSubMenu(entry)) out += L" [" + Entries(*sub) + L"]";
  }
  return out;
}

/// The entry of menu (or of its submenus) labelled text, or null.
GLX::Object* FindEntry(GLX::Menu& menu, const std::wstring& text) {
  for (GLX::Core::Object* at = menu.GetContent().GetLast(); at; at = at->GetPrevious()) {
    GLX::Object& entry = static_cast<GLX::Object&>(*at);
    if (GLX::MenuImpl::IsSeparator(entry)) continue;
    // An entry's own label is compared before its submenu is searched, so of two equal labels the
    // first in menu order is returned. The pointer belongs to the menu and is good only while the
    // menu lives.
    if (Str(GLX::GetText(entry, Vantor::Key32())) == text) return &entry;
    if (GLX::MenuImpl* sub = GLX::MenuImpl::GetSubMenu(entry))
      if (GLX::Object* found = FindEntry(*sub, text)) return found;
  }
  return nullptr;
}

/// The product's answers, but for a bare editor page that may be resized.
Vantor::Array<unsigned char> ResizablePage(Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> argument) {
  if (key != MainView::kEditorPageRequest) return Kerf::Callback(key, argument);
  auto& instance = *static_cast<Plexa::Instance*>(Plexa::ReadAddress(argument));
  auto* page = new (Vantor::Heap{}) Plexa::Editor(instance.GetEngine());
  // This flag is what brings in the Window Size submenu: the two capture rows without a recorder
  // differ in nothing else.
  GLX::SetFlag(*page, GLX::kResizeX, true);
  return Plexa::WriteAddress(static_cast<GLX::Object*>(page));
}

/// The table the product registered; FrameworkHost hands it every other question.
Plexa::CallbackTable gProductTable = nullptr;

/// The product's answers, but in the framework's own host.
Vantor::Array<unsigned char> FrameworkHost(Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> argument) {
  if (key != Plexa::kFrameworkHostRequest) return gProductTable(key, argument);
  // The answer is a 32-bit number laid out as raw bytes, so the array must have exactly its size,
  // four bytes.
  const std::uint32_t on = 1;
  Vantor::Array<unsigned char> answer(sizeof on);
  std::memcpy(answer.GetData(), &on, sizeof on);
  return answer;
}

class MainViewMenuTest : public MainViewTest {
 protected:
  MainViewImpl& Open(bool resizable) {
    // The page is chosen while the editor opens, so the callback has to be registered before that
    // and can be put back straight after.
    const Plexa::CallbackTable product = Plexa::RegisterCallback(resizable ? &ResizablePage : &Kerf::Callback);
    OpenKerf();
    // The instance just opened has the last index. With a third host in the list, for example,
    // that is 3 - 1 = 2.
    MainViewImpl& view = OpenEditor(static_cast<unsigned int>(mHosts.size() - 1));
    Plexa::RegisterCallback(product);
    return view;
  }

  /// The menu as the main-menu button's opening has the view fill it.
  static Vantor::Reference<GLX::Menu> OpenMenu(MainViewImpl& view) {
    Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
    Vantor::Data::Dynamic fields;
    // The menu travels as a field of the message and the view fills this same object, so the
    // caller can read the entries from its own reference.
    Vantor::Data::Detail::Setter<GLX::Object>::Set(fields, GLX::Property::kMenu, *menu);
    EXPECT_TRUE(GLX::Event::Send(view.GetMainMenuButton(), view, GLX::MsgID::kMenuOpen, std::move(fields)));
    return menu;
  }

  /// The editor page's own File items, as they open the menu.
  static std::wstring FileItems(MainViewImpl& view) {
    Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
    // Asking the page for its File items keeps them out of the expected strings, so a change to
    // them does not upset the tests of the rest of the menu.
    view.GetEditor().PopulateFileMenu(*menu);
    return Entries(*menu);
  }
};

TEST_F(MainViewMenuTest, TheMenuFollowsTheDeliverableTheIDETheFeaturesTheRecorderAndTheGuide) {
  const std::wstring tail = L"User Manual, -, Install SoundPack, Setup";
  const std::wstring sizes = L"Window Size [1920 x 1080, 1366 x 768, 1280 x 720, 1152 x 648, 1024 x 576]";
  struct Row {
    const char* name;
    unsigned char application;
    bool resizable, ide, capture, recorder, guide;
    std::wstring rest;
  };
  // Each row's rest is what follows the page's File items. The recorder row without capture shows
  // that a stored recorder alone adds no entry: the stop and abort items need the feature too.
  const Row rows[] = {
      {"application", Vantor::System::kApplicationStandalone, false, false, false, false, false,
       L"-, " + tail + L", -, Quit"},
      {"plug-in", Vantor::System::kApplicationVST, false, false, false, false, false, L"-, " + tail},
      {"IDE on", Vantor::System::kApplicationVST, false, true, false, false, false, L"-, Enable Profiling, -, " + tail},
      {"capture, fixed size", Vantor::System::kApplicationVST, false, false, true, false, false,
       L"-, Start ScreenCapture, -, " + tail},
      {"capture, resizable", Vantor::System::kApplicationVST, true, false, true, false, false,
       L"-, " + sizes + L", Start ScreenCapture, -, " + tail},
      {"capture, recorder stored", Vantor::System::kApplicationVST, false, false, true, true, false,
       L"-, Stop ScreenCapture, Abort ScreenCapture, -, " + tail},
      {"recorder stored, no capture", Vantor::System::kApplicationVST, false, false, false, true, false, L"-, " + tail},
      {"a hint file on the page", Vantor::System::kApplicationVST, false, false, false, false, true,
       L"-, QuickStart Guide, " + tail},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a new instance and editor, because a recorder or hint file stored for one row
    // would otherwise still show in the next.
    MainViewImpl& view = Open(row.resizable);
    // Holds for the rest of this round and ends with the scope, so the menu has to be opened while
    // it exists.
    const ORV::Testing::PlayedAs deliverable(row.application);
    // Both arms name the type because a conditional expression cannot choose between two bare
    // braced lists.
    EnableFeatures(row.capture ? std::initializer_list<const char*>{"ScreenCapture"}
                               : std::initializer_list<const char*>{});
    // Declared outside the if so that the client is still there when the menu opens; it is
    // released below, before the next row, which may expect no profiling entry.
    Vantor::Reference<Vantor::IDE::Client, false> client;
    if (row.ide)
      client = Vantor::IDE::Client::Create(
                   Vantor::IDE::Global::Enable(ORV::global->GetSettings(), ORV::global->GetResourcePool(), {}), L"Menu")
                   .Get();
    if (row.recorder)
      Vantor::Data::Detail::Setter<ORV::ScreenRecorder>::Set(view, Vantor::Key32(),
                                                             *new (Vantor::Heap{}) CountingRecorder());
    if (row.guide)
      Vantor::Data::Detail::Setter<Plexa::HintFile>::Set(view.GetEditor(), Vantor::Key32(),
                                                         *Plexa::HintFile::Parse({}, L"guide"));
    EXPECT_EQ(Entries(*OpenMenu(view)), FileItems(view) + L", " + row.rest);
    client = nullptr;
    EnableFeatures({});
    CloseEditor(static_cast<unsigned int>(mHosts.size() - 1));
  }
}

TEST_F(MainViewMenuTest, PlayerModeIsOfferedWithThePlayerInFrameworkHostModeOnly) {
  MainViewImpl& view = Open(false);
  EnableFeatures({"Player"});
  const std::wstring entries = Entries(*OpenMenu(view));
  const std::wstring player = FileItems(view) + L", -, Player Mode, -, ";
  // With position 0, rfind can match only at the very start, so this is a test for a prefix. It
  // must hold in framework-host mode and must fail in any other.
  EXPECT_EQ(entries.rfind(player, 0) == 0, static_cast<bool>(Plexa::kIsPlexa)) << entries;
  EnableFeatures({});
}

TEST_F(MainViewMenuTest, PlayerModeFlipsTheSettingAndRestartsTheEditors) {
  gProductTable = Plexa::RegisterCallback(&FrameworkHost);
  // The mode is asked once per process: a test before this one may have had it answered off.
  if (!Plexa::kIsPlexa) {
    // Put back before the skip, because GTEST_SKIP returns at once and the lines at the end of the
    // test are not reached.
    Plexa::RegisterCallback(gProductTable);
    GTEST_SKIP() << "framework-host mode was read as off earlier in this process";
  }
  OpenKerf();
  MainViewImpl* view = &OpenEditor();
  EnableFeatures({"Player"});
  // The value on is the mode after the click, so the entry's mark, read before it, has to be the
  // opposite. The second round brings the mode back to off.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "to player mode" : "back");
    Vantor::Reference<GLX::Menu> menu = OpenMenu(*view);
    GLX::Object* item = FindEntry(*menu, L"Player Mode");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->CheckState(GLX::kSelected), !on) << "marked while the mode is on";
    const Vantor::Detail::WeakReference<GLX::Core::Object> chosen(*view);
    // The mouse-down alone chooses the entry; no release is sent.
    GLX::Event::Send(*item, *item, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
    // The item belongs to this menu, so neither is used after this point, and the menu is gone
    // before the editors restart.
    menu = nullptr;
    EXPECT_EQ(Plexa::IsPlayer(), on);
    EXPECT_TRUE(chosen.Get()->IsA<MainView>()) << "the restart waits for the next tick";
    // A restart closes the editor, which ends its main view, and opens a new one.
    ASSERT_TRUE(FrameUntil([&] { return !chosen.Get()->IsA<MainView>() && FindView(0) != nullptr; }));
    // The earlier view has ended, so the second round needs the new one to open its menu on.
    view = FindView(0);
  }
  EnableFeatures({});
  Plexa::RegisterCallback(gProductTable);
}

TEST_F(MainViewMenuTest, TheQuickStartGuideItemStartsAGuideOverTheView) {
  MainViewImpl& view = Open(false);
  // Ended once already: only the forced guide of the item opens.
  ORV::StoreBoolSetting(ORV::global->GetSettings(), Plexa::Tutorial::kShowQuickStart, false);
  // The menu has a QuickStart Guide entry only when the page carries a hint file.
  Vantor::Data::Detail::Setter<Plexa::HintFile>::Set(view.GetEditor(), Vantor::Key32(),
                                                     *Plexa::HintFile::Parse({}, L"guide"));
  // A check made first: with the setting off, an unforced guide leaves no tutorial on the view.
  // One that is found after the click can then only have come from the item.
  view.CreateTutorial(*Plexa::HintFile::Parse({}, L"unforced"), false);
  // The extra parentheses keep the comma between the template arguments from being read as one
  // between the macro's arguments.
  EXPECT_EQ((Vantor::Data::Detail::Setter<Plexa::Tutorial, true>::Get(view, Vantor::Key32())), nullptr);
  Vantor::Reference<GLX::Menu> menu = OpenMenu(view);
  GLX::Object* item = FindEntry(*menu, L"QuickStart Guide");
  ASSERT_NE(item, nullptr);
  GLX::Event::Send(*item, *item, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
  EXPECT_NE((Vantor::Data::Detail::Setter<Plexa::Tutorial, true>::Get(view, Vantor::Key32())), nullptr);
}

/// The texts of the notifications on host, oldest first.
std::vector<std::wstring> Notices(GLX::Object& host) {
  std::vector<std::wstring> texts;
  for (GLX::Core::Object* child = host.GetFirst(); child; child = child->GetNext()) {
    if (!child->IsA<ORV::Notifications>()) continue;
    GLX::Object& list = static_cast<ORV::Notifications*>(child)->GetList();
    // Rows are read from the last to the first because the newest stands first in the list; this
    // gives the promised order. The text is on the last child of each row.
    for (GLX::Core::Object* row = list.GetLast(); row; row = row->GetPrevious())
      texts.push_back(Str(GLX::GetText(static_cast<GLX::Object&>(*row->GetLast()), Vantor::Key32())));
  }
  return texts;
}

TEST_F(MainViewMenuTest, TheUserManualOpensThroughTheDesktopOrSaysWhyNot) {
  // The item used to launch a manual nothing installed, and a failed launch
  // said nothing at all.
  const std::string manual = mShared + "/Orvane/Kerf/Documentation/index.html";
  // Widened one byte at a time, which is right for a path in plain ASCII.
  const std::wstring where(manual.begin(), manual.end());
  const Vantor::System::Testing::ScriptedProgram opener(mHome, "xdg-open");
  // The answer is the script the opener runs: an empty one succeeds and "exit 4" fails. An empty
  // said means that neither the window nor the log may report anything.
  const struct {
    const char* what;
    bool installed;
    const char* answer;
    std::wstring said;
  } cases[] = {
      {"installed", true, "", L""},
      {"refused by the opener", true, "exit 4", L"The desktop's opener (xdg-open) did not open the User Manual: " + where},
      {"not installed", false, "", L"The User Manual is not installed (cmake --install puts it there): " + where},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed in every round, so that the last case does not find the manual an earlier one put
    // there.
    std::filesystem::remove_all(mShared + "/Orvane/Kerf/Documentation");
    if (c.installed) {
      std::filesystem::create_directories(mShared + "/Orvane/Kerf/Documentation");
      std::ofstream(manual) << "<!DOCTYPE html>\n";
    }
    opener.Script({c.answer});
    MainViewImpl& view = Open(false);
    // Taken before the click, so that LoggedSince returns only what was logged from here on.
    const unsigned int logged = Vantor::Debug::GetRingCount();
    Vantor::Reference<GLX::Menu> menu = OpenMenu(view);
    GLX::Object* item = FindEntry(*menu, L"User Manual");
    ASSERT_NE(item, nullptr);
    GLX::Event::Send(*item, *item, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
    menu = nullptr;
    const std::vector<Vantor::System::Testing::ScriptedProgram::Arguments> runs = opener.Runs();
    // An installed manual means one run with its path as the sole argument, even if the opener
    // then refuses. A missing one must be noticed beforehand, with no run at all.
    EXPECT_EQ(runs, (c.installed ? std::vector<Vantor::System::Testing::ScriptedProgram::Arguments>{{manual}}
                                 : std::vector<Vantor::System::Testing::ScriptedProgram::Arguments>{}));
    const std::vector<std::wstring> notices = Notices(view.GetEditor());
    const std::vector<std::string> failures = ORV::Testing::LoggedSince(logged);
    if (c.said.empty()) {
      EXPECT_TRUE(notices.empty());
      EXPECT_TRUE(failures.empty());
    } else {
      EXPECT_EQ(notices, std::vector<std::wstring>{c.said}) << "in the window";
      // The terminal says what the file log says: its first 128 bytes.
      const std::string text(c.said.begin(), c.said.end());
      // The substr cuts after 128 characters and leaves a shorter text whole, so the comparison
      // holds for a home path of any length.
      EXPECT_EQ(failures, std::vector<std::string>{text.substr(0, 128)}) << "on the terminal";
    }
    CloseEditor(static_cast<unsigned int>(mHosts.size() - 1));
  }
}

/// What xwininfo says the size of X window id is, "W x H".
std::string XSize(unsigned long id) {
  std::string output;
  // Errors of the tool are thrown away. If it cannot be started or knows no such window, the
  // output lacks both fields and the result is "? x ?", which equals no size.
  if (FILE* pipe = popen(("xwininfo -id " + std::to_string(id) + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  const auto field = [&output](const char* name) {
    const std::size_t at = output.find(name);
    return at == std::string::npos ? std::string("?")
                                   : std::to_string(std::atoi(output.c_str() + at + std::strlen(name)));
  };
  return field("Width:") + " x " + field("Height:");
}

TEST_F(MainViewMenuTest, AWindowSizeItemResizesTheWindowOnTheServer) {
  if (std::system("command -v xwininfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xwininfo";
  MainViewImpl& view = Open(true);
  // The size entries need both this feature and the resizable page opened above.
  EnableFeatures({"ScreenCapture"});
  Vantor::Reference<GLX::Menu> menu = OpenMenu(view);
  GLX::Object* item = FindEntry(*menu, L"1366 x 768");
  ASSERT_NE(item, nullptr);
  auto& window = static_cast<GLX::Window&>(view.GetWindow());
  GLX::Event::Send(*item, *item, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
  // Kept on the screen, and no larger than it.
  const Vantor::System::Rect<int> screen = Vantor::System::GetScreen(0);
  // On a 1280 x 800 screen, for example, the wanted size becomes 1280 x 768: only the width is
  // cut.
  const int width = std::min(1366, screen.width), height = std::min(768, screen.height);
  EXPECT_EQ(window.GetRect().width, width);
  EXPECT_EQ(window.GetRect().height, height);
  EXPECT_GE(window.GetRect().x, screen.x);
  EXPECT_LE(window.GetRect().x + width, screen.x + screen.width);
  const unsigned long id =
      static_cast<Vantor::System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow())->GetXWindow();
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  // The X server handles a resize in its own time, so its answer may lag behind the window's own
  // rectangle. The size is therefore asked for again until it matches or the wait ends.
  EXPECT_TRUE(FrameUntil([&] { return XSize(id) == size; })) << XSize(id);
  EnableFeatures({});
}

}  // namespace
}  // namespace Kerf::Testing
