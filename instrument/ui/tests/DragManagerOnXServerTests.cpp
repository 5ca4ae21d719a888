/*
 * Drives pointer drags between two editor windows and checks what DragManager makes of them: a
 * drag inside the window with a fading cursor, or a file drag once the pointer has been far enough
 * outside for long enough. The source's window is always opened first, and the helpers that move
 * the pointer count from its corner. A drag is started by pressing the button over the source and
 * then calling StartDrag. Its outcome is read from the paths the second window caught, the .mid
 * files under a temporary caches folder and the cursor's opacity. Input travels through the X
 * server and fades take time, so the tests tick until a condition holds instead of checking at
 * once.
 */
#include "audio/dsp/SampleRef.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/library/tests/SizedObject.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/HangWatch.h"
#include "framework/system/tests/PrivateServer.h"
#include "instrument/engine/MidiFile.h"
#include "instrument/ui/DragManager.h"
#include "shell/Graphics.h"
#include "shell/Notifications.h"
#include "shell/tests/EditorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Drags in editor windows on a virtual X server of the test's own: the
// pointer is moved and pressed by xdotool, the drag itself starts as a view
// would start it, and a second editor takes what leaves the first as a file drop.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;

/// The editors' windows: the drop window begins 17 pixels right of the first.
constexpr int kLeft = 100;
constexpr int kTop = 100;
// The tests measure their distances from this edge: x = kWidth + 17 in the first window is 417 on
// the screen, the first column of the drop window.
constexpr int kWidth = 300;
constexpr int kHeight = 200;

/// Keeps the paths of every file drop it takes.
class DropCatcher final : public GLX::Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
  bool OnDropExternal(const Vantor::Object& data) override {
    // Refuses every payload but a list of paths. Accepted paths are added to those of earlier
    // drops, so a test counts over its whole run.
    if (!data.IsA<Vantor::ObjectOf<Vantor::Array<Vantor::WString>>>()) return false;
    for (const Vantor::WString& path : static_cast<const Vantor::ObjectOf<Vantor::Array<Vantor::WString>>&>(data).GetValue())
      drops.emplace_back(path.GetData(), path.GetSize());
    return true;
  }
  std::vector<std::wstring> drops;
};

/// Takes every drag, placed where the test says.
class Target final : public GLX::Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
  bool OnDragOver(GLX::Core::Object&) override { return true; }
};

class DragManagerOnXServerTest : public ORV::Testing::EditorTest {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the six
    // X's.
    char pattern[] = "/tmp/kerf-drags-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mCaches = pattern;
    // Below a plain file no folder can be made.
    if (mUnwritable) std::ofstream(mCaches + "/file") << "x";
    // The variable and the server are set up before the base fixture, so that it starts with both
    // in place. The path below a plain file fails even for root, which permission bits would not
    // ensure.
    setenv("KERF_FOLDER_CACHES", (mUnwritable ? mCaches + "/file/caches" : mCaches).c_str(), 1);
    mServer = std::make_unique<Vantor::System::Linux::PrivateServer>();
    EditorTest::SetUp();
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  }
  void TearDown() override {
    // A drag a failed check left running ends before its source and targets go.
    if (GUIExists()) GLX::Core::Window::Processor::CancelDrag();
    // The objects go before the base fixture ends the GUI, and the server outlives both, since
    // closing the windows still needs it.
    mSource = nullptr;
    mTargets.clear();
    mCatcher = nullptr;
    mDrags = nullptr;
    EditorTest::TearDown();
    mServer.reset();
    unsetenv("KERF_FOLDER_CACHES");
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the teardown.
    std::filesystem::remove_all(mCaches, ignored);
  }

  /// Opens the dragging editor, with its source and four targets, and the drop editor beside it.
  void OpenEditors() {
    // makeView is swapped between the two openings, so window 0 gets the source and its targets
    // and window 1 gets the catcher.
    StartHost().makeView = [this] { return MakeSourceView(); };
    OpenEditor(0);
    MoveWindow(0, kLeft, kTop);
    StartHost().makeView = [this] { return MakeDropView(); };
    OpenEditor(1);
    MoveWindow(1, kLeft + kWidth + 17, kTop);
  }

  Reference<GLX::Object> MakeSourceView() {
    // Held from the first view until TearDown, so a test can still ask for the cursor once a drag
    // is over.
    if (!mDrags.Get()) mDrags = &DragManager::Aquire();
    Reference<GLX::Object> root(new (Vantor::Heap{}) GLX::Testing::SizedObject({kWidth, kHeight}));
    // Its centre is (50, 35), the point where StartDragOf presses the button.
    mSource = Place(*root, {20, 20, 60, 30});
    for (int i = 0; i < 4; ++i) {
      Reference<GLX::Object, false> target(new (Vantor::Heap{}) Target());
      target->SetParent(*root);
      // Left edges at 20, 90, 160 and 230 leave gaps of 10 pixels. The centres are at x = 50 + 70
      // * i and y = 135, which the cursor test relies on.
      target->SetRect({20 + 70.0f * i, 120, 60, 30});
      mTargets.push_back(target);
    }
    return root;
  }
  Reference<GLX::Object> MakeDropView() {
    Reference<GLX::Object> root(new (Vantor::Heap{}) GLX::Testing::SizedObject({kWidth, kHeight}));
    mCatcher = new (Vantor::Heap{}) DropCatcher();
    mCatcher->SetParent(*root);
    mCatcher->SetRect({0, 0, kWidth, kHeight});
    return root;
  }
  static Reference<GLX::Object, false> Place(GLX::Object& parent, const GLX::Rect& rect) {
    Reference<GLX::Object, false> child(new (Vantor::Heap{}) GLX::Testing::Holder());
    child->SetParent(parent);
    child->SetRect(rect);
    return child;
  }

  void MoveWindow(unsigned int index, int x, int y) {
    GLX::Core::Window& window = GLX::Core::Desktop::GetWindow(index);
    ORV::Testing::RunTool("xdotool windowmove " + Id(window) + " " + std::to_string(x) + " " + std::to_string(y));
    // Waits until the window itself has heard of the move, since later positions are worked out
    // from where it stands.
    EXPECT_TRUE(TickUntil([&] { return window.GetRect().x == x && window.GetRect().y == y; })) << "moved";
  }
  static std::string Id(GLX::Core::Window& window) {
    auto& shell = static_cast<ORV::Window&>(window);
    // xdotool takes the X window's number as decimal text.
    return std::to_string(
        static_cast<Vantor::System::Linux::View*>(shell.GetPlatformWindow().GetSystemWindow())->GetXWindow());
  }
  /// Moves the pointer to (x, y) of the dragging editor's window.
  void PointAt(int x, int y) {
    // Coordinates relative to the window may lie outside it, which is how a drag leaves. While the
    // button is held, X goes on reporting motion to the window it was pressed in, so the wait
    // below ends for such points too.
    ORV::Testing::RunTool("xdotool mousemove --window " + Id(GLX::Core::Desktop::GetWindow(0)) + " " +
                          std::to_string(x) + " " + std::to_string(y));
    EXPECT_TRUE(TickUntil([&] {
      const GLX::Point& at = GLX::Core::Desktop::GetWindow(0).GetMousePosition();
      return at.x == x && at.y == y;
    })) << x << ", " << y;
  }
  void TickFor(double seconds) {
    // Real time, for checks that nothing happens: there is no condition to wait for, only a span
    // in which a timer could have fired. The short sleep keeps the loop from spinning.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  /// Presses the button on the source and starts a drag of a MIDI sequence
  /// from it: note 60 from tick 0 to 384.
  void StartMidiDrag() {
    Reference<Vantor::ObjectOf<TimedMessages>> sequence(new (Vantor::Heap{}) Vantor::ObjectOf<TimedMessages>());
    // The low byte is the MIDI status, then come note and velocity: 0x90 is note on, 0x3C is 60,
    // 0x64 is 100. The second message has 0x80, note off, for the same note with velocity 0.
    sequence->GetValue().Retrieve(0u).Append(0x03643C90u);
    sequence->GetValue().Retrieve(384u).Append(0x03003C80u);
    StartDragOf(*sequence);
  }
  /// Presses the button on the source and starts a drag of payload from it.
  template <class T>
  void StartDragOf(T& payload) {
    PointAt(50, 35);
    ORV::Testing::RunTool("xdotool mousedown 1");
    // Lets the window take in the press before the drag starts, so that the button counts as held.
    Tick(3);
    GLX::StartDrag(*mSource, payload, Vantor::System::kMouseCursorMove, Vantor::System::kMouseCursorArrow);
  }
  // No drag is told by the null instance, not by a null pointer, so the address is compared as
  // well as the type.
  static bool Dragging() { return Vantor::GLX::Core::desktop->GetDragSource().IsA<GLX::Object>() &&
                                  &Vantor::GLX::Core::desktop->GetDragSource() != Vantor::Detail::NullInstance<GLX::Core::Object>::instance; }
  void EndDrag() {
    ORV::Testing::RunTool("xdotool mouseup 1");
    TickUntil([] { return !Dragging(); });
  }

  /// The MIDI files the drags wrote, anywhere under the caches folder.
  std::vector<std::filesystem::path> MidiFiles() const {
    // Files come in no set order, and a folder that cannot be read gives an empty list instead of
    // an exception.
    std::vector<std::filesystem::path> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mCaches, ignored))
      if (entry.path().extension() == ".mid") found.push_back(entry.path());
    return found;
  }

  float CursorOpacity() const { return GLX::GetOpacity(mDrags->GetCursor(), DragManager::kDragCursor); }
  bool CursorAt(float opacity) {
    // Ends as soon as the fade has reached the value; the small tolerance allows for float
    // rounding along the way.
    return TickUntil([&] { return std::fabs(CursorOpacity() - opacity) < 1e-4f; });
  }
  static GLX::Animation* PlayedOn(GLX::Object& target) {
    return Vantor::Data::Detail::Setter<GLX::Animation>::Get(target, DragManager::kDragOver);
  }

  Reference<DragManager, false> mDrags;
  Reference<GLX::Object, false> mSource;
  std::vector<Reference<GLX::Object, false>> mTargets;
  Reference<DropCatcher, false> mCatcher;
  std::string mCaches;
  // Read by SetUp, so a derived fixture has to set it before calling the base.
  bool mUnwritable = false;

 private:
  std::unique_ptr<Vantor::System::Linux::PrivateServer> mServer;
  Vantor::System::Linux::HangWatch mHangWatch{std::chrono::seconds(100)};
};

/// Whether a notification list at or under object shows text.
bool Notifies(const GLX::Core::Object& object, const Vantor::WString& text) {
  // Compares the last child of each row with the whole text; a row without children is passed
  // over. Then the search goes down into the children, so it can start at a window's content.
  if (object.IsA<ORV::Notifications>())
    for (const GLX::Core::Object* row = static_cast<const ORV::Notifications&>(object).GetList().GetFirst(); row;
         row = row->GetNext())
      if (row->GetLast() && GLX::GetText(static_cast<const GLX::Object&>(*row->GetLast()), Vantor::Key32()) == text)
        return true;
  for (const GLX::Core::Object* child = object.GetFirst(); child; child = child->GetNext())
    if (Notifies(*child, text)) return true;
  return false;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // Empty when the file cannot be opened.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class DragManagerUnwritableCachesTest : public DragManagerOnXServerTest {
 protected:
  void SetUp() override {
    mUnwritable = true;
    DragManagerOnXServerTest::SetUp();
  }
  void TearDown() override {
    // Released before the base fixture takes down the editors and the GUI.
    mLook = nullptr;
    DragManagerOnXServerTest::TearDown();
  }

  /// The shell's look, which the instrument's styles hold while its views live.
  Reference<ORV::Graphics, false> mLook;
};

// A file that could not be written used to be handed to the system all the
// same, and later only logged, which the user never sees.
TEST_F(DragManagerUnwritableCachesTest, AMidiFileThatCannotBeWrittenStartsNoFileDragAndTellsTheUser) {
  OpenEditors();
  mLook = &ORV::Graphics::Aquire();
  StartMidiDrag();
  PointAt(kWidth + 17, 100);
  // The log line shows that the write was tried. Without waiting for it, the checks that nothing
  // was written or handed over could pass before the timer had fired.
  EXPECT_TRUE(TickUntil([&] {
    for (const std::string& line : Logged("System"))
      if (line.find("MIDI drag: could not write") != std::string::npos) return true;
    return false;
  }));
  EXPECT_TRUE(Dragging()) << "still an in-window drag";
  EXPECT_TRUE(MidiFiles().empty());
  auto& window = static_cast<GLX::Window&>(GLX::Core::Desktop::GetWindow(0));
  EXPECT_TRUE(Notifies(window.GetContent(), L"The MIDI file could not be written"));
  // The button is released over the drop window's first column, so a file drag started by mistake
  // would be caught there.
  EndDrag();
  EXPECT_TRUE(mCatcher->drops.empty());
}

TEST(DragManagerMidiPathTest, ATakenNameGetsTheNextNumberBeforeTheExtension) {
  char pattern[] = "/tmp/kerf-midi-names-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = std::string(pattern) + "/";
  const std::wstring ascii(folder.begin(), folder.end());
  const Vantor::WString wide(ascii.c_str());
  auto name = [&] {
    // A fixed number of seconds, so the clock cannot move on between two calls and change the
    // name.
    const Vantor::WString path = DragManager::MakeMidiPath(wide, 1767052800);
    return std::filesystem::path(std::wstring(path.GetData(), path.GetSize())).filename().string();
  };
  EXPECT_EQ(name(), "1767052800.mid");
  // Each returned name is put on disk so that the next call finds it taken. The third call has to
  // get past two files.
  std::ofstream(folder + "1767052800.mid") << "x";
  EXPECT_EQ(name(), "1767052800 1.mid");
  std::ofstream(folder + "1767052800 1.mid") << "x";
  EXPECT_EQ(name(), "1767052800 2.mid");
  std::filesystem::remove_all(pattern);
}

TEST_F(DragManagerOnXServerTest, AMidiDragLeftForAQuarterSecondBecomesAStandardMidiFileDroppedOnTheNextWindow) {
  OpenEditors();
  StartMidiDrag();
  ASSERT_TRUE(Dragging());
  PointAt(kWidth + 17, 100);
  ASSERT_TRUE(TickUntil([&] { return MidiFiles().size() == 1; }));
  const std::filesystem::path written = MidiFiles()[0];
  const std::string bytes = ReadFile(written);
  // Keeps the header check from reading a file that is cut short.
  ASSERT_GE(bytes.size(), 14u);
  // A Standard MIDI File header: chunk length 6, format 0, one track, and 0x0180 = 384 ticks to a
  // quarter note. The length is passed along because the text holds zero bytes, at the first of
  // which the string would otherwise end.
  EXPECT_EQ(bytes.substr(0, 14), std::string("MThd\0\0\0\x06\0\0\0\x01\x01\x80", 14));
  // A separate program reads the file back, so the check does not lean on the code that wrote it.
  // Tick, note and velocity must be those of StartMidiDrag.
  const std::string events = ORV::Testing::RunTool("midicsv '" + written.string() + "'");
  EXPECT_NE(events.find("1, 0, Note_on_c, 0, 60, 100"), std::string::npos) << events;
  EXPECT_NE(events.find("1, 384, Note_off_c, 0, 60, 0"), std::string::npos) << events;

  EndDrag();
  ASSERT_TRUE(TickUntil([&] { return !mCatcher->drops.empty(); })) << "the drop reached the second window";
  ASSERT_EQ(mCatcher->drops.size(), 1u);
  EXPECT_EQ(std::filesystem::path(mCatcher->drops[0]), written);
}

// Both drags used to write "<seconds>.mid", the second over the first.
TEST_F(DragManagerOnXServerTest, ASecondMidiDragWithinTheSameSecondWritesASecondFile) {
  OpenEditors();
  // Should the clock reach the next second between the rounds, the names differ anyway, so two
  // files are expected either way.
  for (int drag = 0; drag < 2; ++drag) {
    StartMidiDrag();
    PointAt(kWidth + 17, 100);
    ASSERT_TRUE(TickUntil([&] { return MidiFiles().size() == static_cast<std::size_t>(drag + 1); })) << drag;
    EndDrag();
    // The system's drag holds the pointer until the drop is through.
    ASSERT_TRUE(TickUntil([&] { return mCatcher->drops.size() == static_cast<std::size_t>(drag + 1); })) << drag;
  }
  const std::vector<std::filesystem::path> files = MidiFiles();
  ASSERT_EQ(files.size(), 2u);
  // The same sequence must give the same bytes. As both files are compared with each other, their
  // order in the list does not matter.
  EXPECT_EQ(ReadFile(files[0]), ReadFile(files[1]));
}

TEST_F(DragManagerOnXServerTest, PathsAndSamplesLeaveTheWindowAsTheirOwnFiles) {
  OpenEditors();
  using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;
  Reference<Paths> paths(new (Vantor::Heap{}) Paths());
  paths->GetValue().Append(Vantor::WString(L"/tmp/first.wav"));
  paths->GetValue().Append(Vantor::WString(L"/tmp/second.kf"));
  StartDragOf(*paths);
  PointAt(kWidth + 17, 100);
  // The in-window drag ends while the button is still down; from there on the system carries the
  // drag to the other window.
  ASSERT_TRUE(TickUntil([] { return !Dragging(); })) << "handed to the system";
  EndDrag();
  // One drop brings both paths, in the order they were appended. The sample's path below becomes
  // the third entry because the catcher keeps the earlier ones.
  ASSERT_TRUE(TickUntil([&] { return mCatcher->drops.size() == 2; }));
  EXPECT_EQ(mCatcher->drops[0], L"/tmp/first.wav");
  EXPECT_EQ(mCatcher->drops[1], L"/tmp/second.kf");

  Reference<DSP::SampleRefs> samples(new (Vantor::Heap{}) DSP::SampleRefs());
  DSP::SampleRef ref;
  ref.sample = new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"/tmp/loop.wav"), 44100.0f, 1, 16);
  samples->GetValue().Append(ref);
  StartDragOf(*samples);
  PointAt(kWidth + 17, 100);
  ASSERT_TRUE(TickUntil([] { return !Dragging(); }));
  EndDrag();
  ASSERT_TRUE(TickUntil([&] { return mCatcher->drops.size() == 3; }));
  EXPECT_EQ(mCatcher->drops[2], L"/tmp/loop.wav");
  EXPECT_TRUE(MidiFiles().empty()) << "no file is written for them";
}

TEST_F(DragManagerOnXServerTest, SixteenPixelsOutOrBackWithinAQuarterSecondStaysAnInWindowDrag) {
  OpenEditors();
  StartMidiDrag();
  // Exactly at the limit on both axes, (316, 216). Half a second is twice the delay, so a timer
  // started here would have fired by the time of the checks.
  PointAt(kWidth + 16, kHeight + 16);
  TickFor(0.5);
  EXPECT_TRUE(Dragging());
  EXPECT_TRUE(MidiFiles().empty()) << "16 pixels out still counts as inside";

  // One pixel past the limit, but only for about 0.1 s before the pointer returns to x = 280. The
  // wait that follows runs past the quarter second, so the check comes after the timer.
  PointAt(kWidth + 17, 100);
  TickFor(0.1);
  PointAt(kWidth - 20, 100);
  TickFor(0.5);
  EXPECT_TRUE(Dragging());
  EXPECT_TRUE(MidiFiles().empty()) << "back inside when the timer fired";
  GLX::Core::Window::Processor::CancelDrag();
  EXPECT_FALSE(Dragging());
  EXPECT_FALSE(mDrags->GetCursor().HasWindow()) << "the cursor goes with the drag";
}

TEST_F(DragManagerOnXServerTest, TheCursorFadesInAndTurnsOpaqueOnlyOverVisibleTargets) {
  OpenEditors();
  // Target 1 still accepts the drag and is still reported as the object under it, but gets no
  // highlight and leaves the cursor faint. Target 2 below loses only the highlight: the cursor
  // turns opaque over it. Both are set before the drag starts.
  DragManager::EnableDragOver(*mTargets[1], false);  // an overlay
  DragManager::DisableDragOverVisualisation(*mTargets[2]);
  StartMidiDrag();
  GLX::Object& cursor = mDrags->GetCursor();
  EXPECT_TRUE(cursor.HasWindow());
  EXPECT_FALSE(cursor.MouseEnabled() & 1) << "never hit by the mouse";
  EXPECT_TRUE(CursorAt(DragManager::kIdleOpacity));

  auto over = [&](int index) {
    PointAt(50 + 70 * index, 135);
    // Waits for the desktop to name the target, so the checks that follow are not made against the
    // previous one.
    EXPECT_TRUE(TickUntil([&] { return &GLX::Core::desktop->GetDragOver() == mTargets[index].Get(); })) << index;
  };
  over(0);
  EXPECT_NE(PlayedOn(*mTargets[0]), nullptr) << "the default highlight";
  EXPECT_TRUE(CursorAt(DragManager::kTargetOpacity)) << CursorOpacity();
  over(1);
  EXPECT_EQ(PlayedOn(*mTargets[1]), nullptr);
  EXPECT_TRUE(CursorAt(DragManager::kIdleOpacity)) << "over an overlay: " << CursorOpacity();
  over(2);
  EXPECT_TRUE(CursorAt(DragManager::kTargetOpacity)) << "over a target that shows nothing: " << CursorOpacity();

  // Going back to a target plays its visualisation again; moving on it does not.
  over(0);
  GLX::Animation* again = PlayedOn(*mTargets[0]);
  ASSERT_NE(again, nullptr);
  // Still inside target 0, which spans x 20 to 80 and y 120 to 150. The same animation object
  // afterwards shows that it was not started anew.
  PointAt(55, 136);
  Tick(5);
  EXPECT_EQ(PlayedOn(*mTargets[0]), again);
  // Above the row of targets and to the right of the source, so nothing there takes the drag.
  PointAt(150, 80);
  EXPECT_TRUE(CursorAt(DragManager::kIdleOpacity)) << "over empty space: " << CursorOpacity();
  GLX::Core::Window::Processor::CancelDrag();
}

TEST_F(DragManagerOnXServerTest, ASourceWithACursorFactoryGetsExactlyThatCursor) {
  OpenEditors();
  // Keeps the object alive for the test, since the factory holds only a bare pointer to it.
  Reference<GLX::Object> made(new (Vantor::Heap{}) GLX::Testing::Holder());
  GLX::Object* own = made.Get();
  DragManager::SetDragCursor(*mSource, [own]() -> GLX::Object& { return *own; });
  StartMidiDrag();
  EXPECT_EQ(&mDrags->GetCursor(), own);
  EXPECT_TRUE(CursorAt(DragManager::kIdleOpacity));
  GLX::Core::Window::Processor::CancelDrag();
}

}  // namespace
}  // namespace Plexa::Testing
