/*
 * Checks that Escape, typed into a real editor window, stops a running preview, and that it no
 * longer reaches the bar once the bar is detached from that window. The fixture starts a private X
 * server, opens an editor whose view holds an audition bar, and sends the key with xdotool. The
 * audition module and the sample library are created while the view is being made and outlive the
 * editor. Whether a preview runs is read from the progress ring's parent.
 */
#include "audio/dsp/Library.h"
#include "framework/gui/library/tests/SizedObject.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/HangWatch.h"
#include "framework/system/tests/PrivateServer.h"
#include "instrument/engine/Audition.h"
#include "instrument/engine/tests/HostedNetwork.h"
#include "instrument/ui/AuditionBar.h"
#include "instrument/ui/HintFile.h"
#include "shell/tests/EditorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

// The audition bar's Escape key in an editor window on a virtual X server of
// the test's own, typed by xdotool.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;

// The base class is constructed before the member, so the network already exists when the module
// is built on it and attached.
struct AuditionRig : Engine::Testing::HostedNetwork {
  Engine::Audition& audition = Attach(new (Vantor::Heap{}) Engine::Detail::ModuleOfType<Engine::Audition>(*network));
};

class AuditionBarOnXServerTest : public ORV::Testing::EditorTest {
 protected:
  void SetUp() override {
    // The server comes before the base fixture's setup, so that it is up before anything opens a
    // window.
    mServer = std::make_unique<Vantor::System::Linux::PrivateServer>();
    EditorTest::SetUp();
    // A skip here leaves SetUp() at once and the test body does not run, but googletest still
    // calls TearDown(), which therefore has to cope with a missing rig and bar.
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    // The tone lasts five seconds because a preview that ends by itself also takes the ring off
    // the button, which would look just like Escape.
    ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 '" + mHome + "/tone.wav' synth 5 sine 440 2>&1");
    hints = HintFile::Parse({}, L"none");
  }
  void TearDown() override {
    bar = nullptr;
    // The bar goes with its editor, before the module it plays through.
    if (rig) CloseEditor(0);
    // The module goes before the sample library it was set up with, and the base fixture is torn
    // down while the X server still exists.
    rig.reset();
    samples = nullptr;
    EditorTest::TearDown();
    mServer.reset();
  }

  void OpenEditorWithBar() {
    // Runs when the editor asks for its view, not here. The rig is made on the first call only, so
    // another view would get a new bar over the same module.
    StartHost().makeView = [this] {
      // As in the product, samples come from the shell's pool.
      if (!rig) {
        samples = DSP::AquireLibrary(ORV::global->GetResourcePool(), &DSP::Sample::Create);
        rig.emplace();
      }
      Reference<GLX::Object> root(new (Vantor::Heap{}) GLX::Testing::SizedObject({300, 200}));
      bar = new (Vantor::Heap{}) AuditionBar(rig->audition, *hints);
      bar->SetParent(*root);
      return root;
    };
    OpenEditor(0);
    // The bar is null until the view has been made, hence the test of the pointer before the
    // window.
    ASSERT_TRUE(TickUntil([&] { return bar.Get() && bar->HasWindow(); }));
  }
  // The bar moves its progress ring onto the audition button while previewing. Both sides are
  // taken as the same base type so that the addresses can be compared.
  bool Previewing() { return &bar->GetProgress().GetParent() == &static_cast<GLX::Core::Object&>(bar->GetAuditionButton()); }
  // Types into the desktop's first window, so the editor must be open. Both casts are unchecked
  // and rely on that window being the shell's, on X11. The focus is awaited with --sync before the
  // key is sent.
  void PressEscape() {
    GLX::Core::Window& window = GLX::Core::Desktop::GetWindow(0);
    auto& shell = static_cast<ORV::Window&>(window);
    const std::string id = std::to_string(
        static_cast<Vantor::System::Linux::View*>(shell.GetPlatformWindow().GetSystemWindow())->GetXWindow());
    ORV::Testing::RunTool("xdotool windowfocus --sync " + id + " key --window " + id + " Escape");
  }

  Reference<HintFile> hints;
  Vantor::Reference<Vantor::Object> samples;
  std::optional<AuditionRig> rig;
  Reference<AuditionBar, false> bar;

 private:
  std::unique_ptr<Vantor::System::Linux::PrivateServer> mServer;
  // A member, so it is in place before SetUp() and still there during TearDown(), and its 100
  // seconds cover both as well as the test.
  Vantor::System::Linux::HangWatch mHangWatch{std::chrono::seconds(100)};
};

TEST_F(AuditionBarOnXServerTest, EscapeStopsAPreviewButNotOnceTheBarLeftTheWindow) {
  OpenEditorWithBar();
  ASSERT_EQ(bar->GetMode(), AuditionBar::kPreview) << "a fresh store previews";
  ASSERT_TRUE(bar->Audition(Wide(mHome + "/tone.wav")));
  ASSERT_TRUE(Previewing());
  PressEscape();
  EXPECT_TRUE(TickUntil([&] { return !Previewing(); })) << "Escape stopped it";

  ASSERT_TRUE(bar->Audition(Wide(mHome + "/tone.wav")));
  // Remembered before Detach(), since the bar goes back to this parent at the end.
  GLX::Core::Object& parent = bar->GetParent();
  bar->Detach();
  PressEscape();
  // The preview must go on, which cannot be polled for; the ticks give the key time to arrive.
  Tick(20);
  EXPECT_TRUE(Previewing()) << "the window no longer knows the bar";
  // The preview is ended by hand and the bar put back under its parent, so TearDown() finds the
  // editor as it was opened.
  bar->StopAudition();
  bar->SetParent(static_cast<GLX::Object&>(parent));
}

}  // namespace
}  // namespace Plexa::Testing
