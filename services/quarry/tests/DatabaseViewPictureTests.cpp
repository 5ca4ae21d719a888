#include "services/quarry/tests/DatabaseViewTesting.h"

#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

// The database view drawn by the OpenGL renderer under Xvfb in its three
// kinds, each compared with a reference picture in tests/data. The sheet
// gives every part a flat colour of its own and no text, so that the
// pictures show where the layout put each part: the query area's row
// (red) in the query area (grey), the quick-search bar (olive), the result
// items (light grey rows), the footer (green) and the info bar (blue). The
// content area is at least 80 wide, as the big view's style makes it.
//
// KERF_WRITE_PICTURES=<folder> writes the drawn pictures there as PPMs.

namespace Quarry {
namespace {

namespace GLX = Vantor::GLX;
namespace Core = GLX::Core;
using Vantor::System::Common::Testing::Differences;
using Vantor::System::Common::Testing::Lines;
using Vantor::System::Common::Testing::Picture;
using Vantor::System::Common::Testing::ReadPPM;

constexpr int kWidth = 200, kHeight = 120;
/// Edges may round a level either way on llvmpipe.
constexpr int kTolerance = 2;

constexpr char kSheet[] = R"sheet(#propertysheet
View:
{
	Query:
	{
		bg: [ "Fill(colour: 60,60,60)" ];
		Chain: { size: 0,14; bg: [ "Fill(colour: 200,40,40)" ]; };
	};
	InfoBar: { size: 0,10; bg: [ "Fill(colour: 40,40,200)" ]; };
	Results:
	{
		size: 80,0;
		bg: [ "Fill(colour: 24,24,24)" ];
		QuickSearch: { size: 0,12; bg: [ "Fill(colour: 120,120,40)" ]; };
		List:
		{
			item-size: 16;
			Item: { bg: [ "Fill(colour: 140,140,140)" ]; };
		};
		Footer: { size: 0,12; bg: [ "Fill(colour: 40,160,40)" ]; };
	};
};
)sheet";

class DatabaseViewPictureTest : public GLX::Testing::PictureLibraryTest {
 protected:
  void SetUp() override {
    PictureLibraryTest::SetUp();
    if (IsSkipped()) return;
    if (mLibrary->GetMaxDensityFactor() != 1) GTEST_SKIP() << "the pictures are drawn at display scale 1";
    mSheet = GLX::Testing::HeadlessLibrary::Read({reinterpret_cast<const unsigned char*>(kSheet), sizeof kSheet - 1},
                                                 L"database-view-picture.txt")
                 .Get();
    mDatabase = new (Vantor::Heap{}) Testing::PlainDatabase();
    for (std::uint32_t uid = 1; uid <= 4; ++uid) mDatabase->Add({uid, "row", u"", {"rock"}});
    mView = DatabaseView::Create(*mDatabase).Get();
    auto& view = static_cast<DatabaseViewImpl&>(*mView);
    view.SetViewFlags(mFlags);
    view.GetQuery().GetResults();
    view.GetQuery().SetStage(Vantor::Key32("Genre"), Query::TagChain());
    view.SetStyle(*mSheet->FindChild(Vantor::Key32("View")));
    mRoot = new (Vantor::Heap{}) GLX::Object();
    mRoot->SetAxis(true, false, false, false);
    mRoot->GetLayoutData().measured_size = {kWidth, kHeight};
    view.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
    view.SetParent(*mRoot);
  }
  void TearDown() override {
    if (mView.Get()) mView->Detach();
    mRoot = nullptr;
    mView = nullptr;
    mDatabase = nullptr;
    mSheet = nullptr;
    PictureLibraryTest::TearDown();
  }

  /// The view laid out for flags and drawn over black.
  Picture Draw(unsigned char flags) {
    const GLX::AnimationScope still;
    mFlags = flags;
    static_cast<DatabaseViewImpl&>(*mView).SetViewFlags(mFlags);
    const Core::Context access;
    for (int pass = 0; pass < 3; ++pass) {
      mRoot->SetRect({0, 0, kWidth, kHeight});
      Core::Object::Internal::Visit(*mRoot);
    }
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](Vantor::System::Canvas&) {
      Core::Matrix matrix;
      matrix.clip[2] = kWidth;
      matrix.clip[3] = kHeight;
      mRoot->GetRenderer().OnDraw(matrix, *mRoot, true);
    });
  }

  void Compare(unsigned char flags, const std::string& name) {
    const Picture drawn = Draw(flags);
    ASSERT_EQ(drawn.width, kWidth) << "the canvas could not be read";
    const std::string file = name + (GetParam() ? "-shaders.ppm" : "-fixed.ppm");
    if (const char* folder = std::getenv("KERF_WRITE_PICTURES")) {
      std::ofstream out(std::string(folder) + "/" + file, std::ios::binary);
      out << "P6\n" << drawn.width << " " << drawn.height << "\n255\n";
      out.write(reinterpret_cast<const char*>(drawn.bytes.data()), static_cast<std::streamsize>(drawn.bytes.size()));
    }
    const Picture reference = ReadPPM(std::string(KERF_QUARRY_TEST_DATA) + "/" + name + ".ppm");
    ASSERT_GT(reference.width, 0) << "no reference " << name;
    const std::vector<std::string> differences = Differences(drawn, reference, kTolerance);
    EXPECT_TRUE(differences.empty()) << differences.size() << " pixels differ\n" << Lines(differences);
  }

  unsigned char mFlags = 0;
  Vantor::Reference<GLX::StyleSheet, false> mSheet;
  Vantor::Reference<Testing::PlainDatabase, false> mDatabase;
  Vantor::Reference<DatabaseView, false> mView;
  Vantor::Reference<GLX::Object, false> mRoot;
};

TEST_P(DatabaseViewPictureTest, CompactStacksTheQueryTheItemsTheFooterAndTheInfoBar) { Compare(0, "compact"); }

TEST_P(DatabaseViewPictureTest, BrowsePutsTheContentLeftOfTheQueryArea) {
  Compare(DatabaseViewImpl::kBigView, "browse");
}

TEST_P(DatabaseViewPictureTest, EditStacksQueryAndContentWithoutAFooter) {
  Compare(DatabaseViewImpl::kBigView | DatabaseViewImpl::kEditMode, "edit");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, DatabaseViewPictureTest, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Quarry
