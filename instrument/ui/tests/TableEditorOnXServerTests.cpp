// Before the X11 headers of the window fixture: Xlib's Status macro would
// meet the network fixture's Status calls.
#include "instrument/ui/tests/XyPadTesting.h"

#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "framework/system/DebugLibrary.h"
#include "instrument/ui/Display.h"
#include "instrument/ui/TableEditorImpl.h"
#include "shell/tests/ShellTesting.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// A table editor filling a display over the whole window (300 × 200),
// showing a table of length 10: 30 pixels a position, 200 a level, level 0
// at the bottom. xdotool presses, drags and releases.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;

struct Breakpoint {
  int position;
  unsigned short ramp;
  float level;
};

/// A move of the held pointer and what shows that the editor has taken it.
struct Move {
  int dx;
  int dy;
  std::function<bool()> taken;
};

class TableEditorOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    log = &Vantor::Debug::Enable(*mApp, Reference<Vantor::System::File>());
    owner = new (Vantor::Heap{}) PadOwner();
    Show(*owner);
    display = new (Vantor::Heap{}) Display();
    display->SetParent(*owner);
    display->SetRect({0, 0, 300, 200});
    editor = &static_cast<TableEditorImpl&>(*TableEditor::Create());
    display->SetContent(*editor);
  }
  void TearDown() override {
    GLX::Core::Window::EnableIncrementalMouse(true);
    if (owner.Get()) owner->Clear();
    editor = nullptr;
    display = nullptr;
    owner = nullptr;
    log = nullptr;
    GuiWindowTest::TearDown();
  }

  /// Binds a table of length 10 with the rows, through the script's entry
  /// (structure editing on) or directly, and lays it out over the window.
  DSP::Table& Bind(const std::vector<Breakpoint>& rows, bool structure) {
    Reference<DSP::Table> table(new (Vantor::Heap{}) DSP::Table());
    table->SetLength(10);
    for (const Breakpoint& row : rows) table->SetValue(row.position, {row.ramp, row.level});
    if (structure) {
      Reference<Vantor::Object> stored(*table);
      editor->OnStoreObject(Vantor::Address::Of<DSP::Table>(TableEditorImpl::kData), stored);
    } else {
      editor->Connect(*table);
    }
    GLX::Core::Object::Internal::Refresh(*display);
    display->GetBody().SetSize(display->GetSize());
    GLX::Core::Object::Internal::Refresh(*display);
    display->GetView().SetView({0, 0}, {10, 1});
    GLX::Core::Object::Internal::Refresh(*display);
    return editor->GetData();
  }

  bool MoveTo(int x, int y) {
    if (!XDoTool(
            {"mousemove", "--window", std::to_string(GetXWindow(*mPlatform)), std::to_string(x), std::to_string(y)}))
      return false;
    return RunUntil([&] { return &GLX::Core::desktop->GetMouseOver() == editor.Get(); });
  }
  /// Presses at (x, y), double clicking when twice, makes the moves one by
  /// one and releases: the step that failed, or nothing.
  std::string Drag(int x, int y, const std::vector<Move>& moves, bool twice = false) {
    GLX::Core::Window::EnableIncrementalMouse(false);
    if (!MoveTo(x, y)) return "hover";
    if (twice && !XDoTool({"click", "1"})) return "first click";
    if (!XDoTool({"mousedown", "1"})) return "press";
    std::string failed;
    for (size_t i = 0; i < moves.size() && failed.empty(); ++i) {
      const Move& move = moves[i];
      if (!XDoTool({"mousemove_relative", "--", std::to_string(move.dx), std::to_string(move.dy)}) ||
          !RunUntil(move.taken))
        failed = "move " + std::to_string(i);
    }
    if (!XDoTool({"mouseup", "1"})) return "release";
    if (!RunUntil([&] { return !owner->heard.empty() && owner->heard.back() == "end"; })) return "end " + failed;
    return failed;
  }
  static float Level(const DSP::Table& table, int position) {
    const DSP::Table::Value* value = table.Find(position);
    return value ? value->level : -1.0f;
  }
  static std::vector<int> Positions(const DSP::Table& table) {
    std::vector<int> positions;
    for (const DSP::Table::Points::Item& item : table.GetPoints()) positions.push_back(item.key);
    return positions;
  }
  static bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }
  std::vector<std::string> Logged() const { return ORV::Testing::LoggedSince(mLogStart, "GLX"); }
  bool HasLogged(const std::string& line) const {
    const std::vector<std::string> lines = Logged();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  Reference<Vantor::Object, false> log;
  unsigned int mLogStart = Vantor::Debug::GetRingCount();
  Reference<PadOwner, false> owner;
  Reference<Display, false> display;
  Reference<TableEditorImpl, false> editor;
};

const std::vector<Breakpoint> kJumps = {{0, 0, 0.5f}, {2, 0, 0.8f}, {4, 0, 0.3f}, {6, 0, 0.6f}, {8, 0, 0.4f}};

TEST_F(TableEditorOnXServerTest, AJumpStepDraggedUpAcrossThreeStepsSetsThemAllToThePressLevelAndAQuarter) {
  DSP::Table& table = Bind({{0, 0, 0.5f}, {2, 0, 0.2f}, {4, 0, 0.3f}, {6, 0, 0.4f}, {8, 0, 0.1f}}, false);
  mLogStart = Vantor::Debug::GetRingCount();
  // Pressed at level 0.5 in the first step, 50 pixels up, then through the next two.
  const std::string failed = Drag(30, 100,
                                  {{0, -50, [&] { return Near(Level(table, 0), 0.75f); }},
                                   {60, 0, [&] { return Near(Level(table, 2), 0.75f); }},
                                   {60, 0, [&] { return Near(Level(table, 4), 0.75f); }}});
  EXPECT_EQ(failed, "") << Level(table, 0) << " " << Level(table, 2) << " " << Level(table, 4);
  EXPECT_EQ(Level(table, 6), 0.4f) << "a step not passed";
  EXPECT_EQ(Positions(table), (std::vector<int>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(owner->heard.front(), "begin");
  EXPECT_TRUE(HasLogged("value 0 0"));
}

TEST_F(TableEditorOnXServerTest, ALengthDragRightSwallowsTwoStepsAndLeftChangesNothing) {
  DSP::Table& table = Bind(kJumps, true);
  mLogStart = Vantor::Debug::GetRingCount();
  // Near the end of the first step, below the level of the breakpoint at 2.
  EXPECT_EQ(Drag(55, 180,
                 {{120, 0,
                   [&] {
                     return Positions(table) == std::vector<int>{0, 6, 8, 10};
                   }}}),
            "")
      << ::testing::PrintToString(Positions(table));
  EXPECT_TRUE(HasLogged("length 1"));
  EXPECT_EQ(Level(table, 0), 0.5f) << "the first step grows over the two";

  DSP::Table& again = Bind(kJumps, true);
  owner->heard.clear();
  EXPECT_EQ(Drag(55, 180, {{-45, 0, [&] { return owner->heard.size() >= 2; }}}), "");
  EXPECT_EQ(Positions(again), (std::vector<int>{0, 2, 4, 6, 8, 10}));
}

TEST_F(TableEditorOnXServerTest, ARampPointDraggedLeftRemovesTheTwoBreakpointsItCrosses) {
  DSP::Table& table = Bind({{0, 0, 0.5f}, {2, 0, 0.8f}, {4, 0, 0.3f}, {5, 0, 0.2f}, {6, 1, 0.6f}, {8, 0, 0.4f}}, true);
  mLogStart = Vantor::Debug::GetRingCount();
  // On the ramp's point at 6, then to 3.17 and level 0.7.
  EXPECT_EQ(Drag(185, 80, {{-90, -20, [&] { return table.Find(3) != nullptr; }}}), "")
      << ::testing::PrintToString(Positions(table));
  EXPECT_EQ(Positions(table), (std::vector<int>{0, 2, 3, 8, 10}));
  EXPECT_TRUE(Near(Level(table, 3), 0.7f)) << Level(table, 3);
  EXPECT_TRUE(HasLogged("dot 4"));
}

TEST_F(TableEditorOnXServerTest, ADoubleClickThenADragRecutsFromTheTableBeforeTheInsert) {
  DSP::Table& table = Bind(kJumps, true);
  // At 3.2 in the step from 2: the double click inserts at 3, the drag to 6.2
  // starts again from the table without it and removes [3, 6).
  EXPECT_EQ(Drag(96, 100,
                 {{90, 0,
                   [&] {
                     return Positions(table) == std::vector<int>{0, 2, 6, 8, 10};
                   }}},
                 true),
            "")
      << ::testing::PrintToString(Positions(table));
  EXPECT_EQ(Level(table, 2), 0.8f);
}

}  // namespace
}  // namespace Plexa::Testing
