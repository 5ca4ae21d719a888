#pragma once

#include "framework/gui/opengl/OpenGL.h"

namespace Vantor::System::Common {

/// The fixed-function path: OpenGL 2.1's own pipeline with client vertex
/// arrays, an orthographic projection per canvas and one model-view matrix,
/// OpenGL::st_matrixcache, whose scale and offset each draw rewrites. Every
/// operation runs with the renderer's context current.
struct OpenGL::LegacyMatrix {
  /// Enables the vertex array for the renderer's whole life; always true.
  static bool Init(OpenGL& renderer);
  /// Nothing to release.
  static void Deinit(OpenGL& renderer) noexcept;
  /// An orthographic projection of size in drawing units with y growing up
  /// from the target's first row (Flip false) or down from the top (Flip
  /// true), an identity model-view matrix left current, and glViewport for
  /// size × density pixels.
  template <bool Flip>
  static void InitViewPort(OpenGL& renderer, const Size<int>& size, int density);
  /// Before a draw: loads st_matrixcache with the transform's scale and offset
  /// (elements 0, 5, 12 and 13) and makes the colour, its alpha multiplied by
  /// the transform's opacity, the current colour.
  static void Place(const Transform& transform, const Colour& colour);

  // Per-vertex colours: while the colour array is on, GL draws its colours and
  // ignores the current colour. Texture unit 0 multiplies them by the draw
  // colour instead, so that such a draw is tinted and faded as on the shader
  // path: its combiner takes the primary colour times the constant colour,
  // over a white 1 × 1 texture that only enables the unit.

  /// Makes the renderer's white texture (from its texture pool) unless it
  /// has one; leaves it bound.
  static void PrepareTint(OpenGL& renderer);
  /// Before a draw with per-vertex colours: binds and enables the white
  /// texture and sets the combiner to the colour with its alpha multiplied
  /// by the transform's opacity.
  static void BeginTint(const OpenGL& renderer, const Transform& transform, const Colour& colour) noexcept;
  /// After it: texturing off, the unit back to GL_MODULATE.
  static void EndTint() noexcept;
};

extern template void OpenGL::LegacyMatrix::InitViewPort<false>(OpenGL&, const Size<int>&, int);
extern template void OpenGL::LegacyMatrix::InitViewPort<true>(OpenGL&, const Size<int>&, int);

}  // namespace Vantor::System::Common
