/*
 * Turns pairs of source and target rectangles into one static buffer of triangles and draws the
 * whole batch with a single call. The constructor computes the vertices in a scratch array of the
 * renderer and uploads them; Render then only places and draws them. The order of the pairs within
 * a record depends on the path, so the code that writes records and the two draw functions have to
 * agree on it. The renderer is reached through the bitmap, which stays retained for as long as the
 * texture lives.
 */
#include "framework/gui/opengl/Texture.h"

#include "framework/gui/opengl/AbstractBitmap.h"
#include "framework/gui/opengl/CheckGLError.h"
#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/LegacyMatrix.h"
#include "framework/gui/opengl/ShaderMatrix.h"

#include <cstddef>
#include <cstdint>

namespace Vantor::System::Common {

namespace {

constexpr int kRecordBytes = 16;
static_assert(sizeof(Point<float>) * 2 == kRecordBytes, "a record is two packed pairs");

/// Where the second pair of a record starts, as GL takes a byte offset into the bound buffer.
const void* const kSecondPair = reinterpret_cast<const void*>(std::uintptr_t{8});

/// Appends one record, its pairs in the order of the path.
template <bool Shader>
void AppendRecord(Array<Point<float>>& records, Point<float> coordinate, Point<float> position) {
  // Shader records hold the position at byte 0 and the coordinate at 8, fixed-function records the
  // reverse. A change here needs the same change in the pointer offsets of that path's draw.
  records.Append(Shader ? position : coordinate);
  records.Append(Shader ? coordinate : position);
}

/// The shader path's draw: attribute 0 the position, at offset 0.
void DrawWithShaders(const OpenGL::AbstractBitmap& bitmap, unsigned int buffer, unsigned int count,
                     const Transform& transform, const Colour& colour) noexcept {
  OpenGL& renderer = bitmap.GetRenderer();
  // Comes first, as it puts the textured program in use, and a switch of program also turns
  // attribute array 0 on.
  OpenGL::ShaderMatrix::Place(renderer, renderer.texturedProgram, transform, colour);
  gl.glBindTexture(GL::kTexture2D, bitmap.GetTexture());
  gl.glBindBuffer(GL::kArrayBuffer, buffer);
  gl.glEnableVertexAttribArray(1);
  gl.glVertexAttribPointer(0, 2, GL::kFloat, GL::kFalse, kRecordBytes, nullptr);
  gl.glVertexAttribPointer(1, 2, GL::kFloat, GL::kFalse, kRecordBytes, kSecondPair);
  gl.glDrawArrays(GL::kTriangles, 0, static_cast<int>(count));
  // Plain primitive lists give attribute 1 a constant value, which GL ignores while this array is
  // on.
  gl.glDisableVertexAttribArray(1);
}

/// The fixed-function path's draw: the position at offset 8. The vertex array stays on from the path's
/// set-up; GL_MODULATE multiplies each texel by the current colour.
void DrawFixedFunction(const OpenGL::AbstractBitmap& bitmap, unsigned int buffer, unsigned int count,
                       const Transform& transform, const Colour& colour) noexcept {
  OpenGL::LegacyMatrix::Place(transform, colour);
  gl.glEnable(GL::kTexture2D);
  gl.glEnableClientState(GL::kTextureCoordArray);
  gl.glBindTexture(GL::kTexture2D, bitmap.GetTexture());
  gl.glBindBuffer(GL::kArrayBuffer, buffer);
  gl.glVertexPointer(2, GL::kFloat, kRecordBytes, kSecondPair);
  gl.glTexCoordPointer(2, GL::kFloat, kRecordBytes, nullptr);
  gl.glDrawArrays(GL::kTriangles, 0, static_cast<int>(count));
  // Texturing goes off again so that later untextured draws are not modulated by this bitmap.
  gl.glDisable(GL::kTexture2D);
  gl.glDisableClientState(GL::kTextureCoordArray);
}

}  // namespace

template <bool Shader>
Graphic& OpenGL::Texture<Shader>::Create(const AbstractBitmap& bitmap, const Rect<float>* sources,
                                         const Rect<float>* targets, unsigned int count) {
  // Stays open across the constructor, which opens a check of its own inside this one.
  CheckGLError check("CreateTextures");
  return *new (Heap{}) Texture(bitmap, sources, targets, count);
}

// Reads count entries from both sources and targets, and makes two triangles, six vertices, of
// each pair. With a count of 0 the buffer is empty and extent is left as it was initialised.
template <bool Shader>
OpenGL::Texture<Shader>::Texture(const AbstractBitmap& bitmap, const Rect<float>* sources, const Rect<float>* targets,
                                 unsigned int count)
    : bitmap(&bitmap), vertexcount(6 * count) {
  bitmap.Retain();
  CheckGLError check("Texture");
  OpenGL& renderer = bitmap.GetRenderer();
  // Scales texels to texture coordinates: in a texture 256 wide, a source with x 64 and width 128
  // gives s0 = 0.25 and s1 = 0.75.
  const float rW = 1.0f / static_cast<float>(bitmap.GetTextureSize().width);
  const float rH = 1.0f / static_cast<float>(bitmap.GetTextureSize().height);
  // Shared through the renderer, so its contents count only until glBufferData has copied them
  // below.
  Array<Point<float>>& records = renderer.textureScratch;
  records.Clear();
  for (unsigned int i = 0; i < count; ++i) {
    const Rect<float>& source = sources[i];
    const Rect<float>& target = targets[i];
    const float s0 = source.x * rW, s1 = (source.x + source.width) * rW;
    const float t0 = source.y * rH, t1 = (source.y + source.height) * rH;
    const float x0 = target.x, x1 = target.x + target.width;
    const float y0 = target.y, y1 = target.y + target.height;
    // A negative target size mirrors the image, but the box needs its edges in order: x 10 with
    // width -4 gives x1 = 6, added as 6 to 10.
    extent.Add({x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0});
    // The two triangles share the diagonal from (x1, y0) to (x0, y1) and wind in opposite
    // directions, so with face culling on one half would vanish.
    AppendRecord<Shader>(records, {s0, t0}, {x0, y0});
    AppendRecord<Shader>(records, {s1, t0}, {x1, y0});
    AppendRecord<Shader>(records, {s0, t1}, {x0, y1});
    AppendRecord<Shader>(records, {s0, t1}, {x0, y1});
    AppendRecord<Shader>(records, {s1, t1}, {x1, y1});
    AppendRecord<Shader>(records, {s1, t0}, {x1, y0});
  }
  buffer = renderer.bufferNames.Take();
  gl.glBindBuffer(GL::kArrayBuffer, buffer);
  // One rectangle takes 6 × 16 = 96 bytes.
  gl.glBufferData(GL::kArrayBuffer, static_cast<std::ptrdiff_t>(kRecordBytes) * vertexcount, records.GetData(),
                  GL::kStaticDraw);
}

template <bool Shader>
OpenGL::Texture<Shader>::~Texture() {
  CheckGLError check("~Texture");
  // The name goes back before the Release below, which may end the bitmap that leads to the
  // renderer.
  bitmap->GetRenderer().bufferNames.Give(buffer);
  buffer = 0;
  bitmap->Release();
}

template <bool Shader>
void OpenGL::Texture<Shader>::Render(const Transform& transform, const Colour& colour) const {
  CheckGLError check("Render");
  if constexpr (Shader)
    DrawWithShaders(*bitmap, buffer, vertexcount, transform, colour);
  else
    DrawFixedFunction(*bitmap, buffer, vertexcount, transform, colour);
  // Triangles have no line width, so the pad alone widens the box.
  bitmap->GetRenderer().AddDrawn(extent, transform, kCoveragePad);
}

// The member definitions are in this source file, so both paths are instantiated here for other
// files to link against.
template class OpenGL::Texture<false>;
template class OpenGL::Texture<true>;

}  // namespace Vantor::System::Common
