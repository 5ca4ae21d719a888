#include "services/quarry/tests/DatabaseViewTesting.h"
#include "services/quarry/tests/QuarryPictureTesting.h"
#include "services/quarry/tests/QueryTesting.h"

#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"

#include <gtest/gtest.h>

#include <string>

// A query area of three stages, a tag cloud (a selected, b, c), an enum
// filter and a date filter with its range set, drawn by the OpenGL renderer
// under Xvfb in "Compact" and "Browse" and compared with the reference
// pictures in tests/data. The sheet gives each part a flat colour and no
// text: tags grey and the selected one yellow, the enum's popup purple, the
// date boxes cyan and the remove buttons white, in red chain rows.
//
// KERF_WRITE_PICTURES=<folder> writes the drawn pictures there as PPMs.

namespace Quarry {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::System::Common::Testing::Picture;

constexpr int kWidth = 240, kHeight = 140;
/// Edges may round a level either way on llvmpipe.
constexpr int kTolerance = 2;

constexpr char kSchema[] = R"(<S><Structure><UInt32 id="Size"/><Date32 id="When"/>
<ArrayUInt32 id="List"/><Enum id="Type"/><Tags id="Genre"/><Tags id="Style" flags="chain"/>
<CString id="Name"/><WString id="Wide"/></Structure></S>)";

constexpr char kSheet[] = R"sheet(#propertysheet
View:
{
	Query:
	{
		padding: 2,2;
		bg: [ "Fill(colour: 60,60,60)" ];
		Chain: { padding: 0,2; bg: [ "Fill(colour: 120,30,30)" ]; };
		TagCloud:
		{
			Tag:
			{
				size: 16,10;
				margin: 0,0,3,3;
				bg: [ "Fill(colour: 150,150,150)" ];
				@State selected: { bg: [ "Fill(colour: 230,210,40)" ]; };
			};
		};
		Enum:
		{
			Popup: { size: 40,12; bg: [ "Fill(colour: 150,60,200)" ]; };
			Remove: { size: 10,10; bg: [ "Fill(colour: 250,250,250)" ]; };
		};
		Date:
		{
			TextEdit: { size: 30,12; margin: 0,0,3,0; bg: [ "Fill(colour: 40,200,200)" ]; };
			Remove: { size: 10,10; bg: [ "Fill(colour: 250,250,250)" ]; };
		};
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

class QueryAreaPictureTest : public GLX::Testing::PictureLibraryTest {
 protected:
  void SetUp() override {
    PictureLibraryTest::SetUp();
    if (IsSkipped()) return;
    if (mLibrary->GetMaxDensityFactor() != 1) GTEST_SKIP() << "the pictures are drawn at display scale 1";
    mSheet = Testing::ReadSheet(kSheet, L"query-area-picture.txt");
    mDatabase = new (Vantor::Heap{}) Testing::PlainDatabase(kSchema);
    const std::uint32_t day = 1440 * 400;
    for (const char* genre : {"a", "b", "c"})
      Testing::AddQueryRow(mDatabase->GetTable(), {0, day + 10, {}, "kick", {genre}, {}, "", u""});
    mView = DatabaseView::Create(*mDatabase).Get();
    auto& view = static_cast<DatabaseViewImpl&>(*mView);
    view.SetViewFlags(mFlags);
    Query& query = view.GetQuery();
    query.GetResults();
    query.SetStage(Key32("Genre"), Testing::Chain({{"a"}}));
    query.SetStage(Key32("Type"), Query::TagChain());
    query.SetStage(Key32("When"), day, day + 1440);
    view.SetStyle(*mSheet->FindChild(Key32("View")));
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

  Picture Draw(unsigned char flags) {
    const GLX::AnimationScope still;
    GLX::AnimationScope::st_enabled = false;
    mFlags = flags;
    static_cast<DatabaseViewImpl&>(*mView).SetViewFlags(mFlags);
    return Testing::DrawRoot(*mDrawing, *mRoot, kWidth, kHeight, 4);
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

TEST_P(QueryAreaPictureTest, CompactShowsTheCloudTheEnumAndTheDateRowsAboveTheResults) { Compare(0, "query-compact"); }

TEST_P(QueryAreaPictureTest, BrowseShowsTheSameRowsRightOfTheResults) {
  Compare(DatabaseViewImpl::kBigView, "query-browse");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, QueryAreaPictureTest, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Quarry
