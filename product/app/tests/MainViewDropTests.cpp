#include "audio/dsp/SampleRef.h"
#include "framework/core/ObjectOf.h"
#include "framework/system/linux/View.h"
#include "framework/testing/DisplayDragLock.h"
#include "product/app/tests/MainViewTesting.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

// Files and texts dropped on an editor window by another program (an XDND
// source of the test's own, KERF_XDND_SOURCE) reach the view under the
// pointer as an in-window drag of samples or paths.

extern char** environ;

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

  /// Drops data of kind ("uri" or "text") at the middle of the editor window;
  /// whether the source saw the drop finished.
  bool Drop(const char* kind, const std::string& data) {
    auto& window = static_cast<Vantor::GLX::Window&>(mView->GetWindow());
    auto& view = *static_cast<Vantor::System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow());
    const int drops = mRecorder->drops;
    std::vector<std::string> arguments{KERF_XDND_SOURCE, std::to_string(view.GetXWindow()),
                                       std::to_string(static_cast<int>(mView->GetSize().width / 2)),
                                       std::to_string(static_cast<int>(mView->GetSize().height / 2)), kind, data};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t source = -1;
    if (posix_spawn(&source, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = -1;
    const bool ended = FrameUntil([&] { return waitpid(source, &status, WNOHANG) == source; });
    if (!ended) kill(source, SIGKILL), waitpid(source, &status, 0);
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the source's exit status " << status;
    EXPECT_EQ(mRecorder->drops, drops + 1) << "one drop reached the target";
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 && mRecorder->drops == drops + 1;
  }

  // Other tests on the display drop nothing while this one does.
  Vantor::Testing::DisplayDragLock mDragLock;
  std::string mWav;
  std::string mFolder;
  MainViewImpl* mView = nullptr;
  Vantor::Reference<DropRecorder, false> mRecorder;
};

TEST_F(MainViewDropTest, AFolderAndAWavDropOnlyTheSample) {
  ASSERT_TRUE(Drop("uri", "file://" + mFolder + "\r\nfile://" + mWav + "\r\n"));
  EXPECT_EQ(mRecorder->samples, std::vector<std::wstring>{Text(Wide(mWav))});
  EXPECT_TRUE(mRecorder->paths.empty());
}

TEST_F(MainViewDropTest, AFolderAloneDropsItsPathWithAStroke) {
  ASSERT_TRUE(Drop("uri", "file://" + mFolder + "\r\n"));
  EXPECT_EQ(mRecorder->paths, std::vector<std::wstring>{Text(Wide(mFolder + "/"))});
  EXPECT_TRUE(mRecorder->samples.empty());
}

TEST_F(MainViewDropTest, ATextWithACapitalFilenameTagDropsTheSample) {
  ASSERT_TRUE(Drop("text", "clip <FILENAME>" + mWav + "</filename> end"));
  EXPECT_EQ(mRecorder->samples, std::vector<std::wstring>{Text(Wide(mWav))});
  EXPECT_TRUE(mRecorder->paths.empty());
}

TEST_F(MainViewDropTest, ATextWithoutTheTagDropsOneEmptyPath) {
  ASSERT_TRUE(Drop("text", "just some words"));
  EXPECT_EQ(mRecorder->paths, std::vector<std::wstring>{L""});
  EXPECT_TRUE(mRecorder->samples.empty());
}

TEST_F(MainViewDropTest, AFileThatIsNoSampleDropsAsItsPath) {
  const std::string notes = mHome + "/notes.txt";
  ASSERT_EQ(std::system(("echo hello > '" + notes + "'").c_str()), 0);
  ASSERT_TRUE(Drop("uri", "file://" + notes + "\r\n"));
  EXPECT_EQ(mRecorder->paths, std::vector<std::wstring>{Text(Wide(notes))});
}

}  // namespace
}  // namespace Kerf::Testing
