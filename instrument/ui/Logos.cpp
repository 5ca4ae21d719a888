#include "instrument/ui/Logos.h"

#include "framework/gui/tree/Desktop.h"
#include "framework/system/Renderer.h"

#include <cmath>
#include <numbers>

namespace Plexa {

namespace {

using Vantor::System::ColouredPoint;
using Vantor::System::Point;

/// Points along the wave: enough that the stroke reads as a curve.
constexpr unsigned int kWavePoints = 49;
constexpr float kWavePeriods = 1.5f;
constexpr float kWaveLineWidth = 2.0f;
constexpr unsigned int kBars = 8;
/// Of each bar's slot; the rest is the gap to the next bar.
constexpr float kBarFill = 0.6f;
/// Two triangles per bar.
constexpr unsigned int kBarVertices = 6;

Vantor::System::Renderer& Renderer() { return Vantor::GLX::Core::desktop->GetRenderer(); }

}  // namespace

Vantor::System::Graphic& CreateSamplerLogo(const Vantor::GLX::Size& size) {
  Point<float> points[kWavePoints];
  // Inset by half the stroke, so the crests stay inside the box.
  const float amplitude = std::max(size.height - kWaveLineWidth, 0.0f) / 2;
  for (unsigned int i = 0; i < kWavePoints; ++i) {
    const float t = static_cast<float>(i) / (kWavePoints - 1);
    const float phase = 2 * std::numbers::pi_v<float> * kWavePeriods * t;
    points[i] = {t * size.width, size.height / 2 - amplitude * std::sin(phase)};
  }
  return Renderer().CreatePrimitives(Vantor::System::kPrimitiveLineStrip, {points, kWavePoints}, 1, kWaveLineWidth);
}

Vantor::System::Graphic& CreateChronaLogo(const Vantor::GLX::Size& size) {
  ColouredPoint points[kBars * kBarVertices];
  const float slot = size.width / kBars;
  for (unsigned int bar = 0; bar < kBars; ++bar) {
    const Vantor::System::Colour white{1, 1, 1, static_cast<float>(bar + 1) / kBars};
    const float left = slot * bar;
    const float right = left + slot * kBarFill;
    const Point<float> corners[kBarVertices] = {{left, 0},           {right, 0}, {right, size.height},
                                                {left, 0}, {right, size.height}, {left, size.height}};
    for (unsigned int i = 0; i < kBarVertices; ++i) points[bar * kBarVertices + i] = ColouredPoint(corners[i], white);
  }
  return Renderer().CreatePrimitives(Vantor::System::kPrimitiveTriangles, {points, kBars * kBarVertices}, 0, 1.0f);
}

}  // namespace Plexa
