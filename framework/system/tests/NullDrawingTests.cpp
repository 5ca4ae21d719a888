/*
 * Tests drawing where no real graphics backend is present, then how a renderer gets chosen, then
 * the pool that hands out object names. The shared null renderer, canvas and graphic must take
 * calls and answer with each other. Renderer::Create must set the retina and full-screen switches
 * from its options and the screens, and answer with the installed maker's renderer or the null
 * one. Screen lists, the maker and the pool's routines are replaced by functions that supply fixed
 * data or record their calls. Switches, maker and records are globals, so the fixtures put the
 * first two back and the records are cleared before use.
 */
#include "framework/system/OpenGLObjects.h"
#include "framework/system/Renderer.h"
#include "framework/system/Services.h"
#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::System {
namespace {

// The tests compare addresses with these shared instances, so an equal but separate object would
// not pass.
Renderer& NullRenderer() { return *Detail::NullInstance<Renderer>::instance; }
Canvas& NullCanvas() { return *Detail::NullInstance<Canvas>::instance; }
Graphic& NullGraphic() { return *Detail::NullInstance<Graphic>::instance; }

TEST(NullDrawing, RendererMakesOnlyTheNullCanvasAndGraphicAndDrawsNothing) {
  Renderer& renderer = NullRenderer();
  EXPECT_EQ(renderer.GetType(), Key32(0u));
  EXPECT_EQ(renderer.GetConfiguration().GetSize(), 0u);
  EXPECT_FALSE(renderer.Status());
  renderer.BeginAccess();
  int view = 0;
  EXPECT_EQ(&renderer.CreateCanvas(&view), &NullCanvas());
  EXPECT_EQ(&renderer.CreateBitmap(true, false), &NullCanvas());
  const unsigned char pixels[12] = {};
  EXPECT_EQ(&renderer.CreateBitmap(BitmapInfo{2, 1, 2, 1}, pixels, sizeof pixels, true), &NullCanvas());
  const Point<float> points[2] = {{0, 0}, {1, 1}};
  EXPECT_EQ(&renderer.CreatePrimitives(kPrimitiveLines, {points, 2}, 1, 1.5f), &NullGraphic());
  const ColouredPoint coloured[1] = {ColouredPoint(Point<float>{1, 2}, Colour{1, 0, 0, 1})};
  EXPECT_EQ(&renderer.CreatePrimitives(kPrimitiveTriangles, {coloured, 1}, 0, 1), &NullGraphic());
  renderer.Clear(Colour{1, 1, 1, 1});
  renderer.EnableBlend(true);
  renderer.SetClip(Rect<int>{0, 0, 10, 10});
  renderer.SetMask(NullGraphic(), Transform{}, true);
  renderer.ClearMask();
  EXPECT_EQ(renderer.GetCurrent(), nullptr);
  NullGraphic().Render(Transform{}, Colour{});
  renderer.EndAccess();
}

// SetSize reports success although the size stays (0, 0), so a caller that goes by its answer
// carries on with a canvas that holds nothing.
TEST(NullDrawing, CanvasTakesAnySizeButStaysEmpty) {
  Canvas& canvas = NullCanvas();
  EXPECT_TRUE(canvas.SetSize(Size<int>{640, 480}, 2));
  EXPECT_EQ(canvas.GetSize(), (Size<int>{0, 0})) << "it keeps nothing";
  EXPECT_EQ(canvas.GetPixelDensity(), 1);
  // One pixel per drawing unit, as its density of 1 says (it used to answer (0, 0), a pixel of no size).
  EXPECT_EQ(canvas.GetPixelSize(), (Size<float>{1, 1}));
  const unsigned char bytes[4] = {1, 2, 3, 4};
  canvas.Write(BitmapInfo{1, 1, 2, 1}, {bytes, 4});
  canvas.SetCurrent();
  canvas.SetClip(0, 0, 5, 5);
  const Rect<float> regions[1] = {{0, 0, 1, 1}};
  EXPECT_EQ(&canvas.CreateTextures(regions, regions, 1), &NullGraphic());
  canvas.Flush();
  canvas.Resume();
  canvas.End();
  canvas.SetTransform({0, 0}, {1, 1}, 1);
  // The export is a valid but empty picture: no width, no height and no bytes, yet with a format
  // of 2 and a density of 1, so a reader never meets a density of zero.
  const ExportedBitmap picture = canvas.ExportBitmap();
  const BitmapInfo& info = picture.Get<0>();
  EXPECT_EQ(info.width, 0);
  EXPECT_EQ(info.height, 0);
  EXPECT_EQ(info.format, 2);
  EXPECT_EQ(info.density, 1);
  EXPECT_TRUE(picture.Get<1>().Empty());
  EXPECT_STREQ(canvas.GetClass().GetName(), "System::Canvas");
  EXPECT_STREQ(NullGraphic().GetClass().GetName(), "System::Graphic");
}

TEST(NullDrawing, ReferencesNeverDestroyTheNullObjects) {
  for (Object* object : std::vector<Object*>{&NullRenderer(), &NullCanvas(), &NullGraphic()}) {
    EXPECT_FALSE(object->IsOnHeap());
    for (int i = 0; i < 3; ++i) {
      // Made and dropped in the same round, so an object that ended with its last reference would
      // be gone after the first round and used again in the second.
      Reference<Object> held(object);
    }
  }
  Reference<Canvas> empty;
  EXPECT_EQ(empty.Get(), &NullCanvas()) << "an empty reference is the null canvas";
  EXPECT_EQ(&Cast<Canvas>(Detail::gNullObject), &NullCanvas()) << "a failed cast gives the null canvas";
  EXPECT_EQ(&Cast<Graphic>(Detail::gNullObject), &NullGraphic());
  EXPECT_TRUE(NullCanvas().SetSize(Size<int>{1, 1}, 1)) << "still answering";
}

// Renderer creation and its switches.

void StandardScreen(void*, Array<Screen>& screens) { screens.Append(Screen{0, 0, 1280, 800, 1}); }
// Two screens of density 2 side by side: the second begins at x = 1440, where the first ends.
void DenseScreens(void*, Array<Screen>& screens) {
  screens.Append(Screen{0, 0, 1440, 900, 2});
  screens.Append(Screen{1440, 0, 1280, 800, 2});
}

class RendererCreateTest : public Linux::AppTest {
 protected:
  // The switches outlive a test, so they are set to fixed values here, before the app of the base
  // fixture goes.
  void TearDown() override {
    g_enableretina = false;
    g_truefullscreen = true;
    Linux::AppTest::TearDown();
  }
};

// Without a maker each row gets the null renderer, yet the switches must still be set. Retina
// needs both the option and a dense screen: with no options at all, DenseScreens turns it on and
// StandardScreen leaves it off.
TEST_F(RendererCreateTest, SwitchesFollowTheOptionsAndTheScreens) {
  using Configuration = Renderer::Configuration;
  struct Case {
    const char* name;
    Linux::App::ScreenSource screens;
    std::vector<std::pair<Key32, unsigned int>> options;
    bool retina;
    bool fullscreen;
  };
  const Case cases[] = {
      {"absent options are on", DenseScreens, {}, true, true},
      {"standard screens", StandardScreen, {}, false, true},
      {"retina off", DenseScreens, {{kRetinaOption, 0}}, false, true},
      {"any non-zero is on", DenseScreens, {{kRetinaOption, 7}, {kTrueFullscreenOption, 0}}, true, false},
      // No renderer wanted: the density switch is set, full screen left alone.
      {"no renderer", DenseScreens, {{kNoRendererOption, 1}, {kTrueFullscreenOption, 1}}, true, false},
      {"no renderer off", DenseScreens, {{kNoRendererOption, 0}, {kTrueFullscreenOption, 1}}, true, true},
  };
  for (const Case& c : cases) {
    mApp->SetScreenSource(c.screens, nullptr);
    Configuration configuration;
    for (const auto& [key, value] : c.options) configuration.Insert(key, value);
    // Retina starts as the opposite of what the row expects, so Create has to write it. Full
    // screen starts off, which lets the row "no renderer" show that it was left alone: its option
    // asks for 1 and the switch still reads false.
    g_enableretina = !c.retina;
    g_truefullscreen = false;
    EXPECT_EQ(&Renderer::Create(configuration), &NullRenderer()) << c.name;
    EXPECT_EQ(g_enableretina, c.retina) << c.name;
    EXPECT_EQ(g_truefullscreen, c.fullscreen) << c.name;
  }
}

// The screens have a density of 2 from the start, but the factor follows the retina option handed
// to Create. The same second screen is then read in both units: x = 1440 and 1280 by 800 in points
// become x = 2880 and 2560 by 1600 in pixels.
TEST_F(RendererCreateTest, DensityFactorIsOneUntilARendererAsksForHighDensity) {
  mApp->SetScreenSource(DenseScreens, nullptr);
  EXPECT_EQ(GetMaxDpiFactor(), 1u);
  Renderer::Configuration configuration;
  configuration.Insert(kRetinaOption, 1u);
  Renderer::Create(configuration);
  EXPECT_EQ(GetMaxDpiFactor(), 2u);
  EXPECT_EQ(GetScreen(1), (Rect<int>{1440, 0, 1280, 800})) << "in points once high density is on";
  // Retrieve gives access to the stored value, so this overwrites the option already inserted and
  // the next Create sees retina off.
  configuration.Retrieve(kRetinaOption) = 0;
  Renderer::Create(configuration);
  EXPECT_EQ(GetMaxDpiFactor(), 1u);
  EXPECT_EQ(GetScreen(1), (Rect<int>{2880, 0, 2560, 1600})) << "in pixels without it";
}

// What Create handed the maker last, and the renderer it answered with.
struct MakerCall {
  bool retina, shaders, antialiasing, renderToTexture;
  // Lets a whole list of calls be compared at once, which checks all four switches and the number
  // of calls together.
  bool operator==(const MakerCall&) const = default;
};
std::vector<MakerCall> gMakerCalls;
// The least a renderer can be: it draws nothing and answers with the null objects. The tests only
// need its address, to tell it from the null renderer.
class MadeRenderer final : public Renderer {
 public:
  Key32 GetType() const override { return Key32("Made"); }
  Configuration GetConfiguration() const override { return Configuration(); }
  bool Status() const override { return true; }
  void BeginAccess() override {}
  void EndAccess() override {}
  Canvas& CreateCanvas(void*) override { return NullCanvas(); }
  Canvas& CreateBitmap(bool, bool) override { return NullCanvas(); }
  Graphic& CreatePrimitives(Primitive, const ArrayViewOfType<const Point<float>>&, unsigned char, float) override {
    return NullGraphic();
  }
  Graphic& CreatePrimitives(Primitive, const ArrayViewOfType<const ColouredPoint>&, unsigned char, float) override {
    return NullGraphic();
  }
  void Clear(const Colour&) override {}
  void EnableBlend(bool) override {}
  void SetMask(const Graphic&, const Transform&, bool) override {}
  void ClearMask() override {}
  Canvas* GetCurrent() override { return nullptr; }
  Canvas& CreateBitmap(const BitmapInfo&, const unsigned char*, unsigned int, bool) override { return NullCanvas(); }
};
// Create answers with a reference to this object, so it has to outlive the call; as a global it
// does.
MadeRenderer gMade;
// The parameters stand in the same order as the fields of MakerCall, which the braces below fill
// by position. Four values of one type would swap unnoticed if the two orders drifted apart.
Renderer& RecordMaker(bool retina, bool shaders, bool antialiasing, bool renderToTexture) {
  gMakerCalls.push_back({retina, shaders, antialiasing, renderToTexture});
  return gMade;
}

class RendererMakerTest : public RendererCreateTest {
 protected:
  void SetUp() override {
    RendererCreateTest::SetUp();
    // Read before the next line replaces it, since TearDown needs the earlier maker.
    mSaved = Renderer::GetMaker();
    Renderer::SetMaker(&RecordMaker);
    gMakerCalls.clear();
  }
  // The earlier maker must come back even after a test that set none: the tests of
  // RendererCreateTest expect the null renderer, which a maker left behind would replace.
  void TearDown() override {
    Renderer::SetMaker(mSaved);
    RendererCreateTest::TearDown();
  }
  Renderer::Maker mSaved = nullptr;
};

// Anti-aliasing and rendering to a texture are on when their options are absent, shaders are off,
// and retina depends on the screens as well. The maker gets plain switches, not the option values:
// a shaders option of 3 arrives as true.
TEST_F(RendererMakerTest, TheMakerGetsEachOptionOrItsDefault) {
  struct Case {
    const char* name;
    Linux::App::ScreenSource screens;
    std::vector<std::pair<Key32, unsigned int>> options;
    MakerCall call;
  };
  const Case cases[] = {
      {"defaults", StandardScreen, {}, {false, false, true, true}},
      {"dense screens", DenseScreens, {}, {true, false, true, true}},
      {"retina off", DenseScreens, {{kRetinaOption, 0}}, {false, false, true, true}},
      {"shaders on", StandardScreen, {{kShadersOption, 3}}, {false, true, true, true}},
      {"no anti-aliasing", StandardScreen, {{kAntiAliasingOption, 0}}, {false, false, false, true}},
      {"no texture rendering", StandardScreen, {{kRenderToTextureOption, 0}}, {false, false, true, false}},
      {"no renderer off", StandardScreen, {{kNoRendererOption, 0}}, {false, false, true, true}},
  };
  for (const Case& c : cases) {
    mApp->SetScreenSource(c.screens, nullptr);
    Renderer::Configuration configuration;
    for (const auto& [key, value] : c.options) configuration.Insert(key, value);
    gMakerCalls.clear();
    EXPECT_EQ(&Renderer::Create(configuration), &gMade) << c.name;
    // The expected list holds one record, so a maker called twice or not at all fails too.
    EXPECT_EQ(gMakerCalls, std::vector<MakerCall>{c.call}) << c.name;
  }
}

// Two separate ways to the null renderer: the option rules the maker out although one is
// installed, and without a maker even an empty configuration, which wants a renderer, gets the
// null one.
TEST_F(RendererMakerTest, NoRendererWantedOrNoMakerGivesTheNullRenderer) {
  Renderer::Configuration none;
  none.Insert(kNoRendererOption, 1u);
  EXPECT_EQ(&Renderer::Create(none), &NullRenderer());
  EXPECT_TRUE(gMakerCalls.empty()) << "the maker is not asked";
  Renderer::SetMaker(nullptr);
  EXPECT_EQ(&Renderer::Create(Renderer::Configuration()), &NullRenderer());
}

// The renderer's name pools.

std::vector<std::vector<unsigned int>> gDeleted;

// Copies the names, because the pointer need only be good during the call, while the tests look at
// the record after the pool has ended.
void RecordDelete(int count, const unsigned int* names) { gDeleted.emplace_back(names, names + count); }

// The slots start at 7 so that an untouched one can be told from one that was written: a count of
// 3 changes the first to 1 and leaves the other two.
TEST(OpenGLObjects, PlaceholderMakesTheNameOneInTheFirstSlotOnly) {
  unsigned int names[3] = {7, 7, 7};
  Common::OpenGLObjects::Generate(3, names);
  EXPECT_EQ(names[0], 1u);
  EXPECT_EQ(names[1], 7u);
  EXPECT_EQ(names[2], 7u);
  unsigned int untouched = 7;
  Common::OpenGLObjects::Generate(0, &untouched);
  EXPECT_EQ(untouched, 7u) << "a count of 0 has no first slot";
}

TEST(OpenGLObjects, DestroyingAPoolDeletesItsFreeNamesInOneCall) {
  gDeleted.clear();
  {
    Common::OpenGLObjects pool;
    EXPECT_EQ(pool.generateNames, &Common::OpenGLObjects::Generate);
    EXPECT_EQ(pool.deleteNames, &Common::OpenGLObjects::Delete);
    pool.freeNames.Append(4u);
    // Set between the two names to show that the routine is looked up when the pool ends, not when
    // a name is added: 4 and 9 both reach it.
    pool.deleteNames = RecordDelete;
    pool.freeNames.Append(9u);
    pool.otherNames.Append(5u);
  }
  // One call carries both free names in the order they were added; the 5 in otherNames must not
  // appear in it.
  ASSERT_EQ(gDeleted.size(), 1u);
  EXPECT_EQ(gDeleted[0], (std::vector<unsigned int>{4, 9})) << "the second list is freed, not deleted";
  {
    // Still on the placeholders: the do-nothing routine is what gets called.
    Common::OpenGLObjects pool;
    pool.freeNames.Append(3u);
  }
  // Still the one record of the first pool, as the second never had its routine replaced.
  EXPECT_EQ(gDeleted.size(), 1u);
}

std::vector<int> gGeneratedCounts;

// Fills the first slot only, which is enough because Take asks for one name at a time. The names
// tell the calls apart: the first gives 101, the second 102.
void CountingGenerate(int count, unsigned int* names) {
  gGeneratedCounts.push_back(count);
  names[0] = 100 + static_cast<unsigned int>(gGeneratedCounts.size());
}

// Take makes 101 and 102 while the pool is empty. Given back in that order, they come out as 102
// and then 101, and the count of made names stays at two.
TEST(OpenGLObjects, TakeAnswersTheNameGivenBackLastAndMakesOneOnlyWhenNoneIsFree) {
  gGeneratedCounts.clear();
  Common::OpenGLObjects pool;
  pool.generateNames = CountingGenerate;
  const unsigned int first = pool.Take();
  const unsigned int second = pool.Take();
  EXPECT_EQ(gGeneratedCounts, (std::vector<int>{1, 1})) << "one new name per Take of an empty pool";
  EXPECT_NE(first, second);
  pool.Give(first);
  pool.Give(second);
  EXPECT_EQ(pool.Take(), second) << "a stack: the last name given back comes first";
  EXPECT_EQ(pool.Take(), first);
  EXPECT_TRUE(pool.freeNames.Empty());
  EXPECT_EQ(gGeneratedCounts.size(), 2u) << "reused names are not made again";
}

}  // namespace
}  // namespace Vantor::System
