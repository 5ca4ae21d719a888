/*
 * Checks the hit test that turns a pointer position over the waveform into a part, a zone and a
 * slice index. Both tests build the same map, feed HitTest a table of pointers and compare the
 * returned Hit. The first table varies x and the focused slice at mid height; the second varies
 * mainly y and play mode, with no focus.
 */
#include "product/editor/SliceMarkersPrivate.h"

#include <gtest/gtest.h>

// The hit test at 10 frames a pixel (edges grab 40 frames either side) over
// a trim of 0 to 4000 with four slices, two of them starting 6 pixels apart.

namespace Kerf::SliceMarkersPrivate {
namespace {

// The slices end at 1000, 1060, 2560 and 3500: the first two run straight into the next start, the
// third leaves a gap up to 3000. Rows are pushed in start order, so a row's number is the index
// the tests expect.
Engine::SliceMap Map() {
  //                  start  length  (the third and fourth have own lengths)
  const std::int32_t slices[4][2] = {{0, 1000}, {1000, 60}, {1060, 1500}, {3000, 500}};
  Engine::SliceMap map;
  std::uint16_t order = 0;
  for (const auto& s : slices) {
    Engine::Slice slice;
    slice.start = s[0];
    slice.length = s[1];
    slice.order = order++;
    map.slices.Push(slice.start, slice);
  }
  map.trimStart = 0;
  map.trimLength = 4000;
  return map;
}

TEST(SliceMarkersHitTest, PartsAndSlicesAcrossTheWaveform) {
  const Engine::SliceMap map = Map();
  constexpr int kNone = -1;
  // x 1050 is 10 frames from 1060, where slice 1 ends and slice 2 starts, so the focus decides
  // which is hit. x 1035 reaches the starts at 1000 and 1060, and the earlier wins, not the
  // nearer. x 1030 is 30 from both edges of the focused slice, and its start wins.
  const struct {
    const char* name;
    float x;
    int focus;
    std::uint8_t part;
    std::int32_t index;
  } cases[] = {
      {"left of the trim", -50, 3, kPartBeforeTrim, -1},
      {"on the trim start", 10, 3, kPartTrimStart, -1},
      {"on the trim end", 3990, 3, kPartTrimEnd, -1},
      {"right of the trim", 4050, 3, kPartAfterTrim, -1},
      {"the focused slice's end wins over the next start", 1050, 1, kPartEnd, 1},
      {"the focused slice's start", 1030, 1, kPartStart, 1},
      {"else the next start", 1050, 3, kPartStart, 2},
      {"else the first start in reach", 1035, 3, kPartStart, 1},
      {"a start reached from the left", 970, kNone, kPartStart, 1},
      {"a body", 500, 3, kPartBody, 0},
      {"a body far from any edge", 2000, 0, kPartBody, 2},
      {"an own end followed by a slice", 2540, 3, kPartEnd, 2},
      {"past an own end the slice stays", 2800, 3, kPartBody, 2},
      {"the last slice has no end handle", 3480, kNone, kPartBody, 3},
      {"nor when focused", 3480, 3, kPartBody, 3},
  };
  for (const auto& c : cases) {
    Pointer pointer;
    pointer.x = c.x;
    pointer.y = 100.0f;
    pointer.sx = 10.0f;
    pointer.height = 200.0f;
    const Engine::Slice* focus = c.focus == kNone ? nullptr : &map.slices[static_cast<unsigned int>(c.focus)].value;
    const Hit hit = HitTest(map, focus, pointer);
    EXPECT_EQ(hit.part, c.part) << c.name;
    EXPECT_EQ(hit.index, c.index) << c.name;
    EXPECT_EQ(hit.zone, kZoneBody) << c.name;
    // Depends on the numeric order of the parts: those below kPartTrimStart show the arrow, as the
    // body does.
    EXPECT_EQ(kCursors[hit.part], c.part == kPartBody || c.part < kPartTrimStart
                                      ? Vantor::System::kMouseCursorArrow
                                      : Vantor::System::kMouseCursorResizeLeftRight)
        << c.name;
  }
}

TEST(SliceMarkersHitTest, ZonesFromTheBottomStripToPlayModesTopStrip) {
  const Engine::SliceMap map = Map();
  // With a height of 200, y 184 is still body and the strip lies past it, while y 32 already
  // belongs to the top strip. At x 10 the trim start and slice 0's start coincide at 0; play
  // mode's top strip picks the slice.
  const struct {
    const char* name;
    float x;
    float y;
    bool playMode;
    Hit hit;
  } cases[] = {
      {"the handle strip: the bottom 16 pixels", 500, 185, false, {kPartBody, kZoneStrip, 0}},
      {"just above the strip", 500, 184, false, {kPartBody, kZoneBody, 0}},
      {"below the top 32 pixels", 500, 33, true, {kPartBody, kZoneBody, 0}},
      {"the top strip in play mode", 500, 32, true, {kPartBody, kZoneShift, 0}},
      {"the top strip out of play mode is body", 500, 32, false, {kPartBody, kZoneBody, 0}},
      {"the trim start shifts the first slice in play mode", 10, 5, true, {kPartStart, kZoneShift, 0}},
      {"and stays the trim start out of it", 10, 5, false, {kPartTrimStart, kZoneBody, -1}},
      {"a start in the top strip", 1030, 5, true, {kPartStart, kZoneShift, 1}},
  };
  for (const auto& c : cases) {
    Pointer pointer;
    pointer.x = c.x;
    pointer.y = c.y;
    pointer.sx = 10.0f;
    pointer.sy = 1.0f;
    pointer.height = 200.0f;
    pointer.playMode = c.playMode;
    const Hit hit = HitTest(map, nullptr, pointer);
    EXPECT_EQ(hit.part, c.hit.part) << c.name;
    EXPECT_EQ(hit.zone, c.hit.zone) << c.name;
    EXPECT_EQ(hit.index, c.hit.index) << c.name;
  }
}

}  // namespace
}  // namespace Kerf::SliceMarkersPrivate
