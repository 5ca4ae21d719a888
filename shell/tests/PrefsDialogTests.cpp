#include "shell/PrefsDialog.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/LineLayer.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Selector.h"
#include "framework/system/Platform.h"
#include "framework/system/tests/PrivateServer.h"
#include "shell/tests/EditorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ORV::Testing {
namespace {

using namespace Vantor;
using Data::Detail::Setter;
using GLXObject = GLX::Object;

/// A Setup dialog over the foreground of an open editor, with count pages;
/// each test's build kind is set before the dialog is made. Setup counts as
/// seen only on a screen (without one it waits for a start with one), so the
/// tests run on an X server of their own.
class PrefsDialogTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (!mServer.IsRunning()) GTEST_SKIP() << "Setup shows only on a screen: Xvfb did not start";
    mInstance = &StartHost();
    OpenEditor();
  }
  void TearDown() override {
    System::kApplicationType = System::kApplicationStandalone;
    mDialog = nullptr;
    EditorTest::TearDown();
  }

  PrefsDialog& Make(unsigned int pages) {
    mDialog = new (Heap{}) PrefsDialog(Editor().GetForeground(), *mInstance);
    for (unsigned int i = 0; i < pages; ++i) new (Heap{}) PrefsDialog::Page(*mDialog, L"Page");
    return *mDialog;
  }
  static void Frame() { GLX::Core::Desktop::OnClock(nullptr); }
  /// From source up its parents, as input arrives.
  static bool Emit(GLXObject& source, Key32 id, Data::Dynamic&& data) {
    return GLX::Event::Emit(source, id, std::move(data));
  }
  static bool Key(GLXObject& target, System::KeyCode code) {
    Data::Dynamic data;
    Setter<System::KeyCode>::Set(data, GLX::Property::kKeycode, code);
    return Emit(target, GLX::MsgID::kKeyDown, std::move(data));
  }
  static bool Press(GLXObject& target, bool right) {
    Data::Dynamic data;
    Setter<bool>::Set(data, GLX::Property::kRmb, right);
    return Emit(target, GLX::MsgID::kMouseDown, std::move(data));
  }
  std::vector<unsigned char> Encoded() const {
    Array<unsigned char> bytes;
    Data::Encoder encoder(bytes);
    mDialog->Encode(encoder);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
  }
  void Decode(std::vector<unsigned char> bytes) {
    Data::Decoder decoder(bytes.data(), bytes.data() + bytes.size());
    mDialog->Decode(decoder);
  }
  unsigned int Shown() { return mDialog->GetTabs().GetPages().GetIndex(); }

  // The process's own server under CTest, else one of the test's: run in one process without a display,
  // the dialog would wait for a screen.
  const System::Linux::PrivateServer mServer;
  TestInstance* mInstance = nullptr;
  Reference<PrefsDialog, false> mDialog;
};

TEST_F(PrefsDialogTest, AFirstStandaloneStartOpensSetupByItselfOnItsFirstPage) {
  PrefsDialog& dialog = Make(3);
  EXPECT_FALSE(dialog.IsVisible()) << "hidden until the first frame";
  Frame();
  EXPECT_TRUE(dialog.IsVisible());
  EXPECT_EQ(Shown(), 0u);
  EXPECT_EQ(GLX::GetText(dialog.GetHeader(), Key32()), WString(L"Setup"));
  EXPECT_EQ(GLX::GetText(dialog.GetOKButton(), Key32()), WString(L"OK"));
}

TEST_F(PrefsDialogTest, InAPlugInSetupStaysClosed) {
  for (unsigned char type : {System::kApplicationVST, System::kApplicationAudioUnit}) {
    System::kApplicationType = type;
    PrefsDialog& dialog = Make(2);
    Frame();
    EXPECT_FALSE(dialog.IsVisible()) << int(type);
  }
}

TEST_F(PrefsDialogTest, AStoredPageBeyondTheCountWraps) {
  Make(5);
  Decode({1, 7});
  Frame();
  EXPECT_EQ(Shown(), 2u) << "7 mod 5";
  EXPECT_EQ(mDialog->GetPageIndex(), 2u);
}

TEST_F(PrefsDialogTest, WithNoPagesTheFirstFrameStillShowsTheDialog) {
  // The first frame used to wrap the page by a count of zero.
  PrefsDialog& dialog = Make(0);
  Decode({1, 3});
  Frame();
  EXPECT_TRUE(dialog.IsVisible());
}

TEST_F(PrefsDialogTest, AShortDecodeKeepsTheDefaults) {
  Make(4);
  Decode({0});
  Frame();
  EXPECT_TRUE(mDialog->IsVisible()) << "the standalone default";
  EXPECT_EQ(Shown(), 0u);
}

// A start that never drew a frame (no window could open) used to store Setup
// as closed, and the next start with a window did not show it.
TEST_F(PrefsDialogTest, BeforeItsFirstFrameItEncodesWhatTheFrameIsToShow) {
  const struct {
    const char* name;
    std::vector<unsigned char> decoded;
    std::vector<unsigned char> encoded;
  } cases[] = {
      {"a first start", {}, {1, 0}},
      {"stored open on page 2", {1, 2}, {1, 2}},
      {"stored closed on page 1", {0, 1}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make(3);
    if (!c.decoded.empty()) Decode(c.decoded);
    EXPECT_EQ(Encoded(), c.encoded);
    EXPECT_FALSE(mDialog->IsVisible());
  }
}

TEST_F(PrefsDialogTest, ClosedOnTheThirdPageItEncodesClosedAndPageTwo) {
  PrefsDialog& dialog = Make(4);
  Frame();
  dialog.SetIndex(2);
  EXPECT_EQ(Shown(), 2u);
  EXPECT_TRUE(Key(dialog, System::kKeyEscape));
  EXPECT_FALSE(dialog.IsVisible());
  EXPECT_EQ(Encoded(), (std::vector<unsigned char>{0, 2}));

  // Reopened from those bytes: closed, and the third page once opened.
  Reference<PrefsDialog, false> again(new (Heap{}) PrefsDialog(Editor().GetForeground(), *mInstance));
  for (int i = 0; i < 4; ++i) new (Heap{}) PrefsDialog::Page(*again, L"Page");
  std::vector<unsigned char> bytes = Encoded();
  Data::Decoder decoder(bytes.data(), bytes.data() + bytes.size());
  again->Decode(decoder);
  Frame();
  EXPECT_FALSE(again->IsVisible());
  again->Show();
  EXPECT_EQ(again->GetTabs().GetPages().GetIndex(), 2u);
}

TEST_F(PrefsDialogTest, ALeftPressOnOKReturnAndEscapeCloseItAndARightPressDoesNothing) {
  PrefsDialog& dialog = Make(2);
  Frame();
  Press(dialog.GetOKButton(), true);
  EXPECT_TRUE(dialog.IsVisible()) << "a right press";
  Press(dialog.GetOKButton(), false);
  EXPECT_FALSE(dialog.IsVisible());
  for (System::KeyCode key : {System::kKeyReturn, System::kKeyEscape}) {
    dialog.Show();
    dialog.SetIndex(1);
    GLXObject& page = dialog.GetTabs().GetPages().GetItem(1);
    EXPECT_TRUE(Key(page, key)) << "from inside a page";
    EXPECT_FALSE(dialog.IsVisible()) << key;
  }
}

/// Covers the window below the dialog and keeps what is dropped on it.
class DropCatcher final : public GLXObject {
 public:
  bool OnDropExternal(const Vantor::Object& data) override {
    dropped = data.IsA<ObjectOf<Array<WString>>>();
    return true;
  }
  bool dropped = false;
};

// The first start's Setup covers the middle of the window, and a file
// dropped there used to end on the dialog, which does nothing with it.
TEST_F(PrefsDialogTest, AFileDroppedOnTheDialogReachesTheViewUnderIt) {
  DropCatcher& catcher = *new (Heap{}) DropCatcher();
  const Reference<GLXObject> held(catcher);
  catcher.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  catcher.SetParent(Editor().GetForeground());
  PrefsDialog& dialog = Make(2);
  for (int frame = 0; frame < 5; ++frame) Frame();
  ASSERT_TRUE(dialog.IsVisible());
  const GLX::Rect box = GLX::GetAbsRect(dialog);
  ASSERT_GT(box.width, 0);
  Editor().OnMouseMove(static_cast<int>(box.x + box.width / 2), static_cast<int>(box.y + box.height / 2));
  Frame();
  const ObjectOf<Array<WString>> files(Array<WString>{WString(L"/tmp/loop.wav")});
  Editor().OnDrop(files);
  EXPECT_TRUE(catcher.dropped);
  EXPECT_TRUE(dialog.IsVisible()) << "Setup stays open";
  catcher.Detach();
}

TEST_F(PrefsDialogTest, ChoosingATabRemembersItsPage) {
  PrefsDialog& dialog = Make(3);
  Frame();
  dialog.GetTabs().GetPages().SetIndex(1);
  EXPECT_EQ(dialog.GetPageIndex(), 1u);
  EXPECT_EQ(Encoded(), (std::vector<unsigned char>{1, 1}));
}

// The tabs had nothing between them, so their titles ran together
// ("AudioMIDIFile"), and the chosen one's underline was a dot at its corner.
TEST_F(PrefsDialogTest, TheTabTitlesStandApartAndTheChosenOneIsUnderlined) {
  PrefsDialog& dialog = Make(3);
  ASSERT_TRUE(TickUntil([&] { return dialog.GetTabs().GetTab(2).GetSize().width > 0; }));
  GLX::TabGroup& tabs = dialog.GetTabs();
  for (unsigned int i = 1; i < tabs.GetTabCount(); ++i) {
    const GLXObject& before = tabs.GetTab(i - 1);
    const GLXObject& after = tabs.GetTab(i);
    EXPECT_GE(after.GetPosition().x - (before.GetPosition().x + before.GetSize().width), 16.0f) << "tab " << i;
  }
  EXPECT_EQ(tabs.GetTab(0).GetPosition().x, 0.0f) << "the first title stands at the body's edge";
  const GLX::Style* chosen = tabs.GetTabStyle().FindChild(Key32("selected"));
  ASSERT_NE(chosen, nullptr);
  const auto& layers = GLX::Detail::CompiledStyleOf(const_cast<GLX::Style&>(*chosen)).GetForegroundLayers();
  ASSERT_EQ(layers.GetSize(), 2u);
  ASSERT_TRUE(layers[1]->IsA<GLX::Detail::LineLayer>());
  const auto& line = static_cast<const GLX::Detail::LineLayer&>(*layers[1]);
  EXPECT_EQ(line.GetRecord().flags & (GLX::Detail::LineLayer::kAxisY | GLX::Detail::LineLayer::kWidthGiven),
            GLX::Detail::LineLayer::kAxisY | GLX::Detail::LineLayer::kWidthGiven)
      << "a bar along the tab";
  EXPECT_EQ(line.GetTable(), GLX::Detail::LineLayer::kFar) << "at its foot";
}

/// A page that counts its update passes.
class CountingPage final : public PrefsDialog::Page {
 public:
  explicit CountingPage(PrefsDialog& owner) : Page(owner, L"Counting") {}
  void OnUpdate() override { ++updates; }
  unsigned int updates = 0;
};

TEST_F(PrefsDialogTest, ASettingsOrInstanceNotificationRefreshesEveryPage) {
  PrefsDialog& dialog = Make(0);
  CountingPage& first = *new (Heap{}) CountingPage(dialog);
  CountingPage& second = *new (Heap{}) CountingPage(dialog);
  Frame();
  Frame();
  const unsigned int before[2] = {first.updates, second.updates};
  StoreBoolSetting(global->GetSettings(), Key32("Anything"), true);
  Frame();
  EXPECT_GT(first.updates, before[0]);
  EXPECT_EQ(second.updates, before[1]);
  EXPECT_TRUE(second.GetDirtyBits() & GLX::Core::Object::kDirtyUpdate) << "the page not shown, once it is";
  dialog.SetIndex(1);
  Frame();
  const unsigned int middle = second.updates;
  EXPECT_GT(middle, before[1]);
  mInstance->Notify(Key32("Devices"));
  Frame();
  EXPECT_GT(second.updates, middle);
}

TEST_F(PrefsDialogTest, ADeviceChoiceMadeThroughTheInstanceRefreshesThePages) {
  PrefsDialog& dialog = Make(0);
  CountingPage& page = *new (Heap{}) CountingPage(dialog);
  Frame();
  Frame();
  const unsigned int before = page.updates;
  // Only the instance's settings tell of it: the pages used to go on
  // showing the device, rate or size chosen before.
  mInstance->SetBufferSize(256);
  Frame();
  EXPECT_GT(page.updates, before);
}

}  // namespace
}  // namespace ORV::Testing
