#pragma once

#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Object.h"
#include "framework/system/Graphic.h"

#include <cstdint>

// How the standard and the stateful renderers draw an object: one routine
// over the six low renderer flags. What tells the two families apart (the
// state each layer draws with, the order of the children) comes from the
// Parts argument, which offers Background, Children and Foreground.
//
//   step  flag               what
//   ----  -----------------  ------------------------------------------------------
//   1     visible            keep the transform (put back by step 9)
//   2     visible            enter the object: offset += position x scale,
//                            scale x= the object's scale, opacity x= the style's
//   3     clip x or clip y   keep the clip; narrow it to the object's box (clip x:
//                            left and right, clip y: top and bottom); SetClip
//   4     background colour  the unit square over the object in the style colour
//   5     background layers  Parts::Background
//   6     visible            Parts::Children, each child with its own changed mark
//   7     foreground layers  Parts::Foreground
//   8     clip x or clip y   the kept clip back; SetClip
//   9     visible            the kept transform back
//
// Without visible nothing is drawn and nothing touched, so the children keep
// their changed marks. Steps 8 and 9 also run when a later step throws, so
// the caller always gets its matrix back as it gave it.

namespace Vantor::GLX::Detail {

/// The clip's edges sit this far inside the object before truncation, so
/// that an edge a rounding error short of a whole unit still reaches it.
inline constexpr float kClipEpsilon = 0.0001f;

/// A graphic's placement from the draw state.
inline System::Transform TransformOf(const Core::Matrix& matrix) noexcept {
  return {matrix.offset.x, matrix.offset.y, matrix.scale.x, matrix.scale.y, static_cast<float>(matrix.reserved),
          matrix.opacity};
}

/// Both axes: left, top, right and bottom.
inline constexpr Core::Matrix::LaneMask kClipXY{{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};

/// An edge truncated toward zero, saturating; NaN gives 0.
std::int32_t TruncateEdge(float edge) noexcept;

/// A clip rectangle: left, top, right, bottom.
struct ClipRect {
  std::int32_t edges[4];
};

/// Step 3: matrix's clip narrowed to the box of size at its offset and scale,
/// along the axes mask selects (Matrix::kClipX, kClipY or both), then handed
/// to the canvas. When the canvas throws, matrix keeps kept.
void NarrowClip(Core::Matrix& matrix, const Size& size, const ClipRect& kept, const Core::Matrix::LaneMask& mask);
/// Step 8: kept back into matrix and the canvas.
void RestoreClip(Core::Matrix& matrix, const ClipRect& kept);
/// Step 4.
void FillBackground(Core::Matrix& matrix, const Size& size, const Colour& colour);

/// Puts the transform back as it was when the scope began.
class KeptTransform {
 public:
  explicit KeptTransform(Core::Matrix& matrix) noexcept
      : mMatrix(matrix), mOffset(matrix.offset), mScale(matrix.scale), mReserved(matrix.reserved),
        mOpacity(matrix.opacity) {}
  ~KeptTransform() {
    mMatrix.offset = mOffset;
    mMatrix.scale = mScale;
    mMatrix.reserved = mReserved;
    mMatrix.opacity = mOpacity;
  }
  KeptTransform(const KeptTransform&) = delete;
  KeptTransform& operator=(const KeptTransform&) = delete;

 private:
  Core::Matrix& mMatrix;
  Point mOffset;
  Scale mScale;
  std::uint32_t mReserved;
  float mOpacity;
};

/// Step 2's offset and scale: matrix in node's own units.
inline void EnterNode(Core::Matrix& matrix, const Core::Object& node) noexcept {
  const Point& position = node.GetPosition();
  const Scale& own = node.GetScale();
  matrix.offset = {position.x * matrix.scale.x + matrix.offset.x, position.y * matrix.scale.y + matrix.offset.y};
  matrix.scale = {matrix.scale.x * own.x, matrix.scale.y * own.y};
}

/// Steps 4 to 7.
template <unsigned int kVariant, class Parts>
void DrawContent(Core::Matrix& matrix, Core::Object& node, bool changed, const CStyle& style, const Parts& parts) {
  if constexpr ((kVariant & CStyle::kRendererColour) != 0) FillBackground(matrix, node.GetSize(), style.GetBlock().colour);
  if constexpr ((kVariant & CStyle::kRendererBackground) != 0) parts.Background(matrix, node.GetSize(), changed);
  parts.Children(matrix, node, changed);
  if constexpr ((kVariant & CStyle::kRendererForeground) != 0) parts.Foreground(matrix, node.GetSize(), changed);
}

/// Draws node in style by the steps above for renderer variant kVariant.
template <unsigned int kVariant, class Parts>
void DrawObject(Core::Matrix& matrix, Core::Object& node, bool changed, const CStyle& style, const Parts& parts) {
  constexpr bool kClipX = (kVariant & CStyle::kRendererClipX) != 0;
  constexpr bool kClipY = (kVariant & CStyle::kRendererClipY) != 0;
  if constexpr ((kVariant & CStyle::kRendererVisible) != 0) {
    const KeptTransform kept(matrix);
    EnterNode(matrix, node);
    matrix.opacity = matrix.opacity * style.GetBlock().opacity;
    if constexpr (kClipX || kClipY) {
      const ClipRect keptClip{{matrix.clip[0], matrix.clip[1], matrix.clip[2], matrix.clip[3]}};
      NarrowClip(matrix, node.GetSize(), keptClip,
                 kClipX && kClipY ? kClipXY : (kClipX ? Core::Matrix::kClipX : Core::Matrix::kClipY));
      try {
        DrawContent<kVariant>(matrix, node, changed, style, parts);
      } catch (...) {
        RestoreClip(matrix, keptClip);
        throw;
      }
      RestoreClip(matrix, keptClip);
    } else {
      DrawContent<kVariant>(matrix, node, changed, style, parts);
    }
  }
}

}  // namespace Vantor::GLX::Detail
