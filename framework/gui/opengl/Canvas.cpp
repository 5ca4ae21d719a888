/*
 * Tracks which canvas the renderer draws into and turns clips kept in top-down pixels into GL
 * scissor boxes. SetCurrent ends in ApplySetCurrent, which publishes this canvas and its drawn
 * area to the renderer; Flush and the destructor withdraw both pointers. The clip and the list of
 * cleared rectangles last from one Flush to the next. Reading pixels back is separate from that
 * cycle: it changes no canvas state and ends by turning the rows over.
 */
#include "framework/gui/opengl/Canvas.h"

#include "framework/gui/opengl/CheckGLError.h"
#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"

#include <algorithm>
#include <cstdint>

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
  // Another canvas may have become current since, and its registration must survive. Otherwise
  // both pointers go, as drawnArea can point at this object's own mDrawn.
  if (mRenderer->currentCanvas != this) return;
  mRenderer->currentCanvas = nullptr;
  mRenderer->drawnArea = nullptr;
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
  mRenderer->drawnArea = mWindow ? &mDrawn : nullptr;
  (TopDown ? mRenderer->viewportTopLeft : mRenderer->viewportBottomLeft)(*mRenderer, size, density);
  // The clip is already in pixels while size is in drawing units, so only the height is
  // multiplied. At density 2 and height 100, a clip with y 20 and height 60 gets the scissor y 200
  // - 20 - 60 = 120.
  if constexpr (TopDown)
    gl.glScissor(mClip.x, density * size.height - mClip.y - mClip.height, mClip.width, mClip.height);
  else
    gl.glScissor(mClip.x, mClip.y, mClip.width, mClip.height);
}

template void OpenGL::Canvas::ApplySetCurrent<false>(const Size<int>&);
template void OpenGL::Canvas::ApplySetCurrent<true>(const Size<int>&);

void OpenGL::Canvas::AddCleared() noexcept {
  const Rect<int>& clip = mClip;
  const auto inside = [&clip](const Rect<int>& kept) {
    return clip.x >= kept.x && clip.y >= kept.y && clip.x + clip.width <= kept.x + kept.width &&
           clip.y + clip.height <= kept.y + kept.height;
  };
  // Only containment in a single kept rectangle counts; a clip covered by two of them together is
  // still added.
  if (clip.width <= 0 || clip.height <= 0 || std::any_of(mCleared, mCleared + mClearedCount, inside)) return;
  if (mClearedCount < kMaxCleared) {
    mCleared[mClearedCount++] = clip;
    return;
  }
  Rect<int>& last = mCleared[kMaxCleared - 1];
  const int left = std::min(last.x, clip.x), top = std::min(last.y, clip.y);
  // The bounding box of both: {0, 0, 10, 10} joined with {20, 5, 10, 10} becomes {0, 0, 30, 15}.
  last = {left, top, std::max(last.x + last.width, clip.x + clip.width) - left,
          std::max(last.y + last.height, clip.y + clip.height) - top};
}

void OpenGL::Canvas::Flush() {
  mClip = kUnclipped;
  mClearedCount = 0;
  mRenderer->currentCanvas = nullptr;
  mRenderer->drawnArea = nullptr;
}

const Rect<int>& OpenGL::Canvas::StoreClip(int x, int y, int width, int height) noexcept {
  const int density = GetPixelDensity();
  // glScissor rejects negative sides, so they become 0. At density 2, (10, 5, -1, 20) is stored as
  // {20, 10, 0, 40}.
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

ExportedBitmap OpenGL::Canvas::ExportBitmap() const {
  ExportedBitmap picture = EmptyPicture();
  ReadFront(picture);
  return picture;
}

bool OpenGL::Canvas::ReadFront(ExportedBitmap& picture) const { return ReadBuffer(picture, GL::kFront); }

// GL reads from the bottom row up; the picture starts with the top row.
bool OpenGL::Canvas::ReadBuffer(ExportedBitmap& picture, unsigned int buffer) const {
  CheckGLError check("ExportBitmap");
  const Size<int>& size = GetSize();
  const int density = GetPixelDensity();
  const std::int64_t width = std::int64_t{size.width} * density;
  const std::int64_t height = std::int64_t{size.height} * density;
  const std::int64_t rowBytes = kReadBytes * width;
  Array<unsigned char>& bytes = picture.Get<1>();
  const bool fits = width > 0 && height > 0 && rowBytes * height <= Detail::ArrayCore::kMaxSize;
  if (fits) bytes.SetSizeForOverwrite(static_cast<unsigned int>(rowBytes * height));
  // The capacity is checked after the request, so an array that did not grow is never handed to
  // glReadPixels.
  if (!fits || bytes.GetCapacity() < rowBytes * height) {
    picture = EmptyPicture();
    return false;
  }
  picture.Get<0>() = BitmapInfo{size.width, size.height, kReadFormat, density};
  gl.glReadBuffer(buffer);
  // With GL's default alignment of 4, a row 5 pixels wide would take 16 bytes instead of 15 and
  // overrun the buffer.
  gl.glPixelStorei(GL::kPackAlignment, 1);
  gl.glReadPixels(0, 0, static_cast<int>(width), static_cast<int>(height), GL::kRGB, GL::kUnsignedByte,
                  bytes.GetData());
  const auto row = static_cast<std::size_t>(rowBytes);
  // The two pointers meet in the middle: of three rows, the first and last are swapped and the
  // second stays.
  for (unsigned char *top = bytes.GetData(), *bottom = top + (height - 1) * row; top < bottom;
       top += row, bottom -= row)
    std::swap_ranges(top, top + row, bottom);
  return true;
}

}  // namespace Vantor::System::Common
