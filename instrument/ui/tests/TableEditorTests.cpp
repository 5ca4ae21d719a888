/*
 * Tests the table editor by comparing three kinds of result: the triangle lists a recording
 * renderer receives, the table's rows after a command, and the value transactions its owner hears.
 * Most tests bind a table, which also runs one frame, then call the editor directly or open its
 * menu at a table position and press an entry. Drawings are read back by forcing a rebuild, with
 * the expected shapes given in positions and levels, not pixels. Commands change an editable table
 * in place, so a test can keep the reference Bind returns and read it afterwards.
 */
#include "instrument/ui/tests/TableEditorTesting.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/render/Outline.h"
#include "framework/gui/render/Path.h"
#include "instrument/ui/tests/ControlMenuTesting.h"
#include "shell/Clipboard.h"

#include <cmath>
#include <string>

// The table editor over a recording renderer: what it draws, how it binds
// and polls, and its menu and commands. The mouse is played on an X server
// (TableEditorOnXServerTests.cpp).

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Call = GLX::Testing::RecordingRenderer::Call;
using Vantor::Data::Detail::Setter;
using Points = std::vector<GLX::Point>;

constexpr float kPixelX = 16.0f / 320;
constexpr float kPixelY = 1.0f / 100;

// Two triangles sharing the diagonal from (x0, 0) to (x1, y). The order of the points matters,
// because SamePoints compares them index by index.
Points Bar(float x0, float x1, float y) { return {{x0, 0}, {x0, y}, {x1, y}, {x1, y}, {x1, 0}, {x0, 0}}; }

// Builds the expected line with the toolkit's own path code, so a comparison tests the ends, width
// and pixel scale, not how a line is cut into triangles.
Points Stroke(GLX::Point from, GLX::Point to) {
  Vantor::Array<GLX::Point> out;
  const GLX::Point line[2] = {from, to};
  GLX::Detail::AddPath(out, {line, 2}, false, 4.0f, {kPixelX, kPixelY});
  return {out.begin(), out.end()};
}

// Frames the full level range from start to start + length: Outline(4, 8) covers positions 4 to
// 12. The second argument is a length, as in the table's Range, not an end.
Points Outline(float start, float length) {
  Vantor::Array<GLX::Point> out;
  GLX::Detail::AddRectOutline(out, {start, 0, length, 1}, {2, 2, 2, 2}, {kPixelX, kPixelY});
  return {out.begin(), out.end()};
}

// Takes a by value, so the caller's list stays as it was. The argument order is the expected
// drawing order: the bars, then the selection's outline.
Points Join(Points a, const Points& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/// Whether the point lists match within a hundredth of a pixel.
::testing::AssertionResult SamePoints(const Points& drawn, const Points& expected) {
  // Must come before the loop, which indexes expected by the number of drawn points.
  if (drawn.size() != expected.size())
    return ::testing::AssertionFailure() << drawn.size() << " points, not " << expected.size();
  // Each axis has its own tolerance because the units differ: 0.0005 positions across and 0.0001
  // levels up.
  for (size_t i = 0; i < drawn.size(); ++i)
    if (std::fabs(drawn[i].x - expected[i].x) > kPixelX / 100 || std::fabs(drawn[i].y - expected[i].y) > kPixelY / 100)
      return ::testing::AssertionFailure() << "point " << i << " is (" << drawn[i].x << "," << drawn[i].y << "), not ("
                                           << expected[i].x << "," << expected[i].y << ")";
  return ::testing::AssertionSuccess();
}

/// Presses the open menu's entry.
void Choose(const wchar_t* entry) {
  GLX::Object* item = MenuEntry(entry);
  // A failed assertion leaves this function only; the calling test goes on. The entry's first
  // letter is narrowed to a char so that the message prints a letter and not a number.
  ASSERT_NE(item, nullptr) << static_cast<char>(entry[0]);
  GLX::Event::Emit(*item, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
}

// An entry that is not in the menu also gives false.
bool Enabled(const wchar_t* entry) {
  GLX::Object* item = MenuEntry(entry);
  return item && !item->CheckState(GLX::kDisabled);
}

bool Checked(const wchar_t* entry) {
  GLX::Object* item = MenuEntry(entry);
  return item && item->CheckState(GLX::kSelected);
}

// The level 0.503 tells the two modes apart: it is 50.3 pixels high, which snaps to 50, or 0.5. A
// ramp reaches the next breakpoint's level, 0.75, already at 15.95, where the gap begins.
TEST_F(TableEditorTest, AStepIsABarOrARampEndingAPixelShortOfTheNext) {
  struct Case {
    unsigned short ramp;
    bool snap;
    Points expected;
  };
  const Case cases[] = {
      {0, true, Bar(0, 16 - kPixelX, 0.5f)},
      {0, false, Bar(0, 16 - kPixelX, 0.503f)},
      {1, true, Stroke({0, 0.5f}, {16 - kPixelX, 0.75f})},
      {1, false, Stroke({0, 0.503f}, {16 - kPixelX, 0.75f})},
  };
  for (const Case& c : cases) {
    // The row at 16 sets the end breakpoint. It starts no step within the length, but it is the
    // level the ramp runs to.
    Bind(16, {{0, c.ramp, 0.503f}, {16, 0, 0.75f}});
    editor->EnableQuantise(c.snap);
    const std::vector<Call> drawn = Drawn();
    ASSERT_FALSE(drawn.empty());
    const Call& last = drawn.back();
    EXPECT_EQ(last.kind, Vantor::System::kPrimitiveTriangles);
    EXPECT_EQ(last.options, 0);
    EXPECT_EQ(last.lineWidth, 1.0f);
    EXPECT_TRUE(SamePoints(last.points, c.expected)) << "ramp " << c.ramp << " snap " << c.snap;
  }
}

TEST_F(TableEditorTest, SnappedPositionsLandOnWholePixelsAndUnsnappedOnesOnTenThousandths) {
  Bind(16, {{0, 0, 0.2f}, {5, 0, 0.4f}});
  // 15 positions over 320 pixels: 5 lies between pixels 106 and 107.
  display->GetView().SetView({0, 0}, {15, 1});
  // Breakpoint 5 lies at 5 / 0.046875 = 106.67 pixels. Snapped, it moves to pixel 107, which is
  // about 5.016 positions; unsnapped, it stays at 5.
  const float pixel = 15.0f / 320;
  editor->EnableQuantise(true);
  std::vector<Call> drawn = Drawn();
  ASSERT_FALSE(drawn.empty());
  // Two bars of six points each: index 6 begins the second bar, and index 2 is the upper right
  // corner of the first.
  ASSERT_EQ(drawn.back().points.size(), 12u);
  EXPECT_NEAR(drawn.back().points[6].x, 107 * pixel, 1e-5f);
  EXPECT_NEAR(drawn.back().points[2].x, 107 * pixel - pixel, 1e-5f) << "the gap before the next step";
  editor->EnableQuantise(false);
  drawn = Drawn();
  ASSERT_FALSE(drawn.empty());
  EXPECT_NEAR(drawn.back().points[6].x, 5.0f, 1e-5f);
}

TEST_F(TableEditorTest, ASelectionIsOutlinedTwoPixelsWideAndAnEmptyOneNotAtAll) {
  Bind(16, {{0, 0, 0.5f}});
  Setter<DSP::Table::Range>::Set(*editor, TableEditorImpl::kSelection, {4, 8});
  std::vector<Call> drawn = Drawn();
  ASSERT_FALSE(drawn.empty());
  EXPECT_TRUE(SamePoints(drawn.back().points, Join(Bar(0, 16 - kPixelX, 0.5f), Outline(4, 8))));
  // An empty selection is a range of length 0 that still has a start; the 4 must leave no mark in
  // the drawing.
  Setter<DSP::Table::Range>::Set(*editor, TableEditorImpl::kSelection, {4, 0});
  drawn = Drawn();
  ASSERT_FALSE(drawn.empty());
  EXPECT_TRUE(SamePoints(drawn.back().points, Bar(0, 16 - kPixelX, 0.5f)));
}

// A new editor used to watch its own counter, so its content stayed one
// position wide while it showed and edited a table of sixteen.
TEST_F(TableEditorTest, ANewEditorIsAsWideAsTheSharedEmptyTableAndEditsACopyOfIt) {
  EXPECT_EQ(editor->GetContentSize(), 16.0f);
  EXPECT_EQ(editor->GetEditGrid(), 1u);
  EXPECT_TRUE(editor->IsSnapped());
  EXPECT_FALSE(editor->IsStructureEditing());
  EXPECT_EQ(editor->Display::Content::GetGrid().GetUnit(), 1.0f);
  // Keeps the shared table alive across the edit, after which the editor shows another one. The
  // const_cast only satisfies the reference type; the test does not write through it.
  const Vantor::Reference<DSP::Table> shared(const_cast<DSP::Table&>(editor->GetShown()));
  const unsigned int changes = shared->GetChangeCount();
  editor->Randomise();
  EXPECT_NE(&editor->GetShown(), shared.Get());
  EXPECT_EQ(shared->GetChangeCount(), changes) << "the shared table is never written";
  EXPECT_EQ(Rows(*shared), (std::vector<TableRow>{{0, 0, 0}, {16, 0, 0}}));
}

TEST_F(TableEditorTest, ThePollRedrawsOnlyWhenTheTableCountsAChange) {
  DSP::Table& table = Bind(16, {{0, 0, 0.5f}});
  // Bind has already run a frame, so the editor has seen the table's present change count and the
  // next poll starts from a settled state.
  renderer.calls.clear();
  Frame();
  EXPECT_TRUE(renderer.calls.empty()) << "an unchanged count draws nothing";
  table.SetValue(8, {0, 0.25f});
  Frame();
  EXPECT_FALSE(renderer.calls.empty());
  renderer.calls.clear();
  table.SetLength(24);
  Frame();
  EXPECT_EQ(editor->GetContentSize(), 24.0f);
}

TEST_F(TableEditorTest, TheScriptsEntriesBindTheTableAndTheGrid) {
  DSP::Table& table = Bind(16, {{0, 0, 0.5f}});
  EXPECT_TRUE(editor->IsStructureEditing());
  EXPECT_EQ(&editor->GetData(), &table) << "edited in place";
  struct Case {
    int step;
    unsigned int grid;
  };
  // Steps below 1 act as a grid of 1, yet the entry keeps the number it was given: -3 reads back
  // as -3. The fallback 99 would appear if nothing had been stored.
  for (const Case c : {Case{4, 4}, Case{0, 1}, Case{-3, 1}, Case{1, 1}}) {
    Setter<int>::Set(*editor, TableEditorImpl::kStep, c.step);
    EXPECT_EQ(editor->GetEditGrid(), c.grid) << c.step;
    EXPECT_EQ(editor->Display::Content::GetGrid().GetUnit(), static_cast<float>(c.grid)) << c.step;
    EXPECT_EQ(Setter<int>::Get(*editor, TableEditorImpl::kStep, 99), c.step) << "stored as usual";
  }
}

TEST_F(TableEditorTest, TheStyleSnapsOnlyForTrueAndKeepsTheFlagWithoutTheAttribute) {
  struct Case {
    const char* value;
    bool before;
    bool snapped;
  };
  // Each case with a value starts from the opposite flag, so the style must really change it. The
  // cases without one start from both flags, to show that neither is touched.
  for (const Case c : {Case{"true", false, true}, Case{"yes", true, false}, Case{"True", true, false},
                       Case{nullptr, false, false}, Case{nullptr, true, true}}) {
    editor->EnableQuantise(c.before);
    const Vantor::Reference<GLX::Style> style(new (Vantor::Heap{}) GLX::Style(1.0f, Vantor::Key32("TableStyle")));
    if (c.value) Setter<Vantor::Key32>::Set(*style, Vantor::Key32("snap"), Vantor::Key32(c.value));
    editor->OnSetStyle(*style);
    EXPECT_EQ(editor->IsSnapped(), c.snapped) << (c.value ? c.value : "none");
  }
}

TEST_F(TableEditorTest, AReadOnlyTableIsNeverWrittenAndTheFirstEditBindsACopy) {
  const Vantor::Reference<DSP::Table> bound = MakeTable(16, {{0, 0, 0.5f}, {8, 1, 0.25f}});
  const std::vector<TableRow> before = Rows(*bound);
  const unsigned int changes = bound->GetChangeCount();
  Setter<DSP::Table::Range>::Set(*editor, TableEditorImpl::kSelection, {0, 8});
  // The cast picks the read-only overload. Connect(*bound) further down binds the same table for
  // editing in place.
  editor->Connect(static_cast<const DSP::Table&>(*bound));
  EXPECT_NE(editor->GetSelection(), nullptr) << "a read-only binding keeps the selection";
  editor->Randomise();
  editor->Clear(8);
  EXPECT_NE(&editor->GetData(), bound.Get());
  EXPECT_EQ(Rows(*bound), before);
  EXPECT_EQ(bound->GetChangeCount(), changes);
  // Each command is a whole transaction of its own, including the first, which also has to make
  // the copy.
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"begin", "perform", "end", "begin", "perform", "end"}));
  editor->Connect(*bound);
  EXPECT_EQ(editor->GetSelection(), nullptr) << "an editable binding drops the selection";
  EXPECT_EQ(&editor->GetData(), bound.Get());
}

TEST_F(TableEditorTest, DisconnectShowsTheSharedTableWithTheMouseOff) {
  Bind(24, {{0, 0, 0.5f}});
  EXPECT_EQ(editor->GetContentSize(), 24.0f);
  editor->Disconnect();
  // Read without a frame in between: the width falls from 24 back to 16 as part of Disconnect, not
  // at the next poll.
  EXPECT_EQ(editor->GetContentSize(), 16.0f);
  EXPECT_EQ(editor->MouseEnabled(), 0u);
  EXPECT_EQ(Rows(editor->GetShown()), (std::vector<TableRow>{{0, 0, 0}, {16, 0, 0}}));
}

TEST_F(TableEditorTest, TheCloneShowsTheSameTableWithItsGridAndSnapButNoMouse) {
  DSP::Table& table = Bind(16, {{0, 0, 0.5f}});
  // Grid 4 and snapping off both differ from a new editor's settings, so the clone can match only
  // by taking them over.
  editor->SetGrid(4);
  editor->EnableQuantise(false);
  const Vantor::Reference<Display::Content> clone = editor->Clone();
  auto& copy = static_cast<TableEditorImpl&>(*clone);
  EXPECT_EQ(&copy.GetShown(), &table);
  EXPECT_EQ(copy.GetEditGrid(), 4u);
  EXPECT_EQ(copy.Display::Content::GetGrid().GetUnit(), 4.0f);
  EXPECT_FALSE(copy.IsSnapped());
  EXPECT_FALSE(copy.IsStructureEditing());
  EXPECT_EQ(copy.MouseEnabled(), 0u);
  EXPECT_EQ(copy.GetContentSize(), 16.0f);
}

TEST_F(TableEditorTest, APressTakesAPointNearItsLevelTheLengthNearAStepsEndOrElseTheBody) {
  // 16 pixels are 0.8 positions and 0.16 levels here.
  Bind(16, {{0, 0, 0.5f}, {4, 0, 0.8f}, {8, 1, 0.3f}, {12, 0, 0.6f}});
  using Mode = TableEditorImpl::Mode;
  struct Case {
    GLX::Point mouse;
    Mode mode;
    const char* logged;
  };
  // The breakpoint after the press counts as well as the one before. (3.5, 0.8) lies in step 0,
  // but 0.5 positions before breakpoint 1 and at its level, so it takes dot 1. At (3.5, 0.1) the
  // level is 0.7 away, beyond 0.16, and the press takes the length instead.
  const Case cases[] = {
      {{0.2f, 0.5f}, TableEditorImpl::kDot, "dot 0"},
      {{0.2f, 0.9f}, TableEditorImpl::kValue, "value 0 0"},  // the first step has no length to drag
      {{4.3f, 0.1f}, TableEditorImpl::kLength, "length 1"},
      {{3.5f, 0.8f}, TableEditorImpl::kDot, "dot 1"},
      {{3.5f, 0.1f}, TableEditorImpl::kLength, "length 1"},
      {{15.5f, 0.5f}, TableEditorImpl::kValue, "value 3 0"},  // the end breakpoint has no length
      {{15.5f, 0.05f}, TableEditorImpl::kDot, "dot 4"},
      {{10.0f, 0.5f}, TableEditorImpl::kNone, nullptr},  // a ramp's body selects
      {{6.0f, 0.5f}, TableEditorImpl::kValue, "value 1 0"},
  };
  for (const Case& c : cases) {
    // The returned mode does not say which breakpoint was chosen; the logged line does, so both
    // are compared.
    const unsigned int start = Vantor::Debug::GetRingCount();
    EXPECT_EQ(editor->HitTest(c.mouse), c.mode) << c.mouse.x << "," << c.mouse.y;
    const std::vector<std::string> logged = ORV::Testing::LoggedSince(start, "GLX");
    EXPECT_EQ(logged, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{})
        << c.mouse.x << "," << c.mouse.y;
  }
  // The drawing state is static and outlasts a press, so it is read right after the press that
  // sets it.
  EXPECT_EQ(editor->HitTest({6.0f, 0.625f}), TableEditorImpl::kValue);
  EXPECT_EQ(TableEditorImpl::st_draw_y, 0.625f) << "a jump draws from the press";
  EXPECT_EQ(TableEditorImpl::st_drag_z, (GLX::Point{0, 0}));
}

TEST_F(TableEditorTest, WithoutStructureEditingEveryPressDrawsTheLevel) {
  const Vantor::Reference<DSP::Table> table = MakeTable(16, {{0, 0, 0.5f}, {8, 1, 0.3f}});
  // Connect leaves structure editing off, unlike the script's entry that Bind uses. With it on,
  // the press at (0.2, 0.5) would take the dot.
  editor->Connect(*table);
  Frame();
  EXPECT_EQ(editor->HitTest({0.2f, 0.5f}), TableEditorImpl::kValue);
  EXPECT_EQ(editor->HitTest({10.0f, 0.9f}), TableEditorImpl::kValue);
  EXPECT_EQ(TableEditorImpl::st_draw_y, 0.3f) << "a ramp draws from its level";
}

// With structure editing a press at or past the length looked for the
// breakpoint after the last one, reading past the table.
TEST_F(TableEditorTest, APressAtOrPastTheLengthDrawsTheLevelOfTheLastStep) {
  // The first press sits exactly on the end breakpoint and must still draw the level, not take the
  // dot. The other two are at levels other than 0.25, so the starting level has to come from the
  // breakpoint.
  Bind(16, {{0, 0, 0.5f}, {12, 0, 0.6f}, {16, 1, 0.25f}});
  for (const GLX::Point mouse : {GLX::Point{16.0f, 0.25f}, GLX::Point{16.4f, 0.9f}, GLX::Point{400.0f, 0.1f}}) {
    EXPECT_EQ(editor->HitTest(mouse), TableEditorImpl::kValue) << mouse.x;
    EXPECT_EQ(TableEditorImpl::st_draw_y, 0.25f) << "the end breakpoint ramps: its level " << mouse.x;
  }
}

TEST_F(TableEditorTest, TheReleaseOfAnUndraggedRightPressOpensTheMenu) {
  DSP::Table& table = Bind(16, {{0, 0, 0.5f}, {8, 0, 0.25f}});
  struct Case {
    GLX::Point moved;
    bool menu;
  };
  // Past two pixels a right drag selects instead.
  for (const Case c : {Case{{0, 0}, true}, Case{{1.5f, 0.5f}, true}, Case{{3, 0}, false}}) {
    // The menu left by the case before would otherwise count as opened by this one.
    GLX::CloseContextMenu();
    EXPECT_EQ(editor->OnMouseClick(1), GLX::Core::kMouseCaptureDrag) << "captured, so that the release comes";
    // Drags are in pixels: (1.5, 0.5) is about 1.58 long and still counts as a click, while (3, 0)
    // is past the limit.
    if (c.moved != GLX::Point{0, 0}) editor->OnMouseDrag(c.moved);
    EXPECT_TRUE(MenuRows().empty()) << "nothing opens before the release";
    editor->OnMouseRelease();
    EXPECT_EQ(!MenuRows().empty(), c.menu) << c.moved.x;
  }
  GLX::CloseContextMenu();
  const std::vector<TableRow> before = Rows(table);
  editor->OnMouseClick(0);
  editor->OnMouseRelease();
  EXPECT_TRUE(MenuRows().empty());
  EXPECT_EQ(Rows(table), before) << "a left press without a drag changes nothing";
  EXPECT_TRUE(owner->heard.empty());
}

TEST_F(TableEditorTest, TheMenuHasTheStructureCommandsOnlyWithStructureEditing) {
  editor->OpenMenu({3, 0.5f});
  EXPECT_EQ(MenuRows(), (std::vector<std::wstring>{L"Copy", L"Paste", L"Randomise"}));
  EXPECT_FALSE(Enabled(L"Paste")) << "nothing copied yet";
  Bind(16, {{0, 0, 0.5f}, {4, 1, 0.25f}});
  editor->OpenMenu({5, 0.5f});
  EXPECT_EQ(MenuRows(),
            (std::vector<std::wstring>{L"Insert", L"-", L"Select All", L"Select None", L"-", L"Jump", L"Ramp", L"-",
                                       L"Clear", L"Slice", L"Copy", L"Paste", L"Randomise"}));
  EXPECT_TRUE(Checked(L"Ramp")) << "the step at 4 ramps";
  EXPECT_FALSE(Checked(L"Jump"));
  Choose(L"Copy");
  editor->OpenMenu({1, 0.5f});
  EXPECT_TRUE(Enabled(L"Paste"));
  EXPECT_TRUE(Checked(L"Jump"));
  // The key names the kind of data, and Paste goes by that, not by whether the clipboard holds
  // anything.
  ORV::SetClipboard(Vantor::Key32("Other"), ORV::Testing::View("x"));
  editor->OpenMenu({1, 0.5f});
  EXPECT_FALSE(Enabled(L"Paste")) << "data of another kind";
}

TEST_F(TableEditorTest, SelectAllThenClearLeavesOneStep) {
  DSP::Table& table = Bind(16, {{0, 0, 0.5f}, {4, 1, 0.25f}, {9, 0, 0.75f}, {16, 0, 0.125f}});
  editor->OpenMenu({5, 0.5f});
  Choose(L"Select All");
  ASSERT_NE(editor->GetSelection(), nullptr);
  EXPECT_EQ(*editor->GetSelection(), (DSP::Table::Range{0, 16}));
  editor->OpenMenu({5, 0.5f});
  Choose(L"Clear");
  // The breakpoints at 4 and 9 go; the first and the end one keep their levels. Select All changes
  // no value, so the owner hears Clear's transaction alone.
  EXPECT_EQ(Rows(table), (std::vector<TableRow>{{0, 0, 0.5f}, {16, 0, 0.125f}}));
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"begin", "perform", "end"}));
  editor->OpenMenu({5, 0.5f});
  Choose(L"Select None");
  EXPECT_EQ(editor->GetSelection(), nullptr);
}

TEST_F(TableEditorTest, ClearWithoutASelectionMergesTheStepIntoTheOneBefore) {
  DSP::Table& table = Bind(16, {{0, 0, 0.5f}, {4, 1, 0.25f}, {9, 0, 0.75f}});
  // 6.5 lies in the step from 4 to 9, so the breakpoint at 4 goes and the step from 0 now reaches
  // 9.
  editor->OpenMenu({6.5f, 0.5f});
  Choose(L"Clear");
  EXPECT_EQ(Positions(table), (std::vector<int>{0, 9, 16}));
}

TEST_F(TableEditorTest, SliceWithGridFourCutsTheTableAtEveryFourthPosition) {
  DSP::Table& table = Bind(16, {{0, 1, 0.0f}, {16, 0, 1.0f}});
  Setter<int>::Set(*editor, TableEditorImpl::kStep, 4);
  // With nothing selected, Slice works on the whole table, not just the step at 5. The new levels
  // lie on the old ramp, 4 / 16 = 0.25 at position 4, and the new steps ramp too, so the curve
  // keeps its shape.
  editor->OpenMenu({5, 0.5f});
  Choose(L"Slice");
  EXPECT_EQ(Rows(table), (std::vector<TableRow>{{0, 1, 0}, {4, 1, 0.25f}, {8, 1, 0.5f}, {12, 1, 0.75f}, {16, 0, 1}}));
}

TEST_F(TableEditorTest, JumpOnAStepOutsideTheSelectionDropsItAndActsOnThatStepOnly) {
  DSP::Table& table = Bind(16, {{0, 1, 0.5f}, {4, 1, 0.25f}, {8, 1, 0.75f}, {12, 1, 0.5f}});
  Setter<DSP::Table::Range>::Set(*editor, TableEditorImpl::kSelection, {0, 8});
  // 9 lies in the step from 8 to 12, beyond the selected 0 to 8.
  editor->OpenMenu({9, 0.5f});
  EXPECT_EQ(editor->GetSelection(), nullptr) << "dropped as the menu opens";
  Choose(L"Jump");
  EXPECT_EQ(Rows(table),
            (std::vector<TableRow>{{0, 1, 0.5f}, {4, 1, 0.25f}, {8, 0, 0.75f}, {12, 1, 0.5f}, {16, 0, 0}}));
  // Inside the selection the command covers all of it.
  Setter<DSP::Table::Range>::Set(*editor, TableEditorImpl::kSelection, {0, 8});
  editor->OpenMenu({5, 0.5f});
  ASSERT_NE(editor->GetSelection(), nullptr);
  Choose(L"Jump");
  // The step at 8 is a jump already from the first half of the test; the one at 12 lies outside
  // the selection and must go on ramping.
  EXPECT_EQ(Rows(table),
            (std::vector<TableRow>{{0, 0, 0.5f}, {4, 0, 0.25f}, {8, 0, 0.75f}, {12, 1, 0.5f}, {16, 0, 0}}));
}

// The position is rounded in units of the grid: 6 / 4 = 1.5 goes to 2, so 8, and 10 / 4 = 2.5 also
// goes to 2, so 8. The result stays between 0 and the length: -5 gives 0, 1e30 gives 16, and NAN
// gives 0.
TEST_F(TableEditorTest, InsertRoundsToTheGridWithHalvesToEvenAndTakesTheStepsFlag) {
  struct Case {
    unsigned int grid;
    float x;
    int position;
    unsigned short ramp;
  };
  // The breakpoint at 1 ramps; 0 and the end at 16 jump.
  for (const Case c :
       {Case{1, 2.5f, 2, 1}, Case{1, 3.5f, 4, 1}, Case{1, 6.4f, 6, 1}, Case{4, 6.0f, 8, 1}, Case{4, 10.0f, 8, 1},
        Case{4, 13.9f, 12, 1}, Case{1, -5.0f, 0, 0}, Case{1, 1e30f, 16, 0}, Case{1, NAN, 0, 0}}) {
    // Each case needs a fresh table, as a breakpoint inserted by an earlier one would change the
    // step a later one falls in.
    DSP::Table& table = Bind(16, {{0, 0, 0.5f}, {1, 1, 0.5f}});
    editor->SetGrid(c.grid);
    editor->OpenMenu({c.x, 0.375f});
    Choose(L"Insert");
    // At 0 and 16 a breakpoint exists already; inserting there sets its level and leaves its flag.
    const DSP::Table::Value* inserted = table.Find(c.position);
    ASSERT_NE(inserted, nullptr) << c.x;
    EXPECT_EQ(inserted->level, 0.375f) << c.x;
    EXPECT_EQ(inserted->ramp, c.ramp) << c.x;
  }
}

TEST_F(TableEditorTest, APastedLengthShowsAtTheNextPoll) {
  const Vantor::Reference<DSP::Table> longer = MakeTable(24, {{0, 0, 0.5f}, {20, 1, 0.25f}});
  editor->Connect(*longer);
  Frame();
  editor->Copy();
  // Binding a shorter table after the copy means the paste has to bring the length along with the
  // breakpoints.
  DSP::Table& table = Bind(16, {{0, 0, 0.5f}});
  EXPECT_EQ(editor->GetContentSize(), 16.0f);
  owner->heard.clear();
  editor->OpenMenu({5, 0.5f});
  Choose(L"Paste");
  EXPECT_EQ(Rows(table), Rows(*longer));
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"begin", "perform", "end"}));
  Frame();
  EXPECT_EQ(editor->GetContentSize(), 24.0f);
}

TEST_F(TableEditorTest, RandomiseFromSeedThousandGivesTheGeneratorsLevelsAndKeepsTheFlags) {
  const Vantor::Reference<DSP::Table> table = MakeTable(16, {{0, 1, 0.5f}, {8, 0, 0.5f}});
  // A fixed seed makes the levels repeatable. The table has three rows, not two, because the end
  // breakpoint at 16 gets a level as well.
  std::uint32_t seed = 1000;
  Detail::RandomiseLevels(*table, seed);
  const std::vector<TableRow> rows = Rows(*table);
  ASSERT_EQ(rows.size(), 3u);
  const float levels[] = {0.24241f, 0.24820f, 0.67844f};
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i].level, levels[i], 1e-4f) << i;
  EXPECT_EQ(rows[0].ramp, 1);
  EXPECT_EQ(rows[1].ramp, 0);
}

// Each Randomise used to seed from the clock's whole seconds, so a second
// one in the same second wrote the same levels again.
TEST_F(TableEditorTest, RandomiseTwiceInASecondGivesTwoDifferentTables) {
  DSP::Table& table = Bind(16, {{0, 0, 0.5f}, {8, 1, 0.5f}});
  editor->OpenMenu({5, 0.5f});
  Choose(L"Randomise");
  // Rows copies the values out, so the second Randomise, which writes to the same table, cannot
  // change what it is compared with.
  const std::vector<TableRow> first = Rows(table);
  editor->OpenMenu({5, 0.5f});
  Choose(L"Randomise");
  EXPECT_NE(Rows(table), first);
}

}  // namespace
}  // namespace Plexa::Testing
