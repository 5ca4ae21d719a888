/*
 * Checks what the renderers made from Detail::kCreateRendererTable send to a recording canvas,
 * square, layers and children in OnDraw. A test builds and aligns one entry with MakeDrawable,
 * clears gEvents so that nothing from the setup counts, draws once and compares the events in
 * order. The index bits choose the steps: 0x01 draws at all, 0x02 and 0x04 clip x and y, 0x08 is
 * the square, 0x10 the background, 0x20 the foreground, 0x40 the stateful family. The matrix
 * passed in must come back unchanged, also after a throw, which SameMatrix checks against a copy
 * taken before.
 */
#include "framework/gui/style/DrawObject.h"

#include "framework/gui/style/RendererWithState.h"
#include "framework/gui/style/StandardRenderer.h"
#include "framework/gui/style/StyleTables.h"
#include "framework/gui/style/tests/RendererRecorder.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CStyle;

/// The renderer of the table entry index for object, drawable: a stateful
/// one has had its align pass.
Reference<Core::Renderer> MakeDrawable(const Detail::CStyleImpl& style, GLX::Object& object, unsigned int index) {
  // The index is used unchecked, so it must stay below the table's size; the tests here go up to
  // 127.
  Reference<Core::Renderer> renderer(Detail::kCreateRendererTable[index](style, object));
  Detail::LayoutData layout;
  renderer->OnAlign(object, layout);
  return renderer;
}

// Exact comparison on purpose: a matrix that is handed back must hold the same values, not values
// recomputed to nearly the same. A NaN in a float member would make two copies count as different.
bool SameMatrix(const Core::Matrix& a, const Core::Matrix& b) {
  return a.offset.x == b.offset.x && a.offset.y == b.offset.y && a.scale.x == b.scale.x && a.scale.y == b.scale.y &&
         a.reserved == b.reserved && a.opacity == b.opacity && std::memcmp(a.clip, b.clip, sizeof a.clip) == 0;
}

// The two families draw alike: the standard entries (0-63) and the stateful
// ones (64-127).
constexpr unsigned int kFamilies[] = {0x00, 0x40};

// One object rectangle and the clip it must leave of the parent's 0 0 800 600. The string in
// narrowed is the recorded event: left, top, width, height.
struct ClipCase {
  const char* what;
  Point position;
  Size size;
  unsigned char clipFlags;
  const char* narrowed;
};

// Edges are truncated and clamped first, and the width and height are the differences of the
// results. So in the second row the edges -30 and 70 become 0 and 70, a width of 70; in the fourth
// the vertical edges -0.5 and 9.5 become 0 and 9, a height of 9 although the size is 10. An object
// wholly outside still gives a clip inside the parent's, with an extent of 0.
const ClipCase kClipCases[] = {
    {"both edges truncate", {10.5f, 20.25f}, {100, 50}, 0x06, "clip 10 20 100 50"},
    {"left of the clip: raised to its left", {-30, 5}, {100, 10}, 0x06, "clip 0 5 70 10"},
    {"right of the clip: empty at its right", {900, 0}, {50, 50}, 0x06, "clip 800 0 0 50"},
    {"9.99995 reaches 10 and -0.5 gives 0", {9.99995f, -0.5f}, {10, 10}, 0x06, "clip 10 0 10 9"},
    {"clip x keeps the parent's top and bottom", {10.5f, -100}, {100, 1000}, 0x02, "clip 10 0 100 600"},
    {"clip y keeps the parent's left and right", {-30, 20.25f}, {2000, 50}, 0x04, "clip 0 20 800 50"},
    {"a NaN edge counts as 0", {std::nanf(""), 5}, {10, 10}, 0x06, "clip 0 5 0 10"},
    {"edges beyond 32 bits saturate inside the clip", {-1e20f, 1e20f}, {1e30f, 1}, 0x06, "clip 0 600 800 0"},
};

using DrawObjectTest = RendererTest;

// The second expected event is the parent's clip: whatever is drawn after this object must not
// inherit the narrowed one.
TEST_F(DrawObjectTest, TheClipNarrowsToTheObjectAndIsSetBackAfterwards) {
  for (const ClipCase& test : kClipCases) {
    for (unsigned int family : kFamilies) {
      Reference<Detail::CStyleImpl> style = MakeStyle({}, {});
      Reference<GLX::Object> object = MakeObject("O");
      object->SetPosition(test.position);
      object->SetSize(test.size);
      Reference<Core::Renderer> renderer = MakeDrawable(*style, *object, family | test.clipFlags | 0x01);
      Core::Matrix matrix = MakeMatrix();
      gEvents.clear();
      renderer->OnDraw(matrix, *object, false);
      EXPECT_EQ(gEvents, (std::vector<std::string>{test.narrowed, "clip 0 0 800 600"})) << test.what << " " << family;
      EXPECT_EQ(matrix.clip[2], 800) << test.what;
    }
  }
}

// Index bits 0x07 mean visible and clipped on both axes. The object covers the parent's clip
// exactly, yet both calls are expected, so leaving out a redundant clip call would change the
// recorded behaviour.
TEST_F(DrawObjectTest, AnUnchangedClipIsSetAgain) {
  Reference<Detail::CStyleImpl> style = MakeStyle({}, {});
  Reference<GLX::Object> object = MakeObject("O");
  object->SetSize({800, 600});
  for (unsigned int family : kFamilies) {
    Reference<Core::Renderer> renderer = MakeDrawable(*style, *object, family | 0x07);
    Core::Matrix matrix = MakeMatrix();
    gEvents.clear();
    renderer->OnDraw(matrix, *object, false);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"clip 0 0 800 600", "clip 0 0 800 600"})) << family;
  }
}

// Bits 0x19 are visible, square and background. The opacity is 0.5 of the matrix times 0.5 of the
// style, 0.25. The square has no size of its own, so it gets size times scale, 10 * 2 = 20, while
// a layer receives scale 2 and size 10 separately. The layer is made stateless and therefore sees
// a null state in both families.
TEST_F(DrawObjectTest, OpacitiesMultiplyAndTheSquareStretchesByTheScale) {
  RecordingLayer& back = MakeLayer("bg", false);
  Reference<Detail::CStyleImpl> style = MakeStyle({&back}, {}, 0.5f);
  style->Edit().hasColour = 0;  // the variant's colour bit draws; the presence flag is not read
  Reference<GLX::Object> object = MakeObject("O");
  object->SetSize({10, 10});
  object->SetScale({2, 2});
  AddChild(*object, "A");
  for (unsigned int family : kFamilies) {
    Reference<Core::Renderer> renderer = MakeDrawable(*style, *object, family | 0x19);
    Core::Matrix matrix = MakeMatrix();
    matrix.opacity = 0.5f;
    gEvents.clear();
    renderer->OnDraw(matrix, *object, true);
    EXPECT_EQ(gEvents, (std::vector<std::string>{
                           "square at 0,0 scale 20,20 opacity 0.25 colour 0.25,0.5,0.75,1",
                           "bg null changed at 0,0 scale 2,2 opacity 0.25 size 10x10",
                           "child A unchanged at 0,0 scale 2,2 opacity 0.25",
                       }))
        << family;
  }
}

/// The drawing of entry index as a plain routine of run-time tests: what
/// every member must write down for the family test's object, whose
/// children were given in the sibling order A, B, C, D with z-indices 0, 2,
/// 1, 0 when zOrdered.
std::vector<std::string> ReferenceDrawing(unsigned int index, bool zOrdered) {
  std::vector<std::string> events;
  // Without the visible bit the other bits have no effect, not even the clip ones.
  if ((index & 0x01) == 0) return events;
  const bool stateful = (index & 0x40) != 0;
  // Drawing keeps the fractions of the position; the clip below alone is truncated to 10 and 20.
  // The opacity is the test's 0.5 for the matrix times 0.8 for the style.
  const std::string at = " at 10.5,20.25 scale 1,1 opacity 0.4";
  const bool clipX = (index & 0x02) != 0;
  const bool clipY = (index & 0x04) != 0;
  if (clipX || clipY)
    events.push_back(std::string("clip ") + (clipX ? "10" : "0") + " " + (clipY ? "20" : "0") + " " +
                     (clipX ? "100" : "800") + " " + (clipY ? "50" : "600"));
  if (index & 0x08) events.push_back("square at 10.5,20.25 scale 100,50 opacity 0.4 colour 0.25,0.5,0.75,1");
  // Both background layers draw in list order. The first is stateful and gets its state in the
  // stateful family alone; the second gets null in either family.
  if (index & 0x10) {
    events.push_back(std::string("bg ") + (stateful ? "bg1" : "null") + " changed" + at + " size 100x50");
    events.push_back("plain null changed" + at + " size 100x50");
  }
  // Children come between background and foreground, lowest z-index first, equal ones in sibling
  // order: A and D have 0, C has 1, B has 2, hence ADCB.
  for (char child : std::string(zOrdered ? "ADCB" : "ABCD"))
    events.push_back(std::string("child ") + child + " unchanged" + at);
  if (index & 0x20) events.push_back(std::string("fg ") + (stateful ? "fg1" : "null") + " changed" + at + " size 100x50");
  if (clipX || clipY) events.push_back("clip 0 0 800 600");
  return events;
}

// Runs the 128 entries once with equal z-indices and once with mixed ones, so a specialised member
// that skips, adds or reorders a step differs from the reference for its index.
TEST_F(DrawObjectTest, EveryMemberDrawsWhatTheRunTimeReferenceDraws) {
  RecordingLayer& back = MakeLayer("bg", true);
  RecordingLayer& plain = MakeLayer("plain", false);
  RecordingLayer& front = MakeLayer("fg", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&back, &plain}, {&front}, 0.8f);
  for (bool zOrdered : {false, true}) {
    Reference<GLX::Object> object = MakeObject("O");
    object->SetPosition({10.5f, 20.25f});
    object->SetSize({100, 50});
    const signed char zIndices[] = {0, 2, 1, 0};
    for (unsigned int i = 0; i < 4; ++i)
      AddChild(*object, std::string(1, static_cast<char>('A' + i)), zOrdered ? zIndices[i] : 0);
    for (unsigned int index = 0; index < 128; ++index) {
      // The counters restart for each renderer, so that its states are named bg1 and fg1 as the
      // reference expects, whatever the index.
      back.created = front.created = 0;
      Reference<Core::Renderer> renderer = MakeDrawable(*style, *object, index);
      Core::Matrix matrix = MakeMatrix();
      matrix.opacity = 0.5f;
      const Core::Matrix entry = matrix;
      gEvents.clear();
      renderer->OnDraw(matrix, *object, true);
      EXPECT_EQ(gEvents, ReferenceDrawing(index, zOrdered)) << "entry " << index << (zOrdered ? " in z order" : "");
      EXPECT_TRUE(SameMatrix(matrix, entry)) << "entry " << index;
    }
  }
}

void MarkChanged(Core::Object& node) {
  // The refresh pass's mark: a realign and a visit set it.
  node.Realign();
  Core::Object::Internal::Visit(node);
}

// OnDraw is told false for the object itself, yet A is drawn as changed: a child's flag comes from
// its own mark, not from the argument. Drawing uses the mark up, so a second draw without a new
// one would pass unchanged.
TEST_F(DrawObjectTest, ChildrenGetTheirOwnMarksWhichDrawingClears) {
  Reference<Detail::CStyleImpl> style = MakeStyle({}, {});
  for (unsigned int family : kFamilies) {
    Reference<GLX::Object> object = MakeObject("O");
    GLX::Object& a = AddChild(*object, "A");
    AddChild(*object, "B");
    Reference<Core::Renderer> renderer = MakeDrawable(*style, *object, family | 0x01);
    MarkChanged(a);
    Core::Matrix matrix = MakeMatrix();
    gEvents.clear();
    renderer->OnDraw(matrix, *object, false);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"child A changed at 0,0 scale 1,1 opacity 1",
                                                 "child B unchanged at 0,0 scale 1,1 opacity 1"}))
        << family;
    EXPECT_EQ(a.GetDisplayFlags() & Core::Object::kDisplayChanged, 0) << family;
  }
}

TEST_F(DrawObjectTest, WithoutVisibleNothingIsTouchedAndTheChildrenKeepTheirMarks) {
  RecordingLayer& back = MakeLayer("bg", true);
  Reference<Detail::CStyleImpl> style = MakeStyle({&back}, {&back}, 0);
  // Stepping by 2 keeps bit 0x01 clear and goes through the other six bits in every combination.
  // The child's mark has to survive, or the change would be lost by the time the object is shown
  // again.
  for (unsigned int index = 0; index < 128; index += 2) {
    Reference<GLX::Object> object = MakeObject("O");
    GLX::Object& child = AddChild(*object, "A", 1);
    Reference<Core::Renderer> renderer = MakeDrawable(*style, *object, index);
    MarkChanged(child);
    Core::Matrix matrix = MakeMatrix();
    const Core::Matrix entry = matrix;
    gEvents.clear();
    renderer->OnDraw(matrix, *object, true);
    EXPECT_TRUE(gEvents.empty()) << index;
    EXPECT_TRUE(SameMatrix(matrix, entry)) << index;
    EXPECT_NE(child.GetDisplayFlags() & Core::Object::kDisplayChanged, 0) << index;
  }
}

/// Where a drawing is made to throw.
enum class Throw { kFirstClip, kSquare, kBackground, kChild, kForeground, kLastClip };

// One step that throws and the clip events recorded by then; a clip call that throws is itself not
// among them.
struct ThrowCase {
  const char* what;
  Throw where;
  /// The clips the canvas still sees.
  std::vector<std::string> clips;
};

// Index bits 0x3F switch on every step, so each place to throw is reached. Once the first clip has
// gone through, it must be set back even when a later step throws; if the first clip itself fails,
// there is nothing to set back.
TEST_F(DrawObjectTest, AThrowAtAnyStepHandsTheMatrixBackAsItCame) {
  const ThrowCase cases[] = {
      {"the first clip", Throw::kFirstClip, {}},
      {"the square", Throw::kSquare, {"clip 10 20 100 50", "clip 0 0 800 600"}},
      {"a background layer", Throw::kBackground, {"clip 10 20 100 50", "clip 0 0 800 600"}},
      {"a child", Throw::kChild, {"clip 10 20 100 50", "clip 0 0 800 600"}},
      {"a foreground layer", Throw::kForeground, {"clip 10 20 100 50", "clip 0 0 800 600"}},
      {"the clip set back", Throw::kLastClip, {"clip 10 20 100 50"}},
  };
  for (const ThrowCase& test : cases) {
    for (unsigned int family : kFamilies) {
      RecordingLayer& back = MakeLayer("bg", true);
      RecordingLayer& front = MakeLayer("fg", true);
      Reference<Detail::CStyleImpl> style = MakeStyle({&back}, {&front}, 0.5f);
      Reference<GLX::Object> object = MakeObject("O");
      object->SetPosition({10.5f, 20.25f});
      object->SetSize({100, 50});
      AddChild(*object, "A");
      Reference<Core::Renderer> renderer = MakeDrawable(*style, *object, family | 0x3F);
      // The count restarts after the setup, so that call 1 is the narrowing clip and call 2 the
      // one that sets it back; 0 makes neither throw.
      canvas->clips = 0;
      canvas->throwAt = test.where == Throw::kFirstClip ? 1 : test.where == Throw::kLastClip ? 2 : 0;
      square.throws = test.where == Throw::kSquare;
      back.throwOnDraw = test.where == Throw::kBackground;
      childRenderer->throws = test.where == Throw::kChild;
      front.throwOnDraw = test.where == Throw::kForeground;
      Core::Matrix matrix = MakeMatrix();
      matrix.scale = {1, 1};
      matrix.opacity = 0.75f;
      const Core::Matrix entry = matrix;
      gEvents.clear();
      EXPECT_THROW(renderer->OnDraw(matrix, *object, true), Thrown) << test.what;
      EXPECT_TRUE(SameMatrix(matrix, entry)) << test.what << " " << family;
      // Steps before the throw leave their own events, which differ from case to case, so the
      // clips are picked out.
      std::vector<std::string> clips;
      for (const std::string& event : gEvents)
        if (event.rfind("clip", 0) == 0) clips.push_back(event);
      EXPECT_EQ(clips, test.clips) << test.what << " " << family;
      // The canvas, the square and the child renderer belong to the fixture and serve the next
      // pass too. The checks above are EXPECT ones, which carry on after a failure, so this reset
      // is reached.
      canvas->throwAt = 0;
      square.throws = childRenderer->throws = false;
    }
  }
}

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so these inputs
// need defined results: 3e9 lies above the 32-bit maximum of 2147483647 and stops there. Negative
// values go toward zero, -29.9999 to -29, where rounding down would give -30.
TEST(TruncateEdge, TruncatesTowardZeroAndSaturates) {
  const struct {
    float edge;
    std::int32_t expected;
  } cases[] = {
      {10.00005f, 10},
      {-0.4999f, 0},
      {-29.9999f, -29},
      {std::nanf(""), 0},
      {3e9f, std::numeric_limits<std::int32_t>::max()},
      {-3e9f, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& test : cases) EXPECT_EQ(Detail::TruncateEdge(test.edge), test.expected) << test.edge;
}

}  // namespace
}  // namespace Vantor::GLX::Testing
