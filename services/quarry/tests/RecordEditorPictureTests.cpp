#include "services/quarry/tests/DatabaseViewTesting.h"
#include "services/quarry/tests/QuarryPictureTesting.h"
#include "services/quarry/tests/RecordEditorTesting.h"

#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/tests/PictureLibraryTest.h"
#include "services/quarry/MetaDataEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An "Edit Selection (3 items)" form with a number, an enumeration and a
// tags field, drawn by the OpenGL renderer under Xvfb and compared with the
// reference picture tests/data/record-editor.ppm. The sheet gives every
// part a flat colour and no text, so the picture shows where the layout put
// each: the title (light grey) over the body (dark), per field a label box
// (red) at one width for all, the edits (grey; orange where the selection's
// values differ), the popup (blue), the tags (teal selected, yellow
// "some", grey off) and the add button (green), then the footer (olive)
// with "Cancel" and the disabled "OK".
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
Editor:
{
	bg: [ "Fill(colour: 30,30,30)" ];
	header: { size: 0,10; bg: [ "Fill(colour: 200,200,200)" ]; };
	body:
	{
		Scroller: { content: { }; };
		Item:
		{
			Key: { size: 24,10; bg: [ "Fill(colour: 200,40,40)" ]; };
			TextEdit: { content: { size: 50,10; bg: [ "Fill(colour: 90,90,90)" ]; @State some: { bg: [ "Fill(colour: 220,120,40)" ]; }; }; };
			Popup: { size: 10,10; bg: [ "Fill(colour: 40,40,200)" ]; };
			Tag: { size: 14,10; bg: [ "Fill(colour: 110,110,110)" ]; @State selected: { bg: [ "Fill(colour: 40,200,200)" ]; }; @State some: { bg: [ "Fill(colour: 220,220,40)" ]; }; };
			Add: { size: 10,10; bg: [ "Fill(colour: 40,200,40)" ]; };
		};
	};
	footer: { size: 0,14; bg: [ "Fill(colour: 70,70,20)" ]; Button: { size: 30,10; bg: [ "Fill(colour: 170,170,170)" ]; @State disabled: { bg: [ "Fill(colour: 100,60,100)" ]; }; }; };
	Overlay: { };
};
)sheet";

class RecordEditorPictureTest : public GLX::Testing::PictureLibraryTest {
 protected:
  void SetUp() override {
    PictureLibraryTest::SetUp();
    if (IsSkipped()) return;
    if (mLibrary->GetMaxDensityFactor() != 1) GTEST_SKIP() << "the pictures are drawn at display scale 1";
    mSheet = Testing::ReadSheet(kSheet, L"record-editor-picture.txt");
    mDatabase = new (Vantor::Heap{}) Testing::PlainDatabase(Testing::kEditorSchema);
    mRoot = new (Vantor::Heap{}) GLX::Object();
    mRoot->GetLayoutData().measured_size = {kWidth, kHeight};
  }
  void TearDown() override {
    if (mRoot.Get()) DiscardMetaDataEditor(*mRoot);
    mEditor = nullptr;
    mRoot = nullptr;
    mDatabase = nullptr;
    mSheet = nullptr;
    PictureLibraryTest::TearDown();
  }

  /// The root laid out and drawn over black.
  Picture Draw() {
    return Testing::DrawRoot(*mDrawing, *mRoot, kWidth, kHeight);
  }

  void Compare(const Picture& drawn, const std::string& name) {
    Testing::ComparePicture(drawn, name, GetParam(), kWidth, kTolerance);
  }

  Vantor::Reference<GLX::StyleSheet, false> mSheet;
  Vantor::Reference<Testing::PlainDatabase, false> mDatabase;
  Vantor::Reference<GLX::Object, false> mRoot;
  Vantor::Reference<RecordEditor, false> mEditor;
};

TEST_P(RecordEditorPictureTest, ABatchFormOfANumberAnEnumerationAndTags) {
  const GLX::AnimationScope still;
  Vantor::Data::Dynamic values;
  SetMetaData(values, DataType::kUInt32, Vantor::Key32("Count"), 4u, false);
  Testing::SetTags(values, "Genre", {"Techno"});
  Vantor::Data::Dynamic mixed;
  SetField(mixed, DataType::kEnum, Vantor::Key32("Category"), {}, true);
  Testing::SetTags(mixed, "Genre", {"House"});
  const std::vector<Vantor::Key32> columns{Vantor::Key32("Count"), Vantor::Key32("Category"), Vantor::Key32("Genre")};
  mEditor = &ShowMetaDataBatchEditor(*mRoot, *mSheet->FindChild(Vantor::Key32("Editor")), *mDatabase,
                                     {columns.data(), static_cast<unsigned int>(columns.size())}, 3, values, mixed,
                                     [](const Vantor::Data::Dynamic&, const Vantor::Data::Dynamic&) {});
  // Its openers give the form its size.
  mEditor->SetSize({160, 90});
  mEditor->SetRect({20, 15, 160, 90});
  Compare(Draw(), "record-editor");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, RecordEditorPictureTest, ::testing::Bool(), GLX::Testing::PathName);

}  // namespace
}  // namespace Quarry
