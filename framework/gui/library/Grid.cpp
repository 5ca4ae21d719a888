#include "framework/gui/library/Grid.h"

#include "framework/core/AutoNull.h"
#include "framework/core/Conversions.h"
#include "framework/gui/tree/NullInstances.h"

namespace Vantor::GLX {

namespace {

Grid::LabelFunction NumberLabel(unsigned int digits) {
  return [digits](float value) { return GridToString(value, digits); };
}

/// The library's null grid: along x, the defaults.
struct NullGrid final : Grid {
  NullGrid() : Grid(false) {}
};

Vantor::Detail::AutoNullInPlace<kLibraryKey, NullGrid, Grid> gNullGrid(kNullRankRenderer);

}  // namespace

WString GridToString(float value, unsigned int digits) { return ToWString(value, digits); }

Grid::Grid(bool axis) : mAxis(axis), mLabel(NumberLabel(0)) { mText.Reserve(16); }

void Grid::SetUnit(float unit, unsigned int digits) {
  mUnit = unit;
  mInverseUnit = 1 / unit;
  mLabelFlag = true;
  mLabel = NumberLabel(digits);
}

void Grid::SetUnit(float unit, const LabelFunction& label) {
  mUnit = unit;
  mInverseUnit = 1 / unit;
  mLabel = label;
  mLabelFlag = label.IsSet();
}

}  // namespace Vantor::GLX

// Brought in by every program that links the library (see Value.cpp).
extern "C" {
extern const unsigned char kerf_glx_null_grid;
const unsigned char kerf_glx_null_grid = 1;
}
