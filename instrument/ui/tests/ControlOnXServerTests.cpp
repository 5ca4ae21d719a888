// Before the X11 headers of the window fixture: Xlib's Status macro would
// meet the network fixture's Status calls.
#include "instrument/ui/tests/ControlTesting.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/Poti.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "instrument/ui/Control.h"

#include <cmath>
#include <string>
#include <thread>

// Controls in a window of the X11 layer, played by xdotool: a knob, a
// switch and an enum popup side by side on one module's parameters.

namespace Plexa::Testing {
namespace {

using Vantor::Reference;
using Vantor::GLX::Object;
using Vantor::GLX::Style;

// Builds its own network and module, because it derives from the window fixture and not from
// ControlTest. Input comes from a separate process through the X server, so tests wait for an
// effect with RunUntil instead of looking once.
class ControlOnXServerTest : public Vantor::GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so this one has
    // to stop by itself. TearDown still runs after a failure and then meets null members.
    if (IsSkipped() || HasFatalFailure()) return;
    nodal = &Nodal::AquireLibrary(*mPool);
    network = &Nodal::Testing::Make<Nodal::Network>(*mPool);
    module = &Nodal::Testing::Make<Document>(*network);
    module->Attach(network->GetRoot().GetAccess(module->Edit()));
    component = &Nodal::Testing::Make<Nodal::Param::Component>(module->Edit(), Vantor::Key32("Params"));
    // The size matches the three AddParam calls below, whose order gives the indices that Add and
    // the enum use.
    Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(3));
    using Nodal::Param::Properties;
    Vantor::Array<Vantor::WString> labels;
    for (const wchar_t* label : {L"Low", L"Mid", L"High"}) labels.Append(Vantor::WString(label));
    allocation->AddParam(module->Edit(), 1, Vantor::Key32("Attack"),
                         *new (Vantor::Heap{}) Properties(L"Attack", 0.0f, 1.0f, 0.01f, 0.0f, *Nodal::kAsReal, 1));
    allocation->AddParam(module->Edit(), 1, Vantor::Key32("Loop"), *new (Vantor::Heap{}) Properties(L"Loop", false, 1));
    // The labels are moved into the description, so the array must not be used after this. Value 0
    // is "Low", the default.
    allocation->AddParam(module->Edit(), 1, Vantor::Key32("Mode"),
                         *new (Vantor::Heap{}) Properties(L"Mode", std::move(labels), 0u, 1));
    component->Populate(module->Edit(), *allocation);

    style = Vantor::GLX::Testing::MakeStyle().Get();
    for (const char* id : {"poti", "button", "popup"}) {
      Reference<Vantor::Object> child(*new (Vantor::Heap{}) Style(1.0f, Vantor::Key32(id)));
      Vantor::Array<Vantor::Key32> fill;
      // Two words, horizontal then vertical: with "fit" twice the widget fills its control, so the
      // click points can be worked out from the rectangles below.
      fill.Append(Vantor::Key32("fit"));
      fill.Append(Vantor::Key32("fit"));
      Vantor::GLX::Testing::Put(static_cast<Style&>(*child), "align", std::move(fill));
      style->OnStoreObject(Vantor::Address::Of<Style>(Vantor::Key32(id)), child);
    }
    owner = new (Vantor::Heap{}) Vantor::GLX::Testing::Holder();
    Show(*owner);
    // A vertical knob is circular: its hit area is the circle inscribed in its width.
    knob = Add(0, {130, 80, 40, 110});
    toggle = Add(1, {20, 40, 60, 30});
    popup = Add(2, {200, 40, 80, 30});
  }
  void TearDown() override {
    // This setting is static and the knob tests switch it off, so it is put back for the tests
    // that follow.
    Vantor::GLX::Core::Window::EnableIncrementalMouse(true);
    knob = toggle = popup = nullptr;
    // The window keeps its content past this: the controls go first, with
    // the parameters they hold, while the network library lives.
    if (owner.Get()) owner->Clear();
    owner = nullptr;
    style = nullptr;
    module = nullptr;
    network = nullptr;
    nodal = nullptr;
    GuiWindowTest::TearDown();
  }

  // The parameter at index decides the widget: a real gives a knob, a bool a button, labels a
  // popup. Tests wait until the widget has the expected class before they use it.
  Reference<Control, false> Add(unsigned int index, const Vantor::GLX::Rect& rect) {
    Reference<Control, false> control(new (Vantor::Heap{}) Control());
    control->SetStyle(*style);
    control->SetParent(*owner);
    control->SetRect(rect);
    control->Connect(*component, index);
    return control;
  }
  // With --window, xdotool takes the coordinates relative to the window, so they match the
  // rectangles given to Add.
  bool MoveTo(int x, int y) {
    return XDoTool(
        {"mousemove", "--window", std::to_string(GetXWindow(*mPlatform)), std::to_string(x), std::to_string(y)});
  }
  // The cast is unchecked: call this once the widget is known to be a Poti, as DragUp makes sure
  // first.
  Vantor::GLX::Poti& Knob() const { return static_cast<Vantor::GLX::Poti&>(knob->GetWidget()); }
  float Attack() const { return component->GetAllocation().GetValue(kAttack).GetFloat(); }
  unsigned int UndoSteps() const { return network->GetNumItem(); }
  std::wstring NewestStep() const {
    return Wide(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent())));
  }
  /// Presses on the knob, moves 64 up and releases: the step that did not happen, or nothing.
  std::string DragUp(float expected) {
    // Each stage waits for its effect before the next input goes out; a press sent too early could
    // arrive before the pointer counts as over the knob. Failures come back as text instead of an
    // assertion, so a caller can still release a held key.
    if (!RunUntil([&] { return knob->GetWidget().IsA<Vantor::GLX::Poti>(); })) return "build";
    if (!MoveTo(150, 100) || !RunUntil([&] { return &Vantor::GLX::Core::desktop->GetMouseOver() == &Knob(); }))
      return "hover";
    // Taken before the press, so the whole gesture is measured and must end as exactly one step.
    const unsigned int steps = UndoSteps();
    if (!XDoTool({"mousedown", "1"})) return "press";
    // The "--" ends the options, so that -64 is read as a distance. Upwards is negative and raises
    // the value.
    if (!XDoTool({"mousemove_relative", "--", "0", "-64"}) ||
        !RunUntil([&] { return std::fabs(Attack() - expected) < 1e-6f; }))
      return "move to " + std::to_string(Attack());
    if (!XDoTool({"mouseup", "1"}) || !RunUntil([&] { return UndoSteps() == steps + 1; })) return "release";
    return "";
  }

  // Hides the enum of the same names in ControlTesting.h. There is no Steps parameter here, so
  // kLoop is 1, not 3. Keep the order in line with the AddParam calls in SetUp.
  enum : unsigned int { kAttack, kLoop, kMode };

  Reference<Nodal::Library, false> nodal;
  Reference<Nodal::Network, false> network;
  Reference<Document, false> module;
  Nodal::Param::Component* component = nullptr;
  Reference<Style, false> style;
  Reference<Object, false> owner;
  Reference<Control, false> knob, toggle, popup;
};

TEST_F(ControlOnXServerTest, AKnobDragged64UpReadsHalfTheRangeInOneUndoStep) {
  Vantor::GLX::Core::Window::EnableIncrementalMouse(false);
  // 64 pixels give half of the range from 0 to 1, so the full range takes 128.
  ASSERT_EQ(DragUp(0.5f), "");
  EXPECT_EQ(NewestStep(), L"Set Attack");
  network->Undo();
  EXPECT_TRUE(RunUntil([&] { return Knob().GetValue() == 0.0f; })) << "the undo shows at the next frame";
  // Joined at once, so the value is already stored when the wait begins and the wait covers just
  // the display. 0.75 is exact in binary, which permits the comparison with ==.
  std::thread([&] { component->GetAllocation().SetValueMT(kAttack, DSP::Integral32(0.75f)); }).join();
  EXPECT_TRUE(RunUntil([&] { return Knob().GetValue() == 0.75f; })) << "so does another thread's value";
}

// With a factor of 30 the drag gives 0.5 / 30 = 0.016667; times 1e5 that is 1666.7, rounded to
// 1667, so the expected value is 0.01667.
TEST_F(ControlOnXServerTest, WithShiftTheKnobMovesInStepsOfAHundredThousandth) {
  Vantor::GLX::Core::Window::EnableIncrementalMouse(false);
  // Thirty times finer, and not snapped to the parameter's step of 0.01.
  const float expected = std::nearbyint(0.5f / Vantor::GLX::Poti::kFineFactor * 1e5f) * 1e-5f;
  ASSERT_TRUE(XDoTool({"keydown", "shift"}));
  // The result is checked after the key is released: an assertion in between would leave shift
  // held down on the X server for later tests.
  const std::string failed = DragUp(expected);
  ASSERT_TRUE(XDoTool({"keyup", "shift"}));
  ASSERT_EQ(failed, "");
  // 0.01667 * 100 leaves a remainder of about 0.667, whereas a value on the 0.01 grid would leave
  // about none.
  EXPECT_NE(std::fmod(Attack() * 100.0f, 1.0f), 0.0f);
}

TEST_F(ControlOnXServerTest, TheSwitchTogglesOnAClickButNotOnARightClick) {
  ASSERT_TRUE(RunUntil([&] { return toggle->GetWidget().IsA<Vantor::GLX::Button>(); }));
  Object& button = toggle->GetWidget();
  // The centre of the switch: 20 + 60/2 = 50 and 40 + 30/2 = 55.
  ASSERT_TRUE(ClickOn(button, 50, 55));
  ASSERT_TRUE(RunUntil([&] { return component->GetAllocation().GetValue(kLoop).GetInt() == 1; }));
  EXPECT_EQ(NewestStep(), L"Set Loop");
  EXPECT_TRUE(RunUntil([&] { return button.CheckState(Vantor::GLX::kSelected); }));
  const unsigned int steps = UndoSteps();
  // The pointer has not moved since the click, so button 3 goes down on the same switch.
  ASSERT_TRUE(XDoTool({"click", "3"}));
  // The condition stays false, so this runs to its limit and gives an unwanted toggle time to
  // show. The result is false by design and is dropped.
  RunUntil([] { return false; }, 300);
  EXPECT_EQ(component->GetAllocation().GetValue(kLoop).GetInt(), 1);
  EXPECT_EQ(UndoSteps(), steps);
}

TEST_F(ControlOnXServerTest, TheEnumMenuStartsAtTheHighestValue) {
  ASSERT_TRUE(RunUntil([&] { return popup->GetWidget().IsA<Vantor::GLX::Popup>(); }));
  Object& button = popup->GetWidget();
  ASSERT_TRUE(ClickOn(button, 240, 55));
  Object* menu = nullptr;
  // The button has no menu stored until the popup opens, so the lookup is repeated; the last one
  // leaves its result in menu.
  ASSERT_TRUE(RunUntil([&] {
    menu = Vantor::Data::Detail::Setter<Object>::Get(button, Vantor::GLX::Property::kMenu);
    return menu != nullptr;
  }));
  auto& content = static_cast<Vantor::GLX::MenuImpl&>(*menu).GetContent();
  ASSERT_NE(content.GetLast(), nullptr);
  // The content's last child must carry "High", the label with the greatest index, 2.
  EXPECT_EQ(Wide(Vantor::GLX::GetText(static_cast<Object&>(*content.GetLast()), Vantor::Key32())), L"High");
}

}  // namespace
}  // namespace Plexa::Testing
