#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/render/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The shell's large regular font drawn through the OpenGL renderer: a glyph
// its regular face lacks is drawn from the fallback face, exactly as that
// face alone draws it. White on black, at display scale 1.

namespace ORV::Testing {
namespace {

using Vantor::Reference;
using Vantor::GLX::Detail::Font;
using Vantor::System::Common::Testing::Differences;
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = 48;
constexpr int kHeight = 32;
/// Edges may round a level either way on llvmpipe.
constexpr int kTolerance = 1;
/// A mathematical sans-serif bold A: in the bold face only.
constexpr wchar_t kBoldOnly[] = {static_cast<wchar_t>(0x1D5D4), 0};

class ShellFontPicture : public Vantor::GLX::Testing::PictureLibraryTest {
 protected:
  void SetUp() override {
    PictureLibraryTest::SetUp();
    if (IsSkipped()) return;
    if (mLibrary->GetMaxDensityFactor() != 1) GTEST_SKIP() << "the pictures are drawn at display scale 1";
    {
      const Vantor::File::FileSystem::Lock lock(mPool->GetFileSystem());
      Vantor::File::CreateResourceLocator()->Attach(lock, true);
    }
    mSheet = Vantor::GLX::Detail::RetrieveStyleSheet(*mPool, Vantor::WStringView(L"orv-styles.txt"), 1.0f,
                                                     *Vantor::Detail::NullInstance<Vantor::IDE::Client>::instance)
                 .Get();
  }
  void TearDown() override {
    mSheet = nullptr;
    PictureLibraryTest::TearDown();
  }

  Font& SheetFont(const char* name) const {
    return *static_cast<Font*>(mSheet->FindResource(Vantor::RunTimeTypeIndex<Font>::value, Vantor::Key32(name)));
  }
  /// The font of one embedded face, as the large regular font sets its faces up.
  Font& FaceFont(const wchar_t* file, unsigned char mode) const {
    Font::FaceDesc face;
    face.data = Vantor::GLX::Detail::RetrieveBlob(*mPool, Vantor::WStringView(file));
    face.size = {14, 14};
    face.mode = mode;
    face.antialias = true;
    return *Font::Retrieve({&face, 1});
  }
  Picture Draw(Font& font, const wchar_t* text) {
    const Reference<Font::Text> drawn(&font.CreateText(Vantor::WStringView(text), {8, 22}, {1, 1}));
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](Vantor::System::Canvas&) {
      drawn->GetGraphic().Render({0, 0, 1, 1, 0, 1}, {1, 1, 1, 1});
    });
  }
  static int Ink(const Picture& picture) {
    int inked = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) inked += picture.At(x, y)[0] > 0;
    return inked;
  }

  Reference<Vantor::GLX::StyleSheet, false> mSheet;
};

TEST_P(ShellFontPicture, AGlyphTheRegularFaceLacksIsDrawnFromTheFallbackFace) {
  const Picture large = Draw(SheetFont("RobotoRegularLarge"), kBoldOnly);
  ASSERT_EQ(large.width, kWidth) << "the canvas could not be read";
  const Picture fallback = Draw(FaceFont(L"arialbd.ttf", 0), kBoldOnly);
  const Picture regular = Draw(FaceFont(L"roboto-regular.ttf", 1), kBoldOnly);
  EXPECT_GT(Ink(fallback), 40) << "the bold face draws the letter";
  const std::vector<std::string> wrong = Differences(large, fallback, kTolerance);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  EXPECT_FALSE(Differences(regular, fallback, kTolerance).empty()) << "the regular face alone has no such glyph";
}

INSTANTIATE_TEST_SUITE_P(Paths, ShellFontPicture, ::testing::Bool(), Vantor::GLX::Testing::PathName);

}  // namespace
}  // namespace ORV::Testing
