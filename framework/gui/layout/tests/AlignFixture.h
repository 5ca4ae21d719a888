/*
 * Builds trees of probes whose sizes, limits and align flags a test states outright, so that the
 * expected geometry can be worked out by hand. Make gives a probe its own compiled style and Add
 * hangs a measuring child under a parent. BringUpToDate then measures and aligns the tree, and the
 * results are read from the probes' positions, sizes and records. The align table is copied into a
 * probe when it is made, so mAligns has to be chosen before the first Make. Geometry turns a
 * finished placement into bits for exact comparison.
 */
#pragma once

#include "framework/gui/layout/Aligner.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/layout/tests/LayoutProbe.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <vector>

// Trees of probes for the align tests of both builds.

namespace Vantor::GLX::Testing {

using Detail::CStyleImpl;
using Limits = Detail::CStyle::Block;

// In the align bytes below the positioning takes bits 0-1, the orientation along the flow bits 2-3
// and the one across it bits 4-5. With kOrientationFit being 3, kInlineFit is 12 and kFlexAcross
// 12 + 48 = 60.
constexpr unsigned int kFitXY = kAutoFitX | kAutoFitY;
constexpr unsigned char kInline = 0x00;
constexpr unsigned char kInlineFit = kOrientationFit << 2;
constexpr unsigned char kFloatCentre = kPositioningFloat | kOrientationCenter << 2 | kOrientationCenter << 4;
constexpr unsigned char kAbsolute = kPositioningAbsolute;
constexpr unsigned char kAnchored = kPositioningAnchored;
constexpr unsigned char kCentredAcross = kOrientationCenter << 4;
constexpr unsigned char kFlexAcross = kOrientationFit << 2 | kOrientationFit << 4;

/// Trees of probes that measure, and align with the rounded tables unless a test names others.
class AlignTest : public HeldLibraryTest {
 protected:
  // The probes are released before the base fixture takes down what it set up.
  void TearDown() override {
    mHeld.clear();
    HeldLibraryTest::TearDown();
  }

  // The limits replace the style's whole block, so they are written before SetIndex puts bits 6-7
  // of the index into that same block. mHeld keeps a reference, which lets a test use the returned
  // probe until TearDown.
  Probe& Make(unsigned int index, Size size, const Limits& limits = {}, bool reflow = false) {
    Reference<CStyleImpl, false> style = MakeCStyle();
    style->Edit() = limits;
    Probe& probe = *new (Heap{}) Probe(*style);
    mHeld.emplace_back(&probe);
    probe.aligns = mAligns;
    probe.SetIndex(index);
    probe.SetSize(size);
    probe.Content().reflow = reflow;
    return probe;
  }
  /// A child measuring content plus its padding.
  Probe& Add(Object& parent, Size content, unsigned char align = kInline, const Limits& limits = {}) {
    // A scale other than 1 selects bit 7 by itself; a maximum or a padding in limits sets no index
    // bit here, so a test needing one calls Make with the index it wants.
    Probe& child = Make(kFitXY | (limits.scale != 1 ? unsigned{kHasMaxOrScale} : 0u), {}, limits);
    child.Content().content = content;
    child.GetLayoutData().align_flags = align;
    child.SetParent(parent);
    return child;
  }

  /// Inline children of the sizes given in a wrapping flow 100 x 50: where each lands, and the height.
  struct WrapCase {
    // at holds one point per child, in the same order; height is the measured height of the lines,
    // which may exceed the parent's 50.
    const char* what;
    unsigned int flow;
    std::vector<Size> children;
    std::vector<Point> at;
    float height = 0;
  };
  void ExpectLines(const WrapCase& test);

  const Core::Object::LayoutFn* mAligns = Detail::Aligner<true>::kAlignTable;
  std::vector<Reference<Probe, false>> mHeld;
};

inline void ExpectAt(const Probe& probe, Point at, const char* what) {
  EXPECT_EQ(probe.GetPosition().x, at.x) << what;
  EXPECT_EQ(probe.GetPosition().y, at.y) << what;
}

inline void AlignTest::ExpectLines(const WrapCase& test) {
  Probe& parent = Make(kFitXY | kFlowWrap | test.flow, {100, 50});
  std::vector<Probe*> children;
  for (const Size& size : test.children) children.push_back(&Add(parent, size));
  Detail::BringUpToDate(parent);
  for (std::size_t i = 0; i < children.size(); ++i) ExpectAt(*children[i], test.at[i], test.what);
  EXPECT_EQ(parent.Record().measured_size.height, test.height) << test.what;
}

/// A node's position, size and scale as bits.
struct Geometry {
  // Comparing bits makes the match exact: 0 and -0 differ, and a NaN equals itself when its bits
  // agree.
  std::uint32_t x, y, width, height, scaleX, scaleY;
  bool operator==(const Geometry&) const = default;
};

inline Geometry GeometryOf(const Probe& probe) {
  const auto b = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  return {b(probe.GetPosition().x),  b(probe.GetPosition().y), b(probe.GetSize().width),
          b(probe.GetSize().height), b(probe.GetScale().x),    b(probe.GetScale().y)};
}

inline std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  // Turned back into floats so that a failed comparison prints readable numbers.
  const auto f = [](std::uint32_t v) { return std::bit_cast<float>(v); };
  return out << "(" << f(g.x) << ", " << f(g.y) << ") " << f(g.width) << " x " << f(g.height) << " scale "
             << f(g.scaleX) << ", " << f(g.scaleY);
}

}  // namespace Vantor::GLX::Testing
