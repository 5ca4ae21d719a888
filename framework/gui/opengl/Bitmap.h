#pragma once

#include "framework/gui/opengl/AbstractBitmap.h"
#include "framework/gui/opengl/CheckGLError.h"
#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/Texture.h"
#include "framework/system/Log.h"

// The bitmap family: one template over three flags, each instance a class of
// its own, chosen once when the renderer makes the bitmap:
//
//   flag         bit  from                  changes
//   Shader       1    renderer flags        the textures CreateTextures makes (Texture<Shader>)
//   Framebuffer  2    renderer flags        drawing borrows a pooled render buffer, which Flush
//                                           copies into the texture and SetSize gives back; without
//                                           it SetCurrent and Flush log "Bitmap RB not supported"
//                                           and draw into whatever framebuffer is bound
//   Mipmap       4    CreateBitmap's        filters GL_LINEAR_MIPMAP_NEAREST / GL_LINEAR for
//                     argument              GL_NEAREST / GL_NEAREST; mipmaps rebuilt by Write, Flush
//
// The operations, in the order of their steps (AbstractBitmap holds what every
// instance shares):
//
//   operation   steps                                                      flag
//   SetSize     the held render buffer given back                          Framebuffer
//               size, power-of-two size, clip; texture storage, clamped    always (Specify)
//               to the edges, filters
//   Write       pixels uploaded at (0, 0), clamped to the edges, filters   always (Upload)
//               mipmaps rebuilt                                            Mipmap
//               glFlushRender                                              always
//   SetCurrent  held render buffer bound again, or one borrowed /          Framebuffer on /
//               the log line                                               off
//               viewport of the power-of-two size, y up; the clip          always
//   Flush       drawing copied into the texture, render buffer back /      Framebuffer on /
//               the log line                                               off
//               texture bound; mipmaps rebuilt; glFlushRender;             always, Mipmap
//               unclipped, no canvas current
//   ~Bitmap     the held render buffer given back                          Framebuffer
//
// The eight instances are built by BitmapsWithoutMipmaps.cpp and
// BitmapsWithMipmaps.cpp; the renderer's factory table is CreateBitmapBinder.h.

namespace Vantor::System::Common {

/// One variant of offscreen bitmap. Made only by the renderer's CreateBitmap;
/// its flags, pixel format, renderer and texture name never change. Use it as
/// any canvas: SetSize first, then Write pixels, or SetCurrent, draw and
/// Flush, then make the previous canvas current again. GUI thread only, the
/// renderer's context current.
template <bool Shader, bool Framebuffer, bool Mipmap>
class OpenGL::Bitmap final : public OpenGL::AbstractBitmap {
 public:
  static constexpr Filters kFilters =
      Mipmap ? Filters{GL::kLinearMipmapNearest, GL::kLinear} : Filters{GL::kNearest, GL::kNearest};

  /// GL_RGBA with alpha, else GL_RGB; no GL call beyond taking a texture name.
  Bitmap(OpenGL& renderer, bool alpha) : AbstractBitmap(renderer), mFormat(GL::kRGB + (alpha ? 1u : 0u)) {}
  /// Also gives back a render buffer it still holds, which would otherwise
  /// stay lent for the rest of the renderer's life.
  ~Bitmap() override;

  /// Every call gives the texture new storage of the power-of-two size times
  /// the density; padded RGBA textures start transparent white. False, with
  /// the sizes stored but no storage asked for, where the GL cannot hold it.
  bool SetSize(const Size<int>& size, int density) override;
  /// Uploads the pixels info describes into the corner at (0, 0), rows
  /// unflipped, converted by the GL to the bitmap's format.
  void Write(const BitmapInfo& info, const ArrayViewOfType<const unsigned char>& pixels) override;
  /// Makes the bitmap the target of the drawing that follows, y up from its
  /// first row (texture row 0).
  void SetCurrent() override;
  /// Brings the drawing into the texture and leaves no canvas current.
  void Flush() override;
  /// Regions of the bitmap as one texture graphic of the bitmap's path.
  Graphic& CreateTextures(const Rect<float>* sources, const Rect<float>* targets, unsigned int count) const override {
    return Texture<Shader>::Create(*this, sources, targets, count);
  }

  unsigned int GetFormat() const noexcept { return mFormat; }
  /// The framebuffer of the render buffer borrowed since SetCurrent; 0 when none.
  unsigned int GetHeldFramebuffer() const noexcept { return mHeldFramebuffer; }

 private:
  /// Handed over as a view of the constant text, so that every call logs it without a heap call.
  static void LogNoRenderBuffer() noexcept {
    static constexpr char kNotice[] = "Bitmap RB not supported";
    log.GetOutput()(log.GetKey(), Debug::kLogDeprecated, CStringView(kNotice, sizeof kNotice - 1));
  }

  const unsigned int mFormat;
  unsigned int mHeldFramebuffer = 0;
};

template <bool Shader, bool Framebuffer, bool Mipmap>
OpenGL::Bitmap<Shader, Framebuffer, Mipmap>::~Bitmap() {
  CheckGLError check("~Bitmap");
  if constexpr (Framebuffer) ReleaseRenderBuffer(mHeldFramebuffer);
}

template <bool Shader, bool Framebuffer, bool Mipmap>
bool OpenGL::Bitmap<Shader, Framebuffer, Mipmap>::SetSize(const Size<int>& size, int density) {
  CheckGLError check("WritableBitmap::SetSize");
  if constexpr (Framebuffer) ReleaseRenderBuffer(mHeldFramebuffer);
  return Specify(size, density, mFormat, kFilters);
}

template <bool Shader, bool Framebuffer, bool Mipmap>
void OpenGL::Bitmap<Shader, Framebuffer, Mipmap>::Write(const BitmapInfo& info,
                                                        const ArrayViewOfType<const unsigned char>& pixels) {
  CheckGLError check("Write");
  if (!Upload(info, pixels, kFilters)) return;
  if constexpr (Mipmap) gl.glGenerateMipmap(GL::kTexture2D);
  gl.glFlushRender();
}

template <bool Shader, bool Framebuffer, bool Mipmap>
void OpenGL::Bitmap<Shader, Framebuffer, Mipmap>::SetCurrent() {
  CheckGLError check("SetCurrent");
  if constexpr (Framebuffer)
    BindRenderBuffer(mHeldFramebuffer);
  else
    LogNoRenderBuffer();
  ApplySetCurrent<false>(GetTextureSize());
}

template <bool Shader, bool Framebuffer, bool Mipmap>
void OpenGL::Bitmap<Shader, Framebuffer, Mipmap>::Flush() {
  CheckGLError check("Flush");
  if constexpr (Framebuffer)
    CopyRenderBuffer(mHeldFramebuffer);
  else
    LogNoRenderBuffer();
  gl.glBindTexture(GL::kTexture2D, GetTexture());
  if constexpr (Mipmap) gl.glGenerateMipmap(GL::kTexture2D);
  gl.glFlushRender();
  Canvas::Flush();
}

extern template class OpenGL::Bitmap<false, false, false>;
extern template class OpenGL::Bitmap<true, false, false>;
extern template class OpenGL::Bitmap<false, true, false>;
extern template class OpenGL::Bitmap<true, true, false>;
extern template class OpenGL::Bitmap<false, false, true>;
extern template class OpenGL::Bitmap<true, false, true>;
extern template class OpenGL::Bitmap<false, true, true>;
extern template class OpenGL::Bitmap<true, true, true>;

}  // namespace Vantor::System::Common
