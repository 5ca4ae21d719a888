#include "instrument/ui/TableEditorImpl.h"

#include "framework/gui/render/Outline.h"
#include "framework/gui/render/Path.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/Desktop.h"

#include <cmath>

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using Vantor::System::Graphic;

/// Widths in pixels of a ramp's line and of the selection's outline.
constexpr float kRampPixels = 4.0f;
constexpr float kOutlinePixels = 2.0f;

float RoundTo(float value, float unit) { return std::round(value / unit) * unit; }

/// The bar under a jump step: two triangles from x0 to x1 up to level y.
void AddBar(Vantor::Array<GLX::Point>& points, float x0, float x1, float y) {
  for (const GLX::Point p : {GLX::Point{x0, 0}, GLX::Point{x0, y}, GLX::Point{x1, y}, GLX::Point{x1, y},
                             GLX::Point{x1, 0}, GLX::Point{x0, 0}})
    points.Append(p);
}

}  // namespace

Vantor::Reference<Graphic> TableEditorImpl::OnRefresh(const GLX::ViewPort::View& view) {
  const GLX::Size& pixel = view.GetPixelSize();
  const GLX::Size unit = IsSnapped() ? pixel : GLX::Size{kSmall, kSmall};
  const DSP::Table::Points& breakpoints = mTable->GetPoints();
  // Breakpoints left past the end by a shortened length are not drawn.
  const long long stop = static_cast<long long>(mTable->GetLength()) + 1;
  unsigned int count = 0;
  while (count < breakpoints.GetSize() && breakpoints[count].key < stop) ++count;
  if (count == 0) return Vantor::Reference<Graphic>();

  Vantor::Array<GLX::Point>& points = GLX::Detail::TakePointWorkspace();
  for (unsigned int i = 0; i + 1 < count; ++i) {
    const DSP::Table::Points::Item& at = breakpoints[i];
    const DSP::Table::Points::Item& next = breakpoints[i + 1];
    const float x0 = RoundTo(static_cast<float>(at.key), unit.width);
    const float y0 = RoundTo(at.value.level, unit.height);
    // Each step stops a pixel short of the next, so neighbours stay apart.
    const float x1 = RoundTo(static_cast<float>(next.key), unit.width) - pixel.width;
    const float y1 = RoundTo(next.value.level, unit.height);
    if (at.value.ramp != 0) {
      const GLX::Point line[2] = {{x0, y0}, {x1, y1}};
      GLX::Detail::AddPath(points, {line, 2}, false, kRampPixels, pixel);
    } else {
      AddBar(points, x0, x1, y0);
    }
  }
  if (const DSP::Table::Range* selection = GetSelection(); selection && selection->second != 0) {
    const GLX::Rect box{static_cast<float>(selection->first), 0, static_cast<float>(selection->second), 1};
    GLX::Detail::AddRectOutline(points, box, {kOutlinePixels, kOutlinePixels, kOutlinePixels, kOutlinePixels}, pixel);
  }
  return Vantor::Reference<Graphic>(&GLX::Core::desktop->GetRenderer().CreatePrimitives(
      Vantor::System::kPrimitiveTriangles, points.GetView(), 0, 1.0f));
}

}  // namespace Plexa
