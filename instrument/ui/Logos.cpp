/*
 * Computes the vertices of two emblems and turns them into graphics of the desktop's renderer.
 * Each Create function takes its points from the matching Detail function, which depends on the
 * box size alone, and passes them to CreatePrimitives: the wave as one line strip, the bars as
 * separate triangles. The desktop must exist before a Create function runs; the point functions do
 * without it.
 */
#include "instrument/ui/Logos.h"

#include "framework/gui/tree/Desktop.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Plexa {

namespace {

using Vantor::System::ColouredPoint;
using Vantor::System::Point;

constexpr float kWavePeriods = 1.5f;
/// Of each bar's slot; the rest is the gap to the next bar.
constexpr float kBarFill = 0.6f;

Vantor::System::Renderer& Renderer() { return Vantor::GLX::Core::desktop->GetRenderer(); }

}  // namespace

namespace Detail {

std::array<Point<float>, kWavePoints> SamplerLogoPoints(const Vantor::GLX::Size& size) {
  std::array<Point<float>, kWavePoints> points{};
  // Inset by half the stroke, so the crests stay inside the box.
  const float amplitude = std::max(size.height - kWaveLineWidth, 0.0f) / 2;
  for (unsigned int i = 0; i < kWavePoints; ++i) {
    // Dividing by kWavePoints - 1 puts the last point exactly at the full width. In a 96 x 32 box
    // the amplitude is 15, so point 8 is a crest at (16, 1) and point 24 the opposite one at (48,
    // 31).
    const float t = static_cast<float>(i) / (kWavePoints - 1);
    const float phase = 2 * std::numbers::pi_v<float> * kWavePeriods * t;
    points[i] = {t * size.width, size.height / 2 - amplitude * std::sin(phase)};
  }
  return points;
}

std::array<ColouredPoint, kLogoBars * kBarVertices> ChronaLogoPoints(const Vantor::GLX::Size& size) {
  std::array<ColouredPoint, kLogoBars * kBarVertices> points{};
  // The last bar keeps its gap too: at width 80 a slot is 10 and a bar 6 wide, so bar 7 spans 70
  // to 76.
  const float slot = size.width / kLogoBars;
  for (unsigned int bar = 0; bar < kLogoBars; ++bar) {
    // The cast comes before the division; in integers the first seven bars would get opacity 0.
    const Vantor::System::Colour white{1, 1, 1, static_cast<float>(bar + 1) / kLogoBars};
    const float left = slot * bar;
    const float right = left + slot * kBarFill;
    const Point<float> corners[kBarVertices] = {{left, 0},           {right, 0}, {right, size.height},
                                                {left, 0}, {right, size.height}, {left, size.height}};
    for (unsigned int i = 0; i < kBarVertices; ++i) points[bar * kBarVertices + i] = ColouredPoint(corners[i], white);
  }
  return points;
}

}  // namespace Detail

Vantor::System::Graphic& CreateSamplerLogo(const Vantor::GLX::Size& size) {
  const auto points = Detail::SamplerLogoPoints(size);
  return Renderer().CreatePrimitives(Vantor::System::kPrimitiveLineStrip, {points.data(), Detail::kWavePoints}, 1,
                                     Detail::kWaveLineWidth);
}

Vantor::System::Graphic& CreateChronaLogo(const Vantor::GLX::Size& size) {
  const auto points = Detail::ChronaLogoPoints(size);
  return Renderer().CreatePrimitives(Vantor::System::kPrimitiveTriangles,
                                     {points.data(), static_cast<unsigned int>(points.size())}, 0, 1.0f);
}

}  // namespace Plexa
