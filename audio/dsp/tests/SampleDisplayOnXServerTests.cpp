/*
 * Runs a sample display in an X11 window and checks behaviour that depends on the pointer, the
 * modifier keys or the passing of time. What xdotool does arrives later as events, so the tests
 * wait with RunUntil for a state before they act on it; a click sent too early could meet the
 * wrong object. The fixture fixes the sizes from which pointer coordinates are worked out, and two
 * virtual methods let a derived fixture ask for a second channel and a spectrogram style. The
 * modifier state belongs to the application object, so the tests set it back to 0 after use.
 */
#include "audio/dsp/SampleDisplay.h"

#include "audio/dsp/SampleDisplayMessages.h"
#include "audio/dsp/tests/SampleTesting.h"

#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"
#include "framework/system/linux/App.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The display in a window of the X11 layer: xdotool moves the pointer,
// clicks and types.

namespace DSP {
namespace {

using namespace Vantor::GLX;
using Vantor::Key32;
using Vantor::Reference;

/// A display filling the window, its rows' style with a "spectrogram"
/// sub-style when the fixture says so; the display's own delegate writes
/// down the positions of the clicks that reach it.
class SampleDisplayOnXServerTest : public Vantor::GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    // A skip or a fatal failure ends the base's SetUp but not this one, so it has to be asked for
    // here; going on would build on a window that may not exist.
    if (IsSkipped() || HasFatalFailure()) return;
    style = new (Vantor::Heap{}) Style(1.0f, Key32("display"));
    // The view port measures its own size: the window's.
    Vantor::Data::Detail::Setter<Size>::Set(*style, Key32("size"), Size{300, 200});
    const auto add = [](Style& parent, Key32 id) -> Style& {
      Reference<Vantor::Object> child(new (Vantor::Heap{}) Style(1.0f, id));
      parent.OnStoreObject(Vantor::Address::Of<Style>(id), child);
      return static_cast<Style&>(*child);
    };
    Style& waveform = add(add(*style, SampleDisplay::kContent), WaveformDisplay::kID);
    if (WithSpectrogram()) add(waveform, Key32("spectrogram"));
    // Menu entries 100 x 20, separators 100 x 4, shown at once.
    Style& menu = add(*style, SampleDisplay::kMenu);
    // Without an animation and with fixed sizes the place of an entry can be computed, which the
    // right-click test needs to aim at one.
    Vantor::Data::Detail::Setter<Key32>::Set(menu, Key32("animate"), Key32("false"));
    for (const char* id : {"item", "option"}) Vantor::GLX::Testing::PutNumbers(add(menu, Key32(id)), "size", {100, 20});
    Vantor::GLX::Testing::PutNumbers(add(menu, Key32("separator")), "size", {100, 4});
    display = new (Vantor::Heap{}) SampleDisplay();
    display->SetStyle(*style);
    // Notes the position and returns false, so the message counts as not taken. The id is compared
    // before the cast, because other messages pass through here too.
    display->SetDelegate(Key32(), [this](Object&, Msg& msg) {
      if (msg.GetID() == ContentClickMsg::kID) positions.push_back(static_cast<ContentClickMsg&>(msg).GetPosition());
      return false;
    });
    sample = new (Vantor::Heap{}) Sample(Vantor::WString(L"long.wav"), 44100.0f, Channels(), 100000);
    display->SetSample(*sample, {0, SampleDisplay::kWhole});
    Show(*display);
    // The display gets its size while the window's loop runs. The tests derive their zoom from
    // this width, so they must not start before it is there.
    ASSERT_TRUE(RunUntil([&] { return display->GetView().GetViewSize().width > 100; }));
  }
  void TearDown() override {
    CloseContextMenu();
    // TearDown also runs after a skipped SetUp, when there is no display yet. Otherwise the
    // display has to leave the window before the reference to it is dropped.
    if (display.Get()) display->Detach();
    display = nullptr;
    sample = nullptr;
    style = nullptr;
    GuiWindowTest::TearDown();
  }
  // Both methods are called from SetUp and not from a constructor, so that the override of a
  // derived fixture takes effect.
  virtual bool WithSpectrogram() const { return false; }
  virtual unsigned int Channels() const { return 1; }

  Reference<SampleDisplay, false> display;
  Reference<Sample, false> sample;
  Reference<Style, false> style;
  std::vector<unsigned int> positions;
};

class SpectrogramOnXServerTest : public SampleDisplayOnXServerTest {
 protected:
  bool WithSpectrogram() const override { return true; }
  unsigned int Channels() const override { return 2; }
};

TEST_F(SampleDisplayOnXServerTest, APlainClickSendsTheFrameUnderThePointerTruncated) {
  // 0.9 frames a pixel: the pointer's frames have fractions.
  ViewPort::View& view = display->GetView();
  const float width = view.GetViewSize().width;
  // The offset is 0.9 * 48901 = 44010.9. Pixel 100 adds 0.9 * 100 = 90, so the pointer stands near
  // frame 44100.9, and truncating gives 44100 where rounding would give 44101.
  view.SetView({0.9f * 48901, 0}, {0.9f * width, 2});
  ASSERT_TRUE(RunUntil([&] { return std::fabs(view.GetOffset().x - 44010.9f) < 0.5f; })) << view.GetOffset().x;
  const std::string id = std::to_string(GetXWindow(*mPlatform));
  ASSERT_TRUE(XDoTool({"mousemove", "--window", id, "100", "60"}));
  ASSERT_TRUE(RunUntil([&] { return Vantor::GLX::Detail::HasMouseOver(display->GetRow(0)); }));
  const float x = GetMousePosition(display->GetRow(0)).x;
  // On a whole frame truncating and rounding agree and the test would prove nothing, so it stops
  // here in that case.
  ASSERT_NE(x, std::floor(x)) << "a frame with a fraction";
  ASSERT_TRUE(XDoTool({"click", "1"}));
  ASSERT_TRUE(RunUntil([&] { return !positions.empty(); }));
  EXPECT_EQ(positions, (std::vector<unsigned int>{static_cast<unsigned int>(x)}));
  EXPECT_GT(x, 44000.0f);
}

/// Presses the digit 1 on the display with the modifiers given held; the
/// platform layer's modifier state is what the display reads.
void PressOne(SampleDisplay& display, unsigned char modifiers) {
  // The modifiers are set before the key arrives and cleared right after it; left in place, they
  // would change how later key presses and snapping behave.
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(modifiers);
  display.OnKeyPress(Vantor::System::kKey1, false);
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
}

TEST_F(SampleDisplayOnXServerTest, ShiftOneWithoutASpectrogramStyleLeavesTheView) {
  PressOne(*display, Vantor::System::kModifierShift);
  EXPECT_EQ(display->GetViewMode(), 0);
}

TEST_F(SpectrogramOnXServerTest, ShiftOneTogglesTheSpectrogramAndThePlainDigitDoesNot) {
  // The channel stays at 0 throughout, so the mode is kSpectrogram alone after the first toggle
  // and 0 after the last. The plain digit in between must change nothing.
  PressOne(*display, Vantor::System::kModifierShift);
  EXPECT_EQ(display->GetViewMode(), SampleDisplay::kSpectrogram);
  ASSERT_TRUE(RunUntil([&] { return display->GetRow(0).ShowsSpectrogram(); }));
  EXPECT_EQ(display->GetView().GetViewRange().height, 1.0f);
  PressOne(*display, 0);
  EXPECT_EQ(display->GetViewMode(), SampleDisplay::kSpectrogram);
  PressOne(*display, Vantor::System::kModifierShift);
  EXPECT_EQ(display->GetViewMode(), 0);
}

TEST_F(SampleDisplayOnXServerTest, ShiftTurnsSnappingOff) {
  ViewPort::View& view = display->GetView();
  view.SetView({0, 0}, {100.0f * view.GetViewSize().width, 2});
  // The view is set to 100 frames a pixel, and the snap radius is 6 pixels, which makes 600
  // frames.
  EXPECT_EQ(display->GetSnapSensitivity(), 600);
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  EXPECT_EQ(display->GetSnapSensitivity(), 0);
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
}

TEST_F(SampleDisplayOnXServerTest, TheOverlayFadesInOverTheDisplayAndOutWhenThePointerLeaves) {
  const std::string id = std::to_string(GetXWindow(*mPlatform));
  ASSERT_TRUE(XDoTool({"mousemove", "--window", id, "150", "80"}));
  ASSERT_TRUE(RunUntil([&] { return GetOpacity(display->GetOverlay(), Key32()) == 1.0f; }));
  // The display is 300 wide, so 380 lies outside it and counts as leaving. Once faded out, the
  // overlay must also be hidden, not merely transparent.
  ASSERT_TRUE(XDoTool({"mousemove", "--window", id, "380", "80"}));
  ASSERT_TRUE(RunUntil([&] { return GetOpacity(display->GetOverlay(), Key32()) == 0.0f; }));
  EXPECT_FALSE(display->GetOverlay().IsShown());
}

TEST_F(SpectrogramOnXServerTest, ARightClickOffersTheChannelsAndRightShowsTheRightWaveform) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  SampleViewState{0.0f, 100000.0f, 0x82}.Encode(encoder);
  Vantor::Data::Decoder decoder(bytes);
  display->Decode(decoder);
  // 0x82 shows both channels as spectrograms, so the second row is the sign that the decoded state
  // has reached the layout.
  ASSERT_TRUE(RunUntil([&] { return display->GetRow(1).ShowsSpectrogram(); }));
  const std::string id = std::to_string(GetXWindow(*mPlatform));
  ASSERT_TRUE(XDoTool({"mousemove", "--window", id, "40", "40"}));
  ASSERT_TRUE(RunUntil([&] { return Vantor::GLX::Detail::HasMouseOver(*display); }));
  ASSERT_TRUE(XDoTool({"click", "3"}));
  ASSERT_TRUE(RunUntil([&] { return ContextMenu::st_self && ContextMenu::st_self->IsOpen(); }));
  // Open Sample, a separator, Left, Right: Right's middle is 20 + 4 + 20 + 10 below the menu's top.
  const Rect menu = GetAbsRect(*ContextMenu::st_self);
  // The offset 54 falls in the middle of Right, which reaches from 44 to 64 below the menu's top,
  // and 50 is half the width of an entry.
  ASSERT_TRUE(XDoTool({"mousemove", "--window", id, std::to_string(static_cast<int>(menu.x + 50)),
                       std::to_string(static_cast<int>(menu.y + 54))}));
  // Gives the menu time to notice the pointer over the entry before the click comes.
  RunFor(100);
  ASSERT_TRUE(XDoTool({"click", "1"}));
  // The spectrogram goes along with the change of channel: 0x82 becomes 1, and the row left over
  // shows the waveform of channel 1.
  ASSERT_TRUE(RunUntil([&] { return display->GetViewMode() == 1; })) << static_cast<int>(display->GetViewMode());
  ASSERT_TRUE(RunUntil([&] { return !display->GetRow(0).ShowsSpectrogram(); }));
  EXPECT_EQ(&display->GetRow(0).GetContent(), Waveform::Aquire(*sample, 1).Get());
}

}  // namespace
}  // namespace DSP
