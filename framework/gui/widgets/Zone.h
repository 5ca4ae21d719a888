#pragma once

#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

/// A rectangle inside its parent that the user moves and resizes by
/// dragging, like a window inside the editor. It is placed absolutely at its
/// own position; its size is no field but the minimum of a size modifier
/// stored under the class's key, which the layout then honours. The flags
/// say which degrees of freedom are open. A new Zone is 1 x 1 and only
/// keeps itself inside its parent.
class Zone : public Object {
  VANTOR_OBJECT_CLASS(Zone, Object, "GLX::Zone")
 public:
  enum Flag : unsigned char {
    kMoveX = 0x01,
    kMoveY = 0x02,
    kResizeX = 0x04,
    kResizeY = 0x08,
    /// Keeps the rectangle inside the parent.
    kBounds = 0x10,
  };
  /// The key of the size modifier.
  static constexpr Key32 kSizeKey = kObjectType.GetKey();

  Zone();

  void EnableMove(bool x, bool y) noexcept;
  void EnableResize(bool x, bool y) noexcept;
  void EnableBounds(bool bounds) noexcept;
  unsigned char GetFlags() const noexcept { return mFlags; }

  // These hide the node's own SetRect, SetSize and GetSize: the zone's size
  // is what it asks of the layout, not the size the layout gave it.

  /// Moves the zone (a move only redraws the parent) and sizes it.
  void SetRect(const Rect& rect);
  /// Replaces the size modifier when the size changes.
  void SetSize(const Size& size);
  const Size& GetSize() const;

 private:
  void SetFlag(Flag flag, bool on) noexcept;

  unsigned char mFlags = kBounds;
};

}  // namespace Vantor::GLX
