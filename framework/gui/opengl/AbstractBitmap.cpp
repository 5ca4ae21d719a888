#include "framework/gui/opengl/AbstractBitmap.h"

#include "framework/gui/opengl/CheckGLError.h"
#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <utility>

namespace Vantor::System::Common {

namespace {

/// Transparent white in GL_RGBA's byte order: red, green and blue 255, alpha 0.
constexpr unsigned int kTransparentWhite =
    std::bit_cast<unsigned int>(std::array<unsigned char, 4>{0xFF, 0xFF, 0xFF, 0});

/// The smallest power of two, at least 2, not below side (at most kMaxSide).
int PowerOfTwo(int side) noexcept {
  int power = 2;
  while (power < side) power *= 2;
  return power;
}

int Saturated(long long value) noexcept { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

/// A render buffer's side for a texture side at the density: its pixels, at most kMaxRenderBufferSide.
unsigned int RenderBufferSide(int side, int density) noexcept {
  const unsigned long long pixels =
      static_cast<unsigned long long>(static_cast<unsigned int>(side)) * static_cast<unsigned int>(density);
  return static_cast<unsigned int>(std::min<unsigned long long>(pixels, OpenGL::AbstractBitmap::kMaxRenderBufferSide));
}

/// Whether the pixels hold the whole region info describes, and its sides are GL sizes.
bool FillsRegion(const BitmapInfo& info, const ArrayViewOfType<const unsigned char>& pixels) noexcept {
  unsigned long long length = 0;
  if (!GetPixelBufferLength(info, length) || length > pixels.GetSize()) return false;
  return static_cast<long long>(info.width) * info.density <= INT_MAX &&
         static_cast<long long>(info.height) * info.density <= INT_MAX;
}

}  // namespace

OpenGL::AbstractBitmap::AbstractBitmap(OpenGL& renderer) : Canvas(renderer), mTexture(renderer.textureNames.Take()) {}

OpenGL::AbstractBitmap::~AbstractBitmap() { GetRenderer().textureNames.Give(std::exchange(mTexture, 0u)); }

void OpenGL::AbstractBitmap::SetClip(int x, int y, int width, int height) {
  CheckGLError check("SetClip");
  const Rect<int>& clip = StoreClip(x, y, width, height);
  gl.glScissor(clip.x, clip.y, clip.width, clip.height);
}

ExportedBitmap OpenGL::AbstractBitmap::ExportBitmap() const {
  Debug::Detail::Print(log, Debug::kLogFailure, "OpenGL::Bitmap::ExportBitmap not supported");
  return ExportedBitmap(BitmapInfo{0, 0, 0, 0}, Array<unsigned char>());
}

// A texture the GL cannot hold is not asked for: the GL would refuse it and leave the old storage, which
// drawing and uploads of the new size then overrun.
bool OpenGL::AbstractBitmap::Specify(const Size<int>& size, int density, unsigned int format, Filters filters) {
  CanvasBase::SetSize({std::min(size.width, kMaxSide), std::min(size.height, kMaxSide)}, density);
  const Size<int>& stored = GetSize();
  mTextureSize = {PowerOfTwo(stored.width), PowerOfTwo(stored.height)};
  const long long width = static_cast<long long>(mTextureSize.width) * density;
  const long long height = static_cast<long long>(mTextureSize.height) * density;
  mClip = {0, 0, Saturated(width), Saturated(height)};
  const int largest = GetRenderer().maxTextureSize;
  if (width < 1 || height < 1 || width > largest || height > largest) return false;
  const bool padded = stored != mTextureSize;
  const unsigned int* image = padded && format == GL::kRGBA ? GetBlankPixels(width * height) : nullptr;
  gl.glBindTexture(GL::kTexture2D, mTexture);
  gl.glTexImage2D(GL::kTexture2D, 0, static_cast<int>(format), static_cast<int>(width), static_cast<int>(height), 0,
                  format, GL::kUnsignedByte, image);
  SetSampling(filters);
  return true;
}

// The array grows only when a texture needs more pixels than it holds, and is filled only then.
const unsigned int* OpenGL::AbstractBitmap::GetBlankPixels(long long count) const {
  Array<unsigned int>& blank = GetRenderer().blankPixels;
  if (count > Detail::ArrayCore::kMaxSize) return nullptr;
  const auto needed = static_cast<unsigned int>(count);
  if (blank.GetSize() < needed) {
    blank.SetSizeForOverwrite(needed);
    blank.Fill(kTransparentWhite);
  }
  return blank.GetData();
}

// The GL would read the described region from the pointer whatever the view's length: a short view is
// not handed on.
bool OpenGL::AbstractBitmap::Upload(const BitmapInfo& info, const ArrayViewOfType<const unsigned char>& pixels,
                                    Filters filters) {
  if (!FillsRegion(info, pixels)) {
    Debug::Detail::Print(log, Debug::kLogFailure, "OpenGL::Bitmap::Write: the pixels do not match their description");
    return false;
  }
  gl.glBindTexture(GL::kTexture2D, mTexture);
  gl.glPixelStorei(GL::kUnpackAlignment, 1);
  gl.glTexSubImage2D(GL::kTexture2D, 0, 0, 0, info.width * info.density, info.height * info.density,
                     Private::kImageFormats[info.format], GL::kUnsignedByte, pixels.GetData());
  SetSampling(filters);
  return true;
}

// A recycled name keeps its last user's wrap modes and a new one has GL_REPEAT, under which filtering at an
// edge of the texture would blend in the opposite edge: SetSize clamps as Write does.
void OpenGL::AbstractBitmap::SetSampling(Filters filters) {
  gl.glTexParameteri(GL::kTexture2D, GL::kTextureWrapS, GL::kClampToEdge);
  gl.glTexParameteri(GL::kTexture2D, GL::kTextureWrapT, GL::kClampToEdge);
  gl.glTexParameteri(GL::kTexture2D, GL::kTextureMinFilter, filters.minification);
  gl.glTexParameteri(GL::kTexture2D, GL::kTextureMagFilter, filters.magnification);
}

void OpenGL::AbstractBitmap::BindRenderBuffer(unsigned int& held) {
  if (held) {
    gl.glBindFramebuffer(GL::kFramebuffer, held);
    return;
  }
  held = AquireRenderBuffer();
}

// First fit: a larger free entry early in the pool wins over a closer fit later on.
unsigned int OpenGL::AbstractBitmap::AquireRenderBuffer() {
  const unsigned int width = RenderBufferSide(mTextureSize.width, GetPixelDensity());
  const unsigned int height = RenderBufferSide(mTextureSize.height, GetPixelDensity());
  CheckGLError check("AquireRenderBuffer");
  Array<RenderBuffer>& pool = GetRenderer().renderBuffers;
  for (RenderBuffer& entry : pool) {
    if (entry.inuse || entry.width < width || entry.height < height) continue;
    entry.inuse = true;
    gl.glBindFramebuffer(GL::kFramebuffer, entry.framebuffer);
    return entry.framebuffer;
  }
  RenderBuffer entry{width, height, 0, 0, 0, true};
  gl.glGenFramebuffers(1, &entry.framebuffer);
  gl.glGenRenderbuffers(1, &entry.colour);
  gl.glGenRenderbuffers(1, &entry.depthStencil);
  gl.glBindFramebuffer(GL::kFramebuffer, entry.framebuffer);
  gl.glBindRenderbuffer(GL::kRenderbuffer, entry.colour);
  gl.glRenderbufferStorage(GL::kRenderbuffer, GL::kRGBA8, static_cast<int>(width), static_cast<int>(height));
  gl.glFramebufferRenderbuffer(GL::kFramebuffer, GL::kColorAttachment0, GL::kRenderbuffer, entry.colour);
  gl.glBindRenderbuffer(GL::kRenderbuffer, entry.depthStencil);
  gl.glRenderbufferStorage(GL::kRenderbuffer, GL::kDepth24Stencil8, static_cast<int>(width), static_cast<int>(height));
  gl.glFramebufferRenderbuffer(GL::kFramebuffer, GL::kDepthAttachment, GL::kRenderbuffer, entry.depthStencil);
  gl.glFramebufferRenderbuffer(GL::kFramebuffer, GL::kStencilAttachment, GL::kRenderbuffer, entry.depthStencil);
  // The record is usually made while a window's context is current, and that context goes before the renderer
  // deletes the record: a binding left in it keeps the depth-stencil storage alive for good.
  gl.glBindRenderbuffer(GL::kRenderbuffer, 0);
  pool.Append(entry);
  return entry.framebuffer;
}

// Holding no render buffer there is nothing to copy: reading would take the window's pixels. The blit stops
// at the render buffer's edge, past which the GL defines no pixels.
void OpenGL::AbstractBitmap::CopyRenderBuffer(unsigned int& held) {
  RenderBuffer* entry = FindRenderBuffer(std::exchange(held, 0u));
  if (!entry) return;
  const unsigned int own = GetRenderer().ownFramebuffer;
  gl.glBindFramebuffer(GL::kFramebuffer, own);
  gl.glFramebufferTexture2D(GL::kFramebuffer, GL::kColorAttachment0, GL::kTexture2D, mTexture, 0);
  gl.glBindFramebuffer(GL::kReadFramebuffer, entry->framebuffer);
  gl.glBindFramebuffer(GL::kDrawFramebuffer, own);
  gl.glFlushRender();
  const int density = GetPixelDensity();
  const auto copied = [density](int side, unsigned int limit) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(side) * density, 0, limit));
  };
  const int width = copied(GetSize().width, entry->width);
  const int height = copied(GetSize().height, entry->height);
  gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL::kColorBufferBit,
                       static_cast<unsigned int>(GL::kNearest));
  entry->inuse = false;
}

void OpenGL::AbstractBitmap::ReleaseRenderBuffer(unsigned int& held) noexcept {
  if (RenderBuffer* entry = FindRenderBuffer(held)) entry->inuse = false;
  held = 0;
}

OpenGL::RenderBuffer* OpenGL::AbstractBitmap::FindRenderBuffer(unsigned int framebuffer) const noexcept {
  if (!framebuffer) return nullptr;
  for (RenderBuffer& entry : GetRenderer().renderBuffers)
    if (entry.framebuffer == framebuffer) return &entry;
  return nullptr;
}

}  // namespace Vantor::System::Common
