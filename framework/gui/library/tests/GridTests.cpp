/*
 * Checks the unit, origin and labels of a grid. The unit is set together with its way of
 * labelling, either a number of digits or a function, and the inverse must follow in both forms.
 * Labels are compared with what GridToString gives for the same digits, so the tests do not fix
 * the number format itself. The null instances at the end need a held library.
 */
#include "framework/gui/library/Grid.h"

#include "framework/gui/library/Value.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::GLX::Testing {
namespace {

// Cuts each wide character to a char, which is enough for the plain ASCII labels used here.
std::string Narrow(const WString& text) { return std::string(text.begin(), text.end()); }

TEST(GridTest, NewGridCountsWholeUnitsFromZeroWithNumberLabels) {
  for (const bool axis : {false, true}) {
    const Grid grid(axis);
    EXPECT_EQ(grid.GetAxis(), axis);
    EXPECT_FLOAT_EQ(grid.GetOrigin(), 0);
    EXPECT_FLOAT_EQ(grid.GetUnit(), 1);
    EXPECT_FLOAT_EQ(grid.GetInverseUnit(), 1);
    EXPECT_TRUE(grid.HasLabels());
    EXPECT_EQ(Narrow(grid.GetLabel()(3.4f)), Narrow(GridToString(3.4f, 0)));
  }
}

TEST(GridTest, UnitWithDigitsKeepsTheInverseAndLabelsWithThoseDigits) {
  Grid grid(false);
  grid.SetUnit(0.25f, 2);
  EXPECT_FLOAT_EQ(grid.GetUnit(), 0.25f);
  // 1 / 0.25 = 4.
  EXPECT_FLOAT_EQ(grid.GetInverseUnit(), 4);
  EXPECT_TRUE(grid.HasLabels());
  EXPECT_EQ(Narrow(grid.GetLabel()(1.5f)), Narrow(GridToString(1.5f, 2)));
  // Shows that the digits make a difference for 1.5. Without it, the check above would also pass
  // if the grid ignored them.
  EXPECT_NE(Narrow(GridToString(1.5f, 2)), Narrow(GridToString(1.5f, 0)));
}

TEST(GridTest, UnitWithLabelFunctionTakesItsFlag) {
  Grid grid(true);
  grid.SetUnit(8, Grid::LabelFunction([](float value) { return WString(value > 0 ? L"up" : L"down"); }));
  EXPECT_FLOAT_EQ(grid.GetInverseUnit(), 0.125f);
  EXPECT_TRUE(grid.HasLabels());
  EXPECT_EQ(Narrow(grid.GetLabel()(2)), "up");
  // An empty function turns labels off.
  grid.SetUnit(2, Grid::LabelFunction());
  EXPECT_FALSE(grid.HasLabels());
  // The unit is taken over even when the labels go off: 1 / 2 = 0.5.
  EXPECT_FLOAT_EQ(grid.GetInverseUnit(), 0.5f);
  // The digit form turns them on again.
  grid.SetUnit(2, 1);
  EXPECT_TRUE(grid.HasLabels());
}

TEST(GridTest, OriginIsKept) {
  Grid grid(false);
  grid.SetOrigin(-3.5f);
  EXPECT_FLOAT_EQ(grid.GetOrigin(), -3.5f);
}

class NullGridTest : public HeldLibraryTest {};

TEST_F(NullGridTest, LibraryHoldsADefaultGridAndValue) {
  const Grid& grid = *Vantor::Detail::NullInstance<Grid>::instance;
  EXPECT_FALSE(grid.GetAxis());
  EXPECT_FLOAT_EQ(grid.GetUnit(), 1);
  const Value& value = *Vantor::Detail::NullInstance<Value>::instance;
  EXPECT_FLOAT_EQ(value.minimum, 0);
  EXPECT_FLOAT_EQ(value.maximum, 1);
  EXPECT_FLOAT_EQ(value.normalisedValue, 0);
  EXPECT_FLOAT_EQ(value.normalisedOrigin, 0);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
