#include "audio/dsp/Sample.h"
#include "audio/network/Network.h"
#include "instrument/app/Folders.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/system/linux/View.h"
#include "product/app/tests/MainViewOnXServerTesting.h"
#include "product/editor/Editor.h"
#include "product/editor/ExportButton.h"
#include "product/editor/SliceDisplay.h"
#include "product/editor/SliceMarkers.h"
#include "product/editor/SliceMarkersPrivate.h"
#include "product/engine/Engine.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What the user's drags on the editor window do to the loop and its slices:
// the slices dragged out and back onto the window, a loop dropped over the
// sliced one and undone, a marker dragged over its neighbour and undone.

namespace Kerf::Testing {
namespace {

/// What the user made of a loop: its sample, its slices and their keys.
struct Sliced {
  std::wstring sample;
  std::vector<std::int32_t> starts;
  std::vector<std::uint16_t> keys;

  bool operator==(const Sliced&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Sliced& sliced) {
  out << sliced.sample.size() << " characters of name, starts";
  for (const std::int32_t start : sliced.starts) out << ' ' << start;
  out << ", keys";
  for (const std::uint16_t key : sliced.keys) out << ' ' << key;
  return out;
}

class EditorDragsOnXServerTest : public MainViewOnXServerTest {
 protected:
  void SetUp() override {
    MainViewOnXServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mLoop = mHome + "/hits.wav";
    ORV::Testing::RunTool("sox -q -n -r 44100 -b 16 -c 1 '" + mLoop + "' synth 0.05 pinknoise fade 0 0.05 0.04 pad 0 " +
                          "0.45 repeat 3 2>&1");
    ASSERT_TRUE(Page().Open(Wide(mLoop).GetView()));
    ASSERT_GT(GetEngine().GetSlices().slices.GetSize(), 2u) << "the loop is sliced";
    // A key of the user's own, which slicing anew would not give back.
    GetEngine().SetNote(*GetEngine().GetSlices().slices[1].value.group, 72);
    ASSERT_TRUE(FrameUntil([&] { return GLX::GetAbsRect(Page().GetSliceDisplay()).width > 0; }));
  }

  Editor::Editor& Page() { return static_cast<Editor::Editor&>(mView->GetEditor()); }
  Engine& GetEngine() { return static_cast<Engine&>(mKerf->GetEngine()); }
  Vantor::System::Linux::View& GetView() {
    auto& window = static_cast<GLX::Window&>(mView->GetWindow());
    return *static_cast<Vantor::System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow());
  }
  Sliced Now() {
    Sliced now{Str(GetEngine().GetSample().GetName()), {}, {}};
    for (const auto& entry : GetEngine().GetSlices().slices) {
      now.starts.push_back(entry.value.start);
      now.keys.push_back(entry.value.key);
    }
    return now;
  }
  /// The middle of object in the window, as xdotool's arguments.
  static std::string Middle(GLX::Object& object) {
    const GLX::Rect rect = GLX::GetAbsRect(object);
    return std::to_string(static_cast<int>(rect.x + rect.width / 2)) + " " +
           std::to_string(static_cast<int>(rect.y + rect.height / 2));
  }
  /// The slice indices selected, and the focus's.
  std::vector<unsigned int> Selected() {
    std::vector<unsigned int> selected;
    const Engine::SliceMap& map = GetEngine().GetSlices();
    for (unsigned int i = 0; i < map.slices.GetSize(); ++i)
      if (Page().GetSelection().IsSelected(*map.slices[i].value.group)) selected.push_back(i);
    return selected;
  }
  int FocusIndex() {
    const auto* focus = static_cast<Sampler::Group*>(Page().GetSelection().GetFocusItem());
    const Engine::Slice* slice = focus ? GetSlice(GetEngine().GetSlices(), *focus) : nullptr;
    return slice ? static_cast<int>(slice->order) : -1;
  }
  std::wstring ModeText() { return Str(GLX::GetText(Page().GetSliceModePopup(), Vantor::Key32())); }
  /// The window x of frame on the waveform.
  int XOf(std::int32_t frame) {
    const GLX::AbsolutePosition abs = GLX::GetAbs(Page().GetSliceDisplay().GetMarkers());
    return static_cast<int>(abs.position.x + frame * abs.scale.x) + 1;
  }

  /// The files named name anywhere in folder.
  static std::vector<std::filesystem::path> Find(const std::string& folder, const std::string& name) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.path().filename() == name) found.push_back(entry.path());
    return found;
  }

  std::string mLoop;
};

// The slices dragged back onto the window used to come in as a dropped loop:
// the loop became the first exported slice and its slicing was lost.
TEST_F(EditorDragsOnXServerTest, TheSlicesDraggedBackOntoTheWindowLeaveTheLoopItsSlicesAndKeys) {
  const std::string exports = mHome + "/exports/";
  Plexa::SetAudioExportFolder(ORV::global->GetProduct(), Wide(exports).GetView());
  const Sliced before = Now();
  Nodal::Network& network = GetEngine().GetNetwork();
  const unsigned int steps = network.GetPosition();
  PointAt(Page().GetExportButton().GetSliceButton());
  XDoTool("mousedown 1");
  // Past the drag threshold the export starts the system's drag of its files.
  ORV::Testing::RunTool("xdotool mousemove_relative -- 3 0 mousemove_relative -- 3 0");
  ASSERT_TRUE(FrameUntil([&] { return GetView().IsDragging(); })) << "the export started a drag";
  ORV::Testing::RunTool("xdotool mousemove --window " + WindowId() + " " + Middle(Page().GetSliceDisplay()) +
                        " mouseup 1");
  ASSERT_TRUE(FrameUntil([&] { return !GetView().IsDragging(); })) << "the drag ended";
  // A drop that came would reach the page at a frame.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(network.GetPosition(), steps) << "no step";
  // The exported file stays in the dated folder the drag put it in, filled by the render.
  const std::string exported = std::filesystem::path(mLoop).stem().string() + " Slice 01.wav";
  EXPECT_TRUE(FrameUntil([&] {
    const std::vector<std::filesystem::path> found = Find(exports, exported);
    return found.size() == 1 && std::filesystem::file_size(found[0]) > 44;
  })) << exported;
}

TEST_F(EditorDragsOnXServerTest, ControlZAfterALoopDroppedOverTheSlicedOneBringsItsSlicesAndKeysBack) {
  const Sliced before = Now();
  const std::string other = mHome + "/tone.wav";
  ORV::Testing::RunTool("sox -q -n -r 44100 -b 16 -c 1 '" + other + "' synth 0.5 sine 220 2>&1");
  const GLX::Rect display = GLX::GetAbsRect(Page().GetSliceDisplay());
  ASSERT_TRUE(RunBesideFrames({KERF_XDND_PEER, "drop", WindowId(),
                               std::to_string(static_cast<int>(display.x + display.width / 2)),
                               std::to_string(static_cast<int>(display.y + display.height / 2)), other}));
  ASSERT_TRUE(FrameUntil([&] { return Now().sample == Str(Wide(other)); })) << "the dropped loop replaced the sliced one";
  XDoTool("key ctrl+z");
  EXPECT_TRUE(FrameUntil([&] { return Now().sample == before.sample; }));
  EXPECT_EQ(Now(), before);
}

// A start dragged past the next one merges the two slices at the release.
// The merged slice used to vanish with the selection jumping to the first
// slice, where the undo that brought it back left it; the redo after that
// undo put the selection back on the first slice.
TEST_F(EditorDragsOnXServerTest, AMarkerDraggedOverItsNeighbourStopsThereMergesAndUndoAndRedoBringBackTheirSelections) {
  const struct {
    const char* mode;
    void (*slice)(Engine&);
  } cases[] = {
      {"Grid", [](Engine& sliced) { sliced.Split(6, false); }},
      {"Detect", [](Engine& sliced) { sliced.Detect(0.75f); }},
  };
  Engine& engine = GetEngine();
  SliceMarkers& markers = Page().GetSliceDisplay().GetMarkers();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    c.slice(engine);
    const std::wstring mode = Str(Wide(c.mode));
    ASSERT_TRUE(FrameUntil([&] { return ModeText() == mode; }));
    const std::vector<std::int32_t> before = Now().starts;
    ASSERT_GE(before.size(), 4u);
    Page().GetSliceDisplay().SetFocus(*engine.GetSlices().slices[2].value.group);
    const GLX::Rect rect = GLX::GetAbsRect(markers);
    const int y = static_cast<int>(rect.y + rect.height / 2);
    MoveTo(XOf(before[2]), y);
    ASSERT_EQ(markers.GetPart(), SliceMarkersPrivate::kPartStart);
    ORV::Testing::RunTool("xdotool mousedown 1");
    MoveTo((XOf(before[2]) + XOf(before[3])) / 2, y);
    MoveTo(XOf(before[3]) + 10, y);
    EXPECT_EQ(Now().starts[2], before[3] - 1) << "the marker stops at its neighbour";
    ORV::Testing::RunTool("xdotool mouseup 1");
    ASSERT_TRUE(FrameUntil([&] { return Now().starts.size() == before.size() - 1; })) << "the two slices merged";
    // The key maps, rebuilt at the application's next timer tick without the merged slice, used to hand
    // the page the first slice as the focus.
    engine.GetNetwork().Refresh();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(FocusIndex(), 1);
    EXPECT_EQ(Selected(), std::vector<unsigned int>{1}) << "the merged slice shows selected";
    EXPECT_TRUE(FrameUntil([&] { return Page().GetStartRow().value.GetValue() == before[1]; })) << "its start shows";
    EXPECT_EQ(ModeText(), mode + L" *");
    const std::vector<std::int32_t> merged = Now().starts;
    XDoTool("key ctrl+z");
    ASSERT_TRUE(FrameUntil([&] { return Now().starts == before; }));
    EXPECT_EQ(ModeText(), mode);
    EXPECT_TRUE(FrameUntil([&] { return FocusIndex() == 2; }));
    EXPECT_EQ(Selected(), std::vector<unsigned int>{2});
    EXPECT_TRUE(FrameUntil([&] { return Page().GetStartRow().value.GetValue() == before[2]; })) << "its start shows";
    XDoTool("key ctrl+shift+z");
    ASSERT_TRUE(FrameUntil([&] { return Now().starts == merged; })) << "the redo merges the two slices again";
    EXPECT_EQ(ModeText(), mode + L" *");
    engine.GetNetwork().Refresh();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(FocusIndex(), 1);
    EXPECT_EQ(Selected(), std::vector<unsigned int>{1}) << "the merged slice shows selected again";
    EXPECT_TRUE(FrameUntil([&] { return Page().GetStartRow().value.GetValue() == before[1]; })) << "its start shows";
  }
}

}  // namespace
}  // namespace Kerf::Testing
