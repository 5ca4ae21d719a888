/*
 * Drives a Control through its own calls and through the mouse, clock and message events of the
 * widget it builds, then checks what arrives in the parameters, the undo history and the texts on
 * screen. A typical test adds a module, builds a control on one of its parameters, acts on the
 * widget, runs a frame and compares. Frame has to stand between a changed binding and the check of
 * the widget that results from it. Edits made on a widget are read back from the component, and
 * values written to the component are read back from the widget after its clock and a frame.
 */
#include "instrument/ui/Control.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/widgets/DragEdit.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/widgets/Poti.h"
#include "instrument/engine/ParamRef.h"
#include "instrument/ui/ControlMenu.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/ValueDisplay.h"
#include "instrument/ui/Wrapper.h"
#include "instrument/ui/tests/ControlTesting.h"
#include "instrument/ui/tests/DisplayView.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <thread>
#include <vector>

namespace Plexa::Testing {
namespace {

using Vantor::Reference;
using Vantor::GLX::Object;
using Vantor::GLX::Style;

/// A style whose child "poti" asks for a knob width wide (its height 20).
Reference<Style> KnobStyle(float wide) {
  Reference<Style> style = Vantor::GLX::Testing::MakeStyle();
  Reference<Vantor::Object> poti(*new (Vantor::Heap{}) Style(1.0f, Vantor::Key32("poti")));
  Style& child = static_cast<Style&>(*poti);
  // The child is stored under the key it was created with. The local reference keeps it alive, so
  // child can still be filled after this call.
  style->OnStoreObject(Vantor::Address::Of<Style>(Vantor::Key32("poti")), poti);
  Vantor::GLX::Testing::PutNumbers(child, "size", {wide, 20});
  return style;
}

// Adds the two steps that most tests share to ControlTest, which supplies the network, the modules
// and the frames.
class ControlFixture : public ControlTest {
 protected:
  /// A control in the style, settled, then connected to parameter index of
  /// component and built.
  Reference<Control> Built(Nodal::Param::Component& component, unsigned int index, Style* style = nullptr) {
    // The order matters: the style is in place before the first frame, and that frame lets the
    // unconnected control build its placeholder. Connect is then seen as a change to a running
    // control and needs the second frame to build the real widget.
    Reference<Control> control(new (Vantor::Heap{}) Control());
    if (style) control->SetStyle(*style);
    Frame(*control);
    control->Connect(component, index);
    Frame(*control);
    return control;
  }
  /// A press, a drag of dy pixels (up is negative) and a release on the knob.
  static void Drag(Object& knob, float dy) {
    // A press, one move and a release make up one whole gesture. At the default sensitivity a dy
    // of -64 raises a knob from 0 to 0.5, since 64 of 128 pixels are half its range.
    knob.OnMouseClick(0);
    knob.OnMouseDrag({0, dy});
    knob.OnMouseRelease();
  }
};

// GetWidget returns a reference, so even a control that was never connected must own a widget. The
// placeholder is a real child of the control and carries the disabled state itself, as does the
// control.
TEST_F(ControlFixture, ANewControlShowsADisabledPlaceholderWithoutText) {
  Reference<Control> control(new (Vantor::Heap{}) Control());
  Frame(*control);
  EXPECT_FALSE(control->IsConnected());
  Object& widget = control->GetWidget();
  ASSERT_EQ(&widget.GetParent(), control.Get());
  EXPECT_FALSE(widget.IsA<Vantor::GLX::Poti>());
  EXPECT_TRUE(widget.CheckState(Vantor::GLX::kDisabled));
  EXPECT_TRUE(control->CheckState(Vantor::GLX::kDisabled));
  EXPECT_EQ(Wide(control->GetLabel().GetValue()), L"");
  // Without a parameter there is nothing to edit, so opening an edit must leave an empty one and
  // not reach for a component.
  control->BeginEdit();
  EXPECT_EQ(control->RetrieveEdit().GetSize(), 0u) << "no edit opens unconnected";
}

TEST_F(ControlFixture, EachParameterTypeGetsItsWidget) {
  Nodal::Param::Component& component = AddModule();
  const struct {
    unsigned int index;
    const char* widget;
  } cases[] = {
      {kAttack, "GLX::Poti"}, {kSteps, "GLX::DragEdit"}, {kMode, "Plexa::Detail::EnumWrapper"}, {kLoop, "GLX::Button"}};
  for (const auto& test : cases) {
    Reference<Control> control = Built(component, test.index);
    EXPECT_STREQ(control->GetWidget().GetClass().GetName(), test.widget);
    // This compares a widget kind with a parameter index. It holds only while both are numbered
    // alike, so reordering either the test module's parameters or the kinds breaks this line.
    EXPECT_EQ(control->GetWidgetKind(), test.index);
    EXPECT_FALSE(control->CheckState(Vantor::GLX::kDisabled));
  }
}

// The limit is inclusive: at 48 pixels Attack is cut to A, at 49 it is written out. Gain reads the
// same at 48, so not every name has a shorter form.
TEST_F(ControlFixture, AWidgetAtMost48PixelsWideShowsTheShortName) {
  const struct {
    float width;
    const wchar_t* name;
    const wchar_t* label;
  } cases[] = {
      {48, L"Attack", L"A"},  {49, L"Attack", L"Attack"}, {48, L"Resonance", L"Res"},
      {48, L"Gain", L"Gain"}, {20, L"Compress", L"Comp"}, {200, L"Compress", L"Compress"},
  };
  for (const auto& test : cases) {
    Reference<Style> style = KnobStyle(test.width);
    // The name belongs to the parameter and not to the control, so each case needs a module of its
    // own.
    Nodal::Param::Component& component = AddModule("First", test.name);
    Reference<Control> control = Built(component, kAttack, style.Get());
    // The measured width is checked first because the choice of label rests on it. If the style
    // did not reach the knob, the label would say nothing about the limit.
    EXPECT_EQ(control->GetWidget().GetLayoutData().measured_size.width, test.width);
    EXPECT_EQ(Wide(control->GetLabel().GetValue()), test.label) << test.width;
  }
}

// Building a widget costs its state and its address, so the address serves as proof here: the same
// address means that nothing was rebuilt.
TEST_F(ControlFixture, OnlyChangedBindingsRebuildTheWidget) {
  Nodal::Param::Component& component = AddModule();
  Reference<Control> control = Built(component, kAttack);
  // Held, so that no later widget can take its freed address.
  const Reference<Object> held(&control->GetWidget());
  const Object* first = held.Get();

  control->Connect(component, kAttack);
  Frame(*control);
  EXPECT_EQ(&control->GetWidget(), first) << "the same binding twice";
  // The index is taken modulo the number of parameters, so kAttack + kParamCount is kAttack again
  // and the binding has not changed.
  control->Connect(component, kAttack + kParamCount);
  control->Enable(true);
  Frame(*control);
  EXPECT_EQ(&control->GetWidget(), first) << "the index wraps; already enabled";

  control->Enable(false);
  // No frame has run yet. The old knob is already gone from the control, while its disabled
  // successor is only looked at after the next frame.
  EXPECT_TRUE(control->GetWidget().IsA<Object>() && &control->GetWidget() != first) << "detached at once";
  Frame(*control);
  Object& disabled = control->GetWidget();
  EXPECT_NE(&disabled, first);
  EXPECT_TRUE(disabled.CheckState(Vantor::GLX::kDisabled));
  EXPECT_TRUE(control->CheckState(Vantor::GLX::kDisabled));
  EXPECT_EQ(Wide(control->GetLabel().GetValue()), L"A") << "the label stays";
  // Disabling twice is no change either, so the disabled widget must survive the frame.
  control->Enable(false);
  Frame(*control);
  EXPECT_EQ(&control->GetWidget(), &disabled);
}

TEST_F(ControlFixture, EnablingAParameterThatIsDisabledItselfLeavesItDisabled) {
  Nodal::Param::Component& component = AddModule();
  // Clearing the flags disables the parameter itself, before the control sees it. Enable(true)
  // lifts only the control's own switch, and IsEnabled stays false as long as either one says no.
  Nodal::SetFlags(component.GetAccess(), component, kSteps, 0);
  Reference<Control> control = Built(component, kSteps);
  control->Enable(true);
  Frame(*control);
  EXPECT_FALSE(control->IsEnabled());
  EXPECT_TRUE(control->GetWidget().CheckState(Vantor::GLX::kDisabled));
}

// A component without parameters used to be connected by taking the index
// modulo a count of zero.
TEST_F(ControlFixture, AComponentWithoutParametersLeavesTheControlUnconnected) {
  Nodal::Param::Component& full = AddModule();
  Document& module = static_cast<Document&>(full.GetModule());
  auto& empty = Nodal::Testing::Make<Nodal::Param::Component>(module.Edit(), Vantor::Key32("Empty"));
  empty.Populate(module.Edit(), *new (Vantor::Heap{}) Nodal::Param::Allocation(0));
  // Guards the premise: the rest of the test means something only if the count really is zero.
  ASSERT_EQ(empty.GetAllocation().GetCount(), 0u);

  // Starting from a live binding to kLoop shows that Connect has to drop the old component and set
  // the index back to 0, and not merely refuse the new one.
  Reference<Control> control = Built(full, kLoop);
  ASSERT_TRUE(control->IsConnected());
  control->Connect(empty, 3);
  Frame(*control);
  EXPECT_FALSE(control->IsConnected());
  EXPECT_EQ(control->GetIndex(), 0u);
  EXPECT_TRUE(control->GetWidget().CheckState(Vantor::GLX::kDisabled));
  EXPECT_EQ(Wide(control->GetLabel().GetValue()), L"");
  // Enabling must not bring back a binding that was refused.
  control->Enable(true);
  EXPECT_FALSE(control->IsConnected());

  // The same for Enable, when the bound component loses its parameters.
  Reference<Control> emptied = Built(full, kLoop);
  full.Populate(module.Edit(), *new (Vantor::Heap{}) Nodal::Param::Allocation(0));
  emptied->Enable(false);
  Frame(*emptied);
  EXPECT_FALSE(emptied->IsConnected());
}

TEST_F(ControlFixture, AValueWhoseBitsAreAllSetShowsAtOnce) {
  Nodal::Param::Component& component = AddModule();
  // As a 32-bit integer -1 is 0xFFFFFFFF. A widget that used this pattern as its mark for "nothing
  // shown yet" would take the value as shown already and leave the field unset. The value is
  // written before the control is built, and no clock runs before the check.
  component.GetAllocation().SetValueMT(kSteps, DSP::Integral32(-1));
  Reference<Control> control = Built(component, kSteps);
  auto& field = static_cast<Vantor::GLX::DragEdit&>(control->GetWidget());
  EXPECT_EQ(field.GetValue(), -1.0f);
  EXPECT_EQ(Wide(field.GetText().GetValue()), L"-1");
}

// GetSelection returns a reference even when no selection was given, so the test compares
// addresses and does not look for null.
TEST_F(ControlFixture, DisconnectAndConnectWithoutASelectionDropIt) {
  Nodal::Param::Component& component = AddModule();
  Reference<ModuleSelection> selection(new (Vantor::Heap{}) ModuleSelection());
  Reference<Control> control(new (Vantor::Heap{}) Control());
  control->Connect(component, kAttack, *selection);
  EXPECT_EQ(&control->GetSelection(), selection.Get());
  control->Connect(component, kAttack, *selection);
  EXPECT_EQ(&control->GetSelection(), selection.Get()) << "kept even when nothing is rebuilt";
  // Component and index are the same as before, so no new widget is due, yet the selection must
  // still go. A control that returned early on an equal binding would keep editing the old
  // selection.
  control->Connect(component, kAttack);
  EXPECT_NE(&control->GetSelection(), selection.Get());
  control->Connect(component, kAttack, *selection);
  control->Disconnect();
  EXPECT_NE(&control->GetSelection(), selection.Get());
  EXPECT_FALSE(control->IsConnected());
}

TEST_F(ControlFixture, SensitivityScalesTheKnobButNotTheDragField) {
  Nodal::Param::Component& component = AddModule();
  Reference<Control> knob(new (Vantor::Heap{}) Control());
  knob->SetSensitivity(2.0f);
  knob->Connect(component, kAttack);
  Frame(*knob);
  auto& poti = static_cast<Vantor::GLX::Poti&>(knob->GetWidget());
  // Both knob values come from a base of 128: 2.0 * 128 = 256, and 0.5 * 128 = 64 below.
  EXPECT_EQ(poti.GetSensitivity(), 256.0f) << "set before connecting";
  knob->SetSensitivity(0.5f);
  EXPECT_EQ(poti.GetSensitivity(), 64.0f) << "at once";

  Reference<Control> field(new (Vantor::Heap{}) Control());
  field->SetSensitivity(2.0f);
  field->Connect(component, kSteps);
  Frame(*field);
  auto& edit = static_cast<Vantor::GLX::DragEdit&>(field->GetWidget());
  // The field brings its own factor of 4 pixels per unit: 4 * 20 units = 80, whatever
  // SetSensitivity is given before or after connecting.
  EXPECT_EQ(edit.GetSensitivityFactor(), 4.0f);
  EXPECT_EQ(edit.GetSensitivity(), 80.0f) << "four pixels per unit over -10 to 10";
  field->SetSensitivity(3.0f);
  EXPECT_EQ(edit.GetSensitivity(), 80.0f);
}

TEST_F(ControlFixture, AKnobDragIsOneUndoStepNamedAfterTheParameter) {
  Nodal::Param::Component& component = AddModule();
  Reference<Control> control = Built(component, kAttack);
  // The history may already hold steps from adding the module, so the test counts from here and
  // not from zero.
  const unsigned int steps = UndoSteps();
  Drag(control->GetWidget(), -64);
  EXPECT_FLOAT_EQ(Value(component, kAttack).GetFloat(), 0.5f);
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set Attack");
  // One undo leads back to the value before the press, which shows that the whole gesture went
  // into that step.
  network->Undo();
  EXPECT_FLOAT_EQ(Value(component, kAttack).GetFloat(), 0.0f);
}

TEST_F(ControlFixture, ValuesWrittenElsewhereShowAtTheNextFrame) {
  Nodal::Param::Component& component = AddModule();
  Reference<Control> knob = Built(component, kAttack);
  Reference<Control> toggle = Built(component, kLoop);
  auto& poti = static_cast<Vantor::GLX::Poti&>(knob->GetWidget());
  // The value comes from another thread, as it may in an engine. Joining before the check makes
  // the write certain to have happened, so the old value in the poti can only mean that the write
  // does not touch the widget.
  std::thread writer([&] { component.GetAllocation().SetValueMT(kAttack, DSP::Integral32(0.25f)); });
  writer.join();
  EXPECT_EQ(poti.GetValue(), 0.0f) << "not before the frame";
  knob->GetWidget().OnClock(0.04f);
  Frame(*knob);
  EXPECT_EQ(poti.GetValue(), 0.25f);

  // Unlike the raw write above, this one goes into the undo history. The undo below is again a
  // change made outside the widget, and it shows by the same clock and frame.
  Nodal::SetBool(component, kLoop, true);
  toggle->GetWidget().OnClock(0.04f);
  Frame(*toggle);
  EXPECT_TRUE(toggle->GetWidget().CheckState(Vantor::GLX::kSelected));
  EXPECT_EQ(Wide(Vantor::GLX::GetText(toggle->GetWidget(), Vantor::Key32())), L"On");
  network->Undo();
  toggle->GetWidget().OnClock(0.04f);
  Frame(*toggle);
  EXPECT_FALSE(toggle->GetWidget().CheckState(Vantor::GLX::kSelected));
  EXPECT_EQ(Wide(Vantor::GLX::GetText(toggle->GetWidget(), Vantor::Key32())), L"Off");
}

TEST_F(ControlFixture, ALeftClickTogglesTheSwitchAndARightClickDoesNot) {
  Nodal::Param::Component& component = AddModule();
  Reference<Control> control = Built(component, kLoop);
  Object& button = control->GetWidget();
  const unsigned int steps = UndoSteps();
  button.OnMouseClick(0);
  button.OnMouseRelease();
  EXPECT_EQ(Value(component, kLoop).GetInt(), 1);
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set Loop");
  // The control takes the right press for its menu, which it offers to its parents.
  Reference<DisplayView> view(new (Vantor::Heap{}) DisplayView());
  control->SetParent(*view);
  bool reached = false;
  // The delegate sees the control's messages and returns false to claim none of them. The flag is
  // only ever raised, so messages that follow the menu request cannot hide it.
  control->SetDelegate(Vantor::Key32(), [&](Object&, Vantor::GLX::Msg& msg) {
    reached = reached || msg.GetID() == ControlMenuMsg::kID;
    return false;
  });
  button.OnMouseClick(1);
  Vantor::GLX::CloseContextMenu();
  EXPECT_EQ(Value(component, kLoop).GetInt(), 1);
  EXPECT_TRUE(reached) << "the right click goes on to the control";
  // A last left click takes the value back to 0, so the right press has not left the button stuck
  // in a pressed state.
  button.OnMouseClick(0);
  button.OnMouseRelease();
  EXPECT_EQ(Value(component, kLoop).GetInt(), 0);
}

// The menu is filled by message: the widget receives an empty menu in kMenuOpen, adds its items
// and answers true.
TEST_F(ControlFixture, TheEnumMenuListsTheValuesFromTheHighestAndAChoiceIsOneEdit) {
  Nodal::Param::Component& component = AddModule();
  Reference<Control> control = Built(component, kMode);
  Reference<Vantor::GLX::Menu> menu = Vantor::GLX::Menu::Create();
  Vantor::Data::Dynamic fields;
  Vantor::Data::Detail::Setter<Object>::Set(fields, Vantor::GLX::Property::kMenu, *menu);
  EXPECT_TRUE(Vantor::GLX::Event::Emit(control->GetWidget(), Vantor::GLX::MsgID::kMenuOpen, std::move(fields)));
  std::vector<std::wstring> shown;
  std::vector<Object*> items;
  auto& content = static_cast<Vantor::GLX::MenuImpl&>(*menu).GetContent();
  // Walking from the last child backwards gives the items in the order the test expects them, the
  // highest value first.
  for (Vantor::GLX::Core::Object* item = content.GetLast(); item; item = item->GetPrevious()) {
    items.push_back(static_cast<Object*>(item));
    shown.push_back(Wide(Vantor::GLX::GetText(*items.back(), Vantor::Key32())));
  }
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"High", L"Mid", L"Low"}));
  ASSERT_EQ(items.size(), 3u);

  const unsigned int steps = UndoSteps();
  Vantor::Data::Dynamic choice;
  Vantor::Data::Detail::Setter<Object>::Set(choice, Vantor::GLX::Property::kItem, *items[1]);
  // Mid is the middle one of three, so its position from the top and its stored value are both 1
  // (3 - 1 - 1).
  Vantor::Data::Detail::Setter<unsigned int>::Set(choice, Vantor::GLX::Property::kIndex, 1);
  Vantor::GLX::Event::Emit(*menu, Vantor::GLX::MsgID::kMenuSelect, std::move(choice));
  EXPECT_EQ(Value(component, kMode).GetInt(), 1);
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set Mode");
  control->GetWidget().OnClock(0.04f);
  Frame(*control);
  EXPECT_EQ(Wide(Vantor::GLX::GetText(control->GetWidget(), Vantor::Key32())), L"Mid");
}

TEST_F(ControlFixture, OneDragChangesEverySelectedModuleWithTheSameKeyInOneStep) {
  Nodal::Param::Component& own = AddModule();
  Nodal::Param::Component& second = AddModule();
  Nodal::Param::Component& other = AddModule("Other", L"Attack");
  Reference<ModuleSelection> selection(new (Vantor::Heap{}) ModuleSelection());
  // All three modules are selected, and all have a parameter named Attack. The third holds it in a
  // component with the key "Other", so the match goes by key and not by name.
  for (Nodal::Param::Component* component : {&own, &second, &other}) selection->Select(component->GetModule());
  // Built is no use here, because it connects without a selection and that would drop this one.
  Reference<Control> control(new (Vantor::Heap{}) Control());
  control->Connect(own, kAttack, *selection);
  Frame(*control);
  const unsigned int steps = UndoSteps();
  Drag(control->GetWidget(), -64);
  EXPECT_FLOAT_EQ(Value(own, kAttack).GetFloat(), 0.5f);
  EXPECT_FLOAT_EQ(Value(second, kAttack).GetFloat(), 0.5f);
  EXPECT_FLOAT_EQ(Value(other, kAttack).GetFloat(), 0.0f) << "another key there";
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set Attack");
  // Undoing the single step must also reset the second module, which the user never touched
  // directly.
  network->Undo();
  EXPECT_FLOAT_EQ(Value(second, kAttack).GetFloat(), 0.0f);
}

// Once a selection is given, it alone decides what is edited. The control's own module is not part
// of it and keeps its value, and no empty step enters the history.
TEST_F(ControlFixture, ASelectionWithoutMatchingModulesEditsNothing) {
  Nodal::Param::Component& own = AddModule();
  Reference<ModuleSelection> selection(new (Vantor::Heap{}) ModuleSelection());
  Nodal::Param::Component& other = AddModule("Other", L"Attack");
  selection->Select(other.GetModule());
  Reference<Control> control(new (Vantor::Heap{}) Control());
  control->Connect(own, kAttack, *selection);
  Frame(*control);
  const unsigned int steps = UndoSteps();
  Drag(control->GetWidget(), -64);
  EXPECT_EQ(Value(own, kAttack).GetFloat(), 0.0f);
  EXPECT_EQ(UndoSteps(), steps);
}

TEST_F(ControlFixture, AnIntegerDragGoesToTheEngineTruncatedTowardZero) {
  Nodal::Param::Component& component = AddModule();
  Reference<Control> control = Built(component, kSteps);
  // Truncation and rounding differ in three of these cases: 3.75 becomes 3 and not 4, -2.9 becomes
  // -2 and not -3, and -0.5 becomes 0 where rounding down would give -1.
  const struct {
    float dragged;
    int stored;
  } cases[] = {{3.75f, 3}, {-0.5f, 0}, {-2.9f, -2}, {7.0f, 7}};
  auto& field = static_cast<Vantor::GLX::DragEdit&>(control->GetWidget());
  for (const auto& test : cases) {
    // Setting the field and performing the transaction directly puts an exact fraction into the
    // edit, free of any pixel arithmetic.
    field.SetValue(test.dragged);
    Vantor::GLX::Detail::PerformTransaction(field, 0);
    EXPECT_EQ(Value(component, kSteps).GetInt(), test.stored) << test.dragged;
  }
  // The cases share one transaction, so it is ended once, after the last of them.
  Vantor::GLX::Detail::EndTransaction(control->GetWidget(), false);
}

TEST_F(ControlFixture, HoveringAWidgetShowsItsParameterInTheMainViewsDisplay) {
  Nodal::Param::Component& component = AddModule();
  Reference<DisplayView> view(new (Vantor::Heap{}) DisplayView());
  Reference<Control> control = Built(component, kMode);
  control->SetParent(*view);
  // The value changes after the control was built, and no clock runs before the hover. The display
  // must therefore read the parameter itself and not the text of the widget.
  component.GetAllocation().SetValueMT(kMode, DSP::Integral32(2));
  control->GetWidget().OnMouseEnter();
  EXPECT_EQ(Wide(Vantor::GLX::GetText(view->display->GetNameField(), Vantor::Key32())), L"Mode");
  EXPECT_EQ(Wide(Vantor::GLX::GetText(view->display->GetValueField(), Vantor::Key32())), L"High");
}

TEST_F(ControlFixture, AWidgetAnswersItsParameterReference) {
  Nodal::Param::Component& component = AddModule();
  Reference<Control> control = Built(component, kSteps);
  const Engine::ParamRef* found = nullptr;
  // The answer comes back through the pointer. It starts as null, so a widget that ignores the
  // question is caught before the pointer is used.
  control->GetWidget().OnGetProperty2(Detail::ParamRefAddress(), &found);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(&found->GetAllocation(), &component.GetAllocation());
  EXPECT_EQ(found->GetIndex(), kSteps);
}

}  // namespace
}  // namespace Plexa::Testing
