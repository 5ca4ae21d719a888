/*
 * Tests the database view without a display server, by emitting messages at its widgets and
 * running frames by hand. The fixture template places a view over a chosen kind of test database
 * under a root object whose delegate records the item events that reach it. Messages climb from
 * the widget they are emitted on, and Emit returns the object that took them, so comparing that
 * with the view or the null object shows who handled a message. Layout, counts and panels settle
 * in Frame, while notifications and client registration need the tree to be in a window. The later
 * tests cover the stored state, the main menu, and the clean-up at logout.
 */
#include "services/quarry/tests/DatabaseViewTesting.h"

#include "framework/core/WeakReference.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/library/ViewPortView.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/tree/tests/QuietWindow.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Library.h"
#include "framework/system/Services.h"
#include "services/quarry/Constants.h"
#include "services/quarry/Session.h"
#include "services/quarry/View.h"
#include "shell/DialogTexts.h"
#include "shell/Notifications.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// The database view: its rows and client areas, its panels and tabs, the
// messages of its result list and query area, its context menus and its
// stored state.

namespace Quarry {
namespace {

namespace GLX = Vantor::GLX;
namespace Core = GLX::Core;
using GLX::Object;
using Testing::ViewRow;
using Vantor::Data::Detail::Setter;

// Stands for "no object": Emit returns it when nobody takes a message, and setting it as a
// window's content empties the window.
Object& NullObject() { return *Vantor::Detail::NullInstance<Object>::instance; }
bool Detached(const Core::Object& object) {
  // A detached object has the null instance as its parent, not a null pointer, so the addresses
  // are compared.
  return &object.GetParent() == Vantor::Detail::NullInstance<Core::Object>::instance;
}

// Positions 0 to 2 carry the unique ids 11 to 13, so a test that mixes up positions and ids fails.
const std::vector<ViewRow> kRows = {
    {11, "alpha", u"one", {"rock"}}, {12, "beta", u"two", {"pop"}}, {13, "gamma", u"three", {"rock", "pop"}}};

using Vantor::GLX::Testing::QuietWindow;

/// A store view as far as the database view looks for one: an ancestor of its class.
class StoreView final : public View {
 public:
  // The client key is the one thing this view stores; the client text test reads it back.
  void SetClientID(Vantor::Key32 key) override { client = key; }
  Vantor::Key32 GetClientID() const override { return client; }
  void Open(Repository) override {}
  Repository GetRepository() const override { return {}; }
  void EnableBigView(bool) override {}
  bool BigViewEnabled() const override { return false; }
  Object& GetClientArea(unsigned int) override { return NullObject(); }
  // Never asked for by these tests.
  DatabaseView& GetDatabaseView() override { std::abort(); }
  void Decode(Vantor::Data::Decoder&) override {}
  void Encode(Vantor::Data::Encoder&) const override {}

  Vantor::Key32 client;
};

// The members are public because the free templates DragOver and MainMenuOf use them from outside
// the class.
template <class DatabaseType>
class DatabaseViewTestOf : public Testing::ViewTest {
 public:
  void SetUp() override {
    ViewTest::SetUp();
    mDatabase = new (Vantor::Heap{}) DatabaseType();
    for (const ViewRow& row : kRows) mDatabase->Add(row);
    mView = DatabaseView::Create(*mDatabase);
    mRoot = new (Vantor::Heap{}) Object();
    mView->SetParent(*mRoot);
    // Records each item event that climbs out of the view; takeEvents decides whether the event
    // then counts as handled. Other messages pass on untouched.
    mRoot->SetDelegate(Vantor::Key32(), [this](Object&, GLX::Msg& msg) {
      if (!msg.IsA<DatabaseView::ItemEvent>()) return false;
      auto& event = static_cast<DatabaseView::ItemEvent&>(msg);
      events.push_back(event.GetType());
      items.push_back(&event.GetItem());
      return takeEvents;
    });
    Frame();
  }
  void TearDown() override {
    // The window gives up the root first, then the view leaves the root, and the database goes
    // last. mView is used without a check, so a test that lets its view go has to put another in
    // its place.
    if (mWindow.Get()) mWindow->SetContent(NullObject());
    mWindow = nullptr;
    mView->Detach();
    mView = nullptr;
    mRoot = nullptr;
    mDatabase = nullptr;
    ViewTest::TearDown();
  }

  /// Runs the update and refresh passes over the view's tree, as a frame does.
  void Frame() {
    // Has to stay alive for the whole visit of the tree.
    const Core::Context access;
    Core::Object::Internal::Visit(*mRoot);
  }
  void Attach() {
    // Without this the tree is in no window, and the view neither registers as a client nor hears
    // the database's messages.
    mWindow = new (Vantor::Heap{}) QuietWindow();
    mWindow->SetContent(*mRoot);
  }

  DatabaseViewImpl& Impl() { return static_cast<DatabaseViewImpl&>(*mView); }
  DatabaseViewImpl::ResultsPane& Results() { return Impl().GetResultsPane(); }
  GLX::Vector& List() { return Results().GetList(); }
  GLX::TextEdit& SearchBox() { return Results().GetSearchBox(); }
  std::vector<unsigned int> Selected() {
    std::vector<unsigned int> positions;
    // The key of a selection entry is its position in the results, not the record's unique id.
    for (const auto& entry : mView->GetSelection()) positions.push_back(entry.key);
    return positions;
  }

  /// The result list asks for position to be selected or deselected.
  bool RequestSelect(unsigned int position, bool state) {
    // Takes the same route as a click in the list. The result tells whether the view took the
    // request, not whether the selection changed: position 3 of three rows returns true and
    // selects nothing.
    GLX::Event request(GLX::MsgID::kListSelect);
    Setter<unsigned int>::Set(request, GLX::Property::kIndex, position);
    Setter<bool>::Set(request, GLX::Property::kState, state);
    return &List().Emit(request) == mView.Get();
  }
  bool SendFrom(Object& source, Vantor::Key32 id, unsigned int index) {
    GLX::Event msg(id);
    Setter<unsigned int>::Set(msg, GLX::Property::kIndex, index);
    return &source.Emit(msg) == mView.Get();
  }
  bool Press(Object& source, bool right) {
    GLX::Event press(GLX::MsgID::kMouseDown);
    // The kRmb property tells a right press from a left one.
    Setter<bool>::Set(press, GLX::Property::kRmb, right);
    return &source.Emit(press) == mView.Get();
  }
  bool Plus(Object& source) {
    GLX::Event plus(GLX::MsgID::kKeyDown);
    Setter<Vantor::System::KeyCode>::Set(plus, GLX::Property::kKeycode, static_cast<Vantor::System::KeyCode>(31));
    return &source.Emit(plus) == mView.Get();
  }
  /// A right click on the result list, the menu's entries.
  std::vector<std::string> ResultsMenu() {
    // The press has to be taken by the view; the entries are then read from the context menu that
    // is open afterwards.
    EXPECT_TRUE(Press(List(), true));
    return MenuEntries();
  }

  Vantor::Reference<DatabaseType> mDatabase;
  Vantor::Reference<DatabaseView> mView;
  Vantor::Reference<Object, false> mRoot;
  Vantor::Reference<QuietWindow, false> mWindow;
  std::vector<DatabaseView::ItemEventType> events;
  std::vector<Object*> items;
  bool takeEvents = false;
};

using DatabaseViewTest = DatabaseViewTestOf<Testing::PlainDatabase>;
using LocalDatabaseViewTest = DatabaseViewTestOf<Testing::LocalDatabase>;
using CloudDatabaseViewTest = DatabaseViewTestOf<Testing::CloudDatabase>;

TEST_F(DatabaseViewTest, ItKeepsItsDatabaseAndQueryAndShowsTheResultsPanelWithItsQuickSearchBar) {
  EXPECT_TRUE(mView->IsA<GLX::Split>());
  EXPECT_EQ(&mView->GetDatabase(), mDatabase.Get());
  EXPECT_EQ(&mView->GetQuery().GetDatabase(), mDatabase.Get());
  DatabaseViewImpl::ResultsPane& results = Results();
  // With no panel added, the results pane is the current panel and sits in the content area.
  EXPECT_EQ(&Impl().GetCurrentPanel(), &results);
  EXPECT_EQ(&results.GetParent(), &Impl().GetContentArea());
  Object& bar = results.GetQuickSearchBar();
  EXPECT_EQ(&bar.GetParent(), &results);
  EXPECT_EQ(&SearchBox().GetParent(), &bar);
  EXPECT_EQ(&results.GetCountLabel().GetParent(), &bar);
  EXPECT_EQ(List().GetID(), Vantor::Key32("Results"));
  EXPECT_TRUE(mView->GetSelection().Empty());
}

TEST_F(DatabaseViewTest, TheClientAreasAreTheHeadersTheFootersTwoAndTheInfoBarAndAnyOtherIsTheNullObject) {
  Object& header = mView->GetClientArea(DatabaseView::kHeaderArea);
  Object& footer = mView->GetClientArea(DatabaseView::kFooterArea);
  Object& buttons = mView->GetClientArea(DatabaseView::kFooterButtons);
  Object& info = mView->GetClientArea(DatabaseView::kInfoBar);
  EXPECT_EQ(&header, &Impl().GetHeader().GetClientArea(Header::kViewArea));
  EXPECT_EQ(&footer.GetParent(), &Impl().GetFooter());
  EXPECT_EQ(&buttons.GetParent(), &Impl().GetFooter());
  EXPECT_EQ(buttons.GetNext(), &footer) << "area 1 first, then area 2";
  EXPECT_EQ(&info.GetParent(), mView.Get()) << "\"Compact\" puts the info bar below the content";
  // The areas are numbered 0 to 3, so 4 is the first value past them.
  EXPECT_EQ(&mView->GetClientArea(static_cast<DatabaseView::ClientArea>(4)), &NullObject());
}

TEST_F(DatabaseViewTest, StartQuickSearchAndAFocusOfTheBarGiveTheSearchBoxTheKeyboardFocus) {
  // Takes the focus away before each half, so that each of the two ways has to bring it back by
  // itself.
  Object elsewhere;
  Core::desktop->SetFocus(elsewhere);
  mView->StartQuickSearch();
  EXPECT_EQ(&Core::desktop->GetFocus(), &static_cast<Core::Object&>(SearchBox().GetContent()));
  Core::desktop->SetFocus(elsewhere);
  GLX::Event focus(GLX::MsgID::kFocus);
  // The bar passes the focus on to the box but lets the message continue, so Emit ends at the null
  // object.
  EXPECT_EQ(&Results().GetQuickSearchBar().Emit(focus), &NullObject()) << "not taken";
  EXPECT_EQ(&Core::desktop->GetFocus(), &static_cast<Core::Object&>(SearchBox().GetContent()));
}

TEST_F(DatabaseViewTest, SelectingEmitsItemEventsZeroThenOneAndDeselectingTwo) {
  // The first selection finds nothing selected and gives kItemSelected, the second joins it and
  // gives kItemAddedToSelection. Deselecting position 0 then leaves position 2.
  ASSERT_TRUE(RequestSelect(0, true));
  ASSERT_TRUE(RequestSelect(2, true));
  ASSERT_TRUE(RequestSelect(0, false));
  EXPECT_EQ(events,
            (std::vector<DatabaseView::ItemEventType>{DatabaseView::kItemSelected, DatabaseView::kItemAddedToSelection,
                                                      DatabaseView::kItemDeselected}));
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{2}));
  for (Object* item : items) EXPECT_EQ(item, &NullObject());
  events.clear();
  // Three rows occupy positions 0 to 2, so 3 is the first one outside.
  EXPECT_TRUE(RequestSelect(3, true)) << "a position past the results is taken";
  EXPECT_TRUE(events.empty()) << "and ignored";
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{2}));
}

TEST_F(DatabaseViewTest, TheItemEventNamesTheRowAndItsCloneHoldsTheSameRowAndTable) {
  const ORV::Database::Table::RecordType row(mDatabase->GetTable(), 1);
  DatabaseView::ItemEvent event(DatabaseView::kItemActivated, row, NullObject());
  EXPECT_EQ(event.GetID(), Vantor::Key32("ItemEvent"));
  const Vantor::Reference<GLX::Msg> copy = event.Clone();
  ASSERT_TRUE(copy->IsA<DatabaseView::ItemEvent>());
  const auto& clone = static_cast<const DatabaseView::ItemEvent&>(*copy);
  EXPECT_EQ(clone.GetType(), DatabaseView::kItemActivated);
  // The same data pointer shows that the clone refers to the row in the table and holds no copy of
  // its values.
  EXPECT_EQ(clone.GetRecord().GetData(), row.GetData());
  EXPECT_EQ(&clone.GetRecord().GetTable(), &mDatabase->GetTable());
  EXPECT_EQ(&clone.GetItem(), &NullObject());
}

TEST_F(DatabaseViewTest, AnActivationNoHandlerTakesEditsTheSelectionAndATakenOneDoesNot) {
  ASSERT_TRUE(RequestSelect(1, true));
  ASSERT_TRUE(RequestSelect(2, true));
  // The root's delegate now reports the event as handled, which keeps the view from going on to
  // its own default, editing.
  takeEvents = true;
  ASSERT_TRUE(SendFrom(List(), GLX::MsgID::kListLoad, 1));
  EXPECT_EQ(Setter<DatabaseViewImpl::EditSet>::Get(*mView, Vantor::Key32()), nullptr);
  takeEvents = false;
  // The same message again, this time not handled above, so the view stores an edit set. Positions
  // 1 and 2 become the unique ids 12 and 13.
  ASSERT_TRUE(SendFrom(List(), GLX::MsgID::kListLoad, 1));
  EXPECT_EQ(events.back(), DatabaseView::kItemActivated);
  const auto* edits = Setter<DatabaseViewImpl::EditSet>::Get(*mView, Vantor::Key32());
  ASSERT_NE(edits, nullptr);
  EXPECT_EQ(std::vector<std::uint32_t>(edits->GetValue().begin(), edits->GetValue().end()),
            (std::vector<std::uint32_t>{12, 13}))
      << "the selected records by unique id";
}

TEST_F(DatabaseViewTest, PlusInTheSearchBoxOpensNothingAndElsewhereAsksForLevelTwo) {
  // Grants levels 0 to 2, so a lack of access cannot be the reason why the search box opens
  // nothing.
  mDatabase->levels = 7;
  EXPECT_TRUE(Plus(SearchBox().GetContent())) << "the box's keys stay in the view";
  // The counter still at zero shows that the key did not even get as far as the access check.
  EXPECT_EQ(mDatabase->manageChecks, 0);
  Object widget;
  widget.SetParent(mView->GetClientArea(DatabaseView::kFooterArea));
  EXPECT_TRUE(Plus(widget));
  EXPECT_EQ(mDatabase->manageChecks, 1) << "the form opens only for a manager";
  // The widget lives on the stack and has to leave the footer before it is destroyed.
  widget.Detach();
}

// The box's keys used to stop at the view, so with the focus in the box the
// window's shortcuts (F8, Ctrl+R) did nothing.
TEST_F(DatabaseViewTest, KeysTheSearchBoxLeavesSkipTheViewAndGoOnAboveIt) {
  mDatabase->levels = 7;
  std::vector<Vantor::System::KeyCode> above;
  mRoot->SetDelegate(Vantor::Key32("keys"), [&above](Object&, GLX::Msg& msg) {
    // Returning false makes this a mere observer: it notes the key and lets the message go on.
    if (const Vantor::System::KeyCode key = GLX::IsKey(msg, GLX::MsgID::kKeyDown)) above.push_back(key);
    return false;
  });
  const Vantor::System::KeyCode keys[] = {Vantor::System::kKeyF8, static_cast<Vantor::System::KeyCode>(31)};
  for (const Vantor::System::KeyCode key : keys) {
    GLX::Event press(GLX::MsgID::kKeyDown);
    Setter<Vantor::System::KeyCode>::Set(press, GLX::Property::kKeycode, key);
    EXPECT_EQ(&SearchBox().GetContent().Emit(press), mView.Get()) << "taken by the view";
  }
  // Each key arrives above the view exactly once and in the order pressed.
  EXPECT_EQ(above, (std::vector<Vantor::System::KeyCode>(std::begin(keys), std::end(keys))));
  EXPECT_EQ(mDatabase->manageChecks, 0) << "the view's own handling never saw them";
}

TEST_F(DatabaseViewTest, TheSearchBoxGainingOrLosingTheFocusClearsTheSelectionAndScrollsToTheTop) {
  // Gaining and losing the focus go through the same steps, each starting from a new selection and
  // a scrolled list.
  for (const Vantor::Key32 id : {GLX::MsgID::kFocus, GLX::MsgID::kLoseFocus}) {
    // In the second round this brings the list up to date again after the first one cleared the
    // selection.
    Frame();
    ASSERT_EQ(List().GetNumItem(), 3u);
    ASSERT_TRUE(RequestSelect(1, true));
    List().OnSelect(1);
    // Scrolled away from the top, so that the zero checked below must come from the view.
    Results().GetListPort().GetView().SetOffset({0, 40});
    GLX::Event focus(id);
    SearchBox().GetContent().Emit(focus);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Results().GetListPort().GetView().GetOffset().y, 0.0f);
  }
}

TEST_F(DatabaseViewTest, TypingInTheSearchBoxNarrowsTheResultsAndTheirCount) {
  Frame();
  EXPECT_EQ(GLX::GetText(Results().GetCountLabel(), Vantor::Key32()), Vantor::WString(L"3 items"));
  GLX::SetText(SearchBox().GetContent(), Vantor::WString(L"ph"), Vantor::Key32());
  // Setting the text alone does not tell the view; this message reports the edit, and the view
  // then passes the text to its query.
  GLX::Event transaction(GLX::MsgID::kTransaction);
  EXPECT_EQ(&SearchBox().GetContent().Emit(transaction), mView.Get());
  EXPECT_EQ(mView->GetQuery().GetQuickSearch(), Vantor::WString(L"ph"));
  // The list and its count label catch up in the next frame. Of the three names only "alpha"
  // contains "ph".
  Frame();
  EXPECT_EQ(List().GetNumItem(), 1u);
  EXPECT_EQ(GLX::GetText(Results().GetCountLabel(), Vantor::Key32()), Vantor::WString(L"1 item")) << "one result is one item";
  GLX::SetText(SearchBox().GetContent(), Vantor::WString(L"nothing like it"), Vantor::Key32());
  SearchBox().GetContent().Emit(transaction);
  Frame();
  EXPECT_EQ(GLX::GetText(Results().GetCountLabel(), Vantor::Key32()), Vantor::WString(L"0 items"));
}

TEST_F(DatabaseViewTest, ARightClickInTheListOffersTheSelectionEntriesAndWhatHandlersAdd) {
  // A second delegate under its own key, so the fixture's recording one stays in place.
  mRoot->SetDelegate(Vantor::Key32(1u), [](Object&, GLX::Msg& msg) {
    if (msg.GetID() != Vantor::Key32(0x65DE8B44u)) return false;
    // The message names the menu being filled, so a handler can tell the results menu from the
    // others.
    EXPECT_EQ(Setter<Vantor::Key32>::Get(msg, Vantor::Key32(0xD3799ACAu), Vantor::Key32()), Vantor::Key32("Results"));
    if (GLX::Menu* menu = Setter<GLX::Menu>::Get(msg, Vantor::Key32(0x7C9A911Au)))
      menu->AddItem(L"Extra", GLX::Text::Clip(0));
    // Not consumed, so that further handlers could add entries of their own.
    return false;
  });
  EXPECT_EQ(ResultsMenu(), (std::vector<std::string>{"Select All", "Select None", "-", "Extra"}));
  mRoot->ClearDelegate(Vantor::Key32(1u));
  ASSERT_TRUE(RequestSelect(0, true));
  // Position 0 is the record with id 11. Owning it is enough for "Edit Metadata" although only
  // level 0 is granted.
  mDatabase->owned = {11};
  EXPECT_EQ(ResultsMenu(), (std::vector<std::string>{"Edit Metadata", "-", "Select All", "Select None", "-"}))
      << "the user's own record";
  // Joins the earlier selection, which now holds ids 11 and 12. One record that may not be edited
  // turns the entry for both into "View Metadata".
  ASSERT_TRUE(RequestSelect(1, true));
  EXPECT_EQ(ResultsMenu(), (std::vector<std::string>{"View Metadata", "-", "Select All", "Select None", "-"}))
      << "one record the user may not edit";
  // With level 2 granted, ownership no longer matters and "Edit Metadata" returns.
  mDatabase->levels = 7;
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  EXPECT_EQ(ResultsMenu(), (std::vector<std::string>{"Edit Metadata", "-", "Select All", "Select None", "-"}))
      << "no removing outside a cloud database";
  // The view takes the press, and the menu left open by the previous call is gone afterwards.
  EXPECT_TRUE(Press(Impl().GetContentArea(), true));
  EXPECT_TRUE(MenuEntries().empty()) << "outside the list and the query area";
}

TEST_F(CloudDatabaseViewTest, RemoveIsOfferedOnACloudDatabaseOnlyWithShift) {
  // The level is granted from the start, so Shift is the one difference between the two menus
  // below.
  mDatabase->levels = 7;
  ASSERT_TRUE(RequestSelect(2, true));
  EXPECT_EQ(ResultsMenu(), (std::vector<std::string>{"Edit Metadata", "-", "Select All", "Select None", "-"}));
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  EXPECT_EQ(ResultsMenu(),
            (std::vector<std::string>{"Edit Metadata", "Remove", "-", "Select All", "Select None", "-"}));
}

TEST_F(DatabaseViewTest, TheQueryAreasMenuListsTheChainColumnsCheckedForStagesThenResetAndAfterEnableFilterOnlyReset) {
  mView->GetQuery().GetResults();
  ASSERT_TRUE(mView->GetQuery().SetStage(Vantor::Key32("Genre"), Query::TagChain()));
  Object row;
  // An object placed in the query area plays the part of one of its rows; the press climbs from it
  // to the view.
  row.SetParent(Impl().GetQueryArea());
  EXPECT_TRUE(Press(row, true));
  const std::vector<std::string> entries = MenuEntries();
  EXPECT_EQ(entries.back(), "Reset");
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Genre"), entries.end());
  // Naming a filter explicitly ends the free choice of columns, so the menu loses its column
  // entries.
  mView->EnableFilter(Vantor::Key32("Size"), true);
  EXPECT_TRUE(Press(row, true));
  EXPECT_EQ(MenuEntries(), (std::vector<std::string>{"Reset"}));
  row.Detach();
}

/// A dragged object carrying paths as its typed payload.
Vantor::Reference<Object> DraggedPaths(const std::vector<std::wstring>& paths) {
  // The payload is stored under a key made from its type, which is how the view finds a list of
  // paths among whatever a dragged object may carry.
  Vantor::Reference<Object> dragged(*new (Vantor::Heap{}) Object());
  auto& payload = *new (Vantor::Heap{}) DatabaseViewImpl::PathList();
  for (const std::wstring& path : paths)
    payload.GetValue().Append(Vantor::WString(Vantor::WStringView(path.data(), path.size())));
  GLX::Detail::StoreDragData(*dragged, Vantor::Key32(Vantor::RunTimeTypeIndex<DatabaseViewImpl::PathList>::value),
                             payload);
  return dragged;
}

/// Whether a drag of paths over the view's content is taken and accepted.
template <class Fixture>
std::pair<bool, bool> DragOver(Fixture& test, const std::vector<std::wstring>& paths) {
  GLX::Event over(GLX::MsgID::kDragOver);
  const Vantor::Reference<Object> dragged = DraggedPaths(paths);
  Setter<Object>::Set(over, GLX::Property::kDragSource, *dragged);
  const bool taken = &test.Impl().GetContentArea().Emit(over) == test.mView.Get();
  // A missing kAccept reads as true, so a false result proves that the view itself refused the
  // drag.
  return {taken, Setter<bool>::Get(over, GLX::Property::kAccept, true)};
}

// One folder is accepted; two paths, an empty path and an empty list are refused, yet the view
// still takes the message in each of these cases. The drop is sent on its own with two paths, and
// only the first reaches the database.
TEST_F(LocalDatabaseViewTest, AFolderDraggedOverALocalDatabaseIsAcceptedAndItsDropAddsIt) {
  const struct {
    std::vector<std::wstring> paths;
    bool accepted;
  } cases[] = {{{L"/samples/"}, true}, {{L"/samples/a.wav", L"/b/"}, false}, {{L""}, false}, {{}, false}};
  for (const auto& each : cases)
    EXPECT_EQ(DragOver(*this, each.paths), std::make_pair(true, each.accepted)) << each.paths.size();
  GLX::Event drop(GLX::MsgID::kDragDrop);
  const Vantor::Reference<Object> dragged = DraggedPaths({L"/samples/", L"/other/"});
  Setter<Object>::Set(drop, GLX::Property::kDragSource, *dragged);
  EXPECT_EQ(&Impl().GetContentArea().Emit(drop), mView.Get());
  EXPECT_EQ(mDatabase->paths, (std::vector<std::wstring>{L"/samples/"}));
}

TEST_F(DatabaseViewTest, PathsDraggedOverAnotherDatabaseAreNotTaken) {
  // Only the first value matters here: a message nobody took says nothing about acceptance.
  EXPECT_FALSE(DragOver(*this, {L"/samples/"}).first);
}

TEST_F(DatabaseViewTest, AReorderOfTheQueryAreaIsAppliedOnlyAtItsEnd) {
  Query& query = mView->GetQuery();
  query.GetResults();
  // "Size" is set first and "Genre" second, so moving index 0 to 1 puts "Genre" in front.
  ASSERT_TRUE(query.SetStage(Vantor::Key32("Size"), 0, 100));
  ASSERT_TRUE(query.SetStage(Vantor::Key32("Genre"), Query::TagChain()));
  const auto first = [&] { return query.GetStages()[0][0].column; };
  // Begin, perform and cancel carry the same move as the end does, and each is taken without
  // changing the order.
  for (const GLX::Transaction stage : {GLX::kTransactionBegin, GLX::kTransactionPerform, GLX::kTransactionCancel}) {
    GLX::Event reorder(GLX::MsgID::kListReorder);
    Setter<GLX::Transaction>::Set(reorder, GLX::Property::kStage, stage);
    Setter<unsigned int>::Set(reorder, GLX::Property::kFrom, 0);
    Setter<unsigned int>::Set(reorder, GLX::Property::kTo, 1);
    EXPECT_EQ(&Impl().GetQueryArea().Emit(reorder), mView.Get()) << "consumed";
    EXPECT_EQ(first(), Vantor::Key32("Size"));
  }
  GLX::Event end(GLX::MsgID::kListReorder);
  Setter<GLX::Transaction>::Set(end, GLX::Property::kStage, GLX::kTransactionEnd);
  Setter<unsigned int>::Set(end, GLX::Property::kFrom, 0);
  Setter<unsigned int>::Set(end, GLX::Property::kTo, 1);
  EXPECT_EQ(&Impl().GetQueryArea().Emit(end), mView.Get());
  EXPECT_EQ(first(), Vantor::Key32("Genre"));
  EXPECT_TRUE(DatabaseViewImpl::st_reordering);
  // The flag is static and would stay set for the tests that follow.
  DatabaseViewImpl::st_reordering = false;
}

TEST_F(DatabaseViewTest, AStatusTextInsideAStoreViewGoesToItsNotificationsAndAFreeViewShowsItItself) {
  Vantor::Reference<StoreView> store(*new (Vantor::Heap{}) StoreView());
  // Puts the store view between the root and the database view, which looks for it among its
  // ancestors.
  mView->SetParent(*store);
  store->SetParent(*mRoot);
  // The view hears the database's messages only while it is in a window.
  Attach();
  std::vector<std::pair<Object*, std::wstring>> told;
  // The source passed to the handler tells who sent the notification: the store view while the
  // database view sits inside it, the database view once it stands alone.
  mRoot->SetHandler(ORV::kNotification, [&](Object& source, GLX::Msg& msg) {
    const Vantor::WString text = Setter<Vantor::WString>::Get(msg, Vantor::Key32(), Vantor::WString());
    told.emplace_back(&source, std::wstring(text.begin(), text.end()));
    return true;
  });
  Database::Private::PostMessage(*mDatabase, L"Access Denied");
  Database::Private::PostMessage(*mDatabase, L"");
  ASSERT_EQ(told.size(), 1u) << "an empty text only refreshes";
  EXPECT_EQ(told[0], std::make_pair(static_cast<Object*>(store.Get()), std::wstring(L"Access Denied")));
  mView->SetParent(*mRoot);
  Database::Private::PostMessage(*mDatabase, L"Hello");
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1].first, mView.Get());
  // The handler writes to the local vector told, so it is removed before the test returns.
  mRoot->ClearHandler(ORV::kNotification);
  store->Detach();
}

TEST_F(DatabaseViewTest, AttachingRegistersAClientAndListensAndDetachingUndoesBoth) {
  int refreshes = 0;
  // Posted before the view is in a window; the count of zero shows that no client is registered
  // yet.
  Database::Private::PostMessage(*mDatabase, L"unheard");
  EXPECT_EQ(mDatabase->clients, 0);
  Attach();
  Frame();
  EXPECT_EQ(mDatabase->clients, 1);
  // The comma expression counts the message and then returns true, which marks it as handled.
  mRoot->SetHandler(ORV::kNotification, [&](Object&, GLX::Msg&) { return ++refreshes, true; });
  Database::Private::PostMessage(*mDatabase, L"heard");
  EXPECT_EQ(refreshes, 1);
  // Emptying the window detaches the whole tree, and with it the view.
  mWindow->SetContent(NullObject());
  // The counter goes up on registering and down on leaving, so zero also rules out a second
  // registration.
  EXPECT_EQ(mDatabase->clients, 0) << "every attach paired with a detach";
  Database::Private::PostMessage(*mDatabase, L"unheard");
  EXPECT_EQ(refreshes, 1);
  mRoot->ClearHandler(ORV::kNotification);
}

TEST_F(DatabaseViewTest, ABlockingActivityShowsItsTextInTheProgressOverlayUntilItEnds) {
  const auto overlays = [this] {
    unsigned int count = 0;
    for (Core::Object* child = mView->GetFirst(); child; child = child->GetNext())
      count += static_cast<Object&>(*child).GetID() == ORV::kOverlayID;
    return count;
  };
  Database::Activity::Start(*mDatabase, L"Synchronising", false);
  // Update asks for a new layout and Frame carries it out; the overlay appears or goes only after
  // both.
  mView->Update();
  Frame();
  EXPECT_EQ(overlays(), 0u) << "an activity without the blocking flag shows none";
  // Started while the first activity is still running; the single EndActivity below is enough to
  // remove the overlay.
  Database::Activity::Start(*mDatabase, L"Synchronising", true);
  mView->Update();
  Frame();
  ASSERT_EQ(overlays(), 1u);
  bool shown = false;
  for (Core::Object* child = mView->GetFirst(); child; child = child->GetNext())
    if (static_cast<Object&>(*child).GetID() == ORV::kOverlayID)
      for (Core::Object* part = child->GetFirst(); part; part = part->GetNext())
        shown =
            shown || GLX::GetText(static_cast<Object&>(*part), Vantor::Key32()) == Vantor::WString(L"Synchronising...");
  EXPECT_TRUE(shown) << "the activity's text and three full stops";
  mDatabase->EndActivity(L"");
  mView->Update();
  Frame();
  EXPECT_EQ(overlays(), 0u);
}

TEST_F(DatabaseViewTest, TheNextAddRecordFormOpensAtTheSizeTheLastHadWhenItClosed) {
  Attach();
  Frame();
  Vantor::Reference<GLX::Zone> first(*new (Vantor::Heap{}) GLX::Zone());
  first->SetParent(*mRoot);
  // Gives the form the remembered size, none so far, and keeps it on the view as a property so
  // that the clock can notice its closing.
  Impl().WatchAddRecordForm(*first);
  EXPECT_EQ(first->GetSize(), (GLX::Size{0, 0})) << "no form closed yet";
  first->SetSize({240, 180});
  Impl().OnClock(0.02f);
  EXPECT_NE(Setter<GLX::Zone>::Get(*mView, Vantor::Key32()), nullptr) << "open: still watched";
  // Detaching closes the form, but the view learns of it only on its next clock tick. It then
  // stores the size, drops the property and moves the focus.
  first->Detach();
  Impl().OnClock(0.02f);
  EXPECT_EQ(Setter<GLX::Zone>::Get(*mView, Vantor::Key32()), nullptr);
  bool inList = false;
  // Walks up from the focused object to the null object, since the focus may lie on something
  // inside the list port.
  for (const Core::Object* at = &Core::desktop->GetFocus(); !Vantor::GLX::Core::IsNull(*at); at = &at->GetParent())
    inList = inList || at == &Results().GetListPort();
  EXPECT_TRUE(inList) << "the result list takes the focus back";
  Vantor::Reference<GLX::Zone> second(*new (Vantor::Heap{}) GLX::Zone());
  // The second form receives 240 by 180 at once, before it has a parent.
  Impl().WatchAddRecordForm(*second);
  EXPECT_EQ(second->GetSize(), (GLX::Size{240, 180}));
}

// Panels and tabs.

TEST_F(DatabaseViewTest, OnePanelHidesTheTabBarAndASecondShowsItWithTheNewestTabFirst) {
  Object& bar = Impl().GetHeader().GetTabBar();
  // A single panel needs no tabs, so the bar starts hidden.
  EXPECT_TRUE(GLX::Detail::IsHidden(bar));
  Vantor::Reference<Object> panel(*new (Vantor::Heap{}) Object());
  panel->SetID(Vantor::Key32("Mine"));
  mView->AddPanel(L"Mine", *panel);
  EXPECT_EQ(&Impl().GetCurrentPanel(), panel.Get()) << "shown at once";
  EXPECT_TRUE(Detached(Results()));
  mView->Update();
  Frame();
  EXPECT_FALSE(GLX::Detail::IsHidden(bar));
  ASSERT_EQ(bar.GetCount(), 2u);
  // Tabs are stored in reverse of how they are shown: the last child is the first tab.
  auto& newest = static_cast<Object&>(*bar.GetLast());
  EXPECT_EQ(GLX::GetText(newest, Vantor::Key32()), Vantor::WString(L"Mine")) << "the first child";
  EXPECT_EQ(newest.GetID(), Vantor::Key32("Mine")) << "a tab carries its panel's id";
  EXPECT_TRUE(newest.CheckState(GLX::kSelected));
  // An unknown id leaves the tabs as they are.
  mView->RemovePanel(Vantor::Key32("Elsewhere"));
  EXPECT_EQ(bar.GetCount(), 2u) << "no panel has that id";
  mView->RemovePanel(Vantor::Key32("Mine"));
  // The tab goes at once, but the panel stays in the content area until the update and frame
  // below, which then fall back to the results pane.
  EXPECT_EQ(bar.GetCount(), 1u);
  EXPECT_EQ(&Impl().GetCurrentPanel(), panel.Get()) << "a shown panel stays until the next layout";
  Impl().Update();
  Frame();
  EXPECT_EQ(&Impl().GetCurrentPanel(), &Results());
  EXPECT_TRUE(GLX::Detail::IsHidden(bar));
}

/// Whether first comes before second among their parent's children.
bool Precedes(const Core::Object& first, const Core::Object& second) {
  // Looks only along the siblings that follow first, so the answer is false both when second comes
  // earlier and when it has another parent.
  for (const Core::Object* at = first.GetNext(); at; at = at->GetNext())
    if (at == &second) return true;
  return false;
}

TEST_F(DatabaseViewTest, AFreeStandingViewPlacesItsOwnHeaderAboveTheQueryAreaAndAGivenOneStaysWithItsOwner) {
  Vantor::Reference<Object> panel(*new (Vantor::Heap{}) Object());
  mView->AddPanel(L"Mine", *panel);
  mView->Update();
  Frame();
  Header& own = Impl().GetHeader();
  // The header was never placed, and the tabs of a free-standing view
  // (the documentation browser's) were nowhere to be seen.
  ASSERT_EQ(&own.GetParent(), mView.Get());
  const Core::Object& query = Impl().GetQueryArea();
  const Core::Object& info = mView->GetClientArea(DatabaseView::kInfoBar);
  // The order of children may run with the visual flow or against it, so no direction is assumed.
  // If header to query runs the same way as query to info bar, the query area lies between the two
  // and the header is at the far end from the info bar.
  EXPECT_EQ(Precedes(own, query), Precedes(query, info)) << "first in the view's flow";
  EXPECT_FALSE(GLX::Detail::IsHidden(own.GetTabBar()));
  EXPECT_TRUE(Detached(own.GetRepositoryPopup())) << "no repositories to choose among";

  // Keeps the old header alive after the view replaces it, so that its parent can still be
  // checked.
  const Vantor::Reference<Header> kept(own);
  const Vantor::Reference<Header> given(*new (Vantor::Heap{}) Header());
  Impl().SetHeader(*given);
  Frame();
  EXPECT_TRUE(Detached(*kept));
  EXPECT_TRUE(Detached(*given)) << "a store view places its header itself";
  // The header is left for its owner to place, but the view does move the tab bar into its left
  // part.
  EXPECT_EQ(&given->GetTabBar().GetParent(), &given->GetLeft());
}

TEST_F(DatabaseViewTest, TheRememberedTabIsFoundAgainAfterARebuild) {
  Vantor::Reference<Object> panel(*new (Vantor::Heap{}) Object());
  panel->SetID(Vantor::Key32("Mine"));
  mView->AddPanel(L"Mine", *panel);
  // The first child is the oldest tab, the one of the results pane, and therefore the last one
  // shown.
  auto& results = static_cast<Object&>(*Impl().GetHeader().GetTabBar().GetFirst());
  DatabaseViewImpl::SelectTab(Impl(), results);
  Frame();
  unsigned char flags = 0;
  // Setting the flags rebuilds the view. "Mine" is the first tab, so finding the results pane
  // afterwards shows that the choice was remembered.
  Impl().SetViewFlags(flags);
  Frame();
  EXPECT_EQ(&Impl().GetCurrentPanel(), &Results()) << "not the first tab, the remembered one";
}

TEST_F(DatabaseViewTest, ExtensionsWidgetsOutliveTheViewDetached) {
  // The references held here keep the widgets alive, so their parents can be checked after the
  // view has gone.
  const Vantor::Reference<Object> widgets[] = {*new (Vantor::Heap{}) Object(), *new (Vantor::Heap{}) Object(),
                                               *new (Vantor::Heap{}) Object(), *new (Vantor::Heap{}) Object()};
  for (unsigned int area = 0; area < 4; ++area)
    widgets[area]->SetParent(mView->GetClientArea(static_cast<DatabaseView::ClientArea>(area)));
  mView->Detach();
  mView = nullptr;
  for (const auto& widget : widgets) EXPECT_TRUE(Detached(*widget));
  // TearDown detaches mView without a check and needs a view to be there.
  mView = DatabaseView::Create(*mDatabase);
}

// The stored state.

std::vector<unsigned char> EncodedState(const DatabaseView& view) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  view.Encode(encoder);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// The horizontal offset of 12 is not part of the state and comes back as 0, while the vertical 34
// is kept. That is why encoding the restored view gives the same bytes although the two offsets
// differ.
TEST_F(DatabaseViewTest, AStateDecodedOnANewViewRestoresQueryPositionsAndTheVerticalOffset) {
  Query& query = mView->GetQuery();
  query.GetResults();
  ASSERT_TRUE(query.SetStage(Vantor::Key32("Size"), 0, 100));
  query.SetQuickSearch(Vantor::WString(L"a"));
  ASSERT_TRUE(RequestSelect(0, true));
  ASSERT_TRUE(RequestSelect(2, true));
  Results().GetListPort().GetView().SetOffset({12, 34});
  const std::vector<unsigned char> state = EncodedState(*mView);

  // Makes room for the second view under the same root.
  mView->Detach();
  Vantor::Reference<DatabaseView> other = DatabaseView::Create(*mDatabase);
  other->SetParent(*mRoot);
  Frame();
  auto& impl = static_cast<DatabaseViewImpl&>(*other);
  Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(state.data(), state.size()));
  other->Decode(decoder);
  EXPECT_FALSE(decoder.IsFailed());
  // Nothing left over shows that Decode reads exactly what Encode wrote.
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_EQ(other->GetQuery().GetQuickSearch(), Vantor::WString(L"a"));
  ASSERT_EQ(other->GetQuery().GetStages().GetSize(), 1u);
  std::vector<unsigned int> positions;
  for (const auto& entry : other->GetSelection()) positions.push_back(entry.key);
  EXPECT_EQ(positions, (std::vector<unsigned int>{0, 2}));
  EXPECT_EQ(impl.GetResultsPane().GetListPort().GetView().GetOffset().x, 0.0f);
  EXPECT_EQ(impl.GetResultsPane().GetListPort().GetView().GetOffset().y, 34.0f);
  EXPECT_EQ(EncodedState(*other), state);
  other->Detach();
}

// Decode used to trust its input: a cut state read past its end or half-applied.
TEST_F(DatabaseViewTest, EveryCutOrDisorderedStateChangesNothingAndFailsTheDecoder) {
  Query& query = mView->GetQuery();
  query.GetResults();
  ASSERT_TRUE(query.SetStage(Vantor::Key32("Genre"), Query::TagChain()));
  query.SetQuickSearch(Vantor::WString(L"e"));
  ASSERT_TRUE(RequestSelect(1, true));
  ASSERT_TRUE(RequestSelect(2, true));
  Results().GetListPort().GetView().SetOffset({0, 7});
  const std::vector<unsigned char> state = EncodedState(*mView);

  Vantor::Reference<DatabaseView> other = DatabaseView::Create(*mDatabase);
  // The state of an untouched view; each failed decode has to leave the view encoding to exactly
  // this.
  const std::vector<unsigned char> before = EncodedState(*other);
  // Tries each proper prefix, from no bytes at all to one byte short. The same view is used
  // throughout, so a change by one cut would also show in those after it.
  for (std::size_t cut = 0; cut < state.size(); ++cut) {
    Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(state.data(), cut));
    other->Decode(decoder);
    EXPECT_TRUE(decoder.IsFailed()) << cut;
    EXPECT_EQ(EncodedState(*other), before) << cut;
  }
  std::vector<unsigned char> disordered = state;
  // The positions 1 and 2 sit before the float at the end: swap them.
  const std::size_t second = disordered.size() - 8, first = disordered.size() - 12;
  // The float takes the last 4 bytes, position 2 the 4 before it and position 1 the 4 before
  // those. Swapping the first byte of each is enough for such small numbers and yields 2, 1, which
  // breaks the ascending order that Decode requires.
  std::swap(disordered[first], disordered[second]);
  Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(disordered.data(), disordered.size()));
  other->Decode(decoder);
  EXPECT_TRUE(decoder.IsFailed());
  EXPECT_EQ(EncodedState(*other), before);
}

}  // namespace
}  // namespace Quarry

namespace Quarry {
namespace {

/// The entries of menu as PopulateMenu leaves them: texts, "-" for separators.
std::vector<std::string> EntriesOf(const Vantor::GLX::Menu& menu) {
  // Reads a menu handed in, open or not, where the fixture's MenuEntries reads the open context
  // menu. It too walks from the last child, the top entry, to the first.
  std::vector<std::string> entries;
  for (Vantor::GLX::Core::Object* at = menu.GetContent().GetLast(); at; at = at->GetPrevious()) {
    const Vantor::WString& text = Vantor::GLX::GetText(static_cast<Vantor::GLX::Object&>(*at), Vantor::Key32());
    std::string narrow;
    for (const wchar_t c : text) narrow += static_cast<char>(c);
    entries.push_back(narrow.empty() ? "-" : narrow);
  }
  return entries;
}

template <class Fixture>
std::vector<std::string> MainMenuOf(Fixture& test, Vantor::Key32 key = DatabaseViewImpl::kMainMenu) {
  // The menu is filled without being opened, so the entries can be checked with no window around.
  Vantor::Reference<Vantor::GLX::Menu> menu = Vantor::GLX::Menu::Create();
  DatabaseViewImpl::PopulateMenu(test.Impl(), *menu, key);
  return EntriesOf(*menu);
}

class MenuTest : public DatabaseViewTestOf<Testing::PlainDatabase> {};
class LocalMenuTest : public DatabaseViewTestOf<Testing::LocalDatabase> {};
class CloudMenuTest : public DatabaseViewTestOf<Testing::CloudDatabase> {};

TEST_F(MenuTest, RemovingTheSelectionRemovesTheOwnedRecordsAndRefusesEachOtherOnce) {
  Attach();
  std::vector<std::wstring> told;
  mRoot->SetHandler(ORV::kNotification, [&](Object&, GLX::Msg& msg) {
    const Vantor::WString text = Setter<Vantor::WString>::Get(msg, Vantor::Key32(), Vantor::WString());
    told.emplace_back(text.begin(), text.end());
    return true;
  });
  // Levels 0 and 1 without level 2, so ownership decides record by record: 12 is removed, while 11
  // and 13 are refused with one message each.
  mDatabase->levels = 3;
  mDatabase->owned = {12};
  for (unsigned int position = 0; position < 3; ++position) ASSERT_TRUE(RequestSelect(position, true));
  DatabaseViewImpl::RemoveSelection(Impl());
  EXPECT_EQ(mDatabase->removed, (std::vector<std::uint32_t>{12}));
  EXPECT_EQ(told, (std::vector<std::wstring>{L"Access Denied", L"Access Denied"}));
  // Levels 0 and 2 this time, which makes ownership irrelevant.
  mDatabase->levels = 5;
  told.clear();
  DatabaseViewImpl::RemoveSelection(Impl());
  // The leading 12 is left from the first call. The test database keeps its rows, so the same
  // selection then adds 11, 12 and 13.
  EXPECT_EQ(mDatabase->removed, (std::vector<std::uint32_t>{12, 11, 12, 13})) << "level 2 removes every record";
  EXPECT_TRUE(told.empty());
  mRoot->ClearHandler(ORV::kNotification);
}

// The main menu with no extra rights while signed out; the tests below compare against it or build
// on it.
const std::vector<std::string> kPlainMain = {"Synchronise", "-", "Rebuild", "-", "Login"};

TEST_F(MenuTest, TheMainMenuWithoutShiftOrWithoutLevelTwoHoldsTheDatabasesCommands) {
  // The last entry reads "Login" while no user is signed in, so the expected list depends on this.
  ASSERT_EQ(Session::GetUserID(), 0u);
  EXPECT_EQ(MainMenuOf(*this), kPlainMain);
  // Shift and level 2 are tried one at a time, and neither alone adds an entry.
  mDatabase->levels = 7;
  EXPECT_EQ(MainMenuOf(*this), kPlainMain) << "level 2 without Shift";
  mDatabase->levels = 3;
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  EXPECT_EQ(MainMenuOf(*this), kPlainMain) << "Shift without level 2";
}

TEST_F(MenuTest, AnotherMenuOnlyGetsWhatTheHandlersAddAndTheMainMenuSetsThemApart) {
  mRoot->SetDelegate(Vantor::Key32(1u), [](Object&, GLX::Msg& msg) {
    if (GLX::Menu* menu = Setter<GLX::Menu>::Get(msg, Vantor::Key32(0x7C9A911Au)))
      menu->AddItem(L"Extra", GLX::Text::Clip(0));
    return false;
  });
  // A menu other than the main one gets no commands of the database here, only the handler's entry
  // and no separator after it.
  EXPECT_EQ(MainMenuOf(*this, DatabaseViewImpl::kResultsMenu), (std::vector<std::string>{"Extra"}));
  // In the main menu the added entries come first, with a separator between them and the
  // database's own commands.
  std::vector<std::string> expected = {"Extra", "-"};
  expected.insert(expected.end(), kPlainMain.begin(), kPlainMain.end());
  EXPECT_EQ(MainMenuOf(*this), expected);
  mRoot->ClearDelegate(Vantor::Key32(1u));
}

TEST_F(LocalMenuTest, WithShiftAndLevelTwoALocalDatabaseAddsSetClientAndEditSchema) {
  // Both conditions for the extra entries, level 2 and Shift, have to hold when the menu is
  // filled.
  mDatabase->levels = 7;
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  EXPECT_EQ(MainMenuOf(*this), (std::vector<std::string>{"Synchronise", "-", "Rebuild", "-", "Set Client", "-",
                                                         "Edit Schema", "-", "Login"}));
}

TEST_F(CloudMenuTest, WithShiftAndLevelTwoACloudDatabaseAlsoOffersItsUpkeepAndDeleteAll) {
  mDatabase->levels = 7;
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  // Compared with a local database, the upkeep entries follow "Edit Schema" directly, and "Delete
  // All" stands between separators of its own.
  EXPECT_EQ(MainMenuOf(*this),
            (std::vector<std::string>{"Synchronise", "-", "Rebuild", "-", "Set Client", "-", "Edit Schema", "Compact",
                                      "Compress Caches", "-", "Delete All", "-", "Login"}));
}

// The view's menus open on the window's foreground, apart from the view. A view let go while one was open
// (the store view replaces it as another repository opens) left its options menu on screen, and the
// entries of its menus called into the freed view: Rebuild reset its query, Set Client, Edit Schema and
// Login used it, and the results menu's entries selected in its list.
TEST_F(LocalMenuTest, TheOptionsMenuClosesWithTheViewAndNoEntryOfItsMenusReachesIt) {
  mDatabase->levels = 7;
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  const Vantor::Reference<GLX::Window> window(new (Vantor::Heap{}) GLX::Window());
  // The root goes into a full window here instead of the fixture's quiet one, as the menus open on
  // a window's foreground.
  window->SetContent(*mRoot);
  GLX::Object& options = Impl().GetOptionsButton();
  GLX::Event key(GLX::MsgID::kKeyDown);
  // Return opens the menu from the keyboard; the button then keeps the opened menu as a property.
  Setter<Vantor::System::KeyCode>::Set(key, GLX::Property::kKeycode, Vantor::System::kKeyReturn);
  options.Emit(key);
  GLX::Object* opened = Setter<GLX::Object>::Get(options, GLX::Property::kMenu);
  ASSERT_TRUE(opened && opened->IsA<GLX::Menu>()) << "the options button opens the main menu";
  // Holding both menus keeps their entries alive after the view has gone, so that they can still
  // be pressed.
  const Vantor::Reference<GLX::Menu> main(static_cast<GLX::Menu*>(opened));
  ASSERT_TRUE(RequestSelect(0, true));
  ASSERT_TRUE(Press(List(), true));
  ASSERT_NE(GLX::ContextMenu::st_self, nullptr) << "a right click opens the results menu";
  const Vantor::Reference<GLX::Menu> results(GLX::ContextMenu::st_self);
  ASSERT_EQ(MenuEntries(), (std::vector<std::string>{"Edit Metadata", "-", "Select All", "Select None", "-"}));

  // A weak reference does not keep the view alive; it reads as the null object once the view is
  // destroyed.
  const Vantor::Detail::WeakReference<Core::Object> view(mView.Get());
  mView->Detach();
  // Another, outside the window, for the teardown.
  mView = DatabaseView::Create(*mDatabase);
  ASSERT_TRUE(Core::IsNull(*view)) << "the view went";
  EXPECT_FALSE(main->IsOpen()) << "its options menu closed with it";
  // The presses a click on each entry gives: under the sanitizers a call into the freed view fails the test.
  for (GLX::Menu* menu : {main.Get(), results.Get()})
    for (Core::Object* entry = menu->GetContent().GetFirst(); entry; entry = entry->GetNext())
      Press(static_cast<Object&>(*entry), false);
}

TEST_F(MenuTest, TheClientTextSetsTheStoreViewsClientByDjb2AndOutsideOneNothing) {
  // With no store view among the ancestors there is nobody to give the client to, so the call
  // reports false.
  EXPECT_FALSE(DatabaseViewImpl::SetClient(Impl(), Vantor::Array<wchar_t>()));
  Vantor::Reference<StoreView> store(*new (Vantor::Heap{}) StoreView());
  mView->SetParent(*store);
  store->SetParent(*mRoot);
  const struct {
    const wchar_t* text;
    std::uint32_t key;
  } cases[] = {{L"", 5381u}, {L"a", 5381u * 33u + 'a'}, {L"ab", (5381u * 33u + 'a') * 33u + 'b'}};
  // The hash starts at 5381 and for each character multiplies by 33 and adds it: "a" gives 5381 *
  // 33 + 97 = 177670, and "ab" gives 177670 * 33 + 98 = 5863208. Empty text is accepted too and
  // sets the starting value.
  for (const auto& each : cases) {
    Vantor::Array<wchar_t> text;
    for (const wchar_t* c = each.text; *c; ++c) text.Append(*c);
    EXPECT_TRUE(DatabaseViewImpl::SetClient(Impl(), text));
    EXPECT_EQ(store->client, Vantor::Key32(each.key)) << "text of " << text.GetSize();
  }
  // Moves the view back under the root before the store view leaves it, as the fixture expects at
  // teardown.
  mView->SetParent(*mRoot);
  store->Detach();
}

std::filesystem::path PathOf(const Vantor::WString& path) {
  // Built from pointer and length, so the path does not depend on a terminating zero.
  return std::filesystem::path(std::wstring(path.GetData(), path.GetSize()));
}

TEST_F(MenuTest, LogoutKeepsTheLocalFoldersWhileASessionLivesAndDeletesThemWhenNoneIsLeft) {
  Vantor::Reference<Session> session(&Session::Aquire(false));
  // Makes the namespace known to the session, whose database and content folders are the two the
  // test creates.
  session->RegisterNamespace(Vantor::CStringView("LogoutSpace", 11),
                             [](Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
                               return new (Vantor::Heap{}) Testing::WaitingDatabase(domain, cls);
                             });
  const Vantor::WStringView space(L"LogoutSpace", 11);
  const std::filesystem::path folders[] = {PathOf(Detail::GetPath(false, true, space, kDatabaseDir)),
                                           PathOf(Detail::GetPath(true, true, space, kContentDir))};
  for (const auto& folder : folders) {
    // Each folder gets a subfolder with a file in it, so the deletion has to work on a tree that
    // is not empty.
    std::filesystem::create_directories(folder / "01020304");
    std::ofstream(folder / "01020304" / "file") << "bytes";
  }
  // Logout puts the deletion off until the next tick of the main timer, and that tick goes ahead
  // only if no session is alive by then.
  DatabaseViewImpl::Logout();
  for (const auto& folder : folders) EXPECT_TRUE(std::filesystem::exists(folder)) << "before the tick";
  Vantor::System::TickMainTimer();
  // The local reference keeps the session alive, so this tick leaves the folders alone.
  for (const auto& folder : folders) EXPECT_TRUE(std::filesystem::exists(folder)) << "the session still lives";

  DatabaseViewImpl::Logout();
  // Drops the last reference after the second Logout and before the tick, which now finds no
  // session and deletes both folders.
  session = nullptr;
  ASSERT_FALSE(Session::IsAwake());
  Vantor::System::TickMainTimer();
  for (const auto& folder : folders) EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
  EXPECT_EQ(Session::GetUserID(), 0u);
}

}  // namespace
}  // namespace Quarry
