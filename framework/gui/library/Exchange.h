#pragma once

#include "framework/gui/library/Object.h"

// Tree operations that widgets build on: the animated exchange of a
// container's content child, and the exchange of two objects' places.
// Main thread only.

namespace Vantor::GLX::Detail {

/// The axis an exchange slides along.
struct XAxis {
  static constexpr unsigned int kAxis = 0;
};
struct YAxis {
  static constexpr unsigned int kAxis = 1;
};

/// Each exchange's animation key is the next value of this counter.
extern unsigned int g_setcontentid;

/// Replaces oldChild, a child of container, by newChild: snapshots of both
/// slide and fade over the live tree while newChild, already in its final
/// place, stays hidden under its snapshot. Going forward the old content
/// drifts an eighth of the distance towards the axis's start while fading
/// out, and the new one comes in from half the container's side (at most
/// 192 units) beyond; backwards mirrors both. newChild becomes the
/// container's content record; when the animation ends newChild's
/// empty-key modifier is restored and the snapshots go.
template <class Axis>
void Exchange(Object& container, Object& oldChild, Object& newChild, bool forward);
extern template void Exchange<XAxis>(Object&, Object&, Object&, bool);
extern template void Exchange<YAxis>(Object&, Object&, Object&, bool);

/// Each object takes exactly the other's place: its parent and its position
/// among the siblings, whether they are siblings (adjacent or not), first
/// children or children of different parents.
void Swap(Core::Object& a, Core::Object& b);

}  // namespace Vantor::GLX::Detail
