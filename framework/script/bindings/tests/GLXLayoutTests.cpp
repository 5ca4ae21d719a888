/*
 * Runs small scripts that load layout documents, then checks from C++ the GUI tree, styles and
 * error records that result. The scripts hand objects over by keeping them, and the tests read
 * them back by position, so the order of the Keep calls matters. The plain fixture makes a folder
 * per test and runs scripts under paths inside it, which lets a relative document name resolve
 * beside its script. The picture fixture builds on it: it puts a renderer under the desktop first,
 * then lays out the loaded tree, draws it and compares pixels.
 */
#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/core/Conversions.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/widgets/Zone.h"
#include "framework/script/bindings/GLXVMLayout.h"
#include "framework/script/bindings/GLXVMWidgets.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>

// Layout documents read by "CreateLayout": the documents are written by
// tests/data/write_layouts.py into a fresh folder; the scripts that read
// them sit (in memory) beside them. The full document's picture is compared
// with tests/data/layout.ppm; KERF_UPDATE_REFERENCES=1 writes it.

namespace Vantor::GLXVM::Testing {
namespace {

using System::Common::Testing::Picture;

// Keeps nine objects: the root, then one lookup per id in list order, including ids that match
// nothing. A failed lookup still takes its place, so later positions don't shift.
constexpr const char* kFind =
    "GLX::Object root = GLX::CreateLayout(\"layout.txt\"); Keep(root);\n"
    "foreach (k : ['ok', 'first', 'deep', 'panel', 'near', '', 'lost', 'align']) Keep(GLX::GetElementByID(root, k));\n";

/// The numbers a style holds under key; empty when none.
std::vector<float> Numbers(const GLX::Style& style, const char* key) {
  // Stays null if the style doesn't answer the query. The type is checked again before the
  // static_cast, so an answer of another type gives an empty vector instead of a bad read.
  Vantor::Object* found = nullptr;
  const_cast<GLX::Style&>(style).OnQueryObject(Address::Of<ObjectOf<Array<float>>>(Key32(key)), found);
  if (!found || !found->IsA<ObjectOf<Array<float>>>()) return {};
  const Array<float>& values = static_cast<ObjectOf<Array<float>>*>(found)->GetValue();
  return std::vector<float>(values.begin(), values.end());
}

// Positions in the kept objects after kFind has run: kRoot is 0, kOk is 1, kAlign is 8. A key
// added to or moved in kFind's list needs the same change here.
enum Found { kRoot, kOk, kFirst, kDeep, kPanel, kNear, kNameless, kLost, kAlign };

class GLXLayoutTest : public GLXScriptTest {
 protected:
  void SetUp() override {
    GLXScriptTest::SetUp();
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kerf-layout-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Set before the generator runs, so that TearDown removes the folder even when the command
    // below fails and ends SetUp.
    folder = pattern;
    const std::string command =
        "python3 '" + std::string(KERF_BINDINGS_TEST_DATA) + "/write_layouts.py' '" + folder + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  void TearDown() override {
    GLXScriptTest::TearDown();
    // An empty folder means SetUp stopped before creating one, and there is nothing to delete.
    if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
  }

  WString Path(const std::string& relative) const { return ToWString(CStringView((folder + "/" + relative).c_str())); }

  /// Builds and runs text as the script file at relative inside the folder.
  Lines RunAt(const std::string& relative, const std::string& text) {
    // The absolute path is the script's identity: the source is registered, built and asked for
    // errors under this one name, and documents are looked up relative to its folder. Kept objects
    // aren't cleared here, so a second RunAt in a test appends after the first one's.
    const WString path = Path(relative);
    harness->Source(path.GetView(), CStringView(text.c_str()));
    VM::Testing::ScriptHarness::ClearLines();
    context.reset();
    context.emplace(harness->BuildAndRun(path.GetView()));
    EXPECT_TRUE((*context)->IsValid()) << text << ": " << harness->Error(path.GetView()).message;
    return Printed();
  }

  // The six low bits are three fields of two bits: positioning, horizontal orientation, then the
  // third word, such as fit. Inline, far, fit is 0 + 8 + 48 = 56.
  unsigned char Alignment(Found found) const { return KeptObject(found).GetLayoutData().align_flags & 0x3F; }
  const GLX::Style& StyleOf(Found found) const { return KeptObject(found).GetBaseStyle(); }
  /// The id a style has, or 0 for the null style.
  static Key32 IdOf(const GLX::Style& style) { return style.GetID(); }

  std::string folder;
};

TEST_F(GLXLayoutTest, TheDocumentBuildsTheTreeWithItsLayoutIdentityAndStyles) {
  RunAt("a/main.txt", kFind);
  ASSERT_EQ(kept.objects.size(), 9u);
  GLX::Object& root = KeptObject(kRoot);
  EXPECT_TRUE(root.IsA<GLXVM::Object>());
  EXPECT_EQ(root.GetLayoutData().layout_flags & 0x0F, GLX::kFlowY);
  EXPECT_TRUE(KeptObject(kOk).IsA<GLXVM::Button>());
  EXPECT_EQ(&KeptObject(kOk).GetParent(), &root);
  EXPECT_EQ(Alignment(kOk), 0 | 0 << 2 | 3 << 4) << "an unknown align word reads as inline, near, fit";

  GLX::Object& panel = KeptObject(kPanel);
  ASSERT_TRUE(panel.IsA<GLX::Zone>());
  EXPECT_EQ(panel.GetLayoutData().layout_flags & 0x0F, 9) << "y and wrap";
  // Masking with both flags and expecting one also proves that the Y flag is clear.
  EXPECT_EQ(panel.GetLayoutData().layout_flags & (GLX::kAutoFitX | GLX::kAutoFitY), GLX::kAutoFitX);
  // An untouched Zone supplies the default positioning bits, so the expectation below holds
  // whatever that default is.
  const Reference<GLX::Object> fresh(GLXVM::CreateObject(**context, Key32("Zone")));
  EXPECT_EQ(Alignment(kPanel), (fresh->GetLayoutData().align_flags & 3) | 2 << 2 | 3 << 4)
      << "far and fit; the positioning stays";
  EXPECT_EQ(Alignment(kNear), 0 | 2 << 2 | 3 << 4) << "one word changes only the horizontal orientation";
  EXPECT_EQ(&KeptObject(kNear).GetParent(), &panel) << "a child of the nested block";

  EXPECT_EQ(&KeptObject(kNameless).GetParent(), &panel);
  EXPECT_EQ(KeptObject(kNameless).GetID(), Key32()) << "a nameless block gets the empty key, whatever it said";
  EXPECT_TRUE(GLX::Core::IsNull(KeptObject(kLost))) << "a block named like a keyword is never attached";
  EXPECT_TRUE(GLX::Core::IsNull(KeptObject(kAlign)));

  EXPECT_EQ(IdOf(StyleOf(kOk)), Key32("later")) << "used before it is defined";
  EXPECT_EQ(IdOf(StyleOf(kFirst)), Key32("card"));
  EXPECT_EQ(Numbers(StyleOf(kFirst), "bg-colour"), (std::vector<float>{255, 0, 0})) << "the first wins";
  EXPECT_EQ(IdOf(StyleOf(kDeep)), Key32("inner")) << "the two-word path";
  EXPECT_EQ(Numbers(StyleOf(kDeep), "bg-colour"), (std::vector<float>{0, 0, 255}));
  EXPECT_EQ(Numbers(StyleOf(kNear), "bg-colour"), (std::vector<float>{255, 255, 0})) << "the nearest definition";
  EXPECT_EQ(GLX::GetText(panel, Key32("title")), WString(L"Hello"));
  EXPECT_EQ(harness->GetClient().GetError(Path("a/layout.txt").GetView()), nullptr) << "no parse error";
}

TEST_F(GLXLayoutTest, AMalformedDocumentGivesTheErrorTupleAndTheRoot) {
  RunAt("a/main.txt",
        "GLX::Object root = GLX::CreateLayout(\"broken.txt\"); Keep(root);\n"
        "Keep(GLX::GetElementByID(root, 'ok')); Keep(GLX::GetElementByID(root, 'first'));");
  ASSERT_EQ(kept.objects.size(), 3u);
  EXPECT_TRUE(KeptObject(0).IsA<GLXVM::Object>());
  EXPECT_FALSE(GLX::Core::IsNull(KeptObject(1))) << "what came before the fault stays";
  EXPECT_TRUE(GLX::Core::IsNull(KeptObject(2))) << "nothing after it";
  // Compares addresses: the block still refers to the shared null style, not merely to one that
  // looks empty.
  EXPECT_EQ(&KeptObject(1).GetBaseStyle(), Vantor::Detail::NullInstance<GLX::Style>::instance) << "no style pass";
  const IDE::ErrorRecord* error = harness->GetClient().GetError(Path("a/broken.txt").GetView());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetValue().Get<0>(), WString(L"broken.txt")) << "the path as passed";
  EXPECT_EQ(error->GetValue().Get<1>(), 5u) << "the sixth line, counted from 0";
  EXPECT_EQ(std::string(error->GetValue().Get<2>().GetData(), error->GetValue().Get<2>().GetSize()), "parse");
  EXPECT_FALSE(error->GetValue().Get<3>().Empty());
}

TEST_F(GLXLayoutTest, OnePathFromScriptsInTwoFoldersLoadsTwoFiles) {
  const char* script = "GLX::Object root = GLX::CreateLayout(\"layout.txt\"); Keep(root.GetFirstChild());";
  RunAt("a/main.txt", script);
  RunAt("b/main.txt", script);
  ASSERT_EQ(kept.objects.size(), 2u);
  EXPECT_EQ(KeptObject(0).GetID(), Key32("ok"));
  EXPECT_EQ(KeptObject(1).GetID(), Key32("other"));
  EXPECT_TRUE(KeptObject(1).IsA<GLXVM::Button>()) << "the only block of the second file";
  RunAt("b/main.txt",
        "GLX::Object root = GLX::CreateLayout(\"layout.txt\"); GLX::Object b = root.GetFirstChild();\n"
        "b.SetOnUpdate([] void (GLX::Object x) { Print(\"update\"); }); Keep(b);");
  // Calls the callback directly, so no frame has to run. Index 2 is the button from the third
  // script, as the first two runs kept one object each.
  KeptObject(2).OnUpdate();
  EXPECT_EQ(Printed(), Lines{"update"}) << "the button takes script callbacks";
}

TEST_F(GLXLayoutTest, ALaterGoodLoadOfTheFileStartsWithoutTheOldError) {
  const char* script = "Keep(GLX::CreateLayout(\"broken.txt\"));";
  RunAt("a/main.txt", script);
  ASSERT_NE(harness->GetClient().GetError(Path("a/broken.txt").GetView()), nullptr);
  {
    // The inner scope closes the stream, which flushes the text to disk before the script reads
    // the file again.
    std::ofstream mended(folder + "/a/broken.txt", std::ios::binary | std::ios::trunc);
    mended << "#propertysheet\n@Button fine: { };\n";
  }
  RunAt("a/main.txt", script);
  EXPECT_EQ(harness->GetClient().GetError(Path("a/broken.txt").GetView()), nullptr);
  // Index 1 is the root of the second load. The null check guards the cast below if the document
  // gave no children.
  ASSERT_NE(KeptObject(1).GetLast(), nullptr);
  EXPECT_EQ(static_cast<GLX::Object*>(KeptObject(1).GetLast())->GetID(), Key32("fine"));
}

TEST_F(GLXLayoutTest, TheReaderBeginsOnlyOnAGUIObject) {
  Data::Dynamic plain;
  EXPECT_FALSE(GLX::kLayoutFormat.Begin(plain));
  RunAt("a/main.txt", "Keep(new GLX::Object);");
  EXPECT_TRUE(GLX::kLayoutFormat.Begin(KeptObject(0)));
}

// Writes a binary PPM: a text header, then the raw bytes. Returns false if the file couldn't be
// opened or the write failed.
bool WritePPM(const Picture& picture, const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  file.write(reinterpret_cast<const char*>(picture.bytes.data()), static_cast<std::streamsize>(picture.bytes.size()));
  return static_cast<bool>(file);
}

// Larger than the three 60 x 20 blocks, which end at row 60, so background stays visible to the
// right and below.
constexpr int kWidth = 120;
constexpr int kHeight = 80;

class GLXLayoutPicture : public GLXLayoutTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The desktop is acquired with this renderer before the base SetUp runs any script. A skip
  // returns before the base SetUp, so no folder exists then and TearDown removes none.
  void SetUp() override {
    mDrawing = std::make_unique<System::Common::Testing::PictureRenderer>(GetParam());
    if (!mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer on that path (is DISPLAY set?)";
    GLX::Core::Desktop::Aquire(*mPool, mDrawing->Get());
    GLXLayoutTest::SetUp();
  }
  // The renderer goes last, so it outlives whatever the base TearDown still releases.
  void TearDown() override {
    GLXLayoutTest::TearDown();
    mDrawing = nullptr;
  }

  std::unique_ptr<System::Common::Testing::PictureRenderer> mDrawing;
};

TEST_P(GLXLayoutPicture, TheStyledBlocksStackDownTheRoot) {
  RunAt("a/main.txt", std::string(kFind) +
                          "GLX::Size s; s.w = 60f; s.h = 20f;\n"
                          "foreach (k : ['ok', 'first', 'deep']) GLX::GetElementByID(root, k).SetBounds('t', s, s);");
  GLX::Object& root = KeptObject(kRoot);
  // With auto-fit on, the root could shrink to its content instead of keeping the canvas size set
  // next.
  root.EnableAutoFit(false, false);
  root.SetSize({kWidth, kHeight});
  // No main loop runs here, so layout must be brought up to date by hand before drawing.
  GLX::Detail::BringUpToDate(root);
  Picture drawn;
  {
    const GLX::Core::Context access;
    drawn = mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&root](System::Canvas& canvas) {
      GLX::Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = kWidth;
      matrix.clip[3] = kHeight;
      root.GetRenderer().OnDraw(matrix, root, true);
    });
  }
  ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
  // The blocks cover rows 0-19, 20-39 and 40-59, so y = 10, 30 and 50 fall in the middle of each.
  // The point (100, 70) lies outside them all and shows the black clear colour.
  EXPECT_EQ(drawn.At(10, 10), (std::array<int, 3>{64, 64, 64}));
  EXPECT_EQ(drawn.At(10, 30), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(drawn.At(10, 50), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(drawn.At(100, 70), (std::array<int, 3>{0, 0, 0}));
  const std::string reference = std::string(KERF_BINDINGS_TEST_DATA) + "/layout.ppm";
  const char* update = std::getenv("KERF_UPDATE_REFERENCES");
  // Only the shader run writes the reference; the fixed-function run is always compared with the
  // stored file.
  if (update && std::string(update) == "1" && GetParam()) {
    ASSERT_TRUE(WritePPM(drawn, reference));
  }
  const Picture expected = System::Common::Testing::ReadPPM(reference);
  // A width of 0 means the reference couldn't be read; stopping here avoids a comparison against
  // an empty picture.
  ASSERT_GT(expected.width, 0) << "no reference " << reference;
  const std::vector<std::string> differences = System::Common::Testing::Differences(drawn, expected, 2);
  EXPECT_TRUE(differences.empty()) << differences.size() << " pixels differ\n"
                                   << System::Common::Testing::Lines(differences);
}

// Runs each picture test once with false and once with true, and names the runs after the drawing
// path.
INSTANTIATE_TEST_SUITE_P(BothPaths, GLXLayoutPicture, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& path) {
                           return path.param ? "Shaders" : "FixedFunction";
                         });

}  // namespace
}  // namespace Vantor::GLXVM::Testing
