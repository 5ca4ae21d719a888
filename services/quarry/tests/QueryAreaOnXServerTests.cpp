/*
 * Checks that mouse clicks and a held shift key, arriving through the X server, change the Genre
 * selection, the number of results and the look of the tags. SetUp fills a database with four
 * records, gives the query an empty Genre stage, and shows the styled view in the fixture's
 * window. The tests click tags at their place on screen and then poll with RunUntil, because the
 * effect of the input shows up only after the window has handled it. The count label tells what
 * the query found, and the tag objects tell what the cloud shows as selected.
 */
#include "services/quarry/tests/DatabaseViewTesting.h"
#include "services/quarry/tests/QueryTesting.h"

#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "services/quarry/FilterWidgets.h"

#include <gtest/gtest.h>

#include <string>

// A database view with a tag cloud filling a window of the X11 layer on a
// virtual X server of the test's own: xdotool clicks its tags.

namespace Quarry {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

constexpr char kSchema[] = R"(<S><Structure><UInt32 id="Size"/><Date32 id="When"/>
<ArrayUInt32 id="List"/><Enum id="Type"/><Tags id="Genre"/><Tags id="Style" flags="chain"/>
<CString id="Name"/><WString id="Wide"/></Structure></S>)";

/// Tags big enough to click; the rest as the layout makes it.
constexpr char kSheet[] = R"sheet(#propertysheet
View:
{
	Query:
	{
		TagCloud: { Tag: { size: 40,20; margin: 0,0,4,4; }; };
	};
	Results:
	{
		QuickSearch: { size: 0,20; Count: { size: 80,20; }; };
		List: { item-size: 16; };
	};
};
)sheet";

class QueryAreaOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The size leaves out the terminating zero of the literal, which is not part of the sheet's
    // text.
    mSheet = GLX::Testing::HeadlessLibrary::Read({reinterpret_cast<const unsigned char*>(kSheet), sizeof kSheet - 1},
                                                 L"query-area-window.txt")
                 .Get();
    mDatabase = new (Vantor::Heap{}) Testing::PlainDatabase(kSchema);
    // Loaded: the initialising overlay would take the clicks.
    mDatabase->EndActivity(Vantor::WStringView());
    // The doubled b makes the counts tell selections apart: b gives 2 items, c gives 1, b with c
    // gives 3 and no selection gives 4.
    for (const char* genre : {"a", "b", "b", "c"})
      Testing::AddQueryRow(mDatabase->GetTable(), {0, 0, {}, "", {genre}, {}, "", u""});
    mView = DatabaseView::Create(*mDatabase).Get();
    mView->GetQuery().GetResults();
    ASSERT_TRUE(mView->GetQuery().SetStage(Key32("Genre"), Query::TagChain()));
    mView->SetStyle(*mSheet->FindChild(Key32("View")));
    Show(*mView);
    // The width of 40 comes from the sheet, so waiting for it ensures that the tag has its final
    // box before a test computes a click position from it.
    ASSERT_TRUE(RunUntil([&] { return Count() == L"4 items" && Tag("c") && Tag("c")->GetSize().width == 40; }))
        << Narrow(Count());
  }
  void TearDown() override {
    // The view is empty when SetUp returned early, and then there is no content to take out of the
    // window.
    if (mView.Get()) mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
    mView = nullptr;
    mDatabase = nullptr;
    mSheet = nullptr;
    GuiWindowTest::TearDown();
  }

  DatabaseViewImpl& Impl() { return static_cast<DatabaseViewImpl&>(*mView); }
  std::wstring Count() {
    const Vantor::WString& text = GLX::GetText(Impl().GetResultsPane().GetCountLabel(), Key32());
    return std::wstring(text.begin(), text.end());
  }
  static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
  GLX::Object* Tag(const char* label) {
    const auto& widgets = Impl().GetFilterWidgets();
    // The map is keyed by column and has no entry until the view has made the cloud, so callers
    // that poll get null at first.
    const unsigned int at = widgets.Search(Key32("Genre"));
    if (at == widgets.kNotFound) return nullptr;
    for (GLX::Core::Object* child = widgets[at].value->GetFirst(); child; child = child->GetNext())
      if (static_cast<GLX::Object&>(*child).GetID() == Key32(label)) return static_cast<GLX::Object*>(child);
    return nullptr;
  }
  /// Clicks the middle of the tag's box.
  bool ClickTag(const char* label) {
    GLX::Object* tag = Tag(label);
    if (!tag) return false;
    const GLX::Rect box = GLX::GetAbsRect(*tag);
    return ClickOn(*tag, static_cast<int>(box.x + box.width / 2), static_cast<int>(box.y + box.height / 2));
  }
  bool Selected(const char* label) {
    // A missing tag counts as not selected.
    GLX::Object* tag = Tag(label);
    return tag && tag->CheckState(GLX::kSelected);
  }

  Vantor::Reference<GLX::StyleSheet, false> mSheet;
  Vantor::Reference<Testing::PlainDatabase, false> mDatabase;
  Vantor::Reference<DatabaseView, false> mView;
};

TEST_F(QueryAreaOnXServerTest, ClickingTagsNarrowsTheResultsAndTheirCount) {
  ASSERT_TRUE(ClickTag("b"));
  ASSERT_TRUE(RunUntil([&] { return Count() == L"2 items"; })) << Narrow(Count());
  EXPECT_TRUE(RunUntil([&] { return Selected("b"); }));
  EXPECT_EQ(Impl().GetResultsPane().GetList().GetNumItem(), 2u);
  // A click without shift replaces the selection, so the count drops to 1 instead of rising to 3.
  ASSERT_TRUE(ClickTag("c"));
  ASSERT_TRUE(RunUntil([&] { return Count() == L"1 item"; })) << Narrow(Count()) << " (c alone)";
  EXPECT_TRUE(RunUntil([&] { return Selected("c") && !Selected("b"); }));
  ASSERT_TRUE(ClickTag("c"));
  ASSERT_TRUE(RunUntil([&] { return Count() == L"4 items"; })) << Narrow(Count()) << " (a selected tag clears)";
  EXPECT_FALSE(Selected("c"));
}

TEST_F(QueryAreaOnXServerTest, AShiftClickAddsATagToTheSelection) {
  ASSERT_TRUE(ClickTag("b"));
  ASSERT_TRUE(RunUntil([&] { return Count() == L"2 items"; })) << Narrow(Count());
  ASSERT_TRUE(XDoTool({"keydown", "shift"}));
  // The result is kept and asserted only after the key is up, since a failing assertion here would
  // leave shift held down.
  const bool clicked = ClickTag("c");
  ASSERT_TRUE(XDoTool({"keyup", "shift"}));
  ASSERT_TRUE(clicked);
  ASSERT_TRUE(RunUntil([&] { return Count() == L"3 items"; })) << Narrow(Count()) << " (b and c)";
  EXPECT_TRUE(RunUntil([&] { return Selected("b") && Selected("c") && !Selected("a"); }));
}

}  // namespace
}  // namespace Quarry
