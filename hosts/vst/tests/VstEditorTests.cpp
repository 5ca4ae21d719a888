/*
 * Plays a host that opens the plug-in's editor in a real X window and checks the window tree, the
 * calls the host receives and the counts the test instrument keeps. SetUp opens the host window
 * before the instance; OpenEditor passes its id on, and Idle gives the main timer its turns. The
 * later tests open the editor from a second thread. That thread then counts as the main thread
 * until effEditClose, after which the loader's thread does again.
 */
#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/system/Window.h"
#include "framework/system/primitives/Thread.h"
#include "hosts/common/testing/HostWindow.h"
#include "hosts/common/testing/TickCount.h"
#include "hosts/vst/tests/VstHostFixture.h"
#include "shell/tests/WindowStateRecord.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace Vantor::System::Common::Testing {
namespace {

/// The editor inside a host window of the test's own, under the X server the
/// test programs run with.
class VstEditorTest : public ::testing::Test {
 protected:
  // A skip or a fatal failure here keeps the test body from running. The window comes first
  // because OpenEditor needs its id.
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server (scripts/test starts one)";
    ASSERT_TRUE(mHostWindow.Open());
    mWindow = mHostWindow.GetWindow();
    ASSERT_NE(mHost.Open(), nullptr);
  }
  // Runs after a skipped SetUp too, when effect is null and Close does nothing. Otherwise the
  // instance ends here, while the host window still exists.
  void TearDown() override { mHost.Close(); }

  std::intptr_t OpenEditor() {
    // The pointer argument carries the window's id, not an address; the step through uintptr_t
    // gives the integer a pointer's width.
    return mHost.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(mWindow)));
  }
  /// The host's idle calls after the main timer's interval.
  void Idle() {
    // The wait comes before the call so that the timer is due when the host idles.
    SuspendThread(30);
    mHost.Dispatch(effEditIdle);
  }
  /// What xwininfo -tree says of the host window's children.
  std::string ChildTree() const { return mHostWindow.Tree(); }

  // Declared before mHost and so destroyed after it.
  Vantor::Testing::HostWindow mHostWindow;
  unsigned long mWindow = 0;
  VstHost mHost;
};

TEST_F(VstEditorTest, TheEditorIsAChildOfTheHostsWindowAtItsSizeAndTellsItsResizes) {
  ASSERT_EQ(OpenEditor(), 1);
  EXPECT_EQ(AudioPluginImplementation::st_plugin, nullptr);
  EXPECT_EQ(mHost.GetInstance().GetHostView(), mWindow);
  const std::string tree = ChildTree();
  // One child of 320 x 200 at offset 0, 0: the editor sits inside the host's window and fills the
  // size it reports to the host.
  EXPECT_NE(tree.find("1 child:"), std::string::npos) << tree;
  EXPECT_NE(tree.find("320x200+0+0"), std::string::npos) << tree;
  const VstHost::Call* size = mHost.FindLast(kHostSizeWindow);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->index, 320);
  EXPECT_EQ(size->value, 200);

  mHost.GetInstrument().ResizeEditor(400, 300);
  // Searched again, because FindLast points at one recorded call; the earlier pointer would still
  // show 320 x 200.
  size = mHost.FindLast(kHostSizeWindow);
  EXPECT_EQ(size->index, 400);
  EXPECT_EQ(size->value, 300);
  // The rectangle must follow the resize without the host asking for it through another opcode.
  const ERect& rect = mHost.GetInstance().GetEditorRect();
  EXPECT_EQ(rect.right, 400);
  EXPECT_EQ(rect.bottom, 300);
  EXPECT_NE(ChildTree().find("400x300+0+0"), std::string::npos);
}

TEST_F(VstEditorTest, TheShellsEditorIsAChildAtItsViewsSizeWhateverWasSaved) {
  // Without the product's renderer the GUI library says so into this, never a dialog.
  const GLX::Testing::MessageBoxCounter boxes;
  TestInstrument& instrument = mHost.GetInstrument();
  instrument.shellEditor = true;
  // The saved record asks for full screen and 800 x 600. Both differ from what a hosted editor
  // must show, so following either would be seen below.
  ORV::Testing::StoreWindowState(instrument.GetSettings(), ORV::Testing::Encode({kWindowFullScreen, 40, 30, 800, 600}));
  ASSERT_EQ(OpenEditor(), 1);
  const std::string tree = ChildTree();
  EXPECT_NE(tree.find("1 child:"), std::string::npos) << tree;
  EXPECT_NE(tree.find("320x200+0+0"), std::string::npos) << "the host places it: " << tree;
  const VstHost::Call* size = mHost.FindLast(kHostSizeWindow);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->index, TestInstrument::kEditorWidth);
  EXPECT_EQ(size->value, TestInstrument::kEditorHeight);
  EXPECT_EQ(mHost.Dispatch(effEditClose), 0);
  // Read after the close. By then the saved mode and size must have given way to the normal mode
  // and the editor's own size.
  const ORV::Testing::WindowStateRecord stored = ORV::Testing::StoredWindowState(instrument.GetSettings());
  EXPECT_EQ(stored.mode, kWindowNormal) << "a plug-in's editor is never full screen";
  EXPECT_EQ(stored.width, TestInstrument::kEditorWidth);
  EXPECT_EQ(stored.height, TestInstrument::kEditorHeight);
}

TEST_F(VstEditorTest, TheHostOpensTheEditorOnceUntilItClosesIt) {
  TestInstrument& instrument = mHost.GetInstrument();
  ASSERT_EQ(OpenEditor(), 1);
  // The repeated open still answers 1, as the editor is there; the count of openings shows that
  // the client was not asked again.
  EXPECT_EQ(OpenEditor(), 1);
  EXPECT_EQ(instrument.GetEditorOpenings(), 1u) << "a second open asks the client nothing";
  EXPECT_EQ(mHost.Dispatch(effEditClose), 0);
  EXPECT_FALSE(mHost.GetInstance().HasEditorWindow());
  // The host's close also forgets its window, unlike the product's own CloseEditor in the next
  // test.
  EXPECT_EQ(mHost.GetInstance().GetHostView(), 0u);
  EXPECT_EQ(instrument.GetEditorClosings(), 1u);
  EXPECT_EQ(ChildTree().find("child:"), std::string::npos) << "the editor's window is gone";
  ASSERT_EQ(OpenEditor(), 1);
  EXPECT_EQ(instrument.GetEditorOpenings(), 2u);
}

TEST_F(VstEditorTest, TheProductOpensItsEditorOnlyIntoTheHostsWindow) {
  VstInstance& instance = mHost.GetInstance();
  instance.OpenEditor();
  EXPECT_FALSE(instance.HasEditorWindow()) << "the host has given no window";
  ASSERT_EQ(OpenEditor(), 1);
  // Ends the editor's window but keeps the host's, which is why the OpenEditor below succeeds
  // without a new effEditOpen.
  instance.CloseEditor();
  EXPECT_FALSE(instance.HasEditorWindow());
  instance.OpenEditor();
  EXPECT_TRUE(instance.HasEditorWindow()) << "back into the window the host still shows";
  // One opening by the host and one by the product; the attempt without a window did not reach the
  // client.
  EXPECT_EQ(mHost.GetInstrument().GetEditorOpenings(), 2u);
}

TEST_F(VstEditorTest, ReportsBeforeAnIdleCallSendOneDisplayUpdate) {
  ASSERT_EQ(OpenEditor(), 1);
  VstInstance& instance = mHost.GetInstance();
  for (int i = 0; i < 3; ++i) instance.ReportParametersChanged();
  // A report sends nothing by itself. It waits for the idle call, which turns the three into one
  // update and leaves none for the second idle call.
  EXPECT_EQ(mHost.CountCalls(kHostUpdateDisplay), 0u);
  Idle();
  EXPECT_EQ(mHost.CountCalls(kHostUpdateDisplay), 1u);
  Idle();
  EXPECT_EQ(mHost.CountCalls(kHostUpdateDisplay), 1u);
}

TEST_F(VstEditorTest, AnUpdateAskedForDuringAGestureGoesOutWhenTheLastOneEnds) {
  // Held back during the gesture, the update used to be lost.
  ASSERT_EQ(OpenEditor(), 1);
  VstInstance& instance = mHost.GetInstance();
  // Two gestures overlap, so the end of parameter 1 leaves one open and the update stays back. The
  // end of parameter 0 sends it directly, without another idle call.
  instance.BeginAutomation(0);
  instance.BeginAutomation(1);
  instance.ReportParametersChanged();
  Idle();
  EXPECT_EQ(mHost.CountCalls(kHostUpdateDisplay), 0u);
  instance.EndAutomation(1);
  EXPECT_EQ(mHost.CountCalls(kHostUpdateDisplay), 0u);
  instance.EndAutomation(0);
  EXPECT_EQ(mHost.CountCalls(kHostUpdateDisplay), 1u);
  // A gesture with no report pending must not send an update when it ends.
  instance.BeginAutomation(0);
  instance.EndAutomation(0);
  EXPECT_EQ(mHost.CountCalls(kHostUpdateDisplay), 1u) << "once";
}

// Makes the same report and idle call that send an update when the editor is open; here no window
// was opened, so the count must stay 0.
TEST_F(VstEditorTest, WithoutAnEditorNoDisplayUpdateGoesOut) {
  mHost.GetInstance().ReportParametersChanged();
  Idle();
  EXPECT_EQ(mHost.CountCalls(kHostUpdateDisplay), 0u);
}

TEST_F(VstEditorTest, TheEditorRunsOnTheThreadTheHostOpensAndIdlesItFrom) {
  // Ardour idles its editors from a thread of its own. Idle calls off the
  // loader's thread used to do nothing, so the page was never laid out nor
  // drawn there: Ardour showed it 1 x 1.
  TestInstrument& instrument = mHost.GetInstrument();
  instrument.shellEditor = true;
  const GLX::Testing::MessageBoxCounter boxes;
  const Vantor::Testing::TickCount ticks;
  std::thread([&] {
    // A fatal assertion in here leaves only the lambda. The test goes on after the join, so the
    // size call is checked for null again below.
    ASSERT_EQ(OpenEditor(), 1);
    mHost.GetInstance().ReportParametersChanged();
    for (int i = 0; i < 3; ++i) Idle();
  }).join();
  // A lower bound, since the number of ticks depends on how the waits fall; the display update
  // must still go out exactly once.
  EXPECT_GE(ticks.Get(), 1u);
  EXPECT_EQ(mHost.CountCalls(kHostUpdateDisplay), 1u) << "the queued update went out on the host's editor thread";
  const VstHost::Call* size = mHost.FindLast(kHostSizeWindow);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->index, TestInstrument::kEditorWidth);
  EXPECT_EQ(size->value, TestInstrument::kEditorHeight);
  // Closes from a different thread than the one that opened the editor and has already ended.
  std::thread([&] { EXPECT_EQ(mHost.Dispatch(effEditClose), 0); }).join();
  EXPECT_EQ(instrument.GetEditorClosings(), 1u);
}

TEST_F(VstEditorTest, TheThreadThatOpensAndIdlesTheEditorGetsTheMainThreadsAnswers) {
  // Ardour asks for names from its editor thread too: the checks compared
  // with the thread that loaded the plug-in, so it got no names there, and
  // its parameter changes took the audio thread's road.
  TestInstrument& instrument = mHost.GetInstrument();
  std::string name;
  VstParameterProperties properties{};
  std::intptr_t answered = 0;
  unsigned int calls = 0;
  // Everything the host could ask while its editor is open happens on this thread, and the results
  // are checked after the join.
  std::thread([&] {
    ASSERT_EQ(OpenEditor(), 1);
    Idle();
    char text[64] = {};
    mHost.Dispatch(effGetParamName, TestInstrument::kDetune, 0, text);
    name = text;
    answered = mHost.Dispatch(effGetParameterProperties, TestInstrument::kDetune, 0, &properties);
    // The difference leaves out calls made while the editor opened. Off the main thread,
    // SetParameter would only write an event for the next block, and as this test processes none
    // the difference would be 0.
    const unsigned int before = instrument.GetParameterCalls();
    mHost.effect->setParameter(mHost.effect, TestInstrument::kDetune, 0.5f);
    calls = instrument.GetParameterCalls() - before;
    // Closed before the thread ends, so that the request from the loader's thread at the end finds
    // its role restored.
    mHost.Dispatch(effEditClose);
  }).join();
  EXPECT_EQ(name, "Detune");
  EXPECT_EQ(answered, 1);
  EXPECT_STREQ(properties.label, "Detune");
  EXPECT_EQ(calls, 1u) << "straight to the client, as on the main thread";
  char text[64] = {};
  mHost.Dispatch(effGetParamName, TestInstrument::kDetune, 0, text);
  EXPECT_STREQ(text, "Detune") << "the loader's thread again once the editor is closed";
}

TEST_F(VstEditorTest, AStateTicksTheTimerOnlyOnTheThreadThatDrivesTheEditors) {
  // While the host's editor thread drives the loop, the editors draw there:
  // a tick from the loader's thread would draw them beside it.
  std::vector<unsigned char> state;
  {
    unsigned char* bytes = nullptr;
    const std::intptr_t count = mHost.Dispatch(effGetChunk, 0, 0, &bytes);
    // Copied, because the plug-in owns these bytes and the state is set three times below.
    state.assign(bytes, bytes + count);
  }
  const auto setChunk = [&] { mHost.Dispatch(effSetChunk, 0, static_cast<std::intptr_t>(state.size()), state.data()); };
  const Vantor::Testing::TickCount ticks;
  // The editor stays open when this thread ends, so the loader's thread does not take over yet and
  // its setChunk adds no tick.
  std::thread([&] {
    ASSERT_EQ(OpenEditor(), 1);
    setChunk();
  }).join();
  EXPECT_EQ(ticks.Get(), 1u) << "on the editor thread";
  setChunk();
  EXPECT_EQ(ticks.Get(), 1u) << "the editor thread drives the loop";
  mHost.Dispatch(effEditClose);
  setChunk();
  // One tick from the editor thread, none while the editor was open, and one after the close make
  // 2.
  EXPECT_EQ(ticks.Get(), 2u) << "with the editor closed the loader's thread drives again";
}

}  // namespace
}  // namespace Vantor::System::Common::Testing
