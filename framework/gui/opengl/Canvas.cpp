#include "framework/gui/opengl/Canvas.h"

#include "framework/core/Allocator.h"
#include "framework/gui/opengl/CheckGLError.h"
#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"

#include <cstdint>
#include <cstring>

namespace Vantor::System::Common {

namespace {

/// Pixels read back are three bytes: red, green, blue (format code 0).
constexpr int kReadFormat = 0;
constexpr std::int64_t kReadBytes = 3;

/// What ExportBitmap gives when it has no buffer to read into.
ExportedBitmap EmptyPicture() { return ExportedBitmap(BitmapInfo{0, 0, kReadFormat, 1}, Array<unsigned char>()); }

}  // namespace

OpenGL::Canvas::Canvas(OpenGL& renderer, bool window) : mRenderer(&renderer), mWindow(window) {}

OpenGL::Canvas::~Canvas() {
  if (mRenderer->currentCanvas == this) mRenderer->currentCanvas = nullptr;
}

void OpenGL::Canvas::SetCurrent() {
  CheckGLError check("SetCurrent");
  gl.glBindFramebuffer(GL::kFramebuffer, 0);
  ApplySetCurrent<true>(GetSize());
}

template <bool TopDown>
void OpenGL::Canvas::ApplySetCurrent(const Size<int>& size) {
  CheckGLError check("ApplySetCurrent");
  const int density = GetPixelDensity();
  mRenderer->currentCanvas = this;
  (TopDown ? mRenderer->viewportTopLeft : mRenderer->viewportBottomLeft)(*mRenderer, size, density);
  if constexpr (TopDown)
    gl.glScissor(mClip.x, density * size.height - mClip.y - mClip.height, mClip.width, mClip.height);
  else
    gl.glScissor(mClip.x, mClip.y, mClip.width, mClip.height);
}

template void OpenGL::Canvas::ApplySetCurrent<false>(const Size<int>&);
template void OpenGL::Canvas::ApplySetCurrent<true>(const Size<int>&);

void OpenGL::Canvas::Flush() {
  mClip = kUnclipped;
  mRenderer->currentCanvas = nullptr;
}

const Rect<int>& OpenGL::Canvas::StoreClip(int x, int y, int width, int height) noexcept {
  const int density = GetPixelDensity();
  mClip = {x * density, y * density, width < 0 ? 0 : width * density, height < 0 ? 0 : height * density};
  return mClip;
}

void OpenGL::Canvas::SetClip(int x, int y, int width, int height) {
  CheckGLError check("SetClip");
  const Rect<int>& clip = StoreClip(x, y, width, height);
  gl.glScissor(clip.x, GetPixelDensity() * GetSize().height - (clip.y + clip.height), clip.width, clip.height);
}

Graphic& OpenGL::Canvas::CreateTextures(const Rect<float>*, const Rect<float>*, unsigned int) const {
  return *Vantor::Detail::NullInstance<Graphic>::instance;
}

// GL reads from the bottom row up; the picture starts with the top row.
ExportedBitmap OpenGL::Canvas::ExportBitmap() const {
  CheckGLError check("ExportBitmap");
  const Size<int>& size = GetSize();
  const int density = GetPixelDensity();
  const std::int64_t width = std::int64_t{size.width} * density;
  const std::int64_t height = std::int64_t{size.height} * density;
  const std::int64_t rowBytes = kReadBytes * width;
  if (width <= 0 || height <= 0 || rowBytes * height > Detail::ArrayCore::kMaxSize) return EmptyPicture();
  const auto total = static_cast<unsigned int>(rowBytes * height);
  Detail::Allocator& allocator = Detail::GetGlobalAllocator();
  auto* scratch = static_cast<unsigned char*>(allocator.Allocate(total, {}));
  if (!scratch) return EmptyPicture();

  gl.glReadBuffer(GL::kFront);
  gl.glPixelStorei(GL::kPackAlignment, 1);
  gl.glReadPixels(0, 0, static_cast<int>(width), static_cast<int>(height), GL::kRGB, GL::kUnsignedByte, scratch);
  ExportedBitmap picture(BitmapInfo{size.width, size.height, kReadFormat, density}, Array<unsigned char>());
  Array<unsigned char>& bytes = picture.Get<1>();
  bytes.SetSize(total);
  const auto rows = static_cast<unsigned int>(height);
  const auto row = static_cast<std::size_t>(rowBytes);
  for (unsigned int i = 0; i < rows; ++i) std::memcpy(bytes.GetData() + i * row, scratch + (rows - 1 - i) * row, row);
  allocator.OnFree(scratch);
  return picture;
}

}  // namespace Vantor::System::Common
