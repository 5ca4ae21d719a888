// The script runtime declares a FAIL of its own: its headers go before gtest's.
#include "framework/script/Context.h"
#include "framework/script/testing/ScriptHarness.h"

// Before the X11 headers of the window fixture: Xlib's Status macro would
// meet the network fixture's Status calls.
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/tests/DocumentTesting.h"

#include "framework/core/ObjectOf.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/Poti.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "framework/script/bindings/GLXVMWidgets.h"
#include "instrument/engine/ParamRef.h"
#include "instrument/script/LfoDisplayForVM.h"
#include "instrument/script/ParameterVM.h"
#include "instrument/script/Tables.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/Display.h"

#include <cmath>
#include <optional>
#include <string>

// A control made by a script's "CreateObject" and given a parameter the way
// scripts give one (a class boxing an Engine::ParamRef, stored under "data"),
// and an LFO editor given a script LFO, in a window of the X11 layer,
// dragged by xdotool.

namespace PlexaVM::Testing {
namespace {

using Vantor::Address;
using Vantor::Key32;
using Vantor::Reference;
using Vantor::GLX::Style;

// Puts one control in a window and gives it something to set: a document module in a network,
// holding a component with the parameters Loop and Attack. The control starts without a parameter;
// a test connects one through Store(), moves the real pointer, and reads the result from the
// component.
class ScriptControlOnXServerTest : public Vantor::GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    // A skip or a fatal failure in the base's SetUp() returns only from that function, so it has
    // to be checked here before anything uses the window or the pool.
    if (IsSkipped() || HasFatalFailure()) return;
    nodal = &Nodal::AquireLibrary(*mPool);
    network = &Nodal::Testing::Make<Nodal::Network>(*mPool);
    module = &Nodal::Testing::Make<Nodal::Testing::Document>(*network);
    module->Attach(network->GetRoot().GetAccess(module->Edit()));
    component = &Nodal::Testing::Make<Nodal::Param::Component>(module->Edit(), Key32("Params"));
    Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(2));
    using Nodal::Param::Properties;
    // The order of these two calls gives the parameters their indices, Loop 0 and Attack 1, which
    // the enum below repeats.
    allocation->AddParam(module->Edit(), 1, Key32("Loop"), *new (Vantor::Heap{}) Properties(L"Loop", false, 1));
    allocation->AddParam(module->Edit(), 1, Key32("Attack"),
                         *new (Vantor::Heap{}) Properties(L"Attack", 0.0f, 1.0f, 0.01f, 0.0f, *Nodal::kAsReal, 1));
    component->Populate(module->Edit(), *allocation);

    style = Vantor::GLX::Testing::MakeStyle().Get();
    // Held as a Reference to Object because OnStoreObject() is given one; the cast below gets back
    // to the Style to fill it.
    Reference<Vantor::Object> poti(*new (Vantor::Heap{}) Style(1.0f, Key32("poti")));
    Vantor::Array<Key32> fill;
    fill.Append(Key32("fit"));
    fill.Append(Key32("fit"));
    Vantor::GLX::Testing::Put(static_cast<Style&>(*poti), "align", std::move(fill));
    style->OnStoreObject(Address::Of<Style>(Key32("poti")), poti);

    harness.emplace();
    // The script does nothing of use; it is there because CreateObject() needs a context, and
    // building a program gives a valid one.
    harness->Source(L"main.txt", Vantor::CStringView("Int32 unused = 0;"));
    context = harness->BuildAndRun(L"main.txt").Get();
    ASSERT_TRUE(context->IsValid());
    owner = new (Vantor::Heap{}) Vantor::GLX::Testing::Holder();
    Show(*owner);
    control = Vantor::GLXVM::CreateObject(*context, Key32("Plexa::Control")).Get();
    // The static cast in TheControl() relies on this check.
    ASSERT_TRUE(control->IsA<Plexa::Control>());
    control->SetStyle(*style);
    control->SetParent(*owner);
    // A vertical knob is circular: its hit area is the circle inscribed in its width.
    control->SetRect({130, 40, 40, 110});
  }
  // Runs even when SetUp() stopped early or the test was skipped, so the members may still be
  // empty. The control and its holder are released before the script context and harness, then the
  // document's objects, and the base's TearDown() comes last because the library and network were
  // made with its pool.
  void TearDown() override {
    // The switch belongs to the Window class and not to one window, so it would stay off for later
    // tests.
    Vantor::GLX::Core::Window::EnableIncrementalMouse(true);
    if (owner.Get()) owner->Clear();
    control = nullptr;
    owner = nullptr;
    context = nullptr;
    harness.reset();
    style = nullptr;
    module = nullptr;
    network = nullptr;
    nodal = nullptr;
    GuiWindowTest::TearDown();
  }

  Plexa::Control& TheControl() const { return static_cast<Plexa::Control&>(*control); }
  /// Stores a script parameter on the control under key at the type index given (its own when 0).
  void Store(unsigned int index, Key32 key, unsigned int typeIndex = 0) {
    // The object is a NodalVM::Parameter whatever type index the address names, so a test can
    // store it under an index that isn't its own.
    Reference<Vantor::Object> parameter(new (Vantor::Heap{}) NodalVM::Parameter(*component, static_cast<int>(index)));
    control->OnStoreObject(Address(typeIndex ? typeIndex : Vantor::RunTimeTypeIndex<NodalVM::Parameter>::value, key),
                           parameter);
  }
  // Reads the component itself and not the control, so a change seen here has gone all the way
  // through.
  float Attack() const { return component->GetAllocation().GetValue(kAttack).GetFloat(); }
  bool MoveTo(int x, int y) {
    // The coordinates count from the window's corner, so they can be compared with the control's
    // rectangle.
    return XDoTool(
        {"mousemove", "--window", std::to_string(GetXWindow(*mPlatform)), std::to_string(x), std::to_string(y)});
  }

  // Must keep the order in which SetUp() adds the parameters.
  enum : unsigned int { kLoop, kAttack };

  // A Reference with false may be null, which lets these members start empty and be released one
  // by one in TearDown().
  Reference<Nodal::Library, false> nodal;
  Reference<Nodal::Network, false> network;
  Reference<Nodal::Testing::Document, false> module;
  Nodal::Param::Component* component = nullptr;
  Reference<Style, false> style;
  std::optional<Vantor::VM::Testing::ScriptHarness> harness;
  Reference<Vantor::VM::Context, false> context;
  Reference<Vantor::GLX::Object, false> owner;
  Reference<Vantor::GLX::Object, false> control;
};

TEST_F(ScriptControlOnXServerTest, AStoredParameterConnectsOnlyUnderDataAtItsOwnTypeIndex) {
  // The refused stores come first, while the control is still unconnected; after a valid one,
  // IsConnected() could no longer tell them apart.
  Store(kAttack, Key32("other"));
  EXPECT_FALSE(TheControl().IsConnected()) << "another key";
  Store(kAttack, Key32("data"), Vantor::RunTimeTypeIndex<Vantor::ObjectOf<int>>::value);
  EXPECT_FALSE(TheControl().IsConnected()) << "another type index";
  Store(kLoop, Key32("data"));
  EXPECT_TRUE(TheControl().IsConnected());
  EXPECT_EQ(&TheControl().GetComponent(), component);
  EXPECT_EQ(TheControl().GetIndex(), kLoop);
  Store(kAttack, Key32("data"));
  EXPECT_EQ(TheControl().GetIndex(), kAttack) << "a second parameter rebinds";
  Vantor::Object* kept = nullptr;
  // Asks for the very first store, the one under another key, to show that a store which connects
  // nothing isn't dropped.
  control->OnQueryObject(Address(Vantor::RunTimeTypeIndex<NodalVM::Parameter>::value, Key32("other")), kept);
  EXPECT_NE(kept, nullptr) << "every store is kept";
}

TEST_F(ScriptControlOnXServerTest, AControlGivenAParameterSetsItWhenDraggedByTheMouse) {
  Vantor::GLX::Core::Window::EnableIncrementalMouse(false);
  Store(kAttack, Key32("data"));
  // Asks the control anew at each use, because the widget may be replaced once a parameter is
  // connected; a reference taken earlier could be to the old one.
  auto knob = [&]() -> Vantor::GLX::Object& { return TheControl().GetWidget(); };
  ASSERT_TRUE(RunUntil([&] { return knob().IsA<Vantor::GLX::Poti>(); })) << "the knob of a real parameter";
  // The rectangle starts at 130, 40 and is 40 wide, so its circle has a radius of 20 and this
  // point lies 20 in from the left and 20 down from the top.
  ASSERT_TRUE(MoveTo(150, 60));
  // Pointer events arrive through the X server some time after xdotool returns. Pressing before
  // the knob is under the mouse could miss it.
  ASSERT_TRUE(RunUntil([&] { return &Vantor::GLX::Core::desktop->GetMouseOver() == &knob(); }));
  // Taken before the press, so that everything the drag adds to the network's items is counted.
  const unsigned int steps = network->GetNumItem();
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  // 128 pixels a full range: 64 up is half of it.
  ASSERT_TRUE(XDoTool({"mousemove_relative", "--", "0", "-64"}));
  // Attack starts at 0.0, so 64 / 128 of its range of 0 to 1 gives 0.5. The small tolerance allows
  // for rounding.
  EXPECT_TRUE(RunUntil([&] { return std::fabs(Attack() - 0.5f) < 1e-6f; })) << Attack();
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  // Checked after the release, when the drag is complete: the press, the move and the release
  // together may add one item only.
  EXPECT_TRUE(RunUntil([&] { return network->GetNumItem() == steps + 1; })) << "one undo step";
}

/// An LFO editor made by "CreateObject", shown in a curve display filling
/// the window, bound to a script LFO.
class LfoEditorOnXServerTest : public Vantor::GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    harness.emplace();
    // As in the fixture above, the script only serves to give CreateObject() a context.
    harness->Source(L"main.txt", Vantor::CStringView("Int32 unused = 0;"));
    context = harness->BuildAndRun(L"main.txt").Get();
    ASSERT_TRUE(context->IsValid());
    editor = Vantor::GLXVM::CreateObject(*context, Key32("Plexa::LfoEditor")).Get();
    // Also backs the static cast to LfoDisplayForVM at the end of the test.
    ASSERT_NE(dynamic_cast<Plexa::LfoDisplayForVM*>(editor.Get()), nullptr);
    // The fixture keeps its own reference to the LFO, so the test reads the shape from the very
    // object the editor was given.
    lfo = new (Vantor::Heap{}) NodalVM::LFO();
    Reference<Vantor::Object> stored(lfo.Get());
    // The LFO goes in under its own type and the editor's kData key, before the editor is shown.
    editor->OnStoreObject(Address::Of<NodalVM::LFO>(Plexa::LfoDisplayForVM::kData), stored);
    display = new (Vantor::Heap{}) Plexa::Display();
    display->SetContent(*editor);
    Show(*display);
  }
  void TearDown() override {
    Vantor::GLX::Core::Window::EnableIncrementalMouse(true);
    // The display leaves the window before the references are dropped. It is null when SetUp()
    // ended early.
    if (display.Get()) display->Detach();
    display = nullptr;
    editor = nullptr;
    lfo = nullptr;
    context = nullptr;
    harness.reset();
    GuiWindowTest::TearDown();
  }

  std::optional<Vantor::VM::Testing::ScriptHarness> harness;
  Reference<Vantor::VM::Context, false> context;
  Reference<NodalVM::LFO, false> lfo;
  Reference<Vantor::GLX::Object, false> editor;
  Reference<Plexa::Display, false> display;
};

TEST_F(LfoEditorOnXServerTest, DraggingTheCurveUpChangesTheScriptLfosShape) {
  Vantor::GLX::Core::Window::EnableIncrementalMouse(false);
  const std::string window = std::to_string(GetXWindow(*mPlatform));
  ASSERT_TRUE(XDoTool({"mousemove", "--window", window, "150", "100"}));
  // Waits until the pointer's move has reached the desktop; if it never does, the message names
  // the class found under the mouse instead.
  ASSERT_TRUE(RunUntil([&] { return &Vantor::GLX::Core::desktop->GetMouseOver() == editor.Get(); }))
      << Vantor::GLX::Core::desktop->GetMouseOver().GetClass().GetName();
  // The result below is worked out from this start, so another value makes the rest of the test
  // pointless.
  ASSERT_EQ(lfo->GetShape(), 0.5f);
  ASSERT_TRUE(XDoTool({"mousedown", "1"}));
  // 128 pixels a unit of shape: 32 up is a quarter more.
  ASSERT_TRUE(XDoTool({"mousemove_relative", "--", "0", "-32"}));
  // 0.5 + 32 / 128 = 0.75. These numbers are exact in binary floating point, so the comparison
  // needs no tolerance.
  EXPECT_TRUE(RunUntil([&] { return lfo->GetShape() == 0.75f; })) << lfo->GetShape();
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  // The LFO already has its new shape here; the editor's cache is filled separately and later, so
  // it gets a wait of its own.
  EXPECT_TRUE(RunUntil([&] { return static_cast<Plexa::LfoDisplayForVM&>(*editor).GetCache()[0] == 0.75f; }))
      << "the curve follows at the next frame";
}

}  // namespace
}  // namespace PlexaVM::Testing
