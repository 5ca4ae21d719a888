#include "framework/gui/widgets/Zone.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Window.h"
#include "framework/gui/widgets/ZonePrivate.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "framework/gui/widgets/tests/TransactionLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

constexpr unsigned char kMove = Zone::kMoveX | Zone::kMoveY;
constexpr unsigned char kResize = Zone::kResizeX | Zone::kResizeY;
constexpr unsigned char kAll = kMove | kResize | Zone::kBounds;

/// A 200 x 200 parent at (20, 10) in a window of its own, laid out by the
/// standard layout, with one zone; the parent logs the transactions and the
/// presses that reach it ("down ").
class ZoneInWindowTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    window = new (Heap{}) Window(platform, Vantor::Detail::gNullObject);
    owner = new (Heap{}) Testing::Holder();
    window->SetContent(*owner);
    parent = new (Heap{}) Object();
    parent->SetParent(*owner);
    parent->SetRect({20, 10, 200, 100});
    zone = new (Heap{}) Zone();
    zone->SetParent(*parent);
    Testing::LogTransactions(*parent, log);
    parent->SetHandler(MsgID::kMouseDown, [this](Object&, Msg&) {
      log += "down ";
      return true;
    });
  }
  void TearDown() override {
    zone = nullptr;
    parent = nullptr;
    owner = nullptr;
    window = nullptr;
    HeldLibraryTest::TearDown();
  }

  /// Gives the zone flags (as its constructor and Enable calls would) and rect, and lays it out.
  void Place(unsigned char flags, const Rect& rect) {
    zone->EnableMove((flags & Zone::kMoveX) != 0, (flags & Zone::kMoveY) != 0);
    zone->EnableResize((flags & Zone::kResizeX) != 0, (flags & Zone::kResizeY) != 0);
    zone->EnableBounds((flags & Zone::kBounds) != 0);
    zone->SetRect(rect);
    Detail::BringUpToDate(*parent);
  }
  /// Puts the pointer at local in the zone's coordinates and hit-tests it.
  Core::Return HoverAt(const Point& local) {
    const AbsolutePosition abs = GetAbs(*zone);
    window->SetMousePosition({abs.position.x + local.x * abs.scale.x, abs.position.y + local.y * abs.scale.y});
    return zone->OnMouseOver(Core::kMouseOverMove, 0);
  }
  Rect Laid() const {
    const Core::Object& node = *zone;
    return {node.GetPosition().x, node.GetPosition().y, node.GetSize().width, node.GetSize().height};
  }

  System::NullWindow platform;
  Reference<Window, false> window;
  Reference<Object, false> owner;
  Reference<Object, false> parent;
  Reference<Zone, false> zone;
  std::string log;
};

TEST_F(ZoneInWindowTest, TheHitTestFindsThePartAndItsCursor) {
  struct Case {
    const char* name;
    unsigned char flags;
    Rect rect;
    Point at;
    unsigned char part;
    System::MouseCursor cursor;
    Scale scale = {1, 1};
  };
  constexpr auto kOwn = System::kMouseCursorPointer;
  constexpr auto kFalling = System::kMouseCursorResizeTopLeftBottomRight;
  constexpr auto kRising = System::kMouseCursorResizeBottomLeftTopRight;
  constexpr auto kAcross = System::kMouseCursorResizeLeftRight;
  constexpr auto kUpDown = System::kMouseCursorResizeTopBottom;
  const Rect standard{10, 20, 100, 60};
  const Case cases[] = {
      {"right edge", kAll, standard, {96, 30}, 5, kAcross},
      {"top-right corner", kAll, standard, {96, 2}, 2, kRising},
      {"bottom-left corner", kAll, standard, {2, 58}, 6, kRising},
      {"top-left corner", kAll, standard, {2, 2}, 0, kFalling},
      {"bottom-right corner", kAll, standard, {99, 59}, 8, kFalling},
      {"top edge", kAll, standard, {50, 7.5f}, 1, kUpDown},
      {"bottom edge", kAll, standard, {50, 52}, 7, kUpDown},
      {"left edge", kAll, standard, {7.5f, 30}, 3, kAcross},
      {"the centre moves", kAll, standard, {50, 30}, 4, kOwn},
      {"the left strip ends at the handle", kAll, standard, {8, 30}, 4, kOwn},
      {"the centre without move flags is nothing", kResize, standard, {50, 30}, 9, kOwn},
      {"one move flag opens the centre", Zone::kMoveY, standard, {50, 30}, 4, kOwn},
      {"without resize-y the rows are not looked at", Zone::kResizeX, standard, {96, 2}, 5, kAcross},
      {"without resize-y the top strip is centre", Zone::kResizeX, standard, {50, 2}, 9, kOwn},
      {"without resize flags the edges move", kMove, standard, {96, 2}, 4, kOwn},
      {"on a zone 10 wide the right strip wins", Zone::kResizeX, {10, 20, 10, 60}, {5, 30}, 5, kAcross},
      {"a mirrored parent swaps the corner cursors", kAll, standard, {2, 2}, 0, kRising, {1, -1}},
      {"handles are parent units", kAll, standard, {97, 30}, 5, kAcross, {2, 2}},
      {"handles are parent units, inside", kAll, standard, {95, 30}, 4, kOwn, {2, 2}},
      // A zone thinner than one handle offers its free edge where the limit blocks the other.
      {"thin at its right limit offers the left edge", kAll, {196, 20, 4, 60}, {2, 30}, 3, kAcross},
      {"thin elsewhere keeps the right edge", kAll, {100, 20, 4, 60}, {2, 30}, 5, kAcross},
      {"thin without bounds is never at a limit", kMove | kResize, {196, 20, 4, 60}, {2, 30}, 5, kAcross},
      {"thin at the top of a flipped parent offers the bottom", kAll, {50, 0, 60, 4}, {30, 2}, 7, kUpDown, {1, -1}},
      {"thin at the top of an upright parent keeps the top", kAll, {50, 0, 60, 4}, {30, 2}, 1, kUpDown},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    parent->SetScale(test.scale);
    zone->SetMouseCursor(kOwn);
    Place(test.flags, test.rect);
    ASSERT_EQ(Laid(), test.rect) << "the layout places the zone as given";
    const bool handle = test.part != 4 && test.part != Zone::kNoPart;
    EXPECT_EQ(HoverAt(test.at), handle ? Core::kReturnTakeAlone : Core::kReturnTake);
    EXPECT_EQ(zone->GetGrabbed(), test.part);
    EXPECT_EQ(zone->GetMouseCursor(), test.cursor);
  }
}

TEST_F(ZoneInWindowTest, WithTheMouseOffTheZoneIsNotHit) {
  Place(kAll, {10, 20, 100, 60});
  zone->EnableMouse(false, false);
  EXPECT_EQ(HoverAt({96, 30}), Core::kReturnChildren);
}

/// A drag of the part under a pointer: the rectangle it leaves and the log.
struct DragCase {
  const char* name;
  unsigned char flags;
  Rect rect;
  Point at;
  std::vector<Point> offsets;
  Rect result;
  const char* log;
  Scale scale = {1, 1};
};

TEST_F(ZoneInWindowTest, DragsMoveAndResizeWithinTheLimits) {
  const DragCase cases[] = {
      {"the left edge 30 right on width 20",
       kAll,
       {50, 20, 20, 40},
       {2, 20},
       {{30, 0}},
       {70, 20, 0, 40},
       "0:3 1:3 2:3 "},
      {"the right edge 30 left", kAll, {50, 20, 20, 40}, {18, 20}, {{-30, 0}}, {50, 20, 0, 40}, "0:5 1:5 2:5 "},
      {"the left edge stops at the parent",
       kAll,
       {10, 20, 20, 40},
       {2, 20},
       {{-50, 0}},
       {0, 20, 30, 40},
       "0:3 1:3 2:3 "},
      {"the right edge stops at the parent",
       kAll,
       {150, 20, 20, 40},
       {18, 20},
       {{100, 0}},
       {150, 20, 50, 40},
       "0:5 1:5 2:5 "},
      {"the top edge moves the top only", kAll, {50, 20, 40, 40}, {20, 2}, {{0, -15}}, {50, 5, 40, 55}, "0:1 1:1 2:1 "},
      {"the bottom edge stops at the parent",
       kAll,
       {50, 20, 40, 40},
       {20, 38},
       {{0, 100}},
       {50, 20, 40, 80},
       "0:7 1:7 2:7 "},
      {"a corner drags both edges in steps",
       kAll,
       {50, 20, 40, 40},
       {38, 38},
       {{5, 5}, {10, 12}},
       {50, 20, 50, 52},
       "0:8 1:8 1:8 2:8 "},
      {"a move stops at the right limit",
       kAll,
       {10, 10, 50, 50},
       {25, 25},
       {{500, 0}},
       {150, 10, 50, 50},
       "0:4 1:4 2:4 "},
      {"without bounds a move goes on",
       kMove | kResize,
       {10, 10, 50, 50},
       {25, 25},
       {{500, 0}},
       {510, 10, 50, 50},
       "0:4 1:4 2:4 "},
      {"move-x alone keeps y",
       Zone::kMoveX | Zone::kBounds,
       {10, 10, 50, 50},
       {25, 25},
       {{30, 30}},
       {40, 10, 50, 50},
       "0:4 1:4 2:4 "},
      {"a zone wider than its parent ends on the right edge",
       kAll,
       {0, 0, 300, 50},
       {150, 25},
       {{5, 0}},
       {-100, 0, 300, 50},
       "0:4 1:4 2:4 "},
      // The left or top edge of a zone beyond its near limit used to give it a negative size.
      {"a zone left of its limit keeps a size of 0",
       kAll,
       {-50, 20, 20, 40},
       {2, 20},
       {{1, 0}},
       {0, 20, 0, 40},
       "0:3 1:3 2:3 "},
      {"a zone above its limit keeps a size of 0",
       kAll,
       {50, -50, 20, 40},
       {10, 2},
       {{0, 1}},
       {50, 0, 20, 0},
       "0:1 1:1 2:1 "},
      {"offsets are in the parent's units",
       kAll,
       {10, 10, 50, 40},
       {25, 20},
       {{40, 0}},
       {50, 10, 50, 40},
       "0:4 1:4 2:4 ",
       {2, 2}},
  };
  for (const DragCase& test : cases) {
    SCOPED_TRACE(test.name);
    parent->SetScale(test.scale);
    Place(test.flags, test.rect);
    HoverAt(test.at);
    log.clear();
    ASSERT_EQ(zone->OnMouseClick(0), Core::kMouseCaptureDrag);
    EXPECT_EQ(zone->GetMouseCursor(), System::kMouseCursorNone) << "the pointer hides";
    for (const Point& offset : test.offsets) zone->OnMouseDrag({offset.x * test.scale.x, offset.y * test.scale.y});
    zone->OnMouseRelease();
    EXPECT_EQ(log, test.log);
    EXPECT_EQ(zone->GetPosition(), (Point{test.result.x, test.result.y}));
    EXPECT_EQ(zone->GetSize(), (Size{test.result.width, test.result.height}));
    EXPECT_NE(zone->GetMouseCursor(), System::kMouseCursorNone) << "the hover cursor is back";
  }
}

TEST_F(ZoneInWindowTest, PressesOnNoPartOrWithTheSecondaryButtonAreOrdinary) {
  struct Case {
    const char* name;
    unsigned char flags;
    Point at;
    unsigned char buttons;
  };
  const Case cases[] = {
      {"the centre of a zone with only resize-x", Zone::kResizeX | Zone::kBounds, {50, 30}, 0},
      {"a secondary press on a handle", kAll, {96, 30}, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Place(test.flags, {10, 20, 100, 60});
    HoverAt(test.at);
    log.clear();
    EXPECT_EQ(zone->OnMouseClick(test.buttons), Core::kMouseCaptureDrag) << "the press handler took it";
    EXPECT_EQ(zone->GetGrabbed(), Zone::kNoPart);
    zone->OnMouseDrag({10, 0});
    zone->OnMouseRelease();
    EXPECT_EQ(log, "down ") << "no transaction";
    EXPECT_EQ(zone->GetPosition(), (Point{10, 20}));
  }
}

TEST_F(ZoneInWindowTest, AMovePressBringsTheZoneToTheFront) {
  Place(kAll, {10, 20, 100, 60});
  Object& sibling = *new (Heap{}) Object();
  sibling.SetParent(*parent);
  ASSERT_NE(parent->GetFirst(), zone.Get());
  HoverAt({50, 30});
  zone->OnMouseClick(0);
  EXPECT_EQ(parent->GetFirst(), zone.Get());
  zone->OnMouseRelease();
}

TEST_F(ZoneInWindowTest, AResizeAcrossOneAxisKeepsTheZonesOwnSizeOnTheOther) {
  // Laid out at 100 x 60, then given 100 x 30 before the next layout: a right-edge drag starts from
  // the laid-out width and the zone's own height.
  Place(kAll, {10, 20, 100, 60});
  zone->SetSize({100, 30});
  HoverAt({96, 30});
  ASSERT_EQ(zone->GetGrabbed(), 5);
  zone->OnMouseClick(0);
  EXPECT_EQ(Zone::Private::st_rect.height, 30);
  EXPECT_EQ(Zone::Private::st_rect.width, 100);
  zone->OnMouseRelease();
}

TEST_F(ZoneInWindowTest, ABeginHandlerThatDestroysTheZoneEndsThePress) {
  Place(kAll, {10, 20, 100, 60});
  HoverAt({96, 30});
  Zone* doomed = zone.Get();
  zone = nullptr;
  SetDelegate<TransactionMsg>(*parent, [doomed](Object&, TransactionMsg&) {
    doomed->Detach();
    return true;
  });
  EXPECT_EQ(doomed->OnMouseClick(0), Core::kMouseCaptureClick);
}

TEST_F(ZoneInWindowTest, BoolsStoredUnderTheFlagNamesSetTheFlags) {
  Place(Zone::kBounds, {10, 20, 100, 60});
  Data::Detail::Setter<bool>::Set(*zone, Key32("resize-y"), true);
  EXPECT_EQ(zone->GetFlags(), Zone::kResizeY | Zone::kBounds);
  EXPECT_TRUE(Data::Detail::Setter<bool>::Get(*zone, Key32("resize-y"), false)) << "stored as well";
  Data::Detail::Setter<bool>::Set(*zone, Key32("bounds"), false);
  Data::Detail::Setter<bool>::Set(*zone, Key32("move-x"), true);
  EXPECT_EQ(zone->GetFlags(), Zone::kResizeY | Zone::kMoveX);
  Data::Detail::Setter<int>::Set(*zone, Key32("move-y"), 1);
  Data::Detail::Setter<bool>::Set(*zone, Key32("other"), true);
  EXPECT_EQ(zone->GetFlags(), Zone::kResizeY | Zone::kMoveX) << "another type or key changes nothing";
  HoverAt({50, 58});
  EXPECT_EQ(zone->GetGrabbed(), 7) << "the hover follows the flags";
}

}  // namespace
}  // namespace Vantor::GLX
