#include "framework/script/bindings/tests/GLXPictureTest.h"

#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/script/testing/MemoryLocator.h"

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

class SharedSheetPicture : public GLXPictureTest {
 protected:
  SharedSheetPicture() : GLXPictureTest(kWidth, kHeight) {}
  void SetUp() override {
    GLXPictureTest::SetUp();
    if (IsSkipped()) return;
    mFiles = new (Heap{}) VM::Testing::MemoryLocator();
    mFiles->Set(L"styles/sheet.txt", kSheet);
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    mFiles->Attach(lock, true);
  }
  void TearDown() override {
    mContexts.clear();
    GLXPictureTest::TearDown();
  }

  void RunScript(const wchar_t* path, const char* text) {
    harness->Source(path, text);
    mContexts.push_back(harness->BuildAndRun(path));
    ASSERT_TRUE(mContexts.back()->IsValid()) << text;
  }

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
