/*
 * Checks the renderer that draws an object into an off-screen bitmap and then composites that
 * bitmap onto the caller's canvas. Styles are built by hand with the texture bit set, installed on
 * an object, and driven through an align pass and a draw; the canvases, layers and children write
 * what they are asked into gEvents. The tests cover the bitmap's size and density, when the
 * picture is redrawn or kept, how pad, scale and opacity enter the composite, and the fallback to
 * direct drawing. Since the align pass settles the size that the next draw uses, a resized object
 * has to be aligned before it is drawn.
 */
#include "framework/gui/style/CachedRenderer.h"

#include "framework/gui/library/Library.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/style/tests/CacheRecorder.h"
#include "framework/gui/style/tests/RendererRecorder.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CachedRenderer;
using Detail::CStyle;
using Events = std::vector<std::string>;

/// A GUI library drawing through the cache recorder, so that styles get
/// cached renderers; the caller's canvas is the recording bitmap "window".
class CachedRendererTest : public RendererTest {
 protected:
  void SetUp() override {
    Core::Desktop::Aquire(*mPool, recorder);
    RendererTest::SetUp();
    // Whatever the base set-up made or wrote is forgotten, so the first cache of a test is named
    // b1.
    recorder.bitmaps = 0;
    gEvents.clear();
  }

  /// A style of the recording layers drawn through a cache, opacity 0.5.
  Reference<Detail::CStyleImpl> MakeCachedStyle(std::initializer_list<RecordingLayer*> background,
                                                std::initializer_list<RecordingLayer*> foreground) {
    Reference<Detail::CStyleImpl> style = MakeStyle(background, foreground, 0.5f);
    // Set by hand, as an edited block is not compiled again; this bit makes CreateRenderer choose
    // the cached family.
    style->Edit().rendererFlags |= CStyle::kRendererTexture;
    return style;
  }
  /// O at (10, 5), size width by 20, with its renderer from style installed.
  Reference<GLX::Object> MakeCachedObject(const CStyle& style, float width = 100) {
    Reference<GLX::Object> object = MakeObject("O");
    object->SetRect({10, 5, width, 20});
    Install(style, *object);
    return object;
  }
  static CachedRenderer& Install(const CStyle& style, GLX::Object& object) {
    Core::Renderer& renderer = style.CreateRenderer(object);
    // The object must hold the new renderer before Align or Draw is called, since both go through
    // object.GetRenderer().
    object.SetRenderer(renderer, 0);
    EXPECT_TRUE(renderer.IsA<CachedRenderer>());
    return static_cast<CachedRenderer&>(renderer);
  }
  static void Align(GLX::Object& object) {
    Detail::LayoutData layout;
    object.GetRenderer().OnAlign(object, layout);
  }
  /// One draw of object as its parent would, with the redraw flag given.
  Events Draw(GLX::Object& object, bool redraw) {
    gEvents.clear();
    // The fixture's matrix is passed itself, not a copy, so a test can set it beforehand and check
    // afterwards that it was put back.
    object.GetRenderer().OnDraw(matrix, object, redraw);
    return gEvents;
  }
  /// The frame after a realign: the align pass, then a draw with the redraw flag.
  Events Frame(GLX::Object& object) {
    Align(object);
    // Draw clears the list first, so the align pass leaves no events in the result. The bitmap's
    // creation and sizing do appear in it, which shows that they happen during the draw.
    return Draw(object, true);
  }
  /// The events that start with one of starts, in order.
  static Events Matching(const Events& events, std::initializer_list<std::string> starts) {
    Events found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found), [&](const std::string& event) {
      // A prefix test. Starts such as "b1 " keep their trailing space, so that they match that
      // bitmap's own events and not "b10" or the like.
      return std::any_of(starts.begin(), starts.end(), [&](const std::string& start) { return event.rfind(start, 0) == 0; });
    });
    return found;
  }
  static Events Matching(const Events& events, const std::string& start) { return Matching(events, {start}); }

  CacheRecorder recorder;
  Reference<RecordingBitmap> window{new (Heap{}) RecordingBitmap("window", {800, 600})};
  // The initialiser reads window, so window has to be declared above it. The clip holds edges, not
  // a width and height: left 5 and right 800 reach the canvas as a width of 795.
  Core::Matrix matrix = [this] {
    Core::Matrix made;
    made.canvas = window.Get();
    made.clip[2] = 800;
    made.clip[3] = 600;
    return made;
  }();
};

TEST_F(CachedRendererTest, TheFirstFrameMakesSizesFillsAndCompositesTheCache) {
  RecordingLayer& back = MakeLayer("bg", true);
  RecordingLayer& front = MakeLayer("fg", false);
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({&back}, {&front});
  // The pad runs left, top, right, bottom. The bitmap grows to 100 + 2 + 4 = 106 by 20 + 3 + 5 =
  // 28, the content moves to 2,3 inside it, and the composite starts at 10 - 2 = 8 and 5 - 3 = 2
  // so that the object itself stays in place. Content is drawn at opacity 1; the style's 0.5 is
  // applied once, in the composite, to all four channels because the picture is premultiplied.
  style->Edit().renderPad = {2, 3, 4, 5};
  Reference<GLX::Object> object = MakeCachedObject(*style);
  AddChild(*object, "A");
  const CachedRenderer& renderer = static_cast<const CachedRenderer&>(object->GetRenderer());
  EXPECT_EQ(renderer.GetKind(), Key32(0x20767351u));
  EXPECT_EQ(renderer.GetVariant(), 3u);
  EXPECT_EQ(Frame(*object),
            (Events{"bitmap b1 alpha 1 mipmap 1", "b1 size 106 28 density 1", "b1 textures 0 0 106 28 onto 0 0 1 1 count 1",
                    "b1 current", "b1 clip 0 0 106 28", "clear 0,0,0,0",
                    "square at 2,3 scale 100,20 opacity 1 colour 0.25,0.5,0.75,1",
                    "bg bg1 changed at 2,3 scale 1,1 opacity 1 size 100x20", "child A unchanged at 2,3 scale 1,1 opacity 1",
                    "fg null changed at 2,3 scale 1,1 opacity 1 size 100x20", "b1 flush", "window current",
                    "window clip 0 0 800 600", "window clip 0 0 800 600", "blending premultiplied",
                    "render b1 at 8,2 scale 106,28 opacity 1 colour 0.5,0.5,0.5,0.5", "blending straight"}));
}

TEST_F(CachedRendererTest, TheSizeIsBiasedTruncatedAndTheSourceKeepsTheFraction) {
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({}, {});
  // Plain truncation would make the bitmap 100 wide and cut the last column. The small bias lifts
  // the width to 101, while the texture's source rectangle still uses the exact width.
  Reference<GLX::Object> object = MakeCachedObject(*style, 100.99995f);
  const Events events = Frame(*object);
  EXPECT_EQ(Matching(events, "b1 size"), (Events{"b1 size 101 20 density 1"}));
  EXPECT_EQ(Matching(events, "b1 textures"), (Events{"b1 textures 0 0 100.999947 20 onto 0 0 1 1 count 1"}));
}

TEST_F(CachedRendererTest, TheDensityIsTheModesTimesThePowerOfTwoOfTheScaleCappedAtEight) {
  const struct {
    float scale;
    CStyle::Render mode;
    // For scale 1.5 in mode x2 the scale rounds up to 2, and 2 * 2 = 4. Scale 3 in mode x4 gives 4
    // * 4 = 16, capped at 8. A scale of 0.5 does not go below 1, and 1e30 must reach the cap
    // without overflowing.
    int density;
  } cases[] = {{1.5f, CStyle::kRenderX2, 4},  {3, CStyle::kRenderX4, 8},   {1, CStyle::kRenderFalse, 1},
               {1, CStyle::kRenderX16, 8},    {0.5f, CStyle::kRenderX1, 1}, {1e30f, CStyle::kRenderX1, 8},
               {2, CStyle::kRenderX1, 2}};
  for (const auto& test : cases) {
    // Each case makes a new object and so a new bitmap; restarting the count keeps its name b1 for
    // the filter below.
    recorder.bitmaps = 0;
    Reference<Detail::CStyleImpl> style = MakeCachedStyle({}, {});
    style->Edit().scale = test.scale;
    style->Edit().render = test.mode;
    Reference<GLX::Object> object = MakeCachedObject(*style);
    const CachedRenderer& renderer = static_cast<const CachedRenderer&>(object->GetRenderer());
    EXPECT_EQ(renderer.GetDensity(), test.density) << test.scale << " in mode " << int(test.mode);
    const Events sized = Matching(Frame(*object), {"bitmap", "b1 "});
    ASSERT_GE(sized.size(), 2u);
    // Entry 0 is the bitmap's creation and entry 1 its sizing, whose text ends with the density.
    EXPECT_EQ(sized[1].substr(sized[1].find("density")), "density " + std::to_string(test.density));
  }
}

// The cache used to be cleared to the colour found behind the object, which
// then showed as a box wherever the object drew nothing or was translucent.
TEST_F(CachedRendererTest, ACacheStartsTransparentAndTakesOnlyTheObjectsOwnColour) {
  Reference<Detail::CStyleImpl> parentStyle = MakeStyle({}, {});
  // An opaque green behind the object: if the parent's colour reached the cache, it would show in
  // the clear or square events.
  parentStyle->Edit().colour = {0, 1, 0, 1};
  const struct {
    bool colour;
    Events drawn;
  } cases[] = {
      {true, {"clear 0,0,0,0", "square at 0,0 scale 10,10 opacity 1 colour 0.25,0.5,0.75,1"}},
      {false, {"clear 0,0,0,0"}},
  };
  for (const auto& test : cases) {
    recorder.bitmaps = 0;
    Reference<Detail::CStyleImpl> style = MakeCachedStyle({}, {});
    if (!test.colour) {
      // The field and the renderer bit are cleared together, just as compiling a colour sets them
      // together.
      style->Edit().hasColour = 0;
      style->Edit().rendererFlags &= static_cast<unsigned char>(~CStyle::kRendererColour);
    }
    Reference<GLX::Object> parent = MakeObject("P");
    parent->SetRenderer(parentStyle->CreateRenderer(*parent), 0);
    GLX::Object& object = *new (Heap{}) FixedRendererObject();
    object.SetParent(*parent);
    object.SetSize({10, 10});
    Install(*style, object);
    const Events events = Frame(object);
    EXPECT_EQ(Matching(events, "bitmap"), (Events{"bitmap b1 alpha 1 mipmap 1"}));
    EXPECT_EQ(Matching(events, {"clear", "square"}), test.drawn) << "colour " << test.colour;
  }
}

TEST_F(CachedRendererTest, ANewColourIsDrawnWithTheNextRedrawIntoTheSameCanvas) {
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({}, {});
  Reference<GLX::Object> object = MakeCachedObject(*style);
  Frame(*object);
  // The renderer stays installed and picks the colour up from the style when it draws. Neither the
  // plain redraw nor the realign at an unchanged size creates or sizes a bitmap again.
  style->Edit().colour = {0, 0, 1, 0.5f};
  EXPECT_EQ(Matching(Draw(*object, true), {"bitmap", "b1 size", "square"}),
            (Events{"square at 0,0 scale 100,20 opacity 1 colour 0,0,1,0.5"}));
  EXPECT_EQ(Matching(Frame(*object), {"bitmap", "b1 size", "square"}),
            (Events{"square at 0,0 scale 100,20 opacity 1 colour 0,0,1,0.5"}));
}

TEST_F(CachedRendererTest, AnIdleFrameIsOneRender) {
  RecordingLayer& back = MakeLayer("bg", false);
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({&back}, {&back});
  Reference<GLX::Object> object = MakeCachedObject(*style);
  AddChild(*object, "A");
  Frame(*object);
  // The caller's transform gives 1 + 2 * 10 = 21 and 2 + 3 * 5 = 17 for the position, 100 * 2 and
  // 20 * 3 for the size, and 0.5 * 0.5 = 0.25 for the weight. No layer or child is drawn, and the
  // window need not be made current again as it was not left.
  matrix.offset = {1, 2};
  matrix.scale = {2, 3};
  matrix.opacity = 0.5f;
  EXPECT_EQ(Draw(*object, false), (Events{"blending premultiplied",
                                         "render b1 at 21,17 scale 200,60 opacity 1 colour 0.25,0.25,0.25,0.25",
                                         "blending straight"}))
      << "the style's opacity times the caller's weighs the picture";
  EXPECT_EQ(matrix.offset.x, 1);
  EXPECT_EQ(matrix.scale.y, 3);
}

TEST_F(CachedRendererTest, TheCompositeScalesThePadByTheCallerOnlyAndStretchesItByTheObject) {
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({}, {});
  style->Edit().renderPad = {2, 3, 4, 5};
  Reference<GLX::Object> object = MakeCachedObject(*style);
  // The position takes the pad at the caller's scale alone: 1 + 2 * 10 - 2 * 2 = 17 and 2 + 3 * 5
  // - 3 * 3 = 8. The size scales the padded bitmap by both: 106 * 2 * 2 = 424 and 28 * 0.5 * 3 =
  // 42.
  object->SetScale({2, 0.5f});
  Frame(*object);
  matrix.offset = {1, 2};
  matrix.scale = {2, 3};
  EXPECT_EQ(Matching(Draw(*object, false), "render"),
            (Events{"render b1 at 17,8 scale 424,42 opacity 1 colour 0.5,0.5,0.5,0.5"}));
}

// The first background layer used to be drawn with blending off, so that a
// translucent one replaced the cleared pixels and was weighed twice when the
// cache was drawn back.
TEST_F(CachedRendererTest, OnlyTheCompositeIsBlendedAsAPremultipliedPicture) {
  RecordingLayer& first = MakeLayer("first", false);
  RecordingLayer& second = MakeLayer("second", false);
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({&first, &second}, {});
  style->Edit().colour.alpha = 0.75f;
  Reference<GLX::Object> object = MakeCachedObject(*style);
  AddChild(*object, "A");
  Events drawn;
  for (const std::string& event : Frame(*object)) {
    const std::string word = event.substr(0, event.find(' '));
    // A "blend" event would reveal blending being switched on or off; none is expected, and the
    // blending mode changes only around the render.
    if (word == "blend" || word == "blending" || word == "render") drawn.push_back(event.substr(0, event.find(" at ")));
    if (word == "first" || word == "second" || word == "child") drawn.push_back(word);
  }
  EXPECT_EQ(drawn, (Events{"first", "second", "child", "blending premultiplied", "render b1", "blending straight"}));
}

TEST_F(CachedRendererTest, ZOrderedChildrenAreDrawnFromTheStandardList) {
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({}, {});
  Reference<GLX::Object> object = MakeCachedObject(*style);
  // The expected order is 0, 5, -1: the negative index comes last, as it does when its low 8 bits
  // are read as 255.
  AddChild(*object, "A", 5);
  AddChild(*object, "B", -1);
  AddChild(*object, "C", 0);
  Events children = Matching(Frame(*object), "child");
  // Skips the six characters of "child " and keeps the one-letter name.
  for (std::string& child : children) child = child.substr(6, 1);
  EXPECT_EQ(children, (Events{"C", "A", "B"}));
  // Drawing leaves the sorted list on the object under the default key.
  EXPECT_NE(Detail::FindZOrder(*object, Key32()), nullptr);
}

TEST_F(CachedRendererTest, ANestedCacheMakesTheOuterBitmapCurrentAgainWithItsClip) {
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({}, {});
  Reference<GLX::Object> outer = MakeCachedObject(*style);
  GLX::Object& inner = *new (Heap{}) FixedRendererObject();
  inner.SetParent(*outer);
  inner.SetRect({4, 6, 30, 10});
  Install(*style, inner);
  // Frame aligns only the outer object, so the inner one is aligned here by hand. Realign and
  // Visit then raise its display-changed flag; the assertion makes sure it is up, or the check at
  // the end would prove nothing.
  Align(inner);
  inner.Realign();
  Core::Object::Internal::Visit(inner);
  ASSERT_TRUE(inner.GetDisplayFlags() & Core::Object::kDisplayChanged);
  // The inner cache is filled in the middle of filling the outer one. Unless b1 became current
  // again with its own clip after b2's flush, the rest of the outer object would be drawn into the
  // wrong canvas.
  const Events bitmaps = Matching(Frame(*outer), {"bitmap", "b1 ", "b2 "});
  EXPECT_EQ(bitmaps, (Events{"bitmap b1 alpha 1 mipmap 1", "b1 size 100 20 density 1",
                             "b1 textures 0 0 100 20 onto 0 0 1 1 count 1", "b1 current", "b1 clip 0 0 100 20",
                             "bitmap b2 alpha 1 mipmap 1", "b2 size 30 10 density 1",
                             "b2 textures 0 0 30 10 onto 0 0 1 1 count 1", "b2 current", "b2 clip 0 0 30 10",
                             "b2 flush", "b1 current", "b1 clip 0 0 100 20", "b1 clip 0 0 100 20", "b1 flush"}));
  EXPECT_FALSE(inner.GetDisplayFlags() & Core::Object::kDisplayChanged) << "drawn, so its flag is cleared";
}

TEST_F(CachedRendererTest, ARebuiltRendererTakesTheCacheOver) {
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({}, {});
  Reference<GLX::Object> object = MakeCachedObject(*style);
  Frame(*object);
  // Only the address is kept, for comparison after the renderer is replaced. The cache has to
  // outlive the renderer that first used it, so that a change of style costs neither a new bitmap
  // nor a resize.
  const Detail::CachedBitmap* cache = &static_cast<const CachedRenderer&>(object->GetRenderer()).GetCache();
  Reference<Detail::CStyleImpl> hover = MakeCachedStyle({}, {});
  CachedRenderer& rebuilt = Install(*hover, *object);
  EXPECT_EQ(&rebuilt.GetCache(), cache);
  const Events events = Frame(*object);
  EXPECT_TRUE(Matching(events, "bitmap").empty());
  EXPECT_TRUE(Matching(events, "b1 size").empty());
  EXPECT_EQ(Matching(events, "render"), (Events{"render b1 at 10,5 scale 100,20 opacity 1 colour 0.5,0.5,0.5,0.5"}));
}

// A resized cache holds no picture: drawn without the redraw flag, it used
// to show what the bitmap held before.
TEST_F(CachedRendererTest, ACacheWithoutAPictureIsDrawnIntoWithoutTheRedrawFlag) {
  RecordingLayer& back = MakeLayer("bg", false);
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({&back}, {});
  Reference<GLX::Object> object = MakeCachedObject(*style);
  Frame(*object);
  EXPECT_TRUE(Matching(Draw(*object, false), "bg").empty()) << "the picture is kept";
  object->SetSize({120, 20});
  // The align pass takes in the new width, which leaves the cache without a picture. The next draw
  // fills it even though redraw is false, and the one after that finds the picture and draws no
  // layer.
  Align(*object);
  EXPECT_EQ(Matching(Draw(*object, false), "bg"), (Events{"bg null changed at 0,0 scale 1,1 opacity 1 size 120x20"}));
  EXPECT_TRUE(Matching(Draw(*object, false), "bg").empty());
}

// Only the low 13 bits of the size used to count: 8192 points gave a cache
// of 0 stretched over the object, and -1 one of 8191.
TEST_F(CachedRendererTest, AnObjectTooLargeToCacheIsDrawnUncachedUntilItFits) {
  RecordingLayer& back = MakeLayer("bg", true);
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({&back}, {});
  // 8191 is the largest size that is cached, so 8192 falls back. The layers then go straight to
  // the window at the object's own position, each weighed by the style's 0.5, and the redraw flag
  // is handed through to them.
  Reference<GLX::Object> object = MakeCachedObject(*style, 8192);
  Events events = Frame(*object);
  EXPECT_TRUE(Matching(events, "b1 size").empty());
  EXPECT_TRUE(Matching(events, "render").empty());
  EXPECT_EQ(Matching(events, "bg"), (Events{"bg bg1 changed at 10,5 scale 1,1 opacity 0.5 size 8192x20"}));
  EXPECT_EQ(Matching(events, "square"), (Events{"square at 10,5 scale 8192,20 opacity 0.5 colour 0.25,0.5,0.75,1"}))
      << "with its colour, as uncached";
  EXPECT_EQ(Matching(Draw(*object, false), "bg"), (Events{"bg bg1 unchanged at 10,5 scale 1,1 opacity 0.5 size 8192x20"}));

  // The same renderer goes back to its cache as soon as the size fits; it does not have to be
  // rebuilt.
  object->SetSize({8191, 20});
  events = Frame(*object);
  EXPECT_EQ(Matching(events, "b1 size"), (Events{"b1 size 8191 20 density 1"}));
  EXPECT_EQ(Matching(events, "render"), (Events{"render b1 at 10,5 scale 8191,20 opacity 1 colour 0.5,0.5,0.5,0.5"}));
}

TEST_F(CachedRendererTest, ANegativeSizeCountsAsNothing) {
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({}, {});
  // Width and height are clamped separately: -5 becomes 0 while the height stays 20.
  Reference<GLX::Object> object = MakeCachedObject(*style, -5);
  const Events events = Frame(*object);
  EXPECT_EQ(Matching(events, "b1 size"), (Events{"b1 size 0 20 density 1"}));
  EXPECT_EQ(Matching(events, "b1 textures"), (Events{"b1 textures 0 0 0 20 onto 0 0 1 1 count 1"}));
}

TEST_F(CachedRendererTest, ABitmapTheCanvasCannotSizeIsDrawnUncached) {
  // Must be set before the first draw, because the recorder copies it into a bitmap when it
  // creates one.
  recorder.refuseSizes = true;
  RecordingLayer& back = MakeLayer("bg", false);
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({&back}, {});
  Reference<GLX::Object> object = MakeCachedObject(*style);
  const Events events = Frame(*object);
  // The refused sizing is the only event of b1: it gets no textures, is not made current and is
  // not rendered.
  EXPECT_EQ(Matching(events, "b1"), (Events{"b1 size 100 20 density 1"}));
  EXPECT_EQ(Matching(events, "bg"), (Events{"bg null changed at 10,5 scale 1,1 opacity 0.5 size 100x20"}));
  EXPECT_EQ(Matching(Frame(*object), "b1"), (Events{"b1 size 100 20 density 1"})) << "asked again at each realign";
}

// A throw used to leave the bitmap current, the caller's canvas not and the
// bitmap's framebuffer borrowed.
TEST_F(CachedRendererTest, AThrowingChildLeavesTheCallersCanvasCurrentWithItsClip) {
  Reference<Detail::CStyleImpl> style = MakeCachedStyle({}, {});
  Reference<GLX::Object> object = MakeCachedObject(*style);
  AddChild(*object, "A");
  childRenderer->throws = true;
  // A left edge other than 0 shows that the caller's own clip is restored, with a width of 800 - 5
  // = 795, and not the full canvas.
  matrix.clip[0] = 5;
  Align(*object);
  gEvents.clear();
  EXPECT_THROW(object->GetRenderer().OnDraw(matrix, *object, true), Thrown);
  ASSERT_GE(gEvents.size(), 4u);
  // The list ends with the clean-up: the bitmap is flushed, then the window is current with its
  // clip. No composite follows, as the exception passes on to the caller.
  EXPECT_EQ(Events(gEvents.end() - 4, gEvents.end()),
            (Events{"b1 flush", "window current", "window clip 5 0 795 600", "window clip 5 0 795 600"}));
  EXPECT_EQ(matrix.clip[0], 5);
  EXPECT_EQ(matrix.clip[2], 800);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
