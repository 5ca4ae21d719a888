#pragma once

#include "framework/system/Area.h"

namespace Vantor::GLX::Core {

/// A short list of boxes a window draws again, each drawn as one scissored
/// pass: a hovered control and a hint pane far below it cost two small
/// passes, not the box round both. Boxes that overlap or lie near each other
/// are one; past kCapacity the new box joins the one it grows least. Fixed
/// size, so gathering damage never allocates.
class DamageList {
 public:
  /// Passes a frame may draw in one go; more cost more tree walks than the pixels they save.
  static constexpr unsigned int kCapacity = 6;
  /// Boxes closer than this, in window units, on both axes are one: the strip between costs less than a pass.
  static constexpr float kNear = 16;

  /// Adds area, joining every box it overlaps or comes near, and the boxes
  /// the joined box then comes near.
  void Add(const System::Area& area) noexcept;

  bool IsEmpty() const noexcept { return mCount == 0; }
  unsigned int GetCount() const noexcept { return mCount; }
  const System::Area* begin() const noexcept { return mAreas; }
  const System::Area* end() const noexcept { return mAreas + mCount; }

 private:
  /// Moves every box near grown into it, until none is.
  void Absorb(System::Area& grown) noexcept;
  /// Takes the box at index out of the list (the last one takes its place).
  void Remove(unsigned int index) noexcept { mAreas[index] = mAreas[--mCount]; }

  System::Area mAreas[kCapacity];
  unsigned int mCount = 0;
};

}  // namespace Vantor::GLX::Core
