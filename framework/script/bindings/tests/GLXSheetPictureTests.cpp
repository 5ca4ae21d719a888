#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/script/testing/MemoryLocator.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <cstdlib>
#include <fstream>

// Two scripts hold one style sheet of the desktop's pool; the first ends,
// then the second styles its objects from the sheet (its top level and its
// "Box" block) and they are drawn by the OpenGL renderer under Xvfb on each
// drawing path, compared with tests/data/shared-sheet.ppm;
// KERF_UPDATE_REFERENCES=1 writes it from the shaders path.

namespace Vantor::GLXVM::Testing {
namespace {

using System::Common::Testing::Picture;

constexpr int kWidth = 200;
constexpr int kHeight = 100;

constexpr const char* kSheet = "bg-colour: 0,0,255;\nBox:\n{\n\tbg-colour: 255,0,0;\n};\n";

constexpr const char* kFirst = "GLX::Style s = GLX::RetrieveStyleSheet(\"sheet.txt\");";

/// A root of 200 × 100 with a child of 40 × 30 at (10, 10), styled from the
/// sheet at the first clock tick.
constexpr const char* kSecond =
    "GLX::Style sheet = GLX::RetrieveStyleSheet(\"sheet.txt\");\n"
    "GLX::Object root = new GLX::Object; root.EnableAutoFit(0ub, 0ub); Keep(root);\n"
    "GLX::Object box = new GLX::Object; Keep(box); box.SetParent(root);\n"
    "box.SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationNear, GLX::kOrientationNear);\n"
    "GLX::Point at; at.x = 10f; at.y = 10f; box.SetPosition(at);\n"
    "root.SetOnClock([sheet, root, box] void (GLX::Object o, Float32 s) {\n"
    "  root.SetStyle(sheet); box.SetStyle(sheet['Box']); });\n";

bool WritePPM(const Picture& picture, const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  file.write(reinterpret_cast<const char*>(picture.bytes.data()), static_cast<std::streamsize>(picture.bytes.size()));
  return static_cast<bool>(file);
}

class SharedSheetPicture : public GLXScriptTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    mDrawing = std::make_unique<System::Common::Testing::PictureRenderer>(GetParam());
    if (!mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer on that path (is DISPLAY set?)";
    GLX::Core::Desktop::Aquire(*mPool, mDrawing->Get());
    GLXScriptTest::SetUp();
    mFiles = new (Heap{}) VM::Testing::MemoryLocator();
    mFiles->Set(L"styles/sheet.txt", kSheet);
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    mFiles->Attach(lock, true);
  }
  void TearDown() override {
    mContexts.clear();
    GLXScriptTest::TearDown();
    mDrawing = nullptr;
  }

  void RunScript(const wchar_t* path, const char* text) {
    harness->Source(path, text);
    mContexts.push_back(harness->BuildAndRun(path));
    ASSERT_TRUE(mContexts.back()->IsValid()) << text;
  }

  Picture Draw(GLX::Object& root) {
    const GLX::Core::Context access;
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&root](System::Canvas& canvas) {
      GLX::Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = kWidth;
      matrix.clip[3] = kHeight;
      root.GetRenderer().OnDraw(matrix, root, true);
    });
  }

  void Compare(const Picture& drawn, const char* name) {
    ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
    const std::string reference = std::string(KERF_BINDINGS_TEST_DATA) + "/" + name;
    const char* update = std::getenv("KERF_UPDATE_REFERENCES");
    if (update && std::string(update) == "1" && GetParam()) ASSERT_TRUE(WritePPM(drawn, reference));
    const Picture expected = System::Common::Testing::ReadPPM(reference);
    ASSERT_GT(expected.width, 0) << "no reference " << reference;
    const std::vector<std::string> differences = System::Common::Testing::Differences(drawn, expected, 2);
    EXPECT_TRUE(differences.empty()) << name << ": " << differences.size() << " pixels differ\n"
                                     << System::Common::Testing::Lines(differences);
  }

  std::unique_ptr<System::Common::Testing::PictureRenderer> mDrawing;
  Reference<VM::Testing::MemoryLocator> mFiles;
  std::vector<Reference<VM::Context>> mContexts;
};

TEST_P(SharedSheetPicture, TheSecondScriptsObjectsKeepTheirStylesAfterTheFirstEnds) {
  RunScript(L"styles/first.txt", kFirst);
  RunScript(L"styles/second.txt", kSecond);
  ASSERT_EQ(kept.objects.size(), 2u);
  mContexts.erase(mContexts.begin());  // the first script's context ends
  GLX::Object& root = KeptObject(0);
  GLX::Object& box = KeptObject(1);
  root.OnClock(0.025f);
  GLX::SetBounds(box, Key32("test"), {40, 30}, {40, 30});
  root.SetSize({kWidth, kHeight});
  GLX::Detail::BringUpToDate(root);

  const Picture drawn = Draw(root);
  Compare(drawn, "shared-sheet.ppm");
  ASSERT_EQ(drawn.width, kWidth);
  EXPECT_EQ(drawn.At(130, 60), (std::array<int, 3>{0, 0, 255}))
      << "the sheet's own colour, once emptied by the first end";
  EXPECT_EQ(drawn.At(20, 20), (std::array<int, 3>{255, 0, 0})) << "the Box block's colour";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SharedSheetPicture, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& path) {
                           return path.param ? "Shaders" : "FixedFunction";
                         });

}  // namespace
}  // namespace Vantor::GLXVM::Testing
