#pragma once

#include "framework/core/TBinder.h"
#include "framework/gui/opengl/Bitmap.h"

// The factories of the eight bitmap variants, entry i of the table making
// Bitmap<bit 0 of i, bit 1 of i, bit 2 of i>:
//
//   entry  Shader  Framebuffer  Mipmap     entry  Shader  Framebuffer  Mipmap
//   0      -       -            -          4      -       -            yes
//   1      yes     -            -          5      yes     -            yes
//   2      -       yes          -          6      -       yes          yes
//   3      yes     yes          -          7      yes     yes          yes
//
// The renderer's CreateBitmap indexes it with its flags' two low bits plus 4
// for mipmaps.

namespace Vantor::System::Common {

/// A new bitmap of the variant (count 0). No GL call of its own beyond the
/// texture name and no error check.
template <bool Shader, bool Framebuffer, bool Mipmap>
OpenGL::Canvas* OpenGL::Private::CreateBitmap(OpenGL& renderer, bool alpha) {
  return new (Heap{}) Bitmap<Shader, Framebuffer, Mipmap>(renderer, alpha);
}

struct OpenGL::Private::CreateBitmapBinder {
  using Function = Canvas* (*)(OpenGL& renderer, bool alpha);
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &CreateBitmap<kFlags...>;
  }
  /// Entry i is the factory whose flag k is bit k of i.
  using Table = Vantor::Detail::TBinder<CreateBitmapBinder, 3>;
};

}  // namespace Vantor::System::Common
