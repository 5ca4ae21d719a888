#include "framework/gui/opengl/LegacyMatrix.h"

#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"

namespace Vantor::System::Common {

namespace {

// The elements of a column-major 4 × 4 matrix that a draw's transform sets.
constexpr unsigned int kScaleX = 0;
constexpr unsigned int kScaleY = 5;
constexpr unsigned int kOffsetX = 12;
constexpr unsigned int kOffsetY = 13;

}  // namespace

// Fixed-function drawables enable their colour and texture-coordinate arrays only around their own draws.
bool OpenGL::LegacyMatrix::Init(OpenGL&) {
  gl.glEnableClientState(GL::kVertexArray);
  return true;
}

void OpenGL::LegacyMatrix::Deinit(OpenGL&) noexcept {}

// The projection first and the viewport last, the other way round from the shader path.
template <bool Flip>
void OpenGL::LegacyMatrix::InitViewPort(OpenGL&, const Size<int>& size, int density) {
  const auto width = static_cast<double>(size.width);
  const auto height = static_cast<double>(size.height);
  gl.glMatrixMode(GL::kProjection);
  gl.glLoadIdentity();
  gl.glOrtho(0, width, Flip ? height : 0, Flip ? 0 : height, 0, 1);
  gl.glMatrixMode(GL::kModelView);
  gl.glLoadIdentity();
  gl.glViewport(0, 0, size.width * density, size.height * density);
}

template void OpenGL::LegacyMatrix::InitViewPort<false>(OpenGL&, const Size<int>&, int);
template void OpenGL::LegacyMatrix::InitViewPort<true>(OpenGL&, const Size<int>&, int);

void OpenGL::LegacyMatrix::Place(const Transform& transform, const Colour& colour) {
  st_matrixcache[kScaleX] = transform.scaleX;
  st_matrixcache[kScaleY] = transform.scaleY;
  st_matrixcache[kOffsetX] = transform.offsetX;
  st_matrixcache[kOffsetY] = transform.offsetY;
  gl.glLoadMatrixf(st_matrixcache);
  const float tint[4] = {colour.red, colour.green, colour.blue, colour.alpha * transform.opacity};
  gl.glColor4fv(tint);
}

}  // namespace Vantor::System::Common
