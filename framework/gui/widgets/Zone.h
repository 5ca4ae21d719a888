#pragma once

#include "framework/core/Address.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/system/Window.h"

namespace Vantor::GLX {

/// A rectangle inside its parent that the user moves and resizes by
/// dragging, like a window inside the editor. It is placed absolutely at its
/// own position; its size is no field but the minimum of a size modifier
/// stored under the class's key, which the layout then honours. The flags
/// say which degrees of freedom are open. A new Zone is 1 x 1 and only
/// keeps itself inside its parent.
///
/// Hovering picks the part a press would grab (Alignment order: 0 top-left
/// ... 4 centre ... 8 bottom-right; 9 none) and shows its cursor. A drag of
/// parts 0-8 is reported as "Transaction" begin, perform per step and end,
/// emitted from the zone with the part as index; it never cancels. A
/// secondary press, or one on no part, is an ordinary object's press.
/// Main thread only; one zone drag at a time.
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
  /// No part: the press and drag are an ordinary object's.
  static constexpr unsigned char kNoPart = 9;

  /// The hit test and drag families and the drag's shared state (ZonePrivate.h).
  struct Private;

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

  /// The cursor over the centre and over parts that do nothing.
  void SetMouseCursor(System::MouseCursor cursor) noexcept { mCursor = cursor; }
  System::MouseCursor GetCentreCursor() const noexcept { return mCursor; }
  /// The part the last hit test found, 9 for none.
  unsigned char GetGrabbed() const noexcept { return mGrabbed; }

  /// A bool stored under a flag's name ("move-x", "move-y", "resize-x",
  /// "resize-y", "bounds") sets that flag too.
  void OnStoreObject(Address address, Reference<Vantor::Object>& object) override;
  /// 0 with the mouse off; else 2 over an edge or corner, 1 elsewhere.
  Core::Return OnMouseOver(Core::MouseOver reason, unsigned char buttons) override;
  /// A primary press on a part begins the transaction, hides the pointer and captures.
  Core::Return OnMouseClick(unsigned char buttons) override;
  void OnMouseDrag(const Point& offset) override;
  void OnMouseRelease() override;

 private:
  void SetFlag(Flag flag, bool on) noexcept;

  /// The thickness of the edge strips that resize, in the parent's units.
  float mHandle = 8;
  unsigned char mFlags = kBounds;
  System::MouseCursor mCursor = System::kMouseCursorArrow;
  /// The cursor the last hit test chose, shown again after a drag.
  System::MouseCursor mHoverCursor = System::kMouseCursorArrow;
  unsigned char mGrabbed = 4;
};

}  // namespace Vantor::GLX
