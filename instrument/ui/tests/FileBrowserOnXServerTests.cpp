/*
 * Drives the file browser with real pointer and key input, which xdotool sends to the editor's
 * window on a private X server, and reads the outcome from the browser's own objects. A test fills
 * root with files, calls OpenBrowser to build the browser in the host's view factory and wait for
 * its layout, then acts through PointAtRow, DoubleClickRow and Type. Input reaches the window some
 * time after the tool has run, so ticks or TickUntil stand between an action and its check. Where
 * Xvfb or xdotool is missing, the tests are skipped.
 */
#include "audio/dsp/Library.h"
#include "audio/dsp/SampleRef.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Tuple.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/SizedObject.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/HangWatch.h"
#include "framework/system/tests/PrivateServer.h"
#include "instrument/app/InstalledSoundPacks.h"
#include "instrument/engine/Audition.h"
#include "instrument/engine/tests/HostedNetwork.h"
#include "instrument/ui/FileBrowser.h"
#include "instrument/ui/HintFile.h"
#include "shell/tests/EditorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The browser in an editor window on a virtual X server of the test's own:
// xdotool clicks its rows and types into its list.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;
using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;
using Payload = Vantor::ObjectOf<Vantor::Tuple<Vantor::Key32, Vantor::Reference<Vantor::Object>>>;

// The base is constructed first, so network exists by the time the audition is attached to it.
struct Rig : Engine::Testing::HostedNetwork {
  Engine::Audition& audition = Attach(new (Vantor::Heap{}) Engine::Detail::ModuleOfType<Engine::Audition>(*network));
};

// GetDragSource gives a reference even when nothing is dragged, so the absence of a drag shows as
// a null object. The type test also backs the cast to GLX::Object that the drag test makes.
bool Dragging() {
  GLX::Core::Object& source = GLX::Core::desktop->GetDragSource();
  return source.IsA<GLX::Object>() && !GLX::Core::IsNull(source);
}

std::wstring Std(Vantor::WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }

class FileBrowserOnXServerTest : public ORV::Testing::EditorTest {
 protected:
  void SetUp() override {
    // Made before the editor fixture sets up and released after it has torn down, so the whole GUI
    // lives within the server's life.
    mServer = std::make_unique<Vantor::System::Linux::PrivateServer>();
    EditorTest::SetUp();
    // A skip leaves SetUp here, with hints and root still unset. The test body is not run then but
    // TearDown is, so it has to cope with a rig that was never made.
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    hints = HintFile::Parse({}, L"none");
    root = mHome + "/files/";
    std::filesystem::create_directories(root);
  }
  void TearDown() override {
    // A test that fails halfway through a drag leaves it going, so it is cancelled while there is
    // still a GUI.
    if (GUIExists()) GLX::Core::Window::Processor::CancelDrag();
    browser = nullptr;
    // This runs against the order of making: the editor goes before the rig whose audition its
    // browser was given, and samples, acquired ahead of the rig, is released after it.
    if (rig) CloseEditor(0);
    rig.reset();
    samples = nullptr;
    EditorTest::TearDown();
    mServer.reset();
  }

  void OpenBrowser(const std::vector<const wchar_t*>& types) {
    // The host keeps this factory beyond the call, so types is captured by value. Rig and samples
    // are made on the first run alone, while view and browser are new on each run and browser
    // refers to the latest one.
    StartHost().makeView = [this, types] {
      if (!rig) {
        samples = DSP::AquireLibrary(ORV::global->GetResourcePool(), &DSP::Sample::Create);
        rig.emplace();
      }
      Reference<GLX::Object> view(new (Vantor::Heap{}) GLX::Testing::SizedObject({300, 200}));
      // The handler sits on the view that becomes the browser's parent, and opened collects the
      // paths in the order they arrive.
      GLX::SetEventHandler(*view, kOpenFileEvent, [this](GLX::Object&, GLX::Msg& msg) {
        opened.push_back(Std(Vantor::Data::Detail::Setter<Vantor::WString>::Get(msg, kPathProperty, Vantor::WString())));
        return true;
      });
      browser = new (Vantor::Heap{}) FileBrowser(rig->audition, *hints);
      for (const wchar_t* type : types) browser->RegisterFileType(type);
      browser->SetParent(*view);
      browser->SetRect({0, 0, 300, 200});
      return view;
    };
    OpenEditor(0);
    // Until the factory has run and the browser has a window, there is nothing to open a folder in
    // or to click.
    ASSERT_TRUE(TickUntil([&] { return browser.Get() && browser->HasWindow(); }));
    browser->Open(ShellTest::Wide(root), false);
    // The list slides in before its rows are where the pointer goes.
    ASSERT_TRUE(TickUntil([&] { return browser->GetDirectory().GetPosition().x == 0; }));
    Tick(5);
  }

  // The id is given as decimal text for xdotool's command line. The casts rely on window 0 being
  // the editor's ORV::Window and on its system window being the Linux View.
  std::string WindowId() {
    auto& shell = static_cast<ORV::Window&>(GLX::Core::Desktop::GetWindow(0));
    return std::to_string(
        static_cast<Vantor::System::Linux::View*>(shell.GetPlatformWindow().GetSystemWindow())->GetXWindow());
  }
  /// The row object of index while it shows; null otherwise.
  GLX::Object* RowObject(unsigned int index) {
    GLX::Vector& list = browser->GetDirectory().GetList();
    for (GLX::Core::Object* child = list.GetFirst(); child; child = child->GetNext())
      if (list.OnGetIndex(static_cast<GLX::Object&>(*child)) == index) return static_cast<GLX::Object*>(child);
    return nullptr;
  }
  /// Moves the pointer onto the middle of row index.
  void PointAtRow(unsigned int index) {
    GLX::Object* row = nullptr;
    // The predicate itself stores the row it finds, so row is set once the wait succeeds.
    ASSERT_TRUE(TickUntil([&] { return (row = RowObject(index)) != nullptr; }));
    const GLX::Rect rect = GLX::GetAbsRect(*row);
    // Cut to whole pixels, because the wait below compares for equality: a row at y 20 with height
    // 15 has its middle at 27.5 and is pointed at on 27.
    const int x = static_cast<int>(rect.x + rect.width / 2);
    const int y = static_cast<int>(rect.y + rect.height / 2);
    ORV::Testing::RunTool("xdotool mousemove --window " + WindowId() + " " + std::to_string(x) + " " + std::to_string(y));
    // The tool may return before the window has handled the motion, so a click sent at once could
    // still meet the old position.
    ASSERT_TRUE(TickUntil([&] {
      const GLX::Point& at = GLX::Core::Desktop::GetWindow(0).GetMousePosition();
      return at.x == x && at.y == y;
    })) << x << ", " << y;
  }
  void DoubleClickRow(unsigned int index) {
    PointAtRow(index);
    // Presses 80 ms apart count as a double click; the drag test sleeps 0.6 s to avoid just that.
    ORV::Testing::RunTool("xdotool click --repeat 2 --delay 80 1");
    Tick(20);
  }
  void Type(const char* key) {
    const std::string id = WindowId();
    // With --sync the tool waits until the window has the focus before it sends the key. Modifiers
    // are joined by a plus sign, as in shift+b.
    ORV::Testing::RunTool("xdotool windowfocus --sync " + id + " key --window " + id + " " + key);
    Tick(10);
  }
  std::vector<std::wstring> Rows() const {
    std::vector<std::wstring> rows;
    for (const FileBrowser::Item& item : browser->GetDirectory().GetItems()) rows.push_back(Std(item.name.GetView()));
    return rows;
  }
  std::vector<unsigned int> Selected() const {
    GLX::AbstractList::Selection selection;
    browser->GetDirectory().GetList().OnGetSelection(selection);
    std::vector<unsigned int> rows;
    for (unsigned int i = 0; i < selection.GetSize(); ++i) rows.push_back(selection[i].key);
    return rows;
  }
  void Touch(const std::string& name, const std::string& bytes = "x") {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next step runs.
    std::ofstream(root + name, std::ios::binary) << bytes;
  }

  Reference<HintFile> hints;
  Vantor::Reference<Vantor::Object> samples;
  std::optional<Rig> rig;
  Reference<FileBrowser, false> browser;
  std::vector<std::wstring> opened;
  // Ends with a stroke, so names are appended to it directly.
  std::string root;

 private:
  std::unique_ptr<Vantor::System::Linux::PrivateServer> mServer;
  Vantor::System::Linux::HangWatch mHangWatch{std::chrono::seconds(100)};
};

TEST_F(FileBrowserOnXServerTest, RegisteredFilesFollowTheFoldersAndADoubleClickOpensAFileOrInstallsAPack) {
  std::filesystem::create_directories(root + "kit");
  // The extension is in capitals while the type is registered as wav, so the row shows that types
  // match regardless of case.
  ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 -t wav '" + root + "a.WAV' synth 0.1 sine 440 2>&1");
  Touch("b.txt");
  // The builder reads its description from standard input. The quoted EOF keeps the shell from
  // expanding anything in the JSON, and the closing EOF has to stand alone on its line, hence the
  // line break before it.
  ORV::Testing::RunTool(std::string("python3 ") + PLEXA_SOUNDPACK_BUILDER + " '" + root + "c.sndpak' /dev/stdin <<'EOF'\n" +
                        R"({"meta": [[3633349597, "wide", "[Drum Kit]/"], [2089386022, "wide", "Drum Kit"]],)" +
                        R"( "index": {"name": "[Drum Kit]/", "files": ["readme.txt"]},)" +
                        R"( "files": {"[Drum Kit]/readme.txt": "text:Read me"}})" + "\nEOF");
  OpenBrowser({L"wav", L"sndpak"});
  // The folder comes first, and b.txt is missing because txt is not registered.
  ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"kit", L"a.WAV", L"c.sndpak"}));

  DoubleClickRow(1);
  EXPECT_EQ(opened, std::vector<std::wstring>{Std(ShellTest::Wide(root + "a.WAV"))});
  rig->audition.Stop();

  opened.clear();
  DoubleClickRow(2);
  EXPECT_TRUE(opened.empty()) << "a pack is installed, not opened in the editor";
  const InstalledSoundPacks installed = GetInstalledSoundPacks();
  ASSERT_EQ(installed.GetSize(), 1u);
  EXPECT_EQ(Std(installed[0].value.GetView()), Std(ShellTest::Wide(root + "c.sndpak")));
}

TEST_F(FileBrowserOnXServerTest, TypingALetterSelectsTheNextRowItBeginsWithAndCapitalsFoldNothing) {
  for (const char* name : {"apple.wav", "banana.wav", "berry.wav"}) Touch(name);
  OpenBrowser({L"wav"});
  ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"apple.wav", L"banana.wav", L"berry.wav"}));
  browser->GetDirectory().GetList().Select(1);
  struct Step {
    const char* key;
    std::vector<unsigned int> selected;
  };
  // Starting at banana in row 1, b moves on to berry in row 2, a second b wraps round past apple
  // to banana, shift+b matches no lower-case name and leaves the selection alone, and a wraps
  // round to apple in row 0.
  const Step steps[] = {{"b", {2}}, {"b", {1}}, {"shift+b", {1}}, {"a", {0}}};
  for (const Step& step : steps) {
    Type(step.key);
    EXPECT_EQ(Selected(), step.selected) << step.key;
  }
  rig->audition.Stop();
}

TEST_F(FileBrowserOnXServerTest, CtrlLeftGoesToTheVolumeAndCtrlRightBackToTheDeepestLevel) {
  std::filesystem::create_directories(root + "a/b");
  OpenBrowser({});
  browser->Open(ShellTest::Wide(root + "a/b/"), false);
  Tick(5);
  // The level depends on how deep the test's home lies, so it is read here and not written as a
  // number.
  const unsigned int deepest = browser->GetLevel();
  Type("ctrl+Left");
  EXPECT_EQ(browser->GetLevel(), 0u);
  // This works only if going up to level 0 has kept the levels below it.
  Type("ctrl+Right");
  EXPECT_EQ(browser->GetLevel(), deepest);
  Type("Left");
  EXPECT_EQ(browser->GetLevel(), deepest - 1);
}

TEST_F(FileBrowserOnXServerTest, DraggingASampleAndATextFileDragsTheSampleAloneAndTheTextFileAloneItsPath) {
  ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 -t wav '" + root + "a.wav' synth 0.1 sine 440 2>&1");
  Touch("b.txt");
  OpenBrowser({L"wav", L"txt"});
  ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"a.wav", L"b.txt"}));
  struct Case {
    std::vector<unsigned int> rows;
    bool samples;
  };
  // With both rows selected the drag carries samples, and b.txt drops out; with row 1 alone it
  // carries paths.
  for (const Case& test : {Case{{0, 1}, true}, Case{{1}, false}}) {
    SCOPED_TRACE(test.samples ? "sample and text" : "text");
    GLX::Vector& list = browser->GetDirectory().GetList();
    list.SelectNone();
    for (unsigned int row : test.rows) list.OnSelect(row);
    // A second press soon after the first on the same row would be a double click.
    ORV::Testing::RunTool("sleep 0.6");
    PointAtRow(test.rows.front());
    ORV::Testing::RunTool("xdotool mousedown 1");
    Tick(5);
    // Four steps of 3 pixels, 12 in all, with ticks between them, let the window see motion while
    // the button is held.
    for (int step = 0; step < 4; ++step) {
      ORV::Testing::RunTool("xdotool mousemove_relative 0 3");
      Tick(3);
    }
    ASSERT_TRUE(TickUntil([] { return Dragging(); }));
    // The drag source holds a key paired with an object, and the type of that object tells a drag
    // of samples from one of paths. Each cast below follows an IsA check that ends the test on a
    // mismatch.
    const auto* payload = Vantor::Data::Detail::Setter<Payload>::Get(
        static_cast<GLX::Object&>(GLX::Core::desktop->GetDragSource()), Vantor::Key32());
    ASSERT_NE(payload, nullptr);
    const Vantor::Object* carried = payload->GetValue().Get<1>().Get();
    if (test.samples) {
      ASSERT_TRUE(carried->IsA<DSP::SampleRefs>());
      const auto& refs = static_cast<const DSP::SampleRefs&>(*carried).GetValue();
      ASSERT_EQ(refs.GetSize(), 1u) << "the text file is left out of a drag of samples";
      EXPECT_EQ(Std(refs[0].sample->GetName().GetView()), Std(ShellTest::Wide(root + "a.wav")));
    } else {
      ASSERT_TRUE(carried->IsA<Paths>());
      const auto& paths = static_cast<const Paths&>(*carried).GetValue();
      ASSERT_EQ(paths.GetSize(), 1u);
      EXPECT_EQ(Std(paths[0].GetView()), Std(ShellTest::Wide(root + "b.txt")));
    }
    // Escape comes while the button is still down, so the drag is cancelled and the release that
    // follows drops nothing.
    Type("Escape");
    ORV::Testing::RunTool("xdotool mouseup 1");
    EXPECT_TRUE(TickUntil([] { return !Dragging(); })) << "Escape ends it";
    EXPECT_FALSE(rig->audition.Playing()) << "the audition stops at the drag's end";
  }
}

}  // namespace
}  // namespace Plexa::Testing
