/*
 * Checks what the vector set reader makes of icon files, good and damaged. A test states its icons
 * as JSON, a Python script turns that into set.vec, and the bytes are opened with the test's own
 * compiler. Filled shapes reach the recording renderer while the set is being opened, so most
 * tests look at its calls straight after opening, without rendering the icon. The last fixture
 * goes through the library instead, with a rule that names a file on disk and the compiler kept in
 * the library's cache.
 */
#include "framework/gui/layers/VectorSet.h"

#include "framework/core/file/FileLocator.h"
#include "framework/gui/layers/tests/AttachedLocator.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/render/tests/BitmapRenderer.h"

#include "framework/gui/render/tests/BitmapTesting.h"
#include "framework/gui/render/tests/GeometryTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::ImageSet;
using Detail::VectorCompiler;

/// Remembers the colour of its last draw.
class ColourProbe final : public System::Graphic {
 public:
  void Render(const System::Transform&, const System::Colour& colour) const override { drawn = colour; }
  // Mutable because Render is const and still has to leave the colour behind for the test to read.
  mutable System::Colour drawn{};
};

// One probe with static lifetime, so the reference CreateProbe hands out stays valid however long
// an icon keeps it.
ColourProbe gProbe;

System::Graphic& CreateProbe(const Detail::VectorProperties&, const Size&) { return gProbe; }

/// Sets written by tests/data/vector_set.py and opened with a fresh compiler,
/// the geometry drawing into the recording renderer.
class VectorSetTest : public CodecTest {
 protected:
  void SetUp() override {
    CodecTest::SetUp();
    Detail::InitGeometry(renderer, 1);
    Detail::CreateWorkspaces();
  }
  void TearDown() override {
    // The recording renderer belongs to the fixture's desktop and dies with it, so the geometry is
    // turned to the null renderer while both still exist.
    Detail::InitGeometry(NullRenderer(), 1);
    Detail::DestroyWorkspaces();
    CodecTest::TearDown();
  }

  // The JSON goes to the shell between single quotes, so it must not contain one itself. A failing
  // script is reported with its JSON, but the test runs on.
  std::string WriteSet(const std::string& json) {
    int status = 0;
    Run(std::string(kPython) + " '" KERF_LAYERS_TEST_DATA "/vector_set.py' " + Quoted("set.vec") + " '" + json + "'",
        &status);
    EXPECT_EQ(status, 0) << json;
    return Read("set.vec");
  }

  Reference<ImageSet> Open(const std::string& json) {
    const std::string bytes = WriteSet(json);
    return Detail::OpenVectorSet(*compiler, Bytes(bytes));
  }

  /// The set of one icon of size w by h holding the elements (JSON objects).
  Reference<ImageSet> OpenIcon(const std::string& elements, float w = 10, float h = 10) {
    // Width and height become bare JSON numbers, 10 being written as 10.000000, while the elements
    // are pasted in as they stand; an empty string gives an empty list.
    return Open(R"({"icons": [{"key": "icon", "width": )" + std::to_string(w) + R"(, "height": )" +
                std::to_string(h) + R"(, "elements": [)" + elements + "]}]}");
  }

  // A function that returns a value cannot use ASSERT, so a wrong count is only recorded, and the
  // empty result keeps back() from being called on an empty list.
  std::vector<Point> OnlyCallPoints() const {
    EXPECT_EQ(renderer.calls.size(), 1u);
    return renderer.calls.empty() ? std::vector<Point>{} : renderer.calls.back().points;
  }

  /// A desktop with the null canvas and graphic the icons start from.
  BitmapDesktop<> world;
  // Bound to world, so it must be declared after it: members are initialised in order of
  // declaration.
  RecordingRenderer& renderer = *world.renderer;
  Reference<VectorCompiler> compiler = Detail::CreateVectorCompiler();
};

void ExpectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected) {
  // Stops this helper before it indexes past the shorter list; the calling test still goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5f) << "point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5f) << "point " << i;
  }
}

TEST_F(VectorSetTest, UnplacedFillCoversTheUnitSquareStoredUnderTheIconKey) {
  const Reference<ImageSet> set = OpenIcon(R"({"type": "Fill"})", 16, 8);
  ASSERT_EQ(set->GetValue().GetSize(), 1u);
  const Detail::Image& icon = *set->GetValue()[0].value;
  EXPECT_EQ(set->GetValue()[0].key, Key32("icon"));
  EXPECT_FLOAT_EQ(icon.GetSize().width, 16);
  EXPECT_FLOAT_EQ(icon.GetSize().height, 8);
  // Two triangles sharing the diagonal from (1, 0) to (0, 1). Points are fractions of the icon, so
  // 16 by 8 does not show in them.
  ExpectPoints(OnlyCallPoints(), {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {1, 1}, {0, 1}});
  EXPECT_EQ(renderer.calls.back().kind, System::kPrimitiveTriangles);
  EXPECT_NE(dynamic_cast<const VectorCompiler::Graphic<false>*>(&icon.GetGraphic()), nullptr);
}

TEST_F(VectorSetTest, QuarterTurnMovesThePointAboveTheCentreToItsRight) {
  // Rotation counts in whole turns. With y pointing down, a clockwise quarter about the centre
  // takes (x, y) to (1 - y, x), so the upward triangle's (0, 1), (0.5, 0), (1, 1) become (0, 0),
  // (1, 0.5), (0, 1).
  OpenIcon(R"({"type": "TriangleFill", "rotate": "0.25"}, {"type": "TriangleFill", "direction": "right"})");
  ASSERT_EQ(renderer.calls.size(), 2u);
  // The upward triangle turned clockwise on screen is the one pointing right.
  ExpectPoints(renderer.calls[0].points, {{0, 0}, {1, 0.5f}, {0, 1}});
  ExpectPoints(renderer.calls[1].points, {{0, 0}, {1, 0.5f}, {0, 1}});
}

TEST_F(VectorSetTest, PlacementUsesTheBritishCentreWord) {
  OpenIcon(R"({"type": "Fill", "size": "4", "align": "centre"}, {"type": "Fill", "size": "4", "align": "center"})",
           20, 20);
  ASSERT_EQ(renderer.calls.size(), 2u);
  // A side of 4 centred in 20 leaves (20 - 4) / 2 = 8 before it, and 8 / 20 is 0.4.
  EXPECT_NEAR(renderer.calls[0].points[0].x, 0.4f, 1e-6f);
  EXPECT_NEAR(renderer.calls[0].points[0].y, 0.4f, 1e-6f);
  // Not an alignment word here: top left.
  EXPECT_NEAR(renderer.calls[1].points[0].x, 0, 1e-6f);
}

TEST_F(VectorSetTest, UnknownOrMissingDirectionPointsTheTriangleUp) {
  OpenIcon(R"({"type": "TriangleFill", "direction": "north"}, {"type": "TriangleFill"})");
  ASSERT_EQ(renderer.calls.size(), 2u);
  // The tip (0.5, 0) is at the top, as y grows downwards.
  for (const auto& call : renderer.calls) ExpectPoints(call.points, {{0, 1}, {0.5f, 0}, {1, 1}});
}

TEST_F(VectorSetTest, UnregisteredTypeIsSkippedAndTheOthersStillDraw) {
  const Reference<ImageSet> set = OpenIcon(R"({"type": "Star"}, {"colour": "255"}, {"type": "Fill"})");
  ASSERT_EQ(set->GetValue().GetSize(), 1u);
  EXPECT_EQ(renderer.calls.size(), 1u);
  // The skipped elements' colour does not make the icon coloured.
  const auto* graphic =
      dynamic_cast<const VectorCompiler::Graphic<false>*>(&set->GetValue()[0].value->GetGraphic());
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->GetElements().GetSize(), 1u);
}

TEST_F(VectorSetTest, OpacityScalesTheAlphaOfTheDraw) {
  // Must come before the set is opened, since the creator is looked up then. It touches this
  // test's compiler alone, so other tests keep the real Fill.
  Detail::RegisterVectorType(*compiler, "Fill", &CreateProbe);
  const Reference<ImageSet> set = OpenIcon(R"({"type": "Fill", "opacity": "0.5"})");
  ASSERT_EQ(set->GetValue().GetSize(), 1u);
  const System::Graphic& icon = set->GetValue()[0].value->GetGraphic();
  ASSERT_NE(dynamic_cast<const VectorCompiler::Graphic<true>*>(&icon), nullptr);
  icon.Render({}, {0.2f, 0.4f, 0.6f, 0.8f});
  // The caller's alpha times the element's opacity: 0.8 * 0.5 = 0.4. Red passes through unscaled.
  EXPECT_FLOAT_EQ(gProbe.drawn.alpha, 0.4f);
  EXPECT_FLOAT_EQ(gProbe.drawn.red, 0.2f);
}

TEST_F(VectorSetTest, IconWithoutElementsDrawsNothing) {
  const Reference<ImageSet> set = OpenIcon("");
  // An icon with no elements is valid and stays in the set, unlike the damaged files below, which
  // leave the set empty.
  ASSERT_EQ(set->GetValue().GetSize(), 1u);
  const auto* graphic =
      dynamic_cast<const VectorCompiler::Graphic<false>*>(&set->GetValue()[0].value->GetGraphic());
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->GetElements().GetSize(), 0u);
  EXPECT_TRUE(renderer.calls.empty());
}

struct DamagedCase {
  const char* name;
  std::string json;
  unsigned int cut;  // bytes kept of the file, 0 for all
};

TEST_F(VectorSetTest, ShortForeignOrDamagedFilesGiveAnEmptySet) {
  // A sound icon, so that a case built on it can only fail through its altered header, count or
  // length.
  const std::string fill = R"({"key": "a", "width": 4, "height": 4, "elements": [{"type": "Fill"}]})";
  const DamagedCase cases[] = {
      {"sixteen bytes", R"({"icons": []})", 16},
      {"foreign header", R"({"header": "474c583104f75725", "icons": [)" + fill + "]}", 0},
      // The fourth byte is a zero, not the digit 0 the reader once took.
      {"digit zero header", R"({"header": "474c583004f75725", "icons": [)" + fill + "]}", 0},
      {"bitmap magic", R"({"header": "10eb870b04f75725", "icons": [)" + fill + "]}", 0},
      {"icon count past the data", R"({"count": 1000000, "icons": [)" + fill + "]}", 0},
      {"element count past the data", R"({"raw": "0100000000000000000000000000804000008040ffffff7f"})", 0},
      {"property count past the data",
       R"({"raw": "01000000000000000000000000008040000080400100000010000000"})", 0},
      {"text length past the data",
       R"({"raw": "010000000000000000000000000080400000804001000000010000004b4c33a000000000ffffff0041"})", 0},
      {"packed block cut short", R"({"icons": [)" + fill + "," + fill + "]}", 30},
  };
  for (const DamagedCase& c : cases) {
    std::string bytes = WriteSet(c.json);
    // Keeps the first bytes, so the file ends early although the script wrote it whole.
    if (c.cut) bytes.resize(c.cut);
    const Reference<ImageSet> set = Detail::OpenVectorSet(*compiler, Bytes(bytes));
    EXPECT_TRUE(set->GetValue().Empty()) << c.name;
  }
}

TEST_F(VectorSetTest, EveryIconOfASetIsKept) {
  const Reference<ImageSet> set = Open(
      R"({"icons": [{"key": "a", "width": 4, "height": 4, "elements": [{"type": "Fill"}]},)"
      R"( {"key": "b", "width": 8, "height": 2, "elements": [{"type": "CircleFill"}, {"type": "Border"}]}]})");
  ASSERT_EQ(set->GetValue().GetSize(), 2u);
  EXPECT_NE(set->GetValue().SearchValue(Key32("a"), static_cast<const Reference<const Detail::Image>*>(nullptr)),
            nullptr);
  // One call per element: one from the first icon and two from the second.
  EXPECT_EQ(renderer.calls.size(), 3u);
  for (const auto& call : renderer.calls)
    for (const Point& point : call.points) {
      EXPECT_GE(point.x, -1e-5f);
      EXPECT_LE(point.x, 1 + 1e-5f);
    }
}

TEST_F(VectorSetTest, RuleWithoutPathGivesTheNullSet) {
  Data::Dynamic rule;
  // Compared by address: the result is the shared null instance, not an empty reference.
  EXPECT_EQ(Detail::CreateVectorSet(rule).Get(), Vantor::Detail::NullInstance<ImageSet>::instance);
}

/// A rule read through the library: the file comes from the desktop's file
/// system, written by the same script.
class VectorRuleTest : public HeldLibraryTest {
 protected:
  // Borrows the codec fixture's folder as a plain member. TestBody is pure virtual in gtest and
  // needs a body before the type can be created, and the using lines make the helpers reachable
  // from the tests.
  struct Folder : CodecTest {
    void TestBody() override {}
    using CodecTest::Native;
    using CodecTest::Run;
  };

  /// Removes its folder as it goes.
  Folder folder;
  // Members are destroyed in reverse, so attached goes before the locator it refers to, and the
  // folder goes last.
  Reference<File::FileSystem::Locator> disk = File::CreateStandardLocator();
  AttachedLocator attached{*mPool, *disk};
};

TEST_F(VectorRuleTest, EveryRuleReadsTheFileAgainWithTheOneCompilerOfTheLibrary) {
  const std::string path = folder.Native("icons.vec");
  int status = 0;
  Folder::Run(std::string("/usr/bin/python3 '" KERF_LAYERS_TEST_DATA "/vector_set.py' '") + path +
                  R"(' '{"icons": [{"key": "go", "width": 4, "height": 4, "elements": [{"type": "Fill"}]}]}')",
              &status);
  ASSERT_EQ(status, 0);
  Data::Dynamic rule;
  Data::Detail::Setter<CString>::Set(rule, Key32("path"), CString(path.c_str()));
  const Reference<ImageSet> first = Detail::CreateVectorSet(rule);
  // Taken between the two calls, so the final check shows that the second one left the same
  // compiler in the cache.
  Vantor::Object* compiler = mLibrary->GetCache().vectorCompiler.Get();
  const Reference<ImageSet> second = Detail::CreateVectorSet(rule);
  ASSERT_EQ(first->GetValue().GetSize(), 1u);
  EXPECT_EQ(first->GetValue()[0].key, Key32("go"));
  EXPECT_EQ(second->GetValue().GetSize(), 1u);
  // Both sets are still held here, so differing addresses prove two objects rather than reused
  // memory.
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_TRUE(compiler->IsA<VectorCompiler>());
  EXPECT_EQ(mLibrary->GetCache().vectorCompiler.Get(), compiler);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
