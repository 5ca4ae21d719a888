#pragma once

#include "framework/core/TBinder.h"
#include "framework/gui/opengl/CheckGLError.h"
#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/LegacyMatrix.h"
#include "framework/gui/opengl/Primitives.h"

#include <iterator>
#include <type_traits>

// The builders of primitive lists, 16 per vertex type, over four flags:
//
//   flag  bit  from                meaning
//   0     1    renderer flags      the shader path (else fixed-function)
//   1     2    renderer flags      bitmaps use framebuffer objects
//   2     4    options bit 0       multisample even with framebuffer objects
//   3     8    options bit 1       dotted lines
//
// The capability list, put together in OpenGL::st_options_buffer and copied into the list, enabled around
// every draw in this order:
//
//   GL_MULTISAMPLE   when flag 1 is clear or flag 2 set
//   GL_LINE_STIPPLE  when flag 3 is set (the renderer's pattern 0x5555)
//
// A list with an empty capability list is a variant without the enable and
// disable loops, so 16 builders make 4 classes per vertex type. The points
// and coloured points tables are instantiated by CreatePrimitivesOfPoints.cpp
// and CreatePrimitivesOfColouredPoints.cpp.

namespace Vantor::System::Common {

template <class Vertex>
struct OpenGL::Private::CreatePrimitivesBinder {
  using Function = Graphic& (*)(OpenGL& renderer, unsigned int mode, const ArrayViewOfType<const Vertex>& vertices,
                                float lineWidth);

  /// A new list (count 0) of the vertices, drawn in the GL mode; the vertices
  /// are copied into its buffer. No error check of its own.
  template <bool Shader, bool Framebuffer, bool Multisample, bool Dotted>
  static Graphic& Call(OpenGL& renderer, unsigned int mode, const ArrayViewOfType<const Vertex>& vertices,
                       float lineWidth) {
    constexpr bool kMultisample = !Framebuffer || Multisample;
    constexpr unsigned int kCapabilities = (kMultisample ? 1u : 0u) + (Dotted ? 1u : 0u);
    if constexpr (kMultisample) st_options_buffer[0] = GL::kMultisample;
    if constexpr (Dotted) st_options_buffer[kCapabilities - 1] = GL::kLineStipple;
    using List = Primitives<Vertex, Shader, (kCapabilities > 0)>;
    List& list = *new (Heap{}) List(renderer, vertices.GetSize(), mode, {st_options_buffer, kCapabilities}, lineWidth);
    list.Upload(vertices.GetData(), std::size_t{vertices.GetSize()} * sizeof(Vertex));
    list.extent = PrimitivesBase::Measure(vertices);
    if constexpr (!Shader && List::kColoured) LegacyMatrix::PrepareTint(renderer);
    return list;
  }

  struct CallBinder {
    using Function = CreatePrimitivesBinder::Function;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &Call<kFlags...>;
    }
  };
  /// Entry i is the builder whose flag k is bit k of i.
  using Table = Vantor::Detail::TBinder<CallBinder, 4>;

  /// CreatePrimitives of the vertex type: the builder for the renderer's
  /// flags and the options, inside the check "CreatePrimitives"; the null
  /// graphic for a kind beyond kPrimitiveTypes.
  static Graphic& Create(OpenGL& renderer, Primitive kind, const ArrayViewOfType<const Vertex>& vertices,
                         unsigned char options, float lineWidth) {
    if (kind >= std::size(kPrimitiveTypes)) return *Vantor::Detail::NullInstance<Graphic>::instance;
    CheckGLError check("CreatePrimitives");
    const unsigned int index = (renderer.flags & 3u) + 4u * (options & 3u);
    return Table::kFunctions[index](renderer, kPrimitiveTypes[kind], vertices, lineWidth);
  }
};

}  // namespace Vantor::System::Common
