#pragma once

#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Sequence.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/tree/Object.h"
#include "framework/gui/tree/Renderer.h"

#include <cstdint>

namespace Vantor::GLX::Detail {

/// The children of an object in drawing order when one of them has a
/// z-index, kept in the object's property bag so that it outlives renderer
/// rebuilds. Each renderer family keeps its own list under its own key.
///
/// Draw key, compared as an unsigned 32-bit number:
///
///   bits    meaning
///   ------  ----------------------------------------------------------
///   16-31   the z-index as 16-bit two's complement (-1 gives 0xFFFF)
///   0-15    the child's position among its siblings, oldest first
///
/// So z-indices 0 to 127 come first, ascending, then -128 to -1; equal
/// z-indices keep their sibling order. Entries are weak: a child that dies
/// before the next refill is drawn as the null object, which draws nothing.
using ZOrderList = ObjectOf<Sequence<unsigned int, Vantor::Detail::WeakReference<Core::Object>, StandardCompare, false>>;

constexpr unsigned int ZOrderKey(signed char zIndex, std::uint16_t position) noexcept {
  return static_cast<unsigned int>(static_cast<std::uint16_t>(static_cast<std::int16_t>(zIndex))) << 16 | position;
}

/// The list under key in node's property bag, or null.
ZOrderList* FindZOrder(Core::Object& node, Key32 key);
/// The list under key, made empty and stored there when there is none;
/// made tells which.
ZOrderList& AquireZOrder(Core::Object& node, Key32 key, bool& made);
/// Empties list and enters every child of node by its draw key.
void FillZOrder(ZOrderList& list, Core::Object& node);

/// Draws one child through its renderer with its own changed mark, which is
/// cleared once the child is drawn (it stays set when the drawing throws).
inline void DrawChild(Core::Matrix& matrix, Core::Object& child) { child.Draw(matrix); }

/// The children of node, oldest first.
void DrawSiblings(Core::Matrix& matrix, Core::Object& node);
/// The children of list, in its order.
void DrawZOrder(Core::Matrix& matrix, const ZOrderList& list);

}  // namespace Vantor::GLX::Detail
