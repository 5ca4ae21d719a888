/*
 * Tests the filter part of a database view without a real window: rows go into a plain database,
 * stages go into the query, and the view turns them into widgets when Frame visits the tree. Input
 * is simulated by sending events straight to the widgets, after which the tests compare three
 * things that must agree: the query's stages, its results and the state of the widgets. A change
 * made through the query itself needs the view's Update before the next frame, while one made
 * through a widget needs just the frame. The derived fixtures add fixed rows and stages for the
 * tag cloud and for the order of labels.
 */
#include "services/quarry/tests/DatabaseViewTesting.h"
#include "services/quarry/tests/QueryTesting.h"

#include "framework/core/UTF8.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Services.h"
#include "services/quarry/FilterWidgets.h"
#include "services/quarry/QueryImpl.h"
#include "shell/Timestamp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The query area: the filter widgets the view makes for each stage, the tag
// selections clicks and keys make, and the routines of the area's menu.

namespace Quarry {
namespace {

namespace GLX = Vantor::GLX;
namespace Core = GLX::Core;
using GLX::Object;
using Testing::QueryRow;
using Vantor::Key32;
using Vantor::Data::Detail::Setter;

/// Every filtered type; Style chains after Genre.
constexpr char kSchema[] = R"(<S><Structure><UInt32 id="Size"/><Date32 id="When"/>
<ArrayUInt32 id="List"/><Enum id="Type"/><Tags id="Genre"/><Tags id="Style" flags="chain"/>
<CString id="Name"/><WString id="Wide"/></Structure></S>)";

const Key32 kGenre("Genre"), kStyle("Style"), kType("Type"), kSize("Size"), kWhen("When");

// Tags carry the key of their label as their ID, so this turns a label into what TagObject
// searches for.
Key32 KeyOf(const std::string& label) { return Key32(Vantor::CStringView(label.data(), label.size())); }

std::string Utf8(const Vantor::WString& text) {
  Vantor::CString bytes;
  Vantor::EncodeUTF8(text.GetView(), bytes);
  return std::string(bytes.begin(), bytes.end());
}

// Owns the database, the view and a bare root object that takes the place of a window's content.
// The helpers reach into the view's implementation to find widgets and stages, and hand out
// borrowed pointers.
class QueryAreaTest : public Testing::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    mDatabase = new (Vantor::Heap{}) Testing::PlainDatabase(kSchema);
    mView = DatabaseView::Create(*mDatabase).Get();
    mRoot = new (Vantor::Heap{}) Object();
    mView->SetParent(*mRoot);
  }
  void TearDown() override {
    // The modifier keys and the reordering flag outlive the fixture, so they are reset here in
    // case a failed assertion left a test before it could do so.
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
    DatabaseViewImpl::st_reordering = false;
    mView->Detach();
    mView = nullptr;
    mRoot = nullptr;
    mDatabase = nullptr;
    ViewTest::TearDown();
  }

  void Add(const std::vector<QueryRow>& rows) {
    for (const QueryRow& row : rows) Testing::AddQueryRow(mDatabase->GetTable(), row);
    Query().GetResults();
  }
  Quarry::Query& Query() { return mView->GetQuery(); }
  DatabaseViewImpl& Impl() { return static_cast<DatabaseViewImpl&>(*mView); }
  /// Runs the passes of a frame over the tree.
  void Frame() {
    const Core::Context access;
    for (int pass = 0; pass < 2; ++pass) Core::Object::Internal::Visit(*mRoot);
  }
  /// A frame after the test changed the query behind the view's back.
  void Changed() {
    mView->Update();
    Frame();
  }
  /// The live widget of column, or null.
  template <class Widget>
  Widget* WidgetOf(Key32 column) {
    // Null means either that the column has no widget or that its widget is of another type, so a
    // single check against null proves both presence and type. The pointer is borrowed from the
    // view and ends with the widget.
    const auto& widgets = Impl().GetFilterWidgets();
    const unsigned int at = widgets.Search(column);
    if (at == widgets.kNotFound || !widgets[at].value->IsA<Widget>()) return nullptr;
    return static_cast<Widget*>(widgets[at].value);
  }
  /// The selections of column's stage, as labels (one list per filter).
  std::vector<std::vector<std::string>> StageOf(Key32 column) {
    // A column without a filter gives no lists at all, while a filter without a selection gives an
    // empty one. Genre with a selected and its chained Style untouched therefore reads {{"a"},
    // {}}.
    std::vector<std::vector<std::string>> lists;
    const Query::Stage* stage = nullptr;
    if (!DatabaseViewImpl::FindFilter(Impl(), column, &stage)) return lists;
    const ORV::Database::Table& table = mDatabase->GetTable();
    for (const Vantor::Array<Key32>& keys : DatabaseViewImpl::GetTagChain(*stage)) {
      lists.emplace_back();
      // A key does not say which column it belongs to, and the chain may span several, so each
      // column is searched and the first label found is taken. A key that no column knows adds
      // nothing to the list.
      for (const Key32 key : keys)
        for (const ORV::Database::Column& each : table)
          if (const Vantor::CString* label = Detail::DataOf(each).IterateTags().SearchValue(key, nullptr)) {
            lists.back().emplace_back(label->begin(), label->end());
            break;
          }
    }
    return lists;
  }
  /// The cloud's tag labels in layout order (oldest child first) that are not leaving.
  std::vector<std::string> Tags(DatabaseViewImpl::TagCloud& cloud) {
    std::vector<std::string> labels;
    // A tag on its way out is still a child of the cloud but has the zero key as its ID, which is
    // how it is told from the live ones.
    for (Core::Object* child = cloud.GetLast(); child; child = child->GetPrevious())
      if (static_cast<Object&>(*child).GetID() != Vantor::kZeroKey)
        labels.push_back(Utf8(GLX::GetText(static_cast<Object&>(*child), Key32())));
    return labels;
  }
  Object* TagObject(DatabaseViewImpl::TagCloud& cloud, const std::string& label) {
    for (Core::Object* child = cloud.GetFirst(); child; child = child->GetNext())
      if (static_cast<Object&>(*child).GetID() == KeyOf(label)) return static_cast<Object*>(child);
    return nullptr;
  }
  /// The mouse released on object, told to the query area as the press's taker hears it.
  void Release(Object& object) {
    GLX::Event up(GLX::MsgID::kMouseUp);
    object.Send(up, Impl().GetQueryArea());
  }
  bool Key(Object& target, Vantor::System::KeyCode code) {
    GLX::Event down(GLX::MsgID::kKeyDown);
    Setter<Vantor::System::KeyCode>::Set(down, GLX::Property::kKeycode, code);
    // Emit returns the object that took the event, or the null object when none did, so true means
    // that the key was consumed.
    return !IsNull(target.Emit(down));
  }
  bool Character(Object& target, wchar_t c) {
    GLX::Event typed(GLX::MsgID::kKeyCharacter);
    Setter<wchar_t>::Set(typed, GLX::Property::kCharacter, c);
    return !IsNull(target.Emit(typed));
  }
  /// Commits box with text, as the end of its edit does.
  void Commit(GLX::TextEdit& box, const std::wstring& text) {
    // The text has to be in place before the event is emitted, because the filter reads the box
    // when the edit ends.
    GLX::SetText(box.GetContent(), Vantor::WString(Vantor::WStringView(text.data(), text.size())), Key32());
    GLX::Event end(GLX::MsgID::kTransaction);
    Setter<GLX::Transaction>::Set(end, GLX::Property::kStage, GLX::kTransactionEnd);
    box.GetContent().Emit(end);
  }
  std::pair<std::uint32_t, std::uint32_t> Range(Key32 column) {
    const Query::Filter* filter = DatabaseViewImpl::FindFilter(Impl(), column);
    // A range is stored as two 32-bit bounds, 8 bytes in all. A missing filter or a selection of
    // another size leaves {0, 0}, so that result also stands for no range.
    std::uint32_t bounds[2] = {0, 0};
    if (filter && filter->selection.GetSize() == 8) std::memcpy(bounds, filter->selection.GetData(), 8);
    return {bounds[0], bounds[1]};
  }

  Vantor::Reference<Testing::PlainDatabase, false> mDatabase;
  Vantor::Reference<DatabaseView, false> mView;
  Vantor::Reference<Object, false> mRoot;
};

// Four stages make four rows but five widgets: setting Genre also brings in Style, which the
// schema chains after it, and both clouds share one row.
TEST_F(QueryAreaTest, EachStageGetsAChainRowWithTheWidgetOfItsColumnsTypeInTheMapUnderItsColumn) {
  Add({{5, 100, {}, "kick", {"a"}, {"x"}, "one", u""}});
  ASSERT_TRUE(Query().SetStage(kGenre, Query::TagChain()));
  ASSERT_TRUE(Query().SetStage(kType, Query::TagChain()));
  ASSERT_TRUE(Query().SetStage(kSize, 0, 10));
  ASSERT_TRUE(Query().SetStage(kWhen, 0, 1000));
  Frame();
  unsigned int rows = 0;
  for (Core::Object* row = Impl().GetQueryArea().GetFirst(); row; row = row->GetNext(), ++rows)
    EXPECT_TRUE(row->IsA<DatabaseViewImpl::Chain>());
  EXPECT_EQ(rows, 4u);
  ASSERT_NE(WidgetOf<DatabaseViewImpl::TagCloud>(kGenre), nullptr);
  ASSERT_NE(WidgetOf<DatabaseViewImpl::TagCloud>(kStyle), nullptr) << "the chain's second filter";
  ASSERT_NE(WidgetOf<DatabaseViewImpl::Enum>(kType), nullptr);
  ASSERT_NE(WidgetOf<DatabaseViewImpl::IntFilter>(kSize), nullptr);
  auto* date = WidgetOf<DatabaseViewImpl::DateFilter>(kWhen);
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->GetID(), kWhen);
  // The low 32 bits of the full ID are the column's key, placed under a fixed high half.
  EXPECT_EQ(date->GetFullID().GetValue(), 0x0E1E383900000000ull | kWhen.GetValue());
  EXPECT_TRUE(Query().RemoveStage(kWhen));
  Changed();
  EXPECT_EQ(Impl().GetFilterWidgets().Search(kWhen), Impl().GetFilterWidgets().kNotFound)
      << "a widget leaves the map when its stage goes";
}

TEST_F(QueryAreaTest, AnEnumColumnFlaggedTagsOrWithAVisualiserInBrowseGetsACloud) {
  constexpr char kFlagged[] = R"(<S><Structure><Enum id="Type" flags="tags"/><Enum id="Kind"/></Structure></S>)";
  // The fixture's view was made for the other schema, so it leaves the root before a new database
  // and view take its place.
  mView->Detach();
  mDatabase = new (Vantor::Heap{}) Testing::PlainDatabase(kFlagged);
  mView = DatabaseView::Create(*mDatabase).Get();
  mView->SetParent(*mRoot);
  unsigned char browse = DatabaseViewImpl::kBigView;
  Impl().SetViewFlags(browse);
  // Kind has no flag in the schema, so it needs both this visualiser and the Browse flag to get a
  // cloud, whereas Type gets one by its flag.
  mView->RegisterTagVisualiser(
      Key32("Kind"), [&](const ORV::Database::Column&, Key32) -> Object& { return *new (Vantor::Heap{}) Object(); });
  Query().GetResults();
  ASSERT_TRUE(Query().SetStage(Key32("Type"), Query::TagChain()));
  ASSERT_TRUE(Query().SetStage(Key32("Kind"), Query::TagChain()));
  Frame();
  EXPECT_NE(WidgetOf<DatabaseViewImpl::TagCloud>(Key32("Type")), nullptr);
  EXPECT_NE(WidgetOf<DatabaseViewImpl::TagCloud>(Key32("Kind")), nullptr);
}

TEST_F(QueryAreaTest, ARegisteredVisualiserMakesTheTagsOnlyInBrowseAndTheRowThenFits) {
  // The rows are added with b before a, so that the orders checked below cannot come from the
  // order of insertion.
  Add({{0, 0, {}, "", {"b"}, {}, "", u""}, {0, 0, {}, "", {"a"}, {}, "", u""}});
  std::vector<std::string> asked;
  std::vector<Object*> made;
  mView->RegisterTagVisualiser(kGenre, [&](const ORV::Database::Column& column, Key32 tag) -> Object& {
    EXPECT_EQ(column.GetKey(), kGenre);
    asked.push_back(tag == KeyOf("a") ? "a" : "b");
    // The cloud adopts the returned object as its child, as the parent check below shows; the list
    // keeps plain pointers for that comparison and owns nothing.
    made.push_back(new (Vantor::Heap{}) Object());
    return *made.back();
  });
  ASSERT_TRUE(Query().SetStage(kGenre, Query::TagChain()));
  Frame();
  auto* cloud = WidgetOf<DatabaseViewImpl::TagCloud>(kGenre);
  ASSERT_NE(cloud, nullptr);
  EXPECT_TRUE(asked.empty()) << "no visualiser outside Browse";
  EXPECT_TRUE(cloud->GetFirst()->IsA<GLX::Button>());
  unsigned char browse = DatabaseViewImpl::kBigView;
  Impl().SetViewFlags(browse);
  // Browse builds its rows anew; the old cloud goes with its row.
  Impl().GetQueryArea().Clear();
  Changed();
  cloud = WidgetOf<DatabaseViewImpl::TagCloud>(kGenre);
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"a", "b"})) << "in key order";
  EXPECT_EQ(Tags(*cloud), (std::vector<std::string>{"a", "b"})) << "laid out by text";
  for (Object* each : made) EXPECT_EQ(&each->GetParent(), cloud);
  // The shift applies before the mask, so this reads bits 2 and 3 of the flags, the orientation of
  // one axis. Flags of 12, for example, would give 3.
  EXPECT_EQ(cloud->GetLayoutData().align_flags >> 2 & 3, GLX::kOrientationFit);
  EXPECT_EQ(static_cast<Object&>(cloud->GetParent()).GetLayoutData().align_flags >> 2 & 3, GLX::kOrientationFit)
      << "the chain row fits";
}

/// A cloud of a, b and c on Genre, and x, y on Style after it.
class TagCloudTest : public QueryAreaTest {
 protected:
  void SetUp() override {
    QueryAreaTest::SetUp();
    // The third row has no style and the fourth has two genres. Selecting c therefore leaves one
    // result and nothing for the Style cloud to count.
    Add({{1, 0, {}, "", {"a"}, {"x"}, "", u""},
         {2, 0, {}, "", {"b"}, {"y"}, "", u""},
         {3, 0, {}, "", {"c"}, {}, "", u""},
         {4, 0, {}, "", {"a", "b"}, {"x"}, "", u""}});
    ASSERT_TRUE(Query().SetStage(kGenre, Query::TagChain()));
    Frame();
    mCloud = WidgetOf<DatabaseViewImpl::TagCloud>(kGenre);
    ASSERT_NE(mCloud, nullptr);
  }
  // Borrowed from the view. The tests keep the Genre stage in place, so the same cloud serves from
  // start to end.
  DatabaseViewImpl::TagCloud* mCloud = nullptr;
};

// The steps form one sequence: each starts from the selection the step before it left, so adding,
// removing or moving one changes what the following ones must expect.
TEST_F(TagCloudTest, ClicksAndKeysChangeTheSelectionByTheirRules) {
  using Shift = bool;
  // The kind decides which fields count: kSet reads before, the two clicks read tag, kKey reads
  // key and kChar reads the first character of tag. The fields what, shift and after apply to each
  // step.
  enum Kind { kSet, kClick, kKey, kChar, kReorderingClick };
  const struct {
    const char* what;
    Kind kind;
    std::vector<std::vector<std::string>> before;  ///< kSet: the stage set first
    std::string tag;
    Shift shift;
    Vantor::System::KeyCode key;
    std::vector<std::vector<std::string>> after;
  } steps[] = {
      {"two selected", kSet, {{"a", "b"}}, "", false, {}, {{"a", "b"}, {}}},
      {"a plain click on a selected one clears both", kClick, {}, "a", false, {}, {{}, {}}},
      {"a click on an unselected tag selects it alone", kClick, {}, "b", false, {}, {{"b"}, {}}},
      {"shift adds", kClick, {}, "a", true, {}, {{"b", "a"}, {}}},
      {"shift removes", kClick, {}, "b", true, {}, {{"a"}, {}}},
      {"a later filter selected", kSet, {{"a"}, {"x"}}, "", false, {}, {{"a"}, {"x"}}},
      {"shift on the only one empties the stage", kClick, {}, "a", true, {}, {{}, {}}},
      {"Left without a selection: the last", kKey, {}, "", false, Vantor::System::kKeyLeft, {{"c"}, {}}},
      {"Right on the last: the first", kKey, {}, "", false, Vantor::System::kKeyRight, {{"a"}, {}}},
      {"Right steps on", kKey, {}, "", false, Vantor::System::kKeyRight, {{"b"}, {}}},
      {"Left steps back", kKey, {}, "", false, Vantor::System::kKeyLeft, {{"a"}, {}}},
      {"Left on the first clears", kKey, {}, "", false, Vantor::System::kKeyLeft, {{}, {}}},
      {"Right without a selection: the first", kKey, {}, "", false, Vantor::System::kKeyRight, {{"a"}, {}}},
      {"Escape clears", kKey, {}, "", false, Vantor::System::kKeyEscape, {{}, {}}},
      {"a character selects by first letter", kChar, {}, "C", false, {}, {{"c"}, {}}},
      {"Backspace clears", kKey, {}, "", false, Vantor::System::kKeyBackspace, {{}, {}}},
      {"a release while a chain is dragged selects nothing", kReorderingClick, {}, "b", false, {}, {{}, {}}},
  };
  for (const auto& step : steps) {
    // Set anew at each step, so a shift from one step does not carry over into the next.
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(step.shift ? Vantor::System::kModifierShift : 0);
    switch (step.kind) {
      case kSet:
        ASSERT_TRUE(Query().SetStage(kGenre, Testing::Chain(step.before)));
        // Setting the stage goes past the view, which has to be told. The clicks and keys below go
        // through the cloud and need no such call.
        mView->Update();
        break;
      case kClick:
      case kReorderingClick: {
        Object* tag = TagObject(*mCloud, step.tag);
        ASSERT_NE(tag, nullptr) << step.what;
        // The flag is raised just around the release, so the same event that selects b in an
        // earlier step must leave the selection alone here.
        DatabaseViewImpl::st_reordering = step.kind == kReorderingClick;
        Release(*tag);
        DatabaseViewImpl::st_reordering = false;
        break;
      }
      case kKey:
        EXPECT_TRUE(Key(*mCloud, step.key)) << step.what;
        break;
      case kChar:
        // The step passes a capital C and expects the tag c, so the match ignores case.
        EXPECT_TRUE(Character(*mCloud, static_cast<wchar_t>(step.tag[0]))) << step.what;
        break;
    }
    Frame();
    // Both filters of the chain are compared, which also catches a stale later one: when a is
    // removed by shift, the x selected in Style has to go with it.
    EXPECT_EQ(StageOf(kGenre), step.after) << step.what;
    for (const char* label : {"a", "b", "c"}) {
      Object* tag = TagObject(*mCloud, label);
      ASSERT_NE(tag, nullptr) << label;
      bool selected = false;
      // The first list is Genre's, the one this cloud shows. Each tag is checked both ways, so a
      // tag that stays highlighted after its selection went fails as well.
      for (const std::string& each : step.after[0]) selected = selected || each == label;
      EXPECT_EQ(tag->CheckState(GLX::kSelected), selected) << step.what << ": " << label;
    }
  }
}

TEST_F(TagCloudTest, ALetterKeyIsConsumedForItsCharacterAndOtherKeysAreNot) {
  // The key press is taken but selects nothing, since the letter itself arrives in a separate
  // character event. The stage must therefore still be empty at the end.
  EXPECT_TRUE(Key(*mCloud, Vantor::System::kKeyS));
  EXPECT_FALSE(Key(*mCloud, Vantor::System::kKeyF1));
  EXPECT_EQ(StageOf(kGenre), (std::vector<std::vector<std::string>>{{}, {}}));
}

TEST_F(TagCloudTest, ASelectionRefreshesTheResultsAndTheCloudHidesOnceItCountsNoTag) {
  EXPECT_EQ(Tags(*mCloud), (std::vector<std::string>{"a", "b", "c"}));
  Release(*TagObject(*mCloud, "c"));
  Frame();
  // Only the third row has c, and the query and the list on screen must both have come down to it.
  EXPECT_EQ(Query().GetResults()->GetIndices().GetSize(), 1u);
  EXPECT_EQ(Impl().GetResultsPane().GetList().GetNumItem(), 1u);
  auto* style = WidgetOf<DatabaseViewImpl::TagCloud>(kStyle);
  ASSERT_NE(style, nullptr);
  EXPECT_TRUE(GLX::HasExited(*style)) << "row c has no style: the style cloud counts nothing";
  EXPECT_FALSE(GLX::HasExited(*mCloud));
}

/// Labels in the enum's menu, in keyboard order and in the cloud.
class OrderTest : public QueryAreaTest {
 protected:
  void SetUp() override {
    QueryAreaTest::SetUp();
    // Each label becomes both the Type and the Genre of its own row, so the menu and the cloud
    // order the same five texts. The first begins with the byte 0xC3, which is below the ASCII
    // letters when read as a signed char and above them when read as unsigned, so the two orders
    // can differ.
    for (const char* label : {"\xC3\x84ther", "kick", "Snare", "sub", "Bass"})
      Add({{0, 0, {}, label, {label}, {}, "", u""}});
    ASSERT_TRUE(Query().SetStage(kType, Query::TagChain()));
    ASSERT_TRUE(Query().SetStage(kGenre, Query::TagChain()));
    Frame();
  }
};

TEST_F(OrderTest, ANonAsciiLabelLeadsTheMenuAndTheKeysButFollowsTheAsciiOnesInTheCloud) {
  auto* enumeration = WidgetOf<DatabaseViewImpl::Enum>(kType);
  ASSERT_NE(enumeration, nullptr);
  Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
  Vantor::Data::Dynamic fields;
  // The test supplies the menu in the event's fields and the filter fills it, so the entries can
  // be read without opening anything on screen.
  Setter<Object>::Set(fields, GLX::Property::kMenu, *menu);
  ASSERT_TRUE(GLX::Event::Emit(enumeration->GetPopup(), GLX::MsgID::kMenuOpen, std::move(fields)));
  std::vector<std::string> entries;
  // The entries are read from the last child to the first, which gives them from top to bottom.
  // One without text is the separator and is noted as a dash.
  for (Core::Object* at = static_cast<GLX::MenuImpl&>(*menu).GetContent().GetLast(); at; at = at->GetPrevious()) {
    const std::string text = Utf8(GLX::GetText(static_cast<Object&>(*at), Key32()));
    entries.push_back(text.empty() ? "-" : text);
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"None", "-", "\xC3\x84ther", "Bass", "Snare", "kick", "sub"}));
  auto* cloud = WidgetOf<DatabaseViewImpl::TagCloud>(kGenre);
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(Tags(*cloud), (std::vector<std::string>{"Bass", "Snare", "kick", "sub", "\xC3\x84ther"}));
  // Without a selection, Right picks the first label in the order of the keys, which here is the
  // non-ASCII one, as in the menu.
  EXPECT_TRUE(Key(*enumeration, Vantor::System::kKeyRight));
  Frame();
  EXPECT_EQ(StageOf(kType), (std::vector<std::vector<std::string>>{{"\xC3\x84ther"}}));
  EXPECT_EQ(Utf8(GLX::GetText(enumeration->GetPopup(), Key32())), "\xC3\x84ther");
  EXPECT_TRUE(Character(*enumeration, L's'));
  Frame();
  EXPECT_EQ(StageOf(kType), (std::vector<std::vector<std::string>>{{"Snare"}})) << "the first of Snare and sub";
  // The Type stage comes before Genre, so the cloud counts just the rows that passed it, and only
  // the Snare row did.
  EXPECT_EQ(Tags(*cloud), (std::vector<std::string>{"Snare"})) << "the tags the Type stage filtered out leave";
  for (Core::Object* child = cloud->GetFirst(); child; child = child->GetNext())
    if (static_cast<Object&>(*child).GetID() == Vantor::kZeroKey) {
      EXPECT_TRUE(GLX::HasExited(static_cast<Object&>(*child)));
    }
}

// An enum filter's menu opens on the window's foreground, apart from the view. A view let go while the
// menu was open left it on screen, and its entries cleared or set the filter of the freed view.
TEST_F(OrderTest, AnEnumFiltersMenuClosesWithItsViewAndNoEntryReachesTheView) {
  const Vantor::Reference<GLX::Window> window(new (Vantor::Heap{}) GLX::Window());
  // The root becomes the window's content so that the popup has a window on which to open its
  // menu.
  window->SetContent(*mRoot);
  auto* enumeration = WidgetOf<DatabaseViewImpl::Enum>(kType);
  ASSERT_NE(enumeration, nullptr);
  enumeration->GetPopup().GetBehaviour().Open();
  Object* opened = Setter<Object>::Get(enumeration->GetPopup(), GLX::Property::kMenu);
  ASSERT_TRUE(opened && opened->IsA<GLX::Menu>()) << "the popup opens the filter's menu";
  // This reference keeps the menu alive after the view is gone, so that its state and its entries
  // can still be examined.
  const Vantor::Reference<GLX::Menu> menu(static_cast<GLX::Menu*>(opened));

  const Vantor::Detail::WeakReference<Core::Object> view(mView.Get());
  mView->Detach();
  // Another, outside the window, for the teardown.
  mView = DatabaseView::Create(*mDatabase).Get();
  // Replacing mView dropped the test's last reference, and a weak reference whose object has ended
  // yields the null object. Were the view still alive, the presses below would prove nothing.
  ASSERT_TRUE(Core::IsNull(*view)) << "the view went";
  EXPECT_FALSE(menu->IsOpen()) << "the menu closed with it";
  // The presses a click on each entry gives: under the sanitizers a call into the freed view fails the test.
  for (Core::Object* entry = menu->GetContent().GetFirst(); entry; entry = entry->GetNext()) {
    GLX::Event press(GLX::MsgID::kMouseDown);
    static_cast<Object&>(*entry).Emit(press);
  }
}

TEST_F(QueryAreaTest, TheEnumShowsTheColumnDisabledWithoutASelectionAndHidesWhenItCountsNothing) {
  // One row has a type and no genre, the other a genre and no type. Filtering by genre a can thus
  // leave the enum without a value to count.
  Add({{0, 0, {}, "kick", {}, {}, "", u""}, {0, 0, {}, "", {"a"}, {}, "", u""}});
  ASSERT_TRUE(Query().SetStage(kType, Query::TagChain()));
  Frame();
  auto* enumeration = WidgetOf<DatabaseViewImpl::Enum>(kType);
  ASSERT_NE(enumeration, nullptr);
  EXPECT_TRUE(enumeration->IsActive());
  EXPECT_EQ(Utf8(GLX::GetText(enumeration->GetPopup(), Key32())), "Type");
  EXPECT_TRUE(enumeration->GetPopup().CheckState(GLX::kDisabled));
  EXPECT_NE(enumeration->GetPopup().MouseEnabled() & 1, 0) << "a disabled popup still takes the mouse";
  // The remove button is part of the tree only while something is selected; otherwise its parent
  // is the null object.
  EXPECT_TRUE(IsNull(enumeration->GetRemoveButton().GetParent()));
  GLX::Event focus(GLX::MsgID::kFocus);
  EXPECT_EQ(&enumeration->GetPopup().Emit(focus), enumeration);
  EXPECT_EQ(&Core::desktop->GetFocus(), enumeration) << "the popup's focus goes to the filter, which takes the keys";
  EXPECT_TRUE(Key(*enumeration, Vantor::System::kKeyRight));
  Frame();
  EXPECT_FALSE(enumeration->GetPopup().CheckState(GLX::kDisabled));
  EXPECT_EQ(&enumeration->GetRemoveButton().GetParent(), enumeration);
  GLX::Event press(GLX::MsgID::kMouseDown);
  // Though the event is reported as unhandled, the filter still clears its selection, as the stage
  // read after the next frame shows.
  EXPECT_FALSE(enumeration->GetRemoveButton().Send(press, *enumeration)) << "the click stays unhandled";
  Frame();
  EXPECT_EQ(StageOf(kType), (std::vector<std::vector<std::string>>{{}}));
  // A Genre stage first that keeps only the row without a type.
  ASSERT_TRUE(Query().SetStage(kGenre, Testing::Chain({{"a"}})));
  // The new Genre stage was appended at index 1, after Type. Moved to index 0, it filters first,
  // and the one row it passes has no type.
  Query().Reorder(1, 0);
  Changed();
  EXPECT_FALSE(enumeration->IsActive());
  EXPECT_TRUE(GLX::HasExited(*enumeration));
}

// A number n is committed as the half-open range from n to n + 1, so 7 gives {7, 8} and finds the
// row of size 7 but not that of 8. An empty box counts as 0 and gives {0, 1}.
TEST_F(QueryAreaTest, TheIntegerBoxCommitsTheRangeOfItsNumberAndAnEmptyBoxZero) {
  Add({{0, 0, {}, "", {}, {}, "", u""}, {7, 0, {}, "", {}, {}, "", u""}, {8, 0, {}, "", {}, {}, "", u""}});
  ASSERT_TRUE(Query().SetStage(kSize, Query::TagChain()));
  Frame();
  auto* box = WidgetOf<DatabaseViewImpl::IntFilter>(kSize);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Utf8(GLX::GetText(box->GetBox().GetContent(), Key32())), "Size") << "the column's name";
  EXPECT_TRUE(IsNull(box->GetRemoveButton().GetParent()));
  // Characters other than digits are skipped, so "x1,000" reads as 1000. The largest 32-bit number
  // has no successor: its upper bound wraps to 0, and the range finds no row.
  const struct {
    std::wstring text;
    std::pair<std::uint32_t, std::uint32_t> range;
    unsigned int results;
  } cases[] = {{L"7", {7, 8}, 1}, {L"", {0, 1}, 1}, {L"x1,000", {1000, 1001}, 0}, {L"4294967295", {4294967295u, 0}, 0}};
  for (const auto& each : cases) {
    Commit(box->GetBox(), each.text);
    Frame();
    EXPECT_EQ(Range(kSize), each.range) << Utf8(
        Vantor::WString(Vantor::WStringView(each.text.data(), each.text.size())));
    EXPECT_EQ(Query().GetResults()->GetIndices().GetSize(), each.results);
  }
  Commit(box->GetBox(), L"8");
  Frame();
  EXPECT_EQ(Utf8(GLX::GetText(box->GetBox().GetContent(), Key32())), "8");
  EXPECT_EQ(&box->GetRemoveButton().GetParent(), box);
  GLX::Event press(GLX::MsgID::kMouseDown);
  // Here the press is taken by an object, unlike the one on the enum's remove button.
  EXPECT_FALSE(IsNull(box->GetRemoveButton().Emit(press)));
  Frame();
  EXPECT_EQ(Query().GetResults()->GetIndices().GetSize(), 3u) << "the stage cleared";
  EXPECT_TRUE(IsNull(box->GetRemoveButton().GetParent()));
}

TEST_F(QueryAreaTest, TheDateBoxesCommitTheirDaysWithOpenEndsAndTheRemoveButtonClearsTheStage) {
  const std::uint32_t day = ORV::WStringToTimestamp(L"5 March 2019", 0);
  // With a day of 0, day - 1 would wrap to the largest value, and the row meant to lie before the
  // day would land after it.
  ASSERT_NE(day, 0u);
  Add({{0, day - 1, {}, "", {}, {}, "", u""}, {0, day + 60, {}, "", {}, {}, "", u""}});
  ASSERT_TRUE(Query().SetStage(kWhen, Query::TagChain()));
  Frame();
  auto* date = WidgetOf<DatabaseViewImpl::DateFilter>(kWhen);
  ASSERT_NE(date, nullptr);
  // A commit in either box takes the text of both, so this one is emptied first to leave the upper
  // end open.
  GLX::SetText(date->GetToBox().GetContent(), Vantor::WString(), Key32());
  Commit(date->GetFromBox(), L"5 March 2019");
  Frame();
  // The open end is stored as 4294967294, one below the largest 32-bit value. Of the two rows, the
  // one at day + 60 is inside and the one at day - 1 is not.
  EXPECT_EQ(Range(kWhen), std::make_pair(day, 4294967294u)) << "only from: no upper bound";
  EXPECT_EQ(Query().GetResults()->GetIndices().GetSize(), 1u);
  EXPECT_EQ(Utf8(GLX::GetText(date->GetToBox().GetContent(), Key32())), Utf8(ORV::TimestampToWString(4294967294u)));
  Commit(date->GetToBox(), L"5 March 2019");
  Frame();
  // The upper bound is the start of the day named and is itself excluded, so equal bounds leave an
  // empty range and even the row at day + 60 drops out.
  EXPECT_EQ(Range(kWhen), std::make_pair(day, day));
  EXPECT_EQ(Query().GetResults()->GetIndices().GetSize(), 0u) << "the same day in both selects nothing";
  ASSERT_EQ(&date->GetRemoveButton().GetParent(), date) << "shown while a range is set";
  GLX::Event press(GLX::MsgID::kMouseDown);
  // The remove button used to be left unhandled, keeping the range.
  EXPECT_FALSE(IsNull(date->GetRemoveButton().Emit(press)));
  Frame();
  EXPECT_EQ(Query().GetResults()->GetIndices().GetSize(), 2u) << "the stage cleared";
  EXPECT_TRUE(IsNull(date->GetRemoveButton().GetParent()));
}

TEST_F(QueryAreaTest, ToggleFilterAddsOrRemovesAStageAndResetReturnsToTheDefaultNeitherRefreshingTheList) {
  Add({{0, 0, {}, "", {"a"}, {}, "", u""}, {0, 0, {}, "", {"b"}, {}, "", u""}});
  ASSERT_TRUE(Query().SetStage(kGenre, Testing::Chain({{"a"}})));
  // The default is saved while a is selected, so the reset further down must bring back the
  // selection as well as the stage.
  Query().SaveAsDefault();
  Frame();
  GLX::Vector& list = Impl().GetResultsPane().GetList();
  ASSERT_EQ(list.GetNumItem(), 1u);
  DatabaseViewImpl::ToggleFilter(Impl(), kSize);
  ASSERT_EQ(Query().GetStages().GetSize(), 2u);
  EXPECT_EQ(Query().GetStages()[1][0].column, kSize);
  EXPECT_TRUE(Query().GetStages()[1][0].selection.Empty());
  // Genre already has a stage, so this call removes it, and the Size stage added before moves up
  // to index 0.
  DatabaseViewImpl::ToggleFilter(Impl(), kGenre);
  ASSERT_EQ(Query().GetStages().GetSize(), 1u);
  EXPECT_EQ(Query().GetStages()[0][0].column, kSize);
  EXPECT_EQ(list.GetNumItem(), 1u) << "the list waits for the view's update";
  Frame();
  // The remaining Size stage has no selection and so filters nothing, which brings both rows back.
  EXPECT_EQ(list.GetNumItem(), 2u);
  DatabaseViewImpl::ResetFilters(Impl());
  EXPECT_EQ(list.GetNumItem(), 2u);
  // The stages are back at once, while the list still shows two items until the next frame.
  EXPECT_EQ(StageOf(kGenre), (std::vector<std::vector<std::string>>{{"a"}, {}}));
  Frame();
  EXPECT_EQ(list.GetNumItem(), 1u);
  EXPECT_NE(WidgetOf<DatabaseViewImpl::TagCloud>(kGenre), nullptr);
}

}  // namespace
}  // namespace Quarry
