#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

// A script's GUI object in a window of the X11 layer on a virtual X server
// of the test's own: xdotool plays the user's pointer and keyboard, and
// another program (KERF_XDND_PEER) drops files on the window.

namespace Vantor::GLXVM::Testing {
namespace {

Key32 DropExternal() { return Key32(1285290493u); }

/// The pad: a script object that takes the pointer, at (20, 20) of the
/// window's content, 100 x 100, kept second.
constexpr const char* kPad =
    "GLX::Object pad = new GLX::Object; Keep(pad); pad.EnableMouse(1ub, 0ub);\n"
    "GLX::Point at; at.x = 20f; at.y = 20f; GLX::Size side; side.w = 100f; side.h = 100f;\n"
    "pad.SetBounds('pad', side, side); GLX::AddAbsolute(root, pad, at);\n";

/// A window's content at (0, 0, 300, 200) that the scripts reach as
/// Kept(0); each script places its pad there and sets its handlers.
class GLXInputOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gKept = &kept;
    mRoot = new (Heap{}) GLX::Object;
    kept.objects.emplace_back(mRoot.Get());
    Show(*mRoot);
    harness = std::make_unique<VM::Testing::ScriptHarness>();
    BindWithTestNatives(*harness);
    VM::Bind<&DropExternal>(harness->GetEnvironment(), VM::kGlobal, "DropExternal");
  }
  void TearDown() override {
    if (harness) {
      context.reset();
      kept.objects.clear();
      mRoot = nullptr;
      harness = nullptr;
      gKept = nullptr;
    }
    GuiWindowTest::TearDown();
  }

  /// Builds and runs text after "GLX::Object root = Kept(0);": it keeps the
  /// pad second and places it.
  void RunScript(const std::string& text) {
    context.reset();
    context.emplace(VM::Testing::RunMain(*harness, "GLX::Object root = Kept(0);\n" + text));
    ASSERT_TRUE((*context)->IsValid());
    ASSERT_EQ(kept.objects.size(), 2u) << "the script keeps its pad";
    ASSERT_EQ(&Pad().GetParent(), mRoot.Get()) << "the script attaches its pad";
    ScriptLines();
  }
  GLX::Object& Pad() const { return *kept.objects.at(1); }

  /// The lines the scripts printed since the last call.
  static Lines ScriptLines() {
    Lines printed = VM::Testing::MainLines();
    VM::Testing::ScriptHarness::ClearLines();
    return printed;
  }
  /// Runs the main loop until the scripts have printed count lines more.
  bool PrintedAtLeast(std::size_t count, Lines& lines) {
    return RunUntil([&] {
      for (std::string& line : ScriptLines()) lines.push_back(std::move(line));
      return lines.size() >= count;
    });
  }

  /// Runs the XDND peer with arguments and the main loop until it ends;
  /// its exit status, -1 when it did not end.
  int RunPeer(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KERF_XDND_PEER);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t peer = -1;
    if (posix_spawn(&peer, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = -1;
    bool ended = false;
    if (!RunUntil([&] { return ended = ended || waitpid(peer, &status, WNOHANG) == peer; })) {
      kill(peer, SIGKILL);
      waitpid(peer, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool MoveTo(int x, int y) {
    return XDoTool(
        {"mousemove", "--window", std::to_string(GetXWindow(*mPlatform)), std::to_string(x), std::to_string(y)});
  }

  Kept kept;
  Reference<GLX::Object, false> mRoot;
  std::unique_ptr<VM::Testing::ScriptHarness> harness;
  std::optional<Reference<VM::Context>> context;
};

/// The pad's handlers: the press answers capture (the script's UInt8, or
/// none stored), drags and the release are printed.
std::string PadScript(const char* capture) {
  return std::string(kPad) +
         "pad['MouseDown'] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
         "  UInt8 rmb = m['rmb']; Print(\"down\"); Print(rmb);\n" +
         capture +
         "  UInt8 r = 1ub; return r; };\n"
         "pad['MouseDrag'] = [] UInt8 (GLX::Object s, Dynamic m) { Print(\"drag\"); UInt8 r = 1ub; return r; };\n"
         "pad['MouseUp'] = [] UInt8 (GLX::Object s, Dynamic m) { Print(\"up\"); UInt8 r = 1ub; return r; };\n";
}

struct CaptureCase {
  const char* name;
  /// Script lines that answer the press.
  const char* capture;
  bool drags;
};

const CaptureCase kCaptureCases[] = {
    {"no answer captures for dragging", "", true},
    {"kMouseCaptureDrag captures", "  UInt8 c = GLX::kMouseCaptureDrag; m['capture'] = c;\n", true},
    {"kMouseCaptureClick only clicks", "  UInt8 c = GLX::kMouseCaptureClick; m['capture'] = c;\n", false},
};

TEST_F(GLXInputOnXServerTest, ARealPressIsCapturedForADragAsTheScriptAnswers) {
  for (const CaptureCase& c : kCaptureCases) {
    SCOPED_TRACE(c.name);
    kept.objects.resize(1);
    RunScript(PadScript(c.capture));
    ASSERT_TRUE(MoveTo(60, 60));
    ASSERT_TRUE(RunUntil([&] { return &GLX::Core::desktop->GetMouseOver() == &Pad(); })) << "the pointer is over it";
    Lines lines;
    ASSERT_TRUE(XDoTool({"mousedown", "1"}));
    ASSERT_TRUE(PrintedAtLeast(2, lines));
    // Out of the pad: only a captured pointer still reaches it.
    ASSERT_TRUE(XDoTool({"mousemove_relative", "--", "150", "20"}));
    SyncServer();
    RunFor(200);
    ASSERT_TRUE(XDoTool({"mouseup", "1"}));
    SyncServer();
    RunFor(200);
    for (std::string& line : ScriptLines()) lines.push_back(std::move(line));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "down");
    EXPECT_EQ(lines[1], "0") << "the left button";
    const bool dragged = std::find(lines.begin(), lines.end(), "drag") != lines.end();
    EXPECT_EQ(dragged, c.drags) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.back() == "up", c.drags) << "the release reaches the pad while it holds the pointer";
    Pad().Detach();
  }
}

TEST_F(GLXInputOnXServerTest, ARealKeyPressReachesTheScriptWithItsCodeAndModifiers) {
  RunScript(std::string(kPad) +
            "pad['KeyDown'] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
            "  Int32 k = m['keycode']; UInt8 rep = m['repeat']; UInt8 mods = m['modifiers'];\n"
            "  if (k != 0) { Print(k); Print(rep); Print(mods); } UInt8 r = 1ub; return r; };\n");
  Pad().Focus();
  ASSERT_EQ(&GLX::Core::desktop->GetFocus(), &Pad());
  Lines lines;
  ASSERT_TRUE(XDoTool({"key", "F5"}));
  ASSERT_TRUE(PrintedAtLeast(3, lines));
  ASSERT_TRUE(XDoTool({"key", "shift+a"}));
  ASSERT_TRUE(PrintedAtLeast(6, lines));
  // F5 and A: a function key keeps its own code, not a letter's. The shift
  // key's own press (code 0) is left out by the script.
  EXPECT_EQ(lines, (Lines{std::to_string(System::kKeyF5), "0", "0", std::to_string(System::kKeyA), "0",
                          std::to_string(System::kModifierShift)}));
}

TEST_F(GLXInputOnXServerTest, FilesDroppedByAnotherProgramReachTheScriptAsAnArrayOfStrings) {
  RunScript(std::string(kPad) +
            "pad[DropExternal()] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
            "  Array@String paths = m['data']; Print(paths.GetSize()); foreach (p : paths) Print(p);\n"
            "  UInt8 r = 1ub; return r; };\n");
  // A drop lands on what the window shows: the pad, once the frame after the
  // script has laid it out. A drop before that frame lands on the root.
  ASSERT_TRUE(RunUntil([&] { return GLX::GetAbsRect(Pad()).width == 100; })) << "the pad is shown";
  char pattern[] = "/tmp/kerf-script-drop-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  std::vector<std::string> paths;
  for (const char* name : {"a.wav", "b c.wav", "d.aif"}) {
    paths.push_back((folder / name).string());
    std::ofstream(paths.back()) << "x";
  }
  std::vector<std::string> arguments{"drop", std::to_string(GetXWindow(*mPlatform)), "60", "60"};
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  EXPECT_EQ(RunPeer(arguments), 0) << "the window took the drop";
  Lines lines;
  PrintedAtLeast(4, lines);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(lines, (Lines{"3", paths[0], paths[1], paths[2]}));
}

}  // namespace
}  // namespace Vantor::GLXVM::Testing
