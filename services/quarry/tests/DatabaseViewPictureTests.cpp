#include "services/quarry/tests/DatabaseViewTesting.h"
#include "services/quarry/tests/QuarryPictureTesting.h"

#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"

#include <gtest/gtest.h>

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
using Vantor::System::Common::Testing::Picture;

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
    mSheet = Testing::ReadSheet(kSheet, L"database-view-picture.txt");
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
    return Testing::DrawRoot(*mDrawing, *mRoot, kWidth, kHeight);
  }

  void Compare(unsigned char flags, const std::string& name) {
    Testing::ComparePicture(Draw(flags), name, GetParam(), kWidth, kTolerance);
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
