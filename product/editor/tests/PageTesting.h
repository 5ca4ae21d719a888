#pragma once

#include "audio/dsp/Sample.h"
#include "audio/dsp/tests/SampleTesting.h"
#include "audio/sampler/ComponentImpl.h"
#include "framework/core/Reference.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/PrivateServer.h"
#include "framework/testing/picture/PictureRenderer.h"
#include "instrument/app/Instance.h"
#include "product/editor/Editor.h"
#include "product/engine/Engine.h"
#include "shell/Vendor.h"
#include "shell/tests/EditorFixture.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// What the page tests share: Kerf instances on standalone hosts of their
// own beside a shell editor window on an X server of the test's own (the
// window brings up the GUI library the pages draw with), and a loop made
// by sox: 2 seconds at 44.1 kHz with four hits, one per half second.

namespace Kerf::Editor::Testing {

inline std::string Narrow(const Vantor::WString& text) {
  return std::string(text.GetData(), text.GetData() + text.GetSize());
}

/// The page class by a name the shell fixture does not hide (its Editor() is the window).
using Page = Kerf::Editor::Editor;

class KerfInstance final : public Plexa::Instance {
 public:
  explicit KerfInstance(Vantor::System::Instance& host) : Instance(host, Engine::kClass, ORV::kOrvane) {}
};

/// The page with its protected hooks in reach.
class OpenPage final : public Editor {
 public:
  using Editor::Editor;
  using Editor::OnDecode;
  using Editor::OnEncode;
  using Editor::OnGetSupportedFileTypes;
};

/// The size the drawing tests lay the whole page out at.
constexpr int kPageWidth = 880, kPageHeight = 720;

class PageTest : public ORV::Testing::EditorTest {
 protected:
  static constexpr std::int32_t kLoopFrames = 2 * 44100;
  static constexpr std::int32_t kHit = kLoopFrames / 4;

  void SetUp() override {
    // The App takes the shared-data folder as it starts: set before it, so
    // that what a page installs there (the local libraries' schemas) stays
    // in the test's own folder.
    char pattern[] = "/tmp/kerf-page-shared-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mShared = pattern;
    setenv("KERF_FOLDER_SHARED_DATA", mShared.c_str(), 1);
    mServer = std::make_unique<Vantor::System::Linux::PrivateServer>();
    EditorTest::SetUp();
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
    DSP::Testing::LibraryEnvironment::LetGo();
    ORV::Testing::TestInstance& shell = StartHost(mViewSize);
    if (mDraws) StartDrawing(shell);
    OpenEditor();
  }
  void TearDown() override {
    mPages.clear();
    mKerfHosts.clear();
    EditorTest::TearDown();
    unsetenv("KERF_FOLDER_SHARED_DATA");
    std::error_code ignored;
    if (!mShared.empty()) std::filesystem::remove_all(mShared, ignored);
    DSP::Testing::LibraryEnvironment::Hold();
    // The renderer's context lives on the server: it goes first.
    mDrawing.reset();
    mServer.reset();
  }

  /// A new Kerf instance on a host of its own.
  KerfInstance& NewInstance() {
    mKerfHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(0, 2));
    KerfInstance& kerf = *new (Vantor::Heap{}) KerfInstance(mKerfHosts.back()->Get());
    mKerfHosts.back()->Attach(kerf);
    return kerf;
  }
  /// Ends every instance NewInstance made, with its engine.
  void ClearKerfHosts() { mKerfHosts.clear(); }
  /// The standalone host of the index-th instance NewInstance made.
  Vantor::Testing::StandaloneHost& KerfHost(unsigned int index = 0) const { return *mKerfHosts[index]; }
  static Engine& EngineOf(Plexa::Instance& instance) { return static_cast<Engine&>(instance.GetEngine()); }

  /// A page on a new instance's engine, held by the test, updated once.
  OpenPage& NewPage() { return NewPage(NewInstance()); }
  /// A page on kerf's engine as it stands, held by the test, updated once.
  OpenPage& NewPage(KerfInstance& kerf) {
    mPages.emplace_back(new (Vantor::Heap{}) OpenPage(EngineOf(kerf), kerf));
    OpenPage& page = *mPages.back();
    page.Initalise(0, 0);
    Refresh(page);
    return page;
  }
  /// The update pass of page, now.
  static void Refresh(OpenPage& page) {
    page.Update();
    page.OnUpdate();
  }
  void ClosePage(OpenPage& page) {
    for (auto at = mPages.begin(); at != mPages.end(); ++at)
      if (at->Get() == &page) {
        mPages.erase(at);
        return;
      }
  }

  /// The sox loop, made once per test in the test's folder.
  std::string Loop() {
    const std::string path = mHome + "/loop.wav";
    if (!std::filesystem::exists(path))
      ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 '" + path +
                            "' synth 0.05 pinknoise fade 0 0.05 0.04 pad 0 0.45 repeat 3 2>&1");
    return path;
  }
  /// The loop on the page's engine, one slice per hit.
  void LoadLoop(OpenPage& page, bool sliced = true) {
    Engine& engine = page.GetEngine();
    const std::string path = Loop();
    const Vantor::WString wide = Wide(path);
    engine.SetSample(*DSP::Sample::Retrieve(wide.GetView()), false);
    if (sliced)
      for (std::int32_t start = kHit; start < kLoopFrames; start += kHit) engine.AddSlice(start, false);
    Refresh(page);
  }

  /// page drawn once by mDrawing over the page's size.
  Vantor::System::Common::Testing::Picture DrawPage(Vantor::GLX::Object& page) {
    return mDrawing->Draw(kPageWidth, kPageHeight, {0, 0, 0, 1}, [&](Vantor::System::Canvas& canvas) {
      Vantor::GLX::Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = kPageWidth;
      matrix.clip[3] = kPageHeight;
      page.GetRenderer().OnDraw(matrix, page, true);
    });
  }
  /// page once every fade has run out: the same picture over a quarter of
  /// a second of ticks, however slowly a loaded machine ticks.
  Vantor::System::Common::Testing::Picture StillPage(Vantor::GLX::Object& page) {
    Vantor::System::Common::Testing::Picture last;
    for (int attempt = 0, alike = 0; attempt < 200; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      Tick(1);
      Vantor::System::Common::Testing::Picture picture = DrawPage(page);
      alike = picture.bytes == last.bytes ? alike + 1 : 0;
      if (alike == 10) return picture;
      last = std::move(picture);
    }
    ADD_FAILURE() << "the page never held still";
    return last;
  }
  /// The X window of the first editor window.
  static Vantor::System::Linux::View& EditorView() {
    auto& shell = static_cast<ORV::Window&>(Vantor::GLX::Core::Desktop::GetWindow(0));
    return *static_cast<Vantor::System::Linux::View*>(shell.GetPlatformWindow().GetSystemWindow());
  }
  /// xdotool moves the pointer to (x, y) in the first editor window, which
  /// has seen it there once this returns.
  void MovePointerTo(int x, int y) {
    ORV::Testing::RunTool("xdotool mousemove --window " + std::to_string(EditorView().GetXWindow()) + " " +
                          std::to_string(x) + " " + std::to_string(y));
    ASSERT_TRUE(TickUntil([&] {
      const Vantor::GLX::Point& at = Vantor::GLX::Core::Desktop::GetWindow(0).GetMousePosition();
      return at.x == x && at.y == y;
    })) << x
        << ", " << y;
    Tick(2);
  }

  std::vector<Vantor::Reference<OpenPage>> mPages;
  /// Set by a drawing test's constructor: the editor's GUI library then draws
  /// with mDrawing, the OpenGL renderer on the test's server.
  bool mDraws = false;
  /// The editor window's view: tests that lay the whole page out give it the page's size.
  Vantor::GLX::Size mViewSize{600, 400};
  std::unique_ptr<Vantor::System::Common::Testing::PictureRenderer> mDrawing;

 private:
  /// The desktop made before the editor's library opens it, over the shell's pool and the picture renderer.
  void StartDrawing(ORV::Testing::TestInstance& shell) {
    mDrawing = std::make_unique<Vantor::System::Common::Testing::PictureRenderer>(true);
    if (mDrawing->Started()) Vantor::GLX::Core::Desktop::Aquire(shell.GetLibrary().GetResourcePool(), mDrawing->Get());
  }

  std::string mShared;
  std::unique_ptr<Vantor::System::Linux::PrivateServer> mServer;
  std::vector<std::unique_ptr<Vantor::Testing::StandaloneHost>> mKerfHosts;
};

/// A page test drawn through the OpenGL renderer on its server, its view at the size given; skipped
/// without that renderer, and without xdotool where the test moves the pointer with it.
class DrawnPageTest : public PageTest {
 protected:
  DrawnPageTest(int width, int height, bool movesPointer) : mMovesPointer(movesPointer) {
    mDraws = true;
    mViewSize = {static_cast<float>(width), static_cast<float>(height)};
  }

  void SetUp() override {
    PageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!mDrawing || !mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer on the test's server";
    if (mMovesPointer && std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  }

 private:
  bool mMovesPointer;
};

}  // namespace Kerf::Editor::Testing
