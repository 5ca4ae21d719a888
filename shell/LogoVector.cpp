#include "shell/LogoVector.h"

#include "framework/gui/render/Rotate.h"
#include "framework/gui/tree/Desktop.h"

#include <cmath>

namespace ORV {

using namespace Vantor;
using GLX::Point;

namespace {

constexpr unsigned int kVertices = 21;
/// The upright emblem in fractions of the box: per blade an inner corner, the
/// outer tip and the trailing corner, the first blade pointing up.
constexpr Point kOutline[kVertices] = {
    {0.5000f, 0.3700f}, {0.6389f, 0.0510f}, {0.7424f, 0.3067f},  //
    {0.6016f, 0.4189f}, {0.9376f, 0.3286f}, {0.8022f, 0.5690f},  //
    {0.6267f, 0.5289f}, {0.9068f, 0.7353f}, {0.6345f, 0.7793f},  //
    {0.5564f, 0.6171f}, {0.5697f, 0.9648f}, {0.3655f, 0.7793f},  //
    {0.4436f, 0.6171f}, {0.1800f, 0.8443f}, {0.1978f, 0.5690f},  //
    {0.3733f, 0.5289f}, {0.0313f, 0.4645f}, {0.2576f, 0.3067f},  //
    {0.3984f, 0.4189f}, {0.2356f, 0.1115f}, {0.5000f, 0.1900f},
};
/// The turn of the outline at phase 0: indicators start from the clock, so
/// only the offset between phase and picture matters.
constexpr float kPhaseOffset = 0.075f;

}  // namespace

System::Graphic& CreateLogoVector(System::Renderer&, const GLX::Size& size, float phase) {
  Point points[kVertices];
  for (unsigned int i = 0; i < kVertices; ++i) points[i] = {kOutline[i].x * size.width, kOutline[i].y * size.height};
  float turns = phase + kPhaseOffset;
  turns -= std::floor(turns);
  GLX::Detail::Rotate({points, kVertices}, {size.width / 2, size.height / 2}, turns);
  return GLX::Core::desktop->GetRenderer().CreatePrimitives(System::kPrimitiveTriangles, {points, kVertices}, 0, 1.0f);
}

}  // namespace ORV
