#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"

// Hit testing: one routine per OnMouseOver answer.
//
//   answer  routine
//   0       apply the node's position and scale to the draw state and search
//           the children newest first; true when a child's routine was
//   1       the same, the node taken first (a child's target replaces it);
//           always true, so older siblings are not searched
//   2       the node taken, children not searched; true
//   3       nothing; false
//
// A child is under the pointer when 0 <= q < size on both axes, q being the
// point in the child's own coordinates; q is a true division, so a point on
// a right or bottom edge misses and a zero or NaN scale never hits. At each
// level the newest child under the pointer that is or holds a target wins;
// the deepest target on that path is the result.

namespace Vantor::GLX::Core {

namespace {

/// The part of the draw state a search changes, kept bit for bit.
struct SavedMatrix {
  explicit SavedMatrix(const Matrix& matrix) noexcept
      : offset(matrix.offset), scale(matrix.scale), reserved(matrix.reserved), opacity(matrix.opacity) {}
  void Restore(Matrix& matrix) const noexcept {
    matrix.offset = offset;
    matrix.scale = scale;
    matrix.reserved = reserved;
    matrix.opacity = opacity;
  }

  Point offset;
  Scale scale;
  std::uint32_t reserved;
  float opacity;
};

}  // namespace

template <Return kAnswer>
bool Object::Internal::ParseMouseOver(Matrix& matrix, Object& node, MouseOver reason, unsigned char extra,
                                      const Point& point, Object*& hit) {
  if constexpr (kAnswer == kReturnTransparent) {
    return false;
  } else if constexpr (kAnswer == kReturnTakeAlone) {
    hit = &node;
    return true;
  } else {
    const SavedMatrix saved(matrix);
    matrix.offset = {node.mPosition.x * matrix.scale.x + matrix.offset.x,
                     node.mPosition.y * matrix.scale.y + matrix.offset.y};
    matrix.scale = {node.mScale.x * matrix.scale.x, node.mScale.y * matrix.scale.y};
    if constexpr (kAnswer == kReturnTake) hit = &node;
    bool stopped = false;
    if (node.GetFirst()) {
      const Point local{(point.x - matrix.offset.x) / matrix.scale.x, (point.y - matrix.offset.y) / matrix.scale.y};
      for (Object* child = node.GetFirst(); child && !stopped; child = child->GetNext()) {
        const float x = (local.x - child->mPosition.x) / child->mScale.x;
        const float y = (local.y - child->mPosition.y) / child->mScale.y;
        if (!(x >= 0 && x < child->mSize.width && y >= 0 && y < child->mSize.height)) continue;
        // An answer outside the four would index past the table.
        const unsigned int answer = child->OnMouseOver(reason, extra) & 3u;
        stopped = kMouseOverFns[answer](matrix, *child, reason, extra, point, hit);
      }
    }
    saved.Restore(matrix);
    return kAnswer == kReturnTake || stopped;
  }
}

const Object::Internal::ParseFn Object::Internal::kMouseOverFns[kReturnCount] = {
    &ParseMouseOver<kReturnChildren>, &ParseMouseOver<kReturnTake>, &ParseMouseOver<kReturnTakeAlone>,
    &ParseMouseOver<kReturnTransparent>};

}  // namespace Vantor::GLX::Core
