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
  const Colour tint = GetDrawColour(transform, colour);
  gl.glColor4fv(&tint.red);
}

// Nearest filtering both ways: a recycled name may come with mipmap filters, which would leave the texture
// incomplete and the unit off, or with a border that linear filtering would blend in.
void OpenGL::LegacyMatrix::PrepareTint(OpenGL& renderer) {
  if (renderer.whiteTexture) return;
  static constexpr unsigned char kWhitePixel[4] = {255, 255, 255, 255};
  renderer.whiteTexture = renderer.textureNames.Take();
  gl.glBindTexture(GL::kTexture2D, renderer.whiteTexture);
  gl.glTexParameteri(GL::kTexture2D, GL::kTextureMinFilter, GL::kNearest);
  gl.glTexParameteri(GL::kTexture2D, GL::kTextureMagFilter, GL::kNearest);
  gl.glTexImage2D(GL::kTexture2D, 0, static_cast<int>(GL::kRGBA), 1, 1, 0, GL::kRGBA, GL::kUnsignedByte, kWhitePixel);
}

// The operands stay GL's defaults (the sources' colour and alpha as they are); nothing changes them.
void OpenGL::LegacyMatrix::BeginTint(const OpenGL& renderer, const Transform& transform,
                                     const Colour& colour) noexcept {
  const Colour tint = GetDrawColour(transform, colour);
  gl.glBindTexture(GL::kTexture2D, renderer.whiteTexture);
  gl.glEnable(GL::kTexture2D);
  gl.glTexEnvi(GL::kTextureEnv, GL::kTextureEnvMode, GL::kCombine);
  gl.glTexEnvi(GL::kTextureEnv, GL::kCombineRGB, GL::kModulate);
  gl.glTexEnvi(GL::kTextureEnv, GL::kSource0RGB, GL::kPrimaryColor);
  gl.glTexEnvi(GL::kTextureEnv, GL::kSource1RGB, GL::kConstant);
  gl.glTexEnvi(GL::kTextureEnv, GL::kCombineAlpha, GL::kModulate);
  gl.glTexEnvi(GL::kTextureEnv, GL::kSource0Alpha, GL::kPrimaryColor);
  gl.glTexEnvi(GL::kTextureEnv, GL::kSource1Alpha, GL::kConstant);
  gl.glTexEnvfv(GL::kTextureEnv, GL::kTextureEnvColor, &tint.red);
}

void OpenGL::LegacyMatrix::EndTint() noexcept {
  gl.glDisable(GL::kTexture2D);
  gl.glTexEnvi(GL::kTextureEnv, GL::kTextureEnvMode, GL::kModulate);
}

}  // namespace Vantor::System::Common
