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
};

extern template void OpenGL::LegacyMatrix::InitViewPort<false>(OpenGL&, const Size<int>&, int);
extern template void OpenGL::LegacyMatrix::InitViewPort<true>(OpenGL&, const Size<int>&, int);

}  // namespace Vantor::System::Common
