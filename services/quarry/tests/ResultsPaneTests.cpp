/*
 * Puts a database view over a few rows, runs frames by hand and checks the list items, the count
 * label, the clear button, the layouts and the selection. Open builds the database and the view,
 * sets the flags, attaches the view to a root object and runs a first frame; Switch sets new flags
 * on the same view and runs another. Layouts are told apart by comparing the parents of the view's
 * parts after a frame. Impl casts the public view to its implementation to reach those parts. A
 * test that calls Open more than once has to detach the earlier view itself.
 */
#include "services/quarry/tests/DatabaseViewTesting.h"

#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Label.h"

#include <gtest/gtest.h>

// The results pane's list items and the layouts of the database view: the
// three view kinds by the view flags, the tab bar and the selection kept
// across a rebuild.

namespace Quarry {
namespace {

namespace GLX = Vantor::GLX;
namespace Core = GLX::Core;
using GLX::Object;
using Testing::ViewRow;
using Vantor::Data::Detail::Setter;

// GetParent returns a reference, so an object without a parent refers to the shared null instance,
// and comparing addresses is the way to notice it.
bool Detached(const Core::Object& object) {
  return &object.GetParent() == Vantor::Detail::NullInstance<Core::Object>::instance;
}

/// An extension that counts the view kinds it decorates.
class KindRecorder final : public Extension {
 public:
  // Keeps the kinds in the order of the calls, so a test can check both how often and in what
  // order layouts were built.
  void OnCreateView(DatabaseView&, Vantor::Key32 key) override { kinds.push_back(key); }
  std::vector<Vantor::Key32> kinds;
};

class ResultsPaneTest : public Testing::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    mRoot = new (Vantor::Heap{}) Object();
  }
  void TearDown() override {
    // The view leaves the root before either is released, and the database goes last because the
    // view was made over it. The check covers a test that never opened a view.
    if (mView.Get()) mView->Detach();
    mView = nullptr;
    mRoot = nullptr;
    mDatabase = nullptr;
    ViewTest::TearDown();
  }

  /// A view of a database of schema holding rows.
  void Open(const std::vector<ViewRow>& rows, const char* schema = Testing::kViewSchema) {
    mDatabase = new (Vantor::Heap{}) Testing::PlainDatabase(schema);
    for (const ViewRow& row : rows) mDatabase->Add(row);
    mView = DatabaseView::Create(*mDatabase).Get();
    // The flags go in before the view joins the tree, ahead of the first frame.
    Impl().SetViewFlags(mFlags);
    mView->SetParent(*mRoot);
    Frame();
  }
  void Frame() {
    const Core::Context access;
    Core::Object::Internal::Visit(*mRoot);
  }
  /// Lays the view out again for flags.
  void Switch(unsigned char flags) {
    mFlags = flags;
    Impl().SetViewFlags(mFlags);
    Frame();
  }
  DatabaseViewImpl& Impl() { return static_cast<DatabaseViewImpl&>(*mView); }
  GLX::Vector& List() { return Impl().GetResultsPane().GetList(); }
  /// The text the list item of position shows.
  std::wstring ItemText(unsigned int position) {
    // A position past the end of the list does not reach the create callback.
    Object& item = Impl().GetResultsPane().GetList().GetNumItem() > position
                       ? CreateItem(position)
                       : *Vantor::Detail::NullInstance<Object>::instance;
    // The callback's object may have no other owner, so this reference holds it until its text has
    // been copied out.
    const Vantor::Reference<Object> held(item);
    if (!item.IsA<GLX::Label>()) return L"(no label)";
    const Vantor::WString& text = static_cast<GLX::Label&>(item).GetText().GetValue();
    return std::wstring(text.begin(), text.end());
  }
  /// The object the list's create callback makes for position.
  Object& CreateItem(unsigned int position) {
    // The callback is stored on the list as a property under the empty key. Without one, a plain
    // object is returned, which has no label.
    const auto* callback = Setter<GLX::Vector::CreateCallback>::Get(List(), Vantor::Key32());
    return callback ? callback->GetValue()(position) : *new (Vantor::Heap{}) Object();
  }
  std::vector<unsigned int> Selected() {
    std::vector<unsigned int> positions;
    // Entries of the selection are keyed by row position, not by record id.
    for (const auto& entry : mView->GetSelection()) positions.push_back(entry.key);
    return positions;
  }

  unsigned char mFlags = 0;
  Vantor::Reference<Testing::PlainDatabase, false> mDatabase;
  Vantor::Reference<DatabaseView, false> mView;
  Vantor::Reference<Object, false> mRoot;
};

// The first name starts with a two-byte UTF-8 character and its wide text holds a character that
// UTF-16 splits in two, so both decoders have something to get wrong.
const std::vector<ViewRow> kRows = {{21, "\xC3\x89lan", u"x\U0001F600", {"rock"}}, {22, "b", u"y", {}}};

TEST_F(ResultsPaneTest, ItemsShowTheSortColumnsTextDecodedAsUTF8) {
  Open(kRows);
  ASSERT_EQ(List().GetNumItem(), 2u);
  // The bytes C3 89 become the single character U+00C9; taken byte by byte they would show as two.
  EXPECT_EQ(ItemText(0), L"\u00C9lan");
  EXPECT_EQ(ItemText(1), L"b");
}

TEST_F(ResultsPaneTest, WideTextWidensEachUnitAloneSoASurrogatePairShowsTwoCharacters) {
  // Wide stands before Name in this schema, and the items then show the wide text.
  Open(kRows, R"(<S><Structure><UInt32 id="Size"/><WString id="Wide"/><CString id="Name"/></Structure></S>)");
  const std::wstring text = ItemText(0);
  // One unit for x and two for U+1F600. Less 0x10000 that leaves 0xF600, whose upper ten bits give
  // 0xD800 + 0x3D = 0xD83D and whose lower ten give 0xDC00 + 0x200 = 0xDE00.
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0], L'x');
  EXPECT_EQ(static_cast<unsigned int>(text[1]), 0xD83Du);
  EXPECT_EQ(static_cast<unsigned int>(text[2]), 0xDE00u);
}

TEST_F(ResultsPaneTest, ATableWithoutATextColumnGivesEmptyItems) {
  // Neither a number column nor a tags column serves as item text, so the rows are listed, but as
  // bare objects.
  Open(kRows, R"(<S><Structure><UInt32 id="Size"/><Tags id="Genre"/></Structure></S>)");
  ASSERT_EQ(List().GetNumItem(), 2u);
  Object& item = CreateItem(0);
  const Vantor::Reference<Object> held(item);
  EXPECT_FALSE(item.IsA<GLX::Label>());
  EXPECT_TRUE(item.GetFirst() == nullptr);
}

TEST_F(ResultsPaneTest, AnExtensionsItemFactoryTakesThePlaceOfTheTextItems) {
  Open(kRows);
  Vantor::Reference<Object> mine(*new (Vantor::Heap{}) Object());
  // The factory is stored on the view under the empty key and captures mine by reference, so mine
  // has to outlive its calls. Refresh follows so that the view takes the factory up.
  Setter<DatabaseViewImpl::ItemFactory>::Set(
      *mView, Vantor::Key32(), DatabaseViewImpl::ItemFactory([&mine](unsigned int) -> Object& { return *mine; }));
  mView->Refresh();
  EXPECT_EQ(&CreateItem(1), mine.Get());
}

TEST_F(ResultsPaneTest, TheCountLabelTakesTheSingularForOneRow) {
  const struct {
    std::vector<ViewRow> rows;
    const wchar_t* text;
  } cases[] = {{{}, L"0 items"}, {{kRows[0]}, L"1 item"}, {kRows, L"2 items"}};
  for (const auto& each : cases) {
    Open(each.rows);
    EXPECT_EQ(GLX::GetText(Impl().GetResultsPane().GetCountLabel(), Vantor::Key32()), Vantor::WString(each.text));
    // Open replaces mView but keeps mRoot, so the old view has to leave the root before the next
    // round.
    mView->Detach();
  }
}

TEST_F(ResultsPaneTest, TheClearButtonShowsWhileSearchingAndGoesWithAnEmptyBoxWithoutFocus) {
  GLX::AnimationScope still;
  Open(kRows);
  GLX::Button& clear = Impl().GetResultsPane().GetClearButton();
  EXPECT_TRUE(Detached(clear));
  mView->GetQuery().SetQuickSearch(Vantor::WString(L"b"));
  // Setting the query's text is followed by an explicit Update and a frame before the button's
  // place is checked.
  Impl().GetResultsPane().Update();
  Frame();
  EXPECT_EQ(&clear.GetParent(), &Impl().GetResultsPane().GetQuickSearchBar());
  // Children are linked with the newest at the front, so the oldest one has no next sibling.
  EXPECT_EQ(clear.GetNext(), nullptr) << "the bar's first child";
  mView->GetQuery().SetQuickSearch(Vantor::WString());
  Impl().GetResultsPane().Update();
  Frame();
  EXPECT_TRUE(GLX::HasExited(clear));
}

// The three kinds by the view flags' two low bits.

TEST_F(ResultsPaneTest, EachKindArrangesTheViewAndTellsTheExtensionsItsName) {
  Open(kRows);
  DatabaseViewImpl& view = Impl();
  Object& footer = view.GetFooter();
  Object& content = view.GetContentArea();
  Object& info = view.GetClientArea(DatabaseView::kInfoBar);
  // With flags 0 the info bar and the query area hang directly on the view, and only the footer
  // sits in the content area.
  EXPECT_EQ(&footer.GetParent(), &content) << "Compact";
  EXPECT_EQ(&info.GetParent(), mView.Get());
  EXPECT_EQ(&view.GetQueryArea().GetParent(), mView.Get());
  EXPECT_EQ(view.GetEditSplit(), nullptr);

  Switch(DatabaseViewImpl::kBigView);
  EXPECT_TRUE(view.CheckState(Vantor::Key32("Big")));
  EXPECT_EQ(&info.GetParent(), &content) << "Browse";
  EXPECT_EQ(&footer.GetParent(), &content);
  EXPECT_TRUE(view.GetHeader().GetBrowseButton().CheckState(GLX::kSelected));
  EXPECT_FALSE(view.GetHeader().GetEditButton().CheckState(GLX::kSelected));

  // With both bits set the content and the query area move into the split, and the "Big" state
  // goes although the kBigView bit is still set.
  Switch(DatabaseViewImpl::kBigView | DatabaseViewImpl::kEditMode);
  EXPECT_FALSE(view.CheckState(Vantor::Key32("Big")));
  EXPECT_TRUE(Detached(footer)) << "Edit has no footer";
  ASSERT_NE(view.GetEditSplit(), nullptr);
  EXPECT_EQ(&content.GetParent(), view.GetEditSplit());
  EXPECT_EQ(&view.GetQueryArea().GetParent(), view.GetEditSplit());
  EXPECT_TRUE(view.GetHeader().GetEditButton().CheckState(GLX::kSelected));
  unsigned int splits = 0;
  // IsA yields a bool, which adds 1 for each split among the view's direct children.
  for (Core::Object* child = mView->GetFirst(); child; child = child->GetNext()) splits += child->IsA<GLX::Split>();
  EXPECT_EQ(splits, 1u) << "exactly one edit split";

  Switch(DatabaseViewImpl::kBigView);
  EXPECT_EQ(&footer.GetParent(), &content) << "back in Browse, the footer returns";
  EXPECT_EQ(view.GetEditSplit(), nullptr);
  for (Core::Object* child = mView->GetFirst(); child; child = child->GetNext())
    EXPECT_FALSE(child->IsA<GLX::Split>()) << "no edit split left";
}

TEST_F(ResultsPaneTest, EditModeWithoutTheBigViewLaysOutCompact) {
  Open(kRows);
  // The edit bit counts only together with kBigView. Alone it gives the same places as flags 0.
  Switch(DatabaseViewImpl::kEditMode);
  DatabaseViewImpl& view = Impl();
  EXPECT_EQ(&view.GetFooter().GetParent(), &view.GetContentArea());
  EXPECT_EQ(&view.GetClientArea(DatabaseView::kInfoBar).GetParent(), mView.Get());
  EXPECT_EQ(view.GetEditSplit(), nullptr);
  EXPECT_TRUE(Detached(view.GetHeader().GetRight()));
}

TEST_F(ResultsPaneTest, TheLayoutTableHoldsEightMembersThatRebuildOnlyWithBitTwo) {
  Open(kRows);
  DatabaseViewImpl& view = Impl();
  Switch(DatabaseViewImpl::kBigView);
  ASSERT_EQ(&view.GetClientArea(DatabaseView::kInfoBar).GetParent(), &view.GetContentArea());
  for (unsigned int index = 0; index < 4; ++index) {
    // Entries 0 to 3 lack the bit of value 4. Called on a view in Browse, they must leave the info
    // bar in the content area.
    DatabaseViewImpl::kBuildLayout[index](view);
    EXPECT_EQ(&view.GetClientArea(DatabaseView::kInfoBar).GetParent(), &view.GetContentArea())
        << index << " only selects the tab";
  }
  mFlags = 0;
  // Index 4 is the first with that bit. It lays the view out during the call itself, so no frame
  // is run before the check.
  DatabaseViewImpl::kBuildLayout[4](view);
  EXPECT_EQ(&view.GetClientArea(DatabaseView::kInfoBar).GetParent(), mView.Get());
}

// The ids used to be read at the old positions of the new rows, which name other records.
TEST_F(ResultsPaneTest, ARebuildKeepsSelectedRecordsAtTheirNewPositionsAndARepeatedRecordAtItsFirst) {
  Open({{31, "a", u"", {}}, {32, "b", u"", {}}, {33, "c", u"", {}}});
  // Selects the rows through the list's own event, one position at a time, so position 1 selects
  // record 32 and position 2 record 33.
  for (const unsigned int position : {1u, 2u}) {
    GLX::Event request(GLX::MsgID::kListSelect);
    Setter<unsigned int>::Set(request, GLX::Property::kIndex, position);
    Setter<bool>::Set(request, GLX::Property::kState, true);
    List().Emit(request);
  }
  ASSERT_EQ(Selected(), (std::vector<unsigned int>{1, 2}));
  // Rows move: the table now lists 33, 31, 32, 33 (the last record twice).
  ORV::Database::Table& table = mDatabase->GetTable();
  const ORV::Database::Column& uid = *Database::GetColumnByID(table, kUniqueIDColumn);
  const std::uint32_t order[] = {33, 31, 32, 33};
  // The table holds three rows and the new order needs four. Only the id column is rewritten,
  // which is enough to move the records.
  table.AddRecord();
  for (unsigned int row = 0; row < 4; ++row) table.GetRecord(row).Write(uid, &order[row]);
  mView->GetQuery().GetResults();
  // The flags are the same as before, but setting them still rebuilds the view. Record 32 is found
  // at position 2; record 33 now stands at 0 and 3 and is selected at 0 only.
  Switch(0);
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{0, 2})) << "32 at 2, 33 only at 0";
}

TEST_F(ResultsPaneTest, ExtensionsDecorateEveryRebuildWithTheKindsName) {
  // Does the steps of Open by hand, because the extension has to be on the database before the
  // view's first layout if that one is to be recorded.
  mDatabase = new (Vantor::Heap{}) Testing::PlainDatabase();
  Vantor::Reference<KindRecorder> recorder(*new (Vantor::Heap{}) KindRecorder());
  mDatabase->AddExtension(*recorder);
  mView = DatabaseView::Create(*mDatabase).Get();
  Impl().SetViewFlags(mFlags);
  mView->SetParent(*mRoot);
  Frame();
  // The first frame gave Compact with flags 0. Then 1 gives Browse, 3 gives Edit and 2, the edit
  // bit alone, gives Compact again.
  for (const unsigned char flags : {1, 3, 2}) Switch(flags);
  EXPECT_EQ(recorder->kinds, (std::vector<Vantor::Key32>{Vantor::Key32("Compact"), Vantor::Key32("Browse"),
                                                         Vantor::Key32("Edit"), Vantor::Key32("Compact")}));
}

}  // namespace
}  // namespace Quarry
