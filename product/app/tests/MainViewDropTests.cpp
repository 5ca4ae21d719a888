#include "audio/dsp/SampleRef.h"
#include "framework/core/ObjectOf.h"
#include "framework/system/linux/View.h"
#include "framework/testing/DisplayDragLock.h"
#include "instrument/ui/Tutorial.h"
#include "product/app/tests/MainViewTesting.h"
#include "shell/GlobalSettings.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

// Files and texts dropped on an editor window by another program (an XDND
// peer of the test's own, KERF_XDND_PEER) reach the view under the pointer
// as an in-window drag of samples or paths.

namespace Kerf::Testing {
namespace {

using Plexa::MainViewImpl;
using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;

std::wstring Text(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

/// A drop target over the whole main view that writes down what it is given.
class DropRecorder final : public Vantor::GLX::Object {
 public:
  DropRecorder() {
    EnableMouse(true, true);
    SetAlignment(Vantor::GLX::kPositioningFloat, Vantor::GLX::kOrientationFit, Vantor::GLX::kOrientationFit);
  }

  bool OnDragOver(Vantor::GLX::Core::Object&) override { return true; }
  void OnDragDrop(Vantor::GLX::Core::Object& source) override {
    ++drops;
    samples.clear();
    paths.clear();
    const auto* data = Vantor::Data::Detail::Setter<Vantor::GLX::Detail::DragData>::Get(source, Vantor::Key32());
    if (!data) return;
    const Vantor::Object& payload = *data->GetValue().Get<1>();
    if (payload.IsA<DSP::SampleRefs>())
      for (const DSP::SampleRef& sample : static_cast<const DSP::SampleRefs&>(payload).GetValue())
        samples.push_back(Text(sample.sample->GetName()));
    if (payload.IsA<Paths>())
      for (const Vantor::WString& path : static_cast<const Paths&>(payload).GetValue()) paths.push_back(Text(path));
  }

  int drops = 0;
  std::vector<std::wstring> samples;
  std::vector<std::wstring> paths;
};

class MainViewDropTest : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    if (IsSkipped()) return;
    mWav = mHome + "/k.wav";
    ASSERT_EQ(std::system(("sox -q -n -r 44100 -c 1 -b 16 '" + mWav + "' synth 0.25 sine 220").c_str()), 0);
    mFolder = mHome + "/kicks";
    std::filesystem::create_directories(mFolder);
    OpenKerf();
    // The quick-start guide would come over the view once Setup goes, and take the drops.
    ORV::StoreBoolSetting(ORV::global->GetSettings(), Plexa::Tutorial::kShowQuickStart, false);
    mView = &OpenEditor();
    // The application's first start shows Setup over the window, which would take the drops.
    mView->GetPrefsDialog().Hide();
    mRecorder = new (Vantor::Heap{}) DropRecorder();
    mRecorder->SetParent(*mView);
    mRecorder->SendTop();
    ASSERT_TRUE(FrameUntil([&] { return mRecorder->GetSize().width > 0; })) << "the window laid the view out";
  }
  void TearDown() override {
    mRecorder = nullptr;
    MainViewTest::TearDown();
  }

  /// Runs the XDND peer's command (drop or drop-text) with data at the
  /// middle of the editor window; whether the peer saw the drop finished.
  bool Drop(const char* command, std::vector<std::string> data) {
    auto& window = static_cast<Vantor::GLX::Window&>(mView->GetWindow());
    auto& view = *static_cast<Vantor::System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow());
    const int drops = mRecorder->drops;
    std::vector<std::string> arguments{KERF_XDND_PEER, command, std::to_string(view.GetXWindow()),
                                       std::to_string(static_cast<int>(mView->GetSize().width / 2)),
                                       std::to_string(static_cast<int>(mView->GetSize().height / 2))};
    arguments.insert(arguments.end(), data.begin(), data.end());
    const bool ended = RunBesideFrames(std::move(arguments));
    // The window hands a drop on at a frame, which may come after the peer has seen the drop finish.
    if (ended) FrameUntil([&] { return mRecorder->drops != drops; });
    EXPECT_EQ(mRecorder->drops, drops + 1) << "one drop reached the target";
    return ended && mRecorder->drops == drops + 1;
  }

  // Other tests on the display drop nothing while this one does.
  Vantor::Testing::DisplayDragLock mDragLock;
  std::string mWav;
  std::string mFolder;
  MainViewImpl* mView = nullptr;
  Vantor::Reference<DropRecorder, false> mRecorder;
};

TEST_F(MainViewDropTest, AFolderAndAWavDropOnlyTheSample) {
  ASSERT_TRUE(Drop("drop", {mFolder, mWav}));
  EXPECT_EQ(mRecorder->samples, std::vector<std::wstring>{Text(Wide(mWav))});
  EXPECT_TRUE(mRecorder->paths.empty());
}

TEST_F(MainViewDropTest, AFolderAloneDropsItsPathWithAStroke) {
  ASSERT_TRUE(Drop("drop", {mFolder}));
  EXPECT_EQ(mRecorder->paths, std::vector<std::wstring>{Text(Wide(mFolder + "/"))});
  EXPECT_TRUE(mRecorder->samples.empty());
}

TEST_F(MainViewDropTest, ATextWithACapitalFilenameTagDropsTheSample) {
  ASSERT_TRUE(Drop("drop-text", {"clip <FILENAME>" + mWav + "</filename> end"}));
  EXPECT_EQ(mRecorder->samples, std::vector<std::wstring>{Text(Wide(mWav))});
  EXPECT_TRUE(mRecorder->paths.empty());
}

TEST_F(MainViewDropTest, ATextWithoutTheTagDropsOneEmptyPath) {
  ASSERT_TRUE(Drop("drop-text", {"just some words"}));
  EXPECT_EQ(mRecorder->paths, std::vector<std::wstring>{L""});
  EXPECT_TRUE(mRecorder->samples.empty());
}

TEST_F(MainViewDropTest, AFileThatIsNoSampleDropsAsItsPath) {
  const std::string notes = mHome + "/notes.txt";
  ASSERT_EQ(std::system(("echo hello > '" + notes + "'").c_str()), 0);
  ASSERT_TRUE(Drop("drop", {notes}));
  EXPECT_EQ(mRecorder->paths, std::vector<std::wstring>{Text(Wide(notes))});
}

/// The peer's target, running until the test ends its standard input.
class TakingPeer {
 public:
  explicit TakingPeer(const std::string& folder) {
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<std::string> arguments{KERF_XDND_PEER, "take", "700", "100", "200", "150", folder};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    mInput = input[1];
    mOutput = fdopen(output[0], "r");
  }
  ~TakingPeer() {
    if (mInput >= 0) close(mInput);
    if (mPid > 0) waitpid(mPid, nullptr, 0);
    if (mOutput) fclose(mOutput);
  }
  /// The next line it printed, without its end; empty at the end.
  std::string Line() {
    char line[1024];
    if (!mOutput || !fgets(line, sizeof line, mOutput)) return {};
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

 private:
  pid_t mPid = -1;
  int mInput = -1;
  FILE* mOutput = nullptr;
};

// The peer's target, which the end-to-end tests drop the editor's exports
// into: what a drop offers is printed and copied.
TEST(XdndPeer, TakeCopiesTheFilesADropOffers) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const Vantor::Testing::DisplayDragLock lock;
  char pattern[] = "/tmp/kerf-xdnd-peer-XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  std::filesystem::create_directory(folder / "in");
  std::filesystem::create_directory(folder / "out");
  const std::filesystem::path file = folder / "in" / "a b.wav";
  std::ofstream(file) << "bytes";
  {
    TakingPeer take((folder / "out").string());
    unsigned long window = 0;
    const std::string first = take.Line();
    ASSERT_EQ(std::sscanf(first.c_str(), "window %lx", &window), 1) << first;
    EXPECT_EQ(
        std::system((std::string(KERF_XDND_PEER) + " drop " + std::to_string(window) + " 10 10 '" + file.string() + "'")
                        .c_str()),
        0);
    EXPECT_EQ(take.Line(), "dropped file://" + file.string());
    EXPECT_EQ(take.Line(), "done");
  }
  std::ifstream copied(folder / "out" / "a b.wav");
  std::string bytes;
  copied >> bytes;
  EXPECT_EQ(bytes, "bytes");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Kerf::Testing
