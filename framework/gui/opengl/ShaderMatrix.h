#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/resources/Item.h"
#include "framework/gui/opengl/OpenGL.h"

namespace Vantor::System::Common {

/// The embedded GLSL 1.20 sources of both programs (files shaders/vertex_shader and
/// shaders/fragment_shader), stored plain under no key: read through these records only.
extern Resources::Item vertex_shader;
extern Resources::Item fragment_shader;

/// The shader path: two programs built from the two embedded sources, the
/// untextured one (built with no define; primitive lists) and the textured one
/// (built with the define "TX"; textures). Every operation runs with the
/// renderer's context current.
///
/// Lines of a source marked "#IF(TX)" belong to the textured program only,
/// those marked "#IFN(TX)" to the untextured one only; Preprocess settles the
/// markers for a define list.
///
/// Both programs compute the clip position t = (position × g_scale + g_offset
/// + g_viewport_origin) / g_viewport_size; the viewport set-ups give the last
/// two, each draw (Place) the others.
struct OpenGL::ShaderMatrix {
  /// Names of defines, such as "TX".
  using Defines = ArrayViewOfType<const CStringView>;

  /// The sources the programs are built from; a test aims them elsewhere.
  static inline const Resources::Item* vertexSource = &vertex_shader;
  static inline const Resources::Item* fragmentSource = &fragment_shader;

  /// A copy of source, as long as it, in which each "#IF(name)" marker whose
  /// name is among the defines is blanked with spaces and every other one
  /// becomes a line comment ("//" in place of "#IF"); then each "#IFN(name)"
  /// marker the other way round. Names compare by exact length and bytes. A
  /// marker without a ")" after it takes the rest of its line as its name.
  static Array<unsigned char> Preprocess(ArrayViewOfType<const unsigned char> source, Defines defines);
  /// A new shader of the type (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER)
  /// compiled from the preprocessed source; 0, without any GL call, when that
  /// is empty. The compile status is not looked at.
  static unsigned int CreateShader(unsigned int type, ArrayViewOfType<const unsigned char> source, Defines defines);
  /// Whether the object compiled (a shader, with a label) or linked (a
  /// program, with an empty label). When it did not, its info log goes to
  /// System::log at log type 2, one trimmed line per line.
  static bool CheckShader(int name, WStringView label);

  /// Builds both programs, both also when the first does not link, and leaves
  /// the untextured one in use. True when both linked.
  static bool Init(OpenGL& renderer);
  /// Deletes both programs.
  static void Deinit(OpenGL& renderer);
  /// glViewport for size × density pixels, then the viewport uniforms of the
  /// untextured and after it the textured program, which stays in use:
  /// y grows up from the target's first row (Flip false) or down from the top
  /// (Flip true).
  template <bool Flip>
  static void InitViewPort(OpenGL& renderer, const Size<int>& size, int density);
  /// Puts the program in use, with the positions' attribute array on, when
  /// the renderer's current program is another one; nothing otherwise.
  static void Use(OpenGL& renderer, ProgramRecord& program) noexcept;
  /// Before a draw with the program: Use, then sets g_offset and g_scale from
  /// the transform and g_colour to the colour with its alpha multiplied by
  /// the transform's opacity.
  static void Place(OpenGL& renderer, ProgramRecord& program, const Transform& transform, const Colour& colour);
};

extern template void OpenGL::ShaderMatrix::InitViewPort<false>(OpenGL&, const Size<int>&, int);
extern template void OpenGL::ShaderMatrix::InitViewPort<true>(OpenGL&, const Size<int>&, int);

}  // namespace Vantor::System::Common
