#pragma once

#include "framework/core/Array.h"
#include "framework/core/Sequence.h"

#include <cstdint>
#include <utility>

namespace Vantor::VM::Detail {

class Bindings;
class Code;
struct ExternalFunction;
struct Instruction;

/// Where object references lie on the value stack above a frame while its
/// code runs: the arguments of calls not yet made and the results not yet
/// consumed. Nothing else knows which of those bytes are references, so an
/// abort asks the map of each running frame's code at the instruction the
/// frame stands at, and gives back what it names (ContextImpl::Abort).
///
/// For each instruction before which references are pending, a point:
///
///   field        meaning
///   instruction  the instruction's index in its code
///   depth        bytes above the frame's image before the instruction runs
///   base         depth less the instruction's operands: what stays below
///                a call in progress, whose operands its callee owns
///   offsets      the references' offsets from the frame's image, ascending
///
/// Built by the link step from the finished code (jump and switch targets
/// resolved). The walk follows every path from the first instruction with
/// the effect each opcode has on the stack (Opcode.h); code it cannot
/// follow (paths that meet with different stacks, a reference taken as
/// plain bytes, a native it does not know) gets an empty map, which gives
/// back nothing. A map answers only for the code it was built from.
///
/// Two calls do not name their record. "CallExternalFast" names its binder,
/// which the registry's fast natives lead to (FastNatives). "CallFnObject"
/// names the depth of its function object, whose type the code does not
/// say: an 8-byte result is taken for what the instruction that takes it
/// off the stack takes (a reference for an object assignment, a discard of
/// an object, an object parameter), and plain when nothing says.
class StackMap {
 public:
  /// The fast natives of a registry by binder; null for a binder that
  /// natives of different stack effects share.
  using FastNatives = Sequence<std::uintptr_t, const ExternalFunction*>;

  struct Point {
    unsigned int instruction = 0;
    unsigned short depth = 0;
    unsigned short base = 0;
    /// The point's offsets in the offset list.
    unsigned int first = 0;
    unsigned int count = 0;
  };

  static FastNatives FindFastNatives(const Bindings& registry);

  /// Replaces the map by code's; false (the map empty) when the code
  /// cannot be followed.
  bool Build(const Code& code, const FastNatives& natives);

  /// The point of the instruction at, of code, or null when no reference
  /// is pending before it or the map is not code's.
  const Point* Find(const Code& code, const Instruction* at) const noexcept;
  ArrayViewOfType<const unsigned short> GetOffsets(const Point& point) const noexcept {
    return {mOffsets.GetData() + point.first, point.count};
  }
  unsigned int GetPointCount() const noexcept { return mPoints.GetSize(); }
  /// Whether the last Build followed its code.
  bool IsFollowed() const noexcept { return mFollowed; }

  void Swap(StackMap& other) noexcept {
    mPoints.Swap(other.mPoints);
    mOffsets.Swap(other.mOffsets);
    std::swap(mCode, other.mCode);
    std::swap(mSize, other.mSize);
    std::swap(mFollowed, other.mFollowed);
  }

 private:
  friend class StackWalk;

  Array<Point> mPoints;
  Array<unsigned short> mOffsets;
  /// The code mapped: its first instruction and its length.
  const Instruction* mCode = nullptr;
  unsigned int mSize = 0;
  bool mFollowed = false;
};

}  // namespace Vantor::VM::Detail
