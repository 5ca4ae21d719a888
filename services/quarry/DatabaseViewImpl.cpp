/*
 * Implements the view of one database: its tabs and panels, filter rows, forms, menus and stored
 * state. Work is driven by OnUpdate, which compares the change counts of table and query with the
 * values last seen and rebuilds the layout or the filter rows when they differ; setters mark
 * mRebuild and call Update. While attached to a window the view listens to the database, whose
 * messages arrive in OnNotification. Selection actions turn list positions into unique IDs before
 * they touch records, since positions refer to the current results.
 */
#include "services/quarry/DatabaseViewImpl.h"

#include "framework/core/NullInstance.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/Folder.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Restart.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/ViewPortView.h"
#include "framework/gui/library/WhileAlive.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/FindAncestor.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/BeginTextEdit.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/Window.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "framework/gui/widgets/Zone.h"
#include "framework/system/Services.h"
#include "services/quarry/CloudDatabase.h"
#include "services/quarry/Constants.h"
#include "services/quarry/FilterWidgets.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/MetaDataEditor.h"
#include "services/quarry/QueryImpl.h"
#include "services/quarry/RecordEditor.h"
#include "services/quarry/View.h"
#include "shell/DialogTexts.h"
#include "shell/Login.h"
#include "shell/Notifications.h"
#include "shell/Progress.h"
#include "shell/ShellOverlay.h"
#include "shell/tether/Account.h"

#include <cstring>
#include <initializer_list>

namespace Quarry {

namespace {

namespace GLX = Vantor::GLX;
using GLX::Object;
using Vantor::Data::Detail::Setter;

// Stands in where no object is at hand, so pointers such as mPanel can be followed without a null
// test.
Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<Object>::instance; }
GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

/// The child of style called name, or the null style; the lookup changes nothing.
GLX::Style& Child(const GLX::Style& style, const char* name) {
  return const_cast<GLX::Style&>(style).QueryChildByID(Vantor::Key32(name), NullStyle());
}

void PlaceInto(Object& item, GLX::Orientation x, Object& parent) {
  item.SetAlignment(GLX::kPositioningInline, x, GLX::kOrientationFit);
  item.SetParent(parent);
}

/// The column flag that gives an enumeration column a tag cloud.
constexpr Vantor::Key32 kTagsFlag{"tags"};

/// The remembered add-record form size.
using FormSize = Vantor::ObjectOf<GLX::Size>;

}  // namespace

unsigned char DatabaseViewImpl::st_viewflags = 0;
bool DatabaseViewImpl::st_reordering = false;
// Four entries for three names: indices 0 and 2 both give "Compact".
const Vantor::Key32 DatabaseViewImpl::kViewKinds[4] = {Vantor::Key32("Compact"), Vantor::Key32("Browse"),
                                                       Vantor::Key32("Compact"), Vantor::Key32("Edit")};

// Style pointers start at the null style until OnSetStyle runs. The query watch starts one below
// the current count, so a count of 5 is stored as 4 and the first OnUpdate builds the filter rows.
// The table watch starts at the current count, so existing content is not taken for a change.
DatabaseViewImpl::DatabaseViewImpl(Database& database)
    : DatabaseView(database),
      mTableWatch(database.GetTable().GetChangeCount()),
      mQueryWatch(GetQuery().GetChangeCount() - 1),
      mOverlayStyle(&NullStyle()),
      mQueryStyle(&NullStyle()),
      mChainStyle(&NullStyle()),
      mItemStyle(&NullStyle()),
      mProgressStyle(&NullStyle()),
      mHeader(*new (Vantor::Heap{}) Header()),
      mPanelKeys{Vantor::Key32(), Vantor::Key32()},
      mOptionsOpener(GLX::CreatePopupBehaviour(mOptions)),
      mResults(*new (Vantor::Heap{}) ResultsPane(*this)),
      mPanel(&NullObject()) {
  Vantor::GLX::Detail::EnableFocusCycle(*this);
  mHeader->EnableAutoFit(false, true, true);
  mContent.SetAxis(true, false, false, false);
  mInfoBar.SetAxis(true, false, false, false);
  mInfoBar.EnableClip(true);
  PlaceInto(mFooterArea, GLX::kOrientationFit, mFooter);
  PlaceInto(mFooterButtons, GLX::kOrientationNear, mFooter);
  PlaceInto(mOptions, GLX::kOrientationNear, mFooter);
  mLastRefresh = database.GetRefreshCount();
  EnableOnAttachDetachWindow(true);
  Update();
}

DatabaseViewImpl::~DatabaseViewImpl() {
  // Left open on the window's foreground, the menu would offer this view's commands.
  mOptionsOpener.Close();
  mPanel->Detach();
  mPanel = &NullObject();
  // Must come before mHeader is released, because one of the client areas lies inside the header.
  EmptyClientAreas();
  mQueryArea.Clear();
  if (GetWindow().IsA<GLX::Window>())
    ORV::DiscardOverlay(static_cast<GLX::Window&>(GetWindow()).GetForeground(), ORV::kOverlayID);
  if (mEditSplit.Get()) mEditSplit->Detach();
  // These parts are members of the view, not heap objects, so they leave their parents before
  // their storage ends.
  for (Object* part :
       {&mInfoBar, &mOptions, &mFooterButtons, &mFooterArea, &mFooter, &mContent, static_cast<Object*>(&mQueryArea)})
    part->Detach();
  mResults->Detach();
  mResults = nullptr;
  // A header passed to SetHeader belongs to someone else and stays where it is.
  if (mOwnHeader) mHeader->Detach();
  mHeader = nullptr;
  mStatus.reset();
}

// Attaching and detaching.

void DatabaseViewImpl::OnAttachWindow() {
  mStatus.reset();
  // The callback captures this view, so the subscription is dropped on detaching and again in the
  // destructor.
  mStatus.emplace(GetDatabase(), [this](Vantor::WStringView text) { OnNotification(text, *this); });
  GetDatabase().RegisterClient();
  Update();
}

void DatabaseViewImpl::OnDetachWindow() {
  // Pairs with the RegisterClient call in OnAttachWindow.
  GetDatabase().UnregisterClient();
  mStatus.reset();
}

// Handles a message of the database. An empty text, as Refresh posts it, shows nothing and just
// updates. The search for a store view starts at the parent; if there is one, it becomes the
// target of the notice and is updated along with this view.
void DatabaseViewImpl::OnNotification(Vantor::WStringView text, DatabaseViewImpl& view) {
  const GLX::Core::Context access;
  View* store = GLX::Core::FindAncestor<View>(view.GetParent());
  Object& target = store ? static_cast<Object&>(*store) : static_cast<Object&>(view);
  if (!text.Empty()) {
    const Vantor::WString copy(text);
    // The notice is first offered to handlers; if the emit returns false, it is shown directly on
    // the target.
    if (!ORV::EmitNotification(target, copy, kNotificationKey)) ORV::ShowNotification(target, copy);
  }
  if (store) target.Update();
  view.Update();
}

// Updates.

void DatabaseViewImpl::OnUpdate() {
  Database& database = GetDatabase();
  Database::Activity* activity = database.GetActivity();
  if (activity && activity->GetFlag()) {
    Vantor::WString text(activity->GetText());
    text.Append(Vantor::WStringView(L"...", 3));
    ORV::ShowProgressOverlay(*this, text, *mOverlayStyle, ORV::kOverlayID);
  } else {
    ORV::DiscardOverlay(*this, ORV::kOverlayID);
  }
  // A change of the data is shown at once: no row animates into place.
  const GLX::AnimationScope animations(GLX::AnimationScope::st_enabled);
  const std::uint32_t changes = database.GetTable().GetChangeCount();
  if (changes != mTableWatch) {
    mTableWatch = changes;
    GLX::AnimationScope::st_enabled = false;
    // A changed table alone does not rebuild the layout; the database must also have been
    // refreshed since the last update.
    if (database.GetRefreshCount() != mLastRefresh) {
      mLastRefresh = database.GetRefreshCount();
      mRebuild = kRebuild;
    }
  }
  // Chooses a layout function from the view flags joined with the rebuild mark; the mask keeps the
  // index between 0 and 7.
  kBuildLayout[(*mViewFlags | mRebuild) & 7](*this);
  for (GLX::Core::Object* row = mQueryArea.GetFirst(); row; row = row->GetNext()) row->Update();
  if (GetQuery().GetChangeCount() != mQueryWatch) RebuildFilterRows();
  const GLX::Core::Context access;
  // New rows are measured and placed in this same frame.
  GLX::Core::Object::Internal::Visit(mQueryArea);
}

void DatabaseViewImpl::RebuildFilterRows() {
  Query& query = GetQuery();
  // Noted before the rows are built, so the next OnUpdate does not build them again for the same
  // change.
  mQueryWatch = query.GetChangeCount();
  // Held, so no widget ends while the rows are emptied; those not moved into
  // a new row end with these references.
  Vantor::Array<Vantor::Reference<Object>> held;
  for (const auto& entry : mFilterWidgets) held.Append(Vantor::Reference<Object>(entry.value));
  query.GetResults();
  mQueryArea.Clear();
  // True for the big view without edit mode. In the other modes visualiserOf returns the unset
  // mNullVisualiser, so tag clouds there are made without a registered factory.
  const bool browse = (*mViewFlags & (kBigView | kEditMode)) == kBigView;
  // Only "Browse" shows registered visualisers.
  const auto visualiserOf = [&](Vantor::Key32 column) -> const TagVisualiser& {
    const unsigned int at = browse ? mVisualisers.Search(column) : Visualisers::kNotFound;
    return at != Visualisers::kNotFound && mVisualisers[at].value.IsSet() ? mVisualisers[at].value : mNullVisualiser;
  };
  for (const Query::Stage& stage : query.GetStages()) {
    // One filter with a visualiser is enough to make its whole row stretch and clip; other rows
    // take their natural width at the near side.
    bool fit = false;
    for (const Query::Filter& filter : stage) fit = fit || visualiserOf(filter.column).IsSet();
    Object& row = *new (Vantor::Heap{}) Chain();
    row.SetAlignment(GLX::kPositioningInline, fit ? GLX::kOrientationFit : GLX::kOrientationNear, GLX::kOrientationFit);
    row.EnableClip(fit);
    row.SetAxis(true, false, false, false);
    row.SetStyle(*mChainStyle);
    row.SetParent(mQueryArea);
    for (const Query::Filter& filter : stage) {
      // A widget that already exists moves into the new row and keeps its state; one is created
      // only for a column that has none. The placeholder of a disabled filter is found here too.
      const unsigned int at = mFilterWidgets.Search(filter.column);
      if (at != decltype(mFilterWidgets)::kNotFound) {
        mFilterWidgets[at].value->SetParent(row);
        mFilterWidgets[at].value->Update();
      } else {
        AddFilterWidget(row, filter.column, visualiserOf(filter.column));
      }
    }
  }
  held.Clear();
  UpdateClients();
}

// Creates the filter widget that fits the column's type. An unknown column, or a type without a
// filter, adds nothing to the row.
void DatabaseViewImpl::AddFilterWidget(Object& row, Vantor::Key32 key, const TagVisualiser& visualiser) {
  const ORV::Database::Column* column = Database::GetColumnByID(GetDatabase().GetTable(), key);
  if (!column) return;
  const ColumnData& data = Detail::DataOf(*column);
  const DataType type = data.type;
  // Tag columns always get a cloud. An enum column gets one if it carries the "tags" flag or has a
  // visualiser, and falls through to the Enum widget otherwise.
  const bool cloud =
      type == DataType::kTags || (type == DataType::kEnum && (data.CheckFlag(kTagsFlag) || visualiser.IsSet()));
  if (cloud) {
    TagCloud& tags = AddFilter<TagCloud>(*this, row, key, visualiser);
    tags.SetAlignment(GLX::kPositioningInline, visualiser.IsSet() ? GLX::kOrientationFit : GLX::kOrientationNear,
                      GLX::kOrientationFit);
    return;
  }
  AbstractFilter* widget = nullptr;
  const char* style = nullptr;
  if (type == DataType::kUInt32) {
    widget = new (Vantor::Heap{}) IntFilter(*this, key);
    style = "Int";
  } else if (type == DataType::kDate32) {
    widget = new (Vantor::Heap{}) DateFilter(*this, key);
    style = "Date";
  } else if (type == DataType::kEnum) {
    widget = new (Vantor::Heap{}) Enum(*this, key);
    style = "Enum";
  } else {
    return;
  }
  widget->SetMouseCursor(Vantor::System::kMouseCursorPointer);
  PlaceInto(*widget, GLX::kOrientationNear, row);
  widget->SetStyle(Child(*mQueryStyle, style));
}

void DatabaseViewImpl::UpdateClients() {
  // Covers the four ClientArea values, 0 to 3; a new area must be counted here and in
  // EmptyClientAreas.
  for (unsigned int area = 0; area < 4; ++area) {
    Object& container = GetClientArea(static_cast<ClientArea>(area));
    for (GLX::Core::Object* child = container.GetFirst(); child; child = child->GetNext()) child->Update();
  }
  mPanel->Update();
}

void DatabaseViewImpl::EmptyClientAreas() {
  for (unsigned int area = 0; area < 4; ++area) {
    Object& container = GetClientArea(static_cast<ClientArea>(area));
    // The children are listed before the first is detached, because detaching changes the chain
    // that GetNext follows.
    Vantor::Array<Vantor::Detail::WeakReference<GLX::Core::Object>> children;
    for (GLX::Core::Object* child = container.GetFirst(); child; child = child->GetNext())
      children.Append(Vantor::Detail::WeakReference<GLX::Core::Object>(child));
    for (auto& child : children) child.Get()->Detach();
  }
}

void DatabaseViewImpl::SetViewFlags(unsigned char& flags) {
  // Keeps the address, not the value: the caller's byte must outlive its use here, and a later
  // change to it takes effect at the next update.
  mViewFlags = &flags;
  mRebuild = kRebuild;
  Update();
}

void DatabaseViewImpl::SetHeader(Header& header) {
  if (mOwnHeader) mHeader->Detach();
  // Marks the header as foreign, so OnSetStyle no longer styles it and the destructor does not
  // detach it.
  mOwnHeader = false;
  mHeader = &header;
  mRebuild = kRebuild;
  Update();
}

// Styles.

void DatabaseViewImpl::OnSetStyle(const GLX::Style& style) {
  // Looks up the named styles for all parts. The nesting matters: "Chain" lies under "Query",
  // while "List" and "Footer" lie under "Results". A missing name gives the null style. The stored
  // pointers serve parts made later, such as filter rows and their widgets.
  mOverlayStyle = &Child(style, "Overlay");
  if (mOwnHeader) mHeader->SetStyle(Child(style, "Header"));
  GLX::Style& query = Child(style, "Query");
  mQueryStyle = &query;
  mQueryArea.SetStyle(query);
  mChainStyle = &Child(query, "Chain");
  mInfoBar.SetStyle(Child(style, "InfoBar"));
  GLX::Style& results = Child(style, "Results");
  mContent.SetStyle(results);
  GLX::Style& list = Child(results, "List");
  mItemStyle = &Child(list, "Item");
  mProgressStyle = &Child(*mItemStyle, "Progress");
  mResults->SetPartStyles(results);
  GLX::Style& footer = Child(results, "Footer");
  mFooter.SetStyle(footer);
  mOptions.SetStyle(Child(footer, "Options"));
}

// The interface.

void DatabaseViewImpl::RegisterTagVisualiser(Vantor::Key32 column, const TagVisualiser& factory) {
  // Takes effect when a filter widget is next created; existing widgets are not replaced here.
  mVisualisers.Retrieve(column) = factory;
}

void DatabaseViewImpl::Refresh() { mResults->Initalise(*this); }

void DatabaseViewImpl::AddPanel(Vantor::WStringView name, Object& panel) {
  GLX::Button& tab = *new (Vantor::Heap{}) GLX::Button();
  tab.SetStyle(mHeader->GetTabStyle());
  GLX::SetTextClip(tab, GLX::Text::Clip(0), Vantor::Key32());
  GLX::SetText(tab, Vantor::WString(name), Vantor::Key32());
  // The tab carries its panel's ID, so that the remembered tab is found again.
  tab.SetID(panel.GetID());
  PlaceInto(tab, GLX::kOrientationNear, mHeader->GetTabBar());
  panel.EnableClip(true);
  tab.SendBottom();
  // Stores the panel with its tab under the default key, where RemovePanel looks it up again.
  Setter<Object>::Set(tab, Vantor::Key32(), panel);
  GLX::SetEventHandlerVoid(tab, GLX::MsgID::kMouseDown, [this, &tab] { SelectTab(*this, tab); });
  SelectTab(*this, tab);
}

void DatabaseViewImpl::RemovePanel(Vantor::Key32 key) {
  Object& bar = mHeader->GetTabBar();
  // Matching tabs are gathered first and detached afterwards, so the walk over the tab bar is not
  // disturbed. Several tabs may match.
  Vantor::Array<Vantor::Reference<GLX::Core::Object>> doomed;
  for (GLX::Core::Object* tab = bar.GetFirst(); tab; tab = tab->GetNext()) {
    const Object* panel = Setter<Object>::Get(static_cast<Object&>(*tab), Vantor::Key32(), &NullObject());
    if (panel->GetID() == key) doomed.Append(Vantor::Reference<GLX::Core::Object>(tab));
  }
  for (auto& tab : doomed) tab->Detach();
}

Object& DatabaseViewImpl::GetClientArea(ClientArea area) {
  switch (area) {
    case kHeaderArea:
      return mHeader->GetClientArea(Header::kViewArea);
    case kFooterArea:
      return mFooterArea;
    case kFooterButtons:
      return mFooterButtons;
    case kInfoBar:
      return mInfoBar;
  }
  return NullObject();
}

// Switching off puts a plain object in the column's place, which RebuildFilterRows then finds and
// uses instead of making a real widget. Switching on removes the entry, so that a real widget is
// created when the rows are next built.
void DatabaseViewImpl::EnableFilter(Vantor::Key32 column, bool enable) {
  Setter<bool>::Set(*this, Vantor::Key32(), false);
  if (enable) {
    const unsigned int at = mFilterWidgets.Search(column);
    if (at != decltype(mFilterWidgets)::kNotFound) mFilterWidgets.Remove(at);
  } else {
    // The placeholder is made at the first need and kept on the view for later calls.
    Object* placeholder = Setter<Object>::Get(*this, Vantor::Key32());
    if (!placeholder) {
      placeholder = new (Vantor::Heap{}) Object();
      Setter<Object>::Set(*this, Vantor::Key32(), *placeholder);
    }
    mFilterWidgets.Retrieve(column) = placeholder;
  }
  mRebuild = kRebuild;
  Update();
}

void DatabaseViewImpl::StartQuickSearch() { mResults->GetSearchBox().Focus(); }

const DatabaseView::Selection& DatabaseViewImpl::GetSelection() const { return mResults->GetSelection(); }

// Adding records.

void DatabaseViewImpl::ShowAddRecordForm(const Vantor::Data::Dynamic& initial) {
  // Without manage access nothing opens and no message is shown.
  if (!GetDatabase().CheckAccess(AccessLevel::kManage)) return;
  // The form opens over the window's foreground; without a window there is none.
  if (!GetWindow().IsA<GLX::Window>()) return;
  GLX::Object& foreground = static_cast<GLX::Window&>(GetWindow()).GetForeground();
  const Vantor::Array<Vantor::Key32> fields = CollectFields(GetDatabase());
  // The callback holds the database and not the view, so a record can be added even if the view
  // has gone.
  const Vantor::Reference<Database> database(&GetDatabase());
  RecordEditor& form =
      ShowMetaDataEditor(foreground, Child(GetAppliedStyle(), "Editor"), GetDatabase(), fields.GetView(), initial,
                         [database](const Vantor::Data::Dynamic& record) { Add::Call(record, *database); });
  WatchAddRecordForm(form);
}

// Remembers the open form and starts the clock that waits for it to close. The form gets the size
// of the last one closed, or 0 by 0 if there was none.
void DatabaseViewImpl::WatchAddRecordForm(GLX::Zone& form) {
  Setter<GLX::Zone>::Set(*this, Vantor::Key32(), form);
  const FormSize* size = Setter<FormSize>::Get(*this, Vantor::Key32());
  form.SetSize(size ? size->GetValue() : GLX::Size{0, 0});
  EnableOnClock(true);
}

void DatabaseViewImpl::OnClock(float) {
  GLX::Zone* form = Setter<GLX::Zone>::Get(*this, Vantor::Key32());
  // The form is still open, so look again at the next tick.
  if (form && form->HasWindow()) return;
  if (form) {
    // The size is saved before the stored form is removed, and the keyboard focus returns to the
    // result list. The clock then stops until another form is watched.
    Setter<FormSize>::Set(*this, Vantor::Key32(), *new (Vantor::Heap{}) FormSize(form->GetSize()));
    mResults->GetListPort().Focus();
    OnRemoveObject(Setter<GLX::Zone>::AddressOf(Vantor::Key32()));
  }
  EnableOnClock(false);
}

void DatabaseViewImpl::Add::Call(const Vantor::Data::Dynamic& record, Database& database) {
  // The form's record is const, so the standard fields are added to a copy. The packed copy is the
  // only chunk sent; if the schema requires others, AddItem refuses it with a message.
  Vantor::Data::Dynamic copy(record);
  SetStandardFields(copy);
  Vantor::Array<unsigned char> bytes;
  Vantor::File::ibinary.OnPack(copy, bytes);
  Database::Fields fields;
  fields.Insert(kMetaData, std::move(bytes));
  database.AddItem(fields);
}

// The stored state.

void DatabaseViewImpl::Encode(Vantor::Data::Encoder& encoder) const {
  using Vantor::Data::Encode;
  // Writes the query, the number of selected positions, each position in four bytes and the
  // vertical scroll offset. ReadStoredState depends on exactly this order.
  GetQuery().Encode(encoder);
  const Selection& selection = GetSelection();
  Encode(encoder, static_cast<std::uint32_t>(selection.GetSize()));
  for (const auto& entry : selection) Encode(encoder, static_cast<std::uint32_t>(entry.key));
  Encode(encoder, mResults->GetListPort().GetView().GetOffset().y);
}

bool DatabaseViewImpl::ReadStoredState(Vantor::Data::Decoder& decoder, Query& query, StoredState& state) {
  using Vantor::Data::Decode;
  // Everything is read on a copy of the decoder first, so a broken state leaves the decoder, the
  // query and the output untouched.
  Vantor::Data::Decoder trial = decoder;
  // The query decodes on a scratch copy first: it changes only for a whole state.
  Query::Create(query.GetDatabase())->Decode(trial);
  std::uint32_t count = 0;
  Decode(trial, count);
  // The count is checked against the remaining bytes before the loop trusts it: three positions
  // need 3 * 4 + 4 = 16 bytes, the last four for the scroll offset.
  if (trial.IsFailed() || count > kMaxStoredPositions || trial.GetRemaining() < std::size_t{count} * 4 + 4)
    return false;
  StoredState read;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t position = 0;
    Decode(trial, position);
    // Positions must rise strictly, as a selection set yields them; 2, 5, 5 is rejected.
    if (!read.positions.Empty() && position <= read.positions.GetLast()) return false;
    read.positions.Append(position);
  }
  Decode(trial, read.scrollY);
  if (trial.IsFailed()) return false;
  // The whole state has proved readable, so the real query is decoded now. The decoder then jumps
  // to where the trial ended, past the selection and the offset.
  query.Decode(decoder);
  decoder = trial;
  state = std::move(read);
  return true;
}

void DatabaseViewImpl::Decode(Vantor::Data::Decoder& decoder) {
  StoredState state;
  // A failed read marks the decoder as failed and keeps the current selection and scroll position.
  if (!ReadStoredState(decoder, GetQuery(), state)) {
    decoder.Fail();
    return;
  }
  Selection& selection = mResults->GetSelection();
  selection.Clear();
  mSelectedIDs.Clear();
  for (const std::uint32_t position : state.positions) selection.Retrieve(position);
  mResults->GetListPort().GetView().SetOffset({0, state.scrollY});
  mResults->GetList().Update();
}

// Selection actions.

std::uint32_t DatabaseViewImpl::UniqueIDAt(unsigned int position) const {
  // Gives 0 if the table has no unique ID column or the position names no record. The ID is copied
  // bytewise, which makes no demand on the field's alignment.
  const ORV::Database::Table::RecordType record = RecordAt(position);
  const ORV::Database::Column* column = Database::GetColumnByID(record.GetTable(), kUniqueIDColumn);
  std::uint32_t uid = 0;
  if (column && record.IsValid()) std::memcpy(&uid, record.GetField(*column), sizeof uid);
  return uid;
}

ORV::Database::Table::RecordType DatabaseViewImpl::RecordAt(unsigned int position) const {
  const Query::Results& results = *GetQuery().GetResults();
  ORV::Database::Table& table = GetDatabase().GetTable();
  const Vantor::Array<unsigned int>& rows = results.GetIndices();
  // Maps a list position to a table row through the results. With rows {7, 2, 9}, position 1 is
  // record 2; position 3 is past the end and gives the index one after the last record, which
  // callers must test with IsValid.
  return ORV::Database::Table::RecordType(table, position < rows.GetSize() ? rows[position] : table.GetRecordCount());
}

// A manager may edit anything, anyone else only a selection they own entirely; one foreign record
// makes the whole form read-only. UpdateItem checks access again when the form is saved.
bool DatabaseViewImpl::CanEditSelection(const DatabaseViewImpl& view, const Selection& positions) {
  const Database& database = view.GetDatabase();
  if (database.CheckAccess(AccessLevel::kManage)) return true;
  for (const auto& entry : positions)
    if (!database.IsItemOwner(view.UniqueIDAt(entry.key))) return false;
  return true;
}

void DatabaseViewImpl::EditSelection(DatabaseViewImpl& view) {
  const Selection& selection = view.GetSelection();
  if (selection.Empty()) return;
  // Positions are turned into unique IDs at once, because they may name other rows after the
  // results change. The set is also kept on the view.
  EditSet& edits = *new (Vantor::Heap{}) EditSet();
  for (const auto& entry : selection) edits.GetValue().Append(view.UniqueIDAt(entry.key));
  Vantor::Data::Dynamic common;
  Vantor::Data::Dynamic partial;
  CollectMetaData(view.GetDatabase(), edits.GetValue(), common, partial);
  Setter<EditSet>::Set(view, Vantor::Key32(), edits);
  ShowEditForm(view, edits.GetValue(), CanEditSelection(view, selection), common, partial);
}

void DatabaseViewImpl::RemoveSelection(DatabaseViewImpl& view) {
  // All IDs are collected before the first removal, since removing a record may change the results
  // and the selection being read. Access is checked for each record by RemoveItem.
  Vantor::Array<std::uint32_t> uids;
  for (const auto& entry : view.GetSelection()) uids.Append(view.UniqueIDAt(entry.key));
  for (const std::uint32_t uid : uids) view.GetDatabase().RemoveItem(uid);
}

namespace {

// PopulateMenu compares this count before and after its message to learn whether a handler added
// entries.
unsigned int EntryCount(const GLX::Menu& menu) {
  unsigned int count = 0;
  for (const GLX::Core::Object* at = menu.GetContent().GetLast(); at; at = at->GetPrevious()) ++count;
  return count;
}

/// The client key of text: djb2 over its characters.
Vantor::Key32 ClientKeyOf(const Vantor::Array<wchar_t>& text) {
  // Wraps at 32 bits. For the text "a" the result is 5381 * 33 + 97 = 177670.
  std::uint32_t hash = 5381;
  for (const wchar_t c : text) hash = hash * 33u + static_cast<std::uint32_t>(c);
  return Vantor::Key32(hash);
}

}  // namespace

bool DatabaseViewImpl::SetClient(DatabaseViewImpl& view, const Vantor::Array<wchar_t>& text) {
  // The client is a setting of the store view above; without one, false tells the caller that
  // nothing was set.
  View* store = GLX::Core::FindAncestor<View>(view);
  if (!store) return false;
  store->SetClientID(ClientKeyOf(text));
  return true;
}

void DatabaseViewImpl::OpenClientField(DatabaseViewImpl& view) {
  auto& field = *new (Vantor::Heap{}) GLX::Object();
  field.SetStyle(view.mResults->GetQuickSearchBar().GetAppliedStyle());
  field.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  field.SetID(kClientFieldID);
  field.SetParent(view.mContent);
  // The callback's copy keeps the field alive until it has been detached. If the client cannot be
  // set, the field stays open.
  Vantor::Reference<GLX::Object> keep(field);
  GLX::Detail::BeginTextEdit(
      field, view.mResults->GetSearchBox().GetAppliedStyle(), Vantor::WStringView(),
      [&view, keep](const Vantor::Array<wchar_t>& text) {
        if (!SetClient(view, text)) return;
        keep->Detach();
        view.Update();
      },
      [](const Vantor::Array<wchar_t>&) {}, [] {});
}

void DatabaseViewImpl::PopulateMenu(DatabaseViewImpl& view, GLX::Menu& menu, Vantor::Key32 key) {
  const GLX::Core::Context access;
  const unsigned int before = EntryCount(menu);
  // Handlers above the view add their entries first. Menus other than the main menu consist of
  // these alone.
  PopulateMenuMsg::Emit(view, menu, key);
  if (key != kMainMenu) return;
  // The separator is added only if handlers contributed something, so the menu does not start with
  // one.
  if (EntryCount(menu) != before) menu.AddSeparator();
  Vantor::Reference<Database> database(view.GetDatabase());
  const auto entry = [&menu](Vantor::WStringView text, Vantor::FnOfType<void()> action) {
    GLX::SetEventHandlerVoid(menu.AddItem(text, GLX::Text::Clip(0)), GLX::MsgID::kMouseDown, action);
  };
  // Entries that need only the database hold a reference to it; those that need the view are
  // wrapped in WhileAlive, as the menu may outlast the view.
  entry(L"Synchronise", [database] { database->Synchronise(); });
  menu.AddSeparator();
  entry(L"Rebuild", GLX::WhileAlive(view, [](DatabaseViewImpl& shown) {
          shown.GetQuery().Reset();
          shown.GetDatabase().Rebuild();
        }));
  // Needs manage access and the Shift key held while the menu is being filled; pressing it later
  // adds nothing.
  const bool admin = database->CheckAccess(AccessLevel::kManage) &&
                     (Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift) != 0;
  if (admin) {
    menu.AddSeparator();
    entry(L"Set Client", GLX::WhileAlive(view, &OpenClientField));
    menu.AddSeparator();
    entry(L"Edit Schema", GLX::WhileAlive(view, &EditSchema));
    // The type test guards the casts in the two entries below, which call operations of the cloud
    // database.
    if (database->IsA<Cloud::Database>()) {
      entry(L"Compact", [database] { static_cast<Cloud::Database&>(*database).Compact(); });
      entry(L"Compress Caches", [database] { static_cast<Cloud::Database&>(*database).CompileCaches(); });
      menu.AddSeparator();
      entry(L"Delete All", [database] { database->Clear(); });
    }
  }
  menu.AddSeparator();
  // A user ID of 0 means nobody is logged in, so the menu offers either "Login" or "Logout".
  if (Session::GetUserID() != 0)
    entry(L"Logout", [] { Logout(); });
  else
    entry(L"Login", GLX::WhileAlive(view, &ShowLogin));
}

void DatabaseViewImpl::ShowLogin(DatabaseViewImpl& view) {
  if (!view.GetWindow().IsA<GLX::Window>()) return;
  ORV::ShowLoginOverlay(
      static_cast<GLX::Window&>(view.GetWindow()), [] { GLX::Restart(Vantor::FnOfType<void()>()); }, true,
      *Vantor::Detail::NullInstance<GLX::Style>::instance, ORV::LoginFunction(&tether::Login), true);
}

void DatabaseViewImpl::Logout() {
  tether::Logout();
  Vantor::Array<Vantor::WString> names;
  if (Session::IsAwake()) {
    // The reference ends with this block, before the restart, so that it does not itself keep the
    // session awake.
    const Vantor::Reference<Session> session(&Session::Aquire(false));
    for (const auto& entry : session->GetNamespaces()) names.Append(entry.value.Get<0>());
  }
  GLX::Restart([names] {
    // The folders are deleted only when no session is awake any more. Otherwise they stay, as open
    // databases could still be using them.
    if (Session::IsAwake()) return;
    for (const Vantor::WString& name : names) {
      Vantor::File::DeletePath(Detail::GetPath(false, true, name, kDatabaseDir));
      Vantor::File::DeletePath(Detail::GetPath(true, true, name, kContentDir));
    }
  });
}

// Lists the column keys in table order; the add and edit forms receive them as their fields.
Vantor::Array<Vantor::Key32> DatabaseViewImpl::CollectFields(const Database& database) {
  Vantor::Array<Vantor::Key32> keys;
  for (const ORV::Database::Column& column : database.GetTable()) keys.Append(column.GetKey());
  return keys;
}

Vantor::Reference<DatabaseView> DatabaseView::Create(Database& database) {
  auto* view = new (Vantor::Heap{}) DatabaseViewImpl(database);
  // Added right after construction, so "Results" is the first tab, and AddPanel also selects it.
  view->AddPanel(L"Results", view->GetResultsPane());
  return Vantor::Reference<DatabaseView>(*view);
}

}  // namespace Quarry
