#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/gui/opengl/CheckGLError.h"
#include "framework/gui/opengl/OpenGL.h"
#include "framework/system/RefillableGraphic.h"
#include "framework/system/Renderer.h"

#include <cstddef>
#include <type_traits>

// A primitive list: vertices copied once into a GL buffer (GL_STATIC_DRAW) and
// drawn with one glDrawArrays per Render. The buffer holds the vertices as the
// caller gave them, packed:
//
//   vertex type     bytes  offset  field
//   Point<float>    8      0       x, y (floats)
//   ColouredPoint   24     0       x, y (floats)
//                          8       red, green, blue, alpha (floats)
//
// Render, in this order (coloured: ColouredPoint lists only; options: the
// variants with a capability list):
//
//   step  shader path                              fixed-function path
//   1     check "Render" opens                     the same
//   2     options: glEnable of each, in order      the same
//   3     untextured program in use (Use)          nothing
//   4     glBindBuffer(GL_ARRAY_BUFFER, buffer)    the same
//   5     positions: attribute 0, stride 8 or 24   glVertexPointer, stride 8 or 24
//   6     coloured: attribute 1 at 8, enabled;     coloured: glColorPointer at 8,
//         plain: attribute 1 set to kWhite         GL_COLOR_ARRAY on; plain: nothing
//   7     glLineWidth(lineWidth)                   the same
//   8     g_offset, g_scale, g_colour (alpha       matrix cache and glColor4fv (Place);
//         times opacity, Place)                    coloured: the tint (BeginTint)
//   9     glDrawArrays(mode, 0, count)             the same
//   10    coloured: attribute 1 disabled           coloured: GL_COLOR_ARRAY off, EndTint
//   11    options: glDisable of each, in order     the same
//   12    check "Render" closes                    the same
//
// Both paths draw a coloured list in each vertex's colour times the draw
// colour, and a plain list in the draw colour.

namespace Vantor::System::Common {

/// What every primitive list holds, whatever its variant. Made only by
/// CreatePrimitives; afterwards only Refill changes it (its vertices and
/// count). Render, Refill and the destruction run on the GUI thread; Render
/// and Refill need the renderer's context.
class OpenGL::PrimitivesBase : public RefillableGraphic {
 public:
  /// The per-vertex colour of lists without colours of their own on the
  /// shader path, which the draw colour multiplies.
  static constexpr Colour kWhite{1, 1, 1, 1};

  /// Copies options, the capabilities each draw enables and disables again,
  /// into a list of exactly their number, then retains the renderer and
  /// takes a buffer name from its pool (glGenBuffers when the pool is empty).
  PrimitivesBase(OpenGL& renderer, unsigned int count, unsigned int mode, ArrayViewOfType<const unsigned int> options,
                 float lineWidth);
  /// Gives the buffer name back to the pool (the buffer keeps its storage
  /// until the name's next user replaces it), releases the renderer, which
  /// may end it, and then frees the capability list.
  ~PrimitivesBase() override;

  /// Binds the buffer and fills it with the bytes of vertices.
  void Upload(const void* vertices, std::size_t bytes) const;
  /// The box round the positions of vertices.
  template <class Vertex>
  static Area Measure(const ArrayViewOfType<const Vertex>& vertices) noexcept {
    Area box;
    for (const Vertex& vertex : vertices) {
      const Point<float>& at = PositionOf(vertex);
      box.Add({at.x, at.y, at.x, at.y});
    }
    return box;
  }

  // The capability list comes first: a failed allocation of it leaves the renderer unretained and no buffer
  // name taken, and it is freed only after the renderer's release.
  const Array<unsigned int> options;
  const Reference<OpenGL, false> renderer;
  const unsigned int buffer;
  /// Vertices in the buffer; Refill sets it.
  unsigned int count;
  const unsigned int mode;
  const float lineWidth;
  /// The box round the vertices, in the list's own units; Refill sets it.
  Area extent;

 protected:
  static const Point<float>& PositionOf(const Point<float>& vertex) noexcept { return vertex; }
  static const Point<float>& PositionOf(const ColouredPoint& vertex) noexcept { return vertex.Get<0>(); }
  /// Tells the renderer where a draw placed by transform lands: half the
  /// line width past the vertices, and the coverage pad.
  void AddDrawn(const Transform& transform) const noexcept {
    renderer->AddDrawn(extent, transform, lineWidth * 0.5f + kCoveragePad);
  }

  void EnableOptions() const noexcept;
  void DisableOptions() const noexcept;
  /// Steps 3 to 10 of each path; explicit instances for plain and coloured.
  template <bool Coloured>
  void DrawWithShaders(const Transform& transform, const Colour& colour) const noexcept;
  template <bool Coloured>
  void DrawFixedFunction(const Transform& transform, const Colour& colour) const noexcept;
};

/// One variant: Vertex is Point<float> or ColouredPoint, Shader the path it
/// was made on, Options whether it has a capability list. Eight classes.
template <class Vertex, bool Shader, bool Options>
class OpenGL::Primitives final : public OpenGL::PrimitivesBase {
  static_assert(std::is_same_v<Vertex, Point<float>> || std::is_same_v<Vertex, ColouredPoint>);
  static_assert(sizeof(Point<float>) == 8 && sizeof(ColouredPoint) == 24, "the vertices go to GL as they are");

 public:
  static constexpr bool kColoured = std::is_same_v<Vertex, ColouredPoint>;

  using PrimitivesBase::PrimitivesBase;

  /// Uploads points into the list's own buffer, in place of its vertices;
  /// a coloured list cannot take them. Needs the renderer's context current.
  bool Refill([[maybe_unused]] const ArrayViewOfType<const Point<float>>& points) override {
    if constexpr (kColoured) {
      return false;
    } else {
      CheckGLError check("Refill");
      Upload(points.GetData(), std::size_t{points.GetSize()} * sizeof(Vertex));
      count = points.GetSize();
      extent = Measure(points);
      return true;
    }
  }

  /// Draws the list onto the current canvas, placed by the transform, in the
  /// colour with its alpha times the transform's opacity. Makes no heap call
  /// unless a GL error is logged.
  void Render(const Transform& transform, const Colour& colour) const override {
    CheckGLError check("Render");
    if constexpr (Options) EnableOptions();
    if constexpr (Shader)
      DrawWithShaders<kColoured>(transform, colour);
    else
      DrawFixedFunction<kColoured>(transform, colour);
    if constexpr (Options) DisableOptions();
    AddDrawn(transform);
  }
};

extern template void OpenGL::PrimitivesBase::DrawWithShaders<false>(const Transform&, const Colour&) const noexcept;
extern template void OpenGL::PrimitivesBase::DrawWithShaders<true>(const Transform&, const Colour&) const noexcept;
extern template void OpenGL::PrimitivesBase::DrawFixedFunction<false>(const Transform&, const Colour&) const noexcept;
extern template void OpenGL::PrimitivesBase::DrawFixedFunction<true>(const Transform&, const Colour&) const noexcept;

}  // namespace Vantor::System::Common
