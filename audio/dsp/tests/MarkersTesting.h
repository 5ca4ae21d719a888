#pragma once

#include "audio/dsp/MarkersCStyle.h"
#include "audio/dsp/Markers.h"

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Style.h"

#include <array>
#include <utility>
#include <vector>

namespace DSP::Testing {

/// A marker layer whose style, edges and cursor the test sets, as the
/// layer's own style, align step and SetPosition would.
class PaintedMarkers final : public SampleDisplay::Markers {
 public:
  using Markers::Markers;

  void Paint(const MarkersCStyle& style, const std::array<float, 4>& edges, float cursorX) {
    mStyle = &style;
    for (unsigned int i = 0; i < 4; ++i) mEdges[i] = edges[i];
    mCursorX = cursorX;
  }
};

/// A style node holding each (key, numbers) pair as a number array, as the
/// style sheet parser stores numbers.
using StyleValues = std::vector<std::pair<const char*, std::vector<float>>>;

inline Vantor::Reference<Vantor::GLX::Style> StyleOf(const StyleValues& values) {
  Vantor::Reference<Vantor::GLX::Style> style(new (Vantor::Heap{}) Vantor::GLX::Style(1.0f, Vantor::Key32()));
  for (const auto& [key, numbers] : values) {
    Vantor::Array<float> array;
    for (float number : numbers) array.Append(number);
    Vantor::Data::Detail::Setter<Vantor::Array<float>>::Set(*style, Vantor::Key32(key), array);
  }
  return style;
}

}  // namespace DSP::Testing
