#include "framework/gui/widgets/Zone.h"

#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <gtest/gtest.h>

namespace Vantor::GLX {
namespace {

/// A zone inside a parent, both brought up to date.
class ZoneTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    parent = new (Vantor::Heap{}) Object();
    zone = new (Vantor::Heap{}) Zone();  // held by its parent
    zone->SetParent(*parent);
    Core::Object::Internal::Refresh(*parent);
  }
  void TearDown() override {
    parent = nullptr;
    HeldLibraryTest::TearDown();
  }

  Reference<Object, false> parent;
  Zone* zone = nullptr;
};

TEST_F(ZoneTest, ANewZoneIsOneByOnePlacedAbsolutelyAndKeptInsideItsParent) {
  EXPECT_EQ(zone->GetSize(), kNormal);
  EXPECT_EQ(zone->GetFlags(), Zone::kBounds);
  const unsigned char align = zone->GetLayoutData().align_flags;
  EXPECT_EQ(align & 3u, kPositioningAbsolute);
  EXPECT_EQ((align >> 2) & 15u, kOrientationFit | kOrientationFit << 2);
}

TEST_F(ZoneTest, TheFlagsOpenEachDegreeOfFreedomAlone) {
  zone->EnableMove(true, false);
  zone->EnableResize(false, true);
  EXPECT_EQ(zone->GetFlags(), Zone::kMoveX | Zone::kResizeY | Zone::kBounds);
  zone->EnableMove(false, true);
  zone->EnableResize(true, false);
  zone->EnableBounds(false);
  EXPECT_EQ(zone->GetFlags(), Zone::kMoveY | Zone::kResizeX);
}

TEST_F(ZoneTest, AMoveOnlyRedrawsTheParent) {
  zone->SetRect({5, 6, 1, 1});
  EXPECT_EQ(zone->GetPosition(), (Point{5, 6}));
  EXPECT_EQ(zone->GetDirtyBits(), 0) << "the size did not change";
  EXPECT_EQ(parent->GetDirtyBits() & ~Core::Object::kDirtyDescendant, Core::Object::kDirtyRedraw);
}

TEST_F(ZoneTest, TheSizeIsTheModifiersMinimumReplacedOnlyWhenItChanges) {
  zone->SetRect({0, 0, 40, 30});
  EXPECT_EQ(zone->GetSize(), (Size{40, 30}));
  const Detail::CStyle* mod = &zone->SearchMod(Zone::kSizeKey);
  EXPECT_EQ(mod->GetBlock().maximum, kLarge);
  Core::Object::Internal::Refresh(*parent);
  zone->SetSize({40, 30});
  EXPECT_EQ(&zone->SearchMod(Zone::kSizeKey), mod) << "the same size keeps the modifier";
  EXPECT_EQ(zone->GetDirtyBits(), 0);
  Core::Object::Internal::Refresh(*zone);
  EXPECT_EQ(zone->GetLayoutData().measured_size, (Size{40, 30})) << "the layout honours it";
}

}  // namespace
}  // namespace Vantor::GLX
