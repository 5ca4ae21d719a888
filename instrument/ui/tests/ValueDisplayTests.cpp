/*
 * Tests the texts and opacity of ValueDisplay as properties of its objects, without drawing
 * anything. Each test starts from a fresh display, which is dimmed and shows a placeholder, then
 * calls one of the display forms and reads the name field, the value field and the opacity back.
 * Parameter forms use a module from the base fixture, whose parameters supply their own names and
 * value texts.
 */
#include "instrument/ui/ValueDisplay.h"

#include "framework/gui/library/ObjectHelpers.h"
#include "instrument/engine/ParamRef.h"
#include "instrument/ui/tests/ControlTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Plexa::Testing {
namespace {

class ValueDisplayTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    display = new (Vantor::Heap{}) ValueDisplay();
  }
  // The display is released before the base fixture takes down what it was created under.
  void TearDown() override {
    display = nullptr;
    ControlTest::TearDown();
  }
  // Name, Shown and Opacity read the stored properties under the default key, so they see a change
  // as soon as the display call returns.
  std::wstring Name() const { return Wide(Vantor::GLX::GetText(display->GetNameField(), Vantor::Key32())); }
  std::wstring Shown() const { return Wide(Vantor::GLX::GetText(display->GetValueField(), Vantor::Key32())); }
  float Opacity() const { return Vantor::GLX::GetOpacity(*display, Vantor::Key32()); }

  Vantor::Reference<ValueDisplay, false> display;
};

// The dimming is lifted once: the second call, through another form, must leave the opacity at 1.
TEST_F(ValueDisplayTest, ItStartsDimmedWithAPlaceholderAndAnyDisplayLiftsThat) {
  EXPECT_EQ(Name(), L"Value");
  EXPECT_EQ(Shown(), L"0.0%");
  EXPECT_FLOAT_EQ(Opacity(), 0.75f);
  display->Display(Vantor::WString(L"Swing"), Vantor::WString(L"62 %"));
  EXPECT_EQ(Name(), L"Swing");
  EXPECT_EQ(Shown(), L"62 %");
  EXPECT_FLOAT_EQ(Opacity(), 1.0f);
  display->DisplayPercent(Vantor::WString(L"Depth"), 0.5f);
  EXPECT_FLOAT_EQ(Opacity(), 1.0f) << "for good";
}

// The value is a fraction, scaled by 100 before formatting: 0.12345 becomes 12.345 and shows as
// 12.3%. Negative values keep their sign.
TEST_F(ValueDisplayTest, PercentagesHaveOneDecimal) {
  const struct {
    float value;
    const wchar_t* text;
  } cases[] = {{0.5f, L"50.0%"}, {1.0f, L"100.0%"}, {-0.25f, L"-25.0%"}, {0.12345f, L"12.3%"}};
  for (const auto& test : cases) {
    display->DisplayPercent(Vantor::WString(L"Amount"), test.value);
    EXPECT_EQ(Shown(), test.text) << test.value;
  }
}

// The value text comes from the parameter: the stored 1 of kMode shows as "Mid", not as a number.
// Loop was never set, so it shows the text of its initial value.
TEST_F(ValueDisplayTest, AParameterShowsItsNameAndItsOwnTextOfTheValue) {
  Nodal::Param::Component& component = AddModule();
  component.GetAllocation().SetValueMT(kMode, DSP::Integral32(1));
  display->Display(component, kMode);
  EXPECT_EQ(Name(), L"Mode");
  EXPECT_EQ(Shown(), L"Mid");
  display->Display(Engine::ParamRef(component, kLoop));
  EXPECT_EQ(Name(), L"Loop");
  EXPECT_EQ(Shown(), L"Off");
}

// The cases share one component. The first passes 2 for kMode without storing it, so the later
// case that reads kMode from the component still shows "Low".
TEST_F(ValueDisplayTest, EveryFormOfDisplaySetsBothTextsAndLiftsTheDimming) {
  Nodal::Param::Component& component = AddModule();
  const Nodal::Param::Allocation& allocation = component.GetAllocation();
  const struct {
    const char* form;
    std::function<void(ValueDisplay&)> show;
    const wchar_t* name;
    const wchar_t* value;
  } cases[] = {
      {"properties and value",
       [&](ValueDisplay& shown) { shown.Display(allocation.GetDescription(kMode), DSP::Integral32(2)); }, L"Mode",
       L"High"},
      {"reference", [&](ValueDisplay& shown) { shown.Display(Engine::ParamRef(component, kLoop)); }, L"Loop", L"Off"},
      {"component and index", [&](ValueDisplay& shown) { shown.Display(component, kMode); }, L"Mode", L"Low"},
      {"name and text", [](ValueDisplay& shown) { shown.Display(Vantor::WString(L"Swing"), Vantor::WString(L"62 %")); },
       L"Swing", L"62 %"},
      {"percent", [](ValueDisplay& shown) { shown.DisplayPercent(Vantor::WString(L"Depth"), 0.5f); }, L"Depth",
       L"50.0%"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.form);
    // Each case needs a new display, since an earlier one has already lost its dimming and would
    // hide a form that fails to lift it.
    display = new (Vantor::Heap{}) ValueDisplay();
    ASSERT_FLOAT_EQ(Opacity(), 0.75f);
    test.show(*display);
    EXPECT_EQ(Name(), test.name);
    EXPECT_EQ(Shown(), test.value);
    EXPECT_FLOAT_EQ(Opacity(), 1.0f);
  }
}

// Clipping is read from the text property itself. The mouse bits must all be zero, and GetLast has
// to answer the name field, which pins the order of the two children.
TEST_F(ValueDisplayTest, TheNameIsCutAtTheRightAndTheDisplayLeavesTheMouseToOthers) {
  EXPECT_EQ(Vantor::Data::Detail::Setter<Vantor::GLX::Text>::Get(
                const_cast<Vantor::GLX::Object&>(display->GetNameField()), Vantor::Key32())
                ->GetClip(),
            Vantor::GLX::Text::kClipRight);
  EXPECT_EQ(display->MouseEnabled(), 0u);
  EXPECT_EQ(&display->GetNameField().GetParent(), display.Get());
  EXPECT_EQ(display->GetLast(), &display->GetNameField()) << "the name first, the value after it";
}

}  // namespace
}  // namespace Plexa::Testing
