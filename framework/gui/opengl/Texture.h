#pragma once

#include "framework/gui/opengl/OpenGL.h"
#include "framework/system/Renderer.h"

// A texture graphic: regions of an offscreen bitmap, two triangles each, put
// into one GL buffer (GL_STATIC_DRAW) when it is made and drawn with one
// glDrawArrays per Render. A record is 16 bytes, its pairs ordered by path:
//
//   instance          bytes 0 to 7                     bytes 8 to 15
//   Texture<false>    s, t (texture-coordinate array)  x, y (vertex array)
//   Texture<true>     x, y (attribute 0, position)     s, t (attribute 1, texcoord)
//
// A region with source (sx, sy, sw, sh) and destination (dx, dy, dw, dh) gives
// s0 = sx / W, s1 = (sx + sw) / W, t0 = sy / H, t1 = (sy + sh) / H over the
// bitmap's power-of-two size W × H at the time, and its six vertices are
//
//   (s0, t0 | x0, y0), (s1, t0 | x1, y0), (s0, t1 | x0, y1),
//   (s0, t1 | x0, y1), (s1, t1 | x1, y1), (s1, t0 | x1, y0)
//
// with x0 = dx, x1 = dx + dw, y0 = dy, y1 = dy + dh: rectangles go in as they
// are, unclipped and unflipped.
//
// Render, in this order:
//
//   step  Texture<true>                                 Texture<false>
//   1     check "Render" opens                          the same
//   2     textured program in use (Use), g_offset,      st_matrixcache loaded (elements 0, 5, 12,
//         g_scale, g_colour (alpha times opacity)       13), glColor4fv (alpha times opacity)
//   3     -                                             GL_TEXTURE_2D, texture-coordinate array on
//   4     bitmap's texture, buffer bound                the same
//   5     attribute 1 on; 0 at offset 0, 1 at 8         vertex array at 8, coordinates at 0
//   6     glDrawArrays(GL_TRIANGLES, 0, vertexcount)    the same
//   7     attribute 1 off                               GL_TEXTURE_2D, texture-coordinate array off
//   8     check "Render" closes                         the same

namespace Vantor::System::Common {

/// Regions of one bitmap drawn as a graphic, on the path Shader names. Holds
/// the bitmap for its whole life and borrows its GL texture, so later drawing
/// into the bitmap shows through; its coordinates never change. GUI thread
/// only, the renderer's context current.
template <bool Shader>
class OpenGL::Texture final : public Graphic {
 public:
  /// CreateTextures of every bitmap of the path: a new texture (count 0) in
  /// a "CreateTextures" error-check scope; a count of 0 is not refused.
  static Graphic& Create(const AbstractBitmap& bitmap, const Rect<float>* sources, const Rect<float>* targets,
                         unsigned int count);

  /// Retains the bitmap, builds the records in the renderer's scratch array
  /// and uploads them into a buffer from its pool. The rectangles are not
  /// read when count is 0.
  Texture(const AbstractBitmap& bitmap, const Rect<float>* sources, const Rect<float>* targets, unsigned int count);
  /// Gives the buffer name back to the pool, without a GL call, and releases
  /// the bitmap.
  ~Texture() override;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  /// Draws every region, placed by the transform (its fifth value unread),
  /// each texel times the colour with its alpha times the opacity. Makes no
  /// heap call unless a GL error is logged.
  void Render(const Transform& transform, const Colour& colour) const override;

  const AbstractBitmap* const bitmap;
  unsigned int buffer = 0;
  const unsigned int vertexcount;
  /// The box round the destination rectangles.
  Area extent;
};

extern template class OpenGL::Texture<false>;
extern template class OpenGL::Texture<true>;

}  // namespace Vantor::System::Common
