/*
 * Fills a GL buffer with vertices and draws them in one call, through the untextured program or
 * the fixed-function pipeline. The draws fetch count vertices by byte offset, so an Upload of at
 * least that many has to come first. GL state is shared with other draws: the colour array a
 * coloured list turns on goes off again, while the buffer binding, position pointer and line width
 * stay as set.
 */
#include "framework/gui/opengl/Primitives.h"

#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/LegacyMatrix.h"
#include "framework/gui/opengl/ShaderMatrix.h"

#include <cstdint>

namespace Vantor::System::Common {

namespace {

/// Bytes per vertex.
template <bool Coloured>
constexpr int kStride = Coloured ? 24 : 8;

/// Where the colour of a coloured vertex starts, as GL takes a byte offset into the bound buffer.
const void* const kColourOffset = reinterpret_cast<const void*>(std::uintptr_t{8});

}  // namespace

OpenGL::PrimitivesBase::PrimitivesBase(OpenGL& renderer, unsigned int count, unsigned int mode,
                                       ArrayViewOfType<const unsigned int> options, float lineWidth)
    : options(options),
      renderer(&renderer),
      buffer(renderer.bufferNames.Take()),
      count(count),
      mode(mode),
      lineWidth(lineWidth) {}

// The body runs before the members are destroyed, so the renderer reference still holds while its
// pool takes the name.
OpenGL::PrimitivesBase::~PrimitivesBase() { renderer->bufferNames.Give(buffer); }

// Replaces the buffer's whole storage, so a refill may be longer or shorter than before. Neither
// count nor extent changes here; the caller sets them to match.
void OpenGL::PrimitivesBase::Upload(const void* vertices, std::size_t bytes) const {
  gl.glBindBuffer(GL::kArrayBuffer, buffer);
  gl.glBufferData(GL::kArrayBuffer, static_cast<std::ptrdiff_t>(bytes), vertices, GL::kStaticDraw);
}

void OpenGL::PrimitivesBase::EnableOptions() const noexcept {
  for (const unsigned int capability : options) gl.glEnable(capability);
}

// In the same order as they were enabled.
void OpenGL::PrimitivesBase::DisableOptions() const noexcept {
  // The earlier state is not restored: a capability already on before the draw is off after it.
  for (const unsigned int capability : options) gl.glDisable(capability);
}

template <bool Coloured>
void OpenGL::PrimitivesBase::DrawWithShaders(const Transform& transform, const Colour& colour) const noexcept {
  ProgramRecord& program = renderer->untexturedProgram;
  ShaderMatrix::Use(*renderer, program);
  // Must precede the pointer calls, which record the buffer bound at that moment; with one bound,
  // nullptr means offset 0.
  gl.glBindBuffer(GL::kArrayBuffer, buffer);
  gl.glVertexAttribPointer(0, 2, GL::kFloat, GL::kFalse, kStride<Coloured>, nullptr);
  if constexpr (Coloured) {
    // Vertex 2, for example, has its colour at byte 2 × 24 + 8 = 56.
    gl.glVertexAttribPointer(1, 4, GL::kFloat, GL::kFalse, kStride<Coloured>, kColourOffset);
    gl.glEnableVertexAttribArray(1);
  } else {
    // Read by the program only while attribute array 1 is off, which every draw that enables it ensures.
    gl.glVertexAttrib4fv(1, &kWhite.red);
  }
  gl.glLineWidth(lineWidth);
  ShaderMatrix::Place(*renderer, program, transform, colour);
  gl.glDrawArrays(mode, 0, static_cast<int>(count));
  if constexpr (Coloured) gl.glDisableVertexAttribArray(1);
}

template <bool Coloured>
void OpenGL::PrimitivesBase::DrawFixedFunction(const Transform& transform, const Colour& colour) const noexcept {
  gl.glBindBuffer(GL::kArrayBuffer, buffer);
  // GL_VERTEX_ARRAY is not enabled here; the draw relies on it being on already.
  gl.glVertexPointer(2, GL::kFloat, kStride<Coloured>, nullptr);
  if constexpr (Coloured) {
    gl.glColorPointer(4, GL::kFloat, kStride<Coloured>, kColourOffset);
    gl.glEnableClientState(GL::kColorArray);
  }
  gl.glLineWidth(lineWidth);
  LegacyMatrix::Place(transform, colour);
  if constexpr (Coloured) LegacyMatrix::BeginTint(*renderer, transform, colour);
  gl.glDrawArrays(mode, 0, static_cast<int>(count));
  if constexpr (Coloured) {
    gl.glDisableClientState(GL::kColorArray);
    LegacyMatrix::EndTint();
  }
}

// The header declares these four extern, so the variants' Render links against the instances made
// here.
template void OpenGL::PrimitivesBase::DrawWithShaders<false>(const Transform&, const Colour&) const noexcept;
template void OpenGL::PrimitivesBase::DrawWithShaders<true>(const Transform&, const Colour&) const noexcept;
template void OpenGL::PrimitivesBase::DrawFixedFunction<false>(const Transform&, const Colour&) const noexcept;
template void OpenGL::PrimitivesBase::DrawFixedFunction<true>(const Transform&, const Colour&) const noexcept;

}  // namespace Vantor::System::Common
