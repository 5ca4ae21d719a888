#include "audio/dsp/Sample.h"
#include "audio/network/Network.h"
#include "instrument/app/Folders.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/system/linux/View.h"
#include "product/app/tests/MainViewOnXServerTesting.h"
#include "product/editor/Editor.h"
#include "product/editor/ExportButton.h"
#include "product/engine/Engine.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What the user's drags on the editor window do to the loop and its slices:
// the slices dragged out and back onto the window, a loop dropped over the
// sliced one and undone.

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

}  // namespace
}  // namespace Kerf::Testing
