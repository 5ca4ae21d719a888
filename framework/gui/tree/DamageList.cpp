/*
 * Keeps a bounded set of boxes that are pairwise not near each other. Add first swallows its
 * neighbours through Absorb; if the list is still full, it merges with the box that grows least
 * and absorbs again, since the larger box may reach others.
 */
#include "framework/gui/tree/DamageList.h"

namespace Vantor::GLX::Core {

namespace {

float Extent(const System::Area& area) noexcept { return (area.right - area.left) * (area.bottom - area.top); }

bool Near(const System::Area& a, const System::Area& b) noexcept {
  // A gap of exactly kNear still counts: right edge 100 and left edge 116 are near, 117 is not.
  constexpr float kNear = DamageList::kNear;
  return a.left - kNear <= b.right && b.left - kNear <= a.right && a.top - kNear <= b.bottom &&
         b.top - kNear <= a.bottom;
}

System::Area Joined(System::Area a, const System::Area& b) noexcept {
  a.Add(b);
  return a;
}

}  // namespace

void DamageList::Add(const System::Area& area) noexcept {
  if (area.IsEmpty()) return;
  System::Area grown = area;
  Absorb(grown);
  // Each pass removes at least one box, so one pass frees the slot written below.
  while (mCount == kCapacity) {
    unsigned int cheapest = 0;
    float least = Extent(Joined(mAreas[0], grown)) - Extent(mAreas[0]);
    for (unsigned int i = 1; i < mCount; ++i) {
      const float growth = Extent(Joined(mAreas[i], grown)) - Extent(mAreas[i]);
      if (growth < least) least = growth, cheapest = i;
    }
    grown.Add(mAreas[cheapest]);
    Remove(cheapest);
    Absorb(grown);
  }
  mAreas[mCount++] = grown;
}

void DamageList::Absorb(System::Area& grown) noexcept {
  for (unsigned int i = 0; i < mCount;) {
    if (!Near(mAreas[i], grown)) {
      ++i;
      continue;
    }
    grown.Add(mAreas[i]);
    Remove(i);
    // The grown box may now reach boxes passed over.
    i = 0;
  }
}

}  // namespace Vantor::GLX::Core
