#include "product/editor/SliceMarkersPrivate.h"

// The hit test, in this order: the trim edges, the focused slice, the first
// slice start within reach, else the slice whose start is the last one left
// of the pointer. The vertical zone comes last and may turn the trim start
// into the first slice's shift handle.

namespace Kerf::SliceMarkersPrivate {

namespace {

/// part 5 near the start of the slice at index, 6 near its end when another
/// slice follows, else 4. The slice that owns the pointer may end well left
/// of it (an own length): only the pixels around its end grab the end.
std::uint8_t PartOf(const Engine::SliceMap& map, std::int32_t index, float x, float tol) {
  const Engine::Slice& slice = map.slices[static_cast<unsigned int>(index)].value;
  const float start = static_cast<float>(slice.start), end = start + static_cast<float>(slice.length);
  if (x < start + tol) return kPartStart;
  const bool hasNext = static_cast<unsigned int>(index) + 1 < map.slices.GetSize();
  if (end - tol <= x && x < end + tol && hasNext) return kPartEnd;
  return kPartBody;
}

/// The last entry whose start lies below position, -1 when none does.
std::int32_t LastStartBelow(const Engine::SliceMap& map, std::int32_t position) {
  unsigned int low = 0, high = map.slices.GetSize();
  while (low < high) {
    const unsigned int middle = (low + high) / 2;
    if (map.slices[middle].value.start < position)
      low = middle + 1;
    else
      high = middle;
  }
  return static_cast<std::int32_t>(low) - 1;
}

Hit Across(const Engine::SliceMap& map, const Engine::Slice* focus, float x, float tol) {
  const float ts = static_cast<float>(map.trimStart), te = ts + static_cast<float>(map.trimLength);
  if (x >= te - tol) return {x < te + tol ? kPartTrimEnd : kPartAfterTrim, kZoneBody, -1};
  if (x < ts + tol) return {x > ts - tol ? kPartTrimStart : kPartBeforeTrim, kZoneBody, -1};
  if (focus != nullptr) {
    const float start = static_cast<float>(focus->start);
    if (start - tol <= x && x < start + static_cast<float>(focus->length) + tol)
      return {PartOf(map, focus->order, x, tol), kZoneBody, focus->order};
  }
  for (unsigned int i = 0; i < map.slices.GetSize(); ++i) {
    const float start = static_cast<float>(map.slices[i].value.start);
    if (start - tol <= x && x < start + tol) return {kPartStart, kZoneBody, static_cast<std::int32_t>(i)};
  }
  const std::int32_t index = LastStartBelow(map, static_cast<std::int32_t>(x));
  if (index < 0) return {kPartBody, kZoneBody, 0};
  return {PartOf(map, index, x, tol), kZoneBody, index};
}

}  // namespace

Hit HitTest(const Engine::SliceMap& map, const Engine::Slice* focus, const Pointer& pointer) {
  Hit hit = Across(map, focus, pointer.x, kGrab * pointer.sx);
  if (pointer.y > pointer.height - kStripPixels * pointer.sy) {
    hit.zone = kZoneStrip;
  } else if (pointer.y <= kShiftPixels * pointer.sy && pointer.playMode) {
    hit.zone = kZoneShift;
    // The trim start doubles as the first slice's shift handle.
    if (hit.part == kPartTrimStart) hit = {kPartStart, kZoneShift, 0};
  }
  return hit;
}

}  // namespace Kerf::SliceMarkersPrivate
