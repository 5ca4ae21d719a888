/*
 * Turns the messages of a database view's parts into query changes, selection changes, item events
 * and menus. OnMessage works down an ordered series of tests and hands presses, list selections,
 * list drags and path drags to helpers whose result says whether the message was handled. Changes
 * to the quick search go on to RefreshResults, which resets the list before the view updates. The
 * list reports selection by position, and OnListSelect mirrors it into the selection set and
 * mSelectedIDs before it emits an event. Menu options run later, so their handlers are bound to
 * the view with WhileAlive.
 */
#include "services/quarry/DatabaseViewImpl.h"

#include "framework/core/NullInstance.h"
#include "framework/core/file/Constants.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/WhileAlive.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/library/ViewPortView.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/system/Services.h"
#include "services/quarry/CloudDatabase.h"
#include "services/quarry/LocalDatabase.h"
#include "services/quarry/MetaData.h"

// The view's message rules, for messages from anywhere but the search box
// (whose key presses go on above the view, the rest stopping here),
// the first that matches deciding:
//
//   message                   from              effect
//   ------------------------  ----------------  --------------------------------------------
//   MouseUp                   clear button      focus to the result list; handled
//   Focus                     quick-search bar  focus to the search box; not handled
//                             outside queries   deselects the query area's rows; not handled
//   press                     clear button      empties the search, refreshes the results
//                             prev, next        steps the list's selection
//                             other, right      the context menu
//   ListSelect                result list       selection and ItemEvent 0, 1 or 2
//                             query area        focus to the row
//   ListLoad                  result list       ItemEvent 3, else EditSelection
//   ListDrag                  result list       ItemEvent 4 with the row's item
//   ListReorder               query area        Query::Reorder at stage 2 only
//   MenuOpen                  options button    the main menu
//   DragOver, DragDrop        local database    a folder path is accepted (kAccept) and added
//   KeyDown "+"                                 the add-record form

namespace Quarry {

namespace {

namespace GLX = Vantor::GLX;
using GLX::Object;
using Vantor::Data::Detail::Setter;

/// The "+" key.
constexpr Vantor::System::KeyCode kPlusKey = static_cast<Vantor::System::KeyCode>(31);

bool IsSource(const Object& source, const Object& object) { return &source == &object; }

/// The menu style the view's style names "Menu".
GLX::Style& MenuStyle(const Object& view) {
  return view.GetAppliedStyle().QueryChildByID(Vantor::Key32("Menu"),
                                               *Vantor::Detail::NullInstance<GLX::Style>::instance);
}

}  // namespace

// Climbs through the parents until it meets the ancestor or the null object that ends the chain.
// The walk starts at the object itself, so the query area counts as inside the query area.
bool DatabaseViewImpl::Inside(const GLX::Core::Object& object, const GLX::Core::Object& ancestor) const {
  for (const GLX::Core::Object* at = &object; !IsNull(*at); at = &at->GetParent())
    if (at == &ancestor) return true;
  return false;
}

bool DatabaseViewImpl::OnMessage(Object& source, GLX::Msg& msg) {
  const Vantor::Key32 id = msg.GetID();
  ResultsPane& results = *mResults;
  GLX::Vector& list = results.GetList();
  // Whatever the search box sends stays out of the view's own handling, so
  // typing never reaches it; the keys the box leaves go on to the window's
  // shortcuts above the view.
  if (IsSource(source, results.GetSearchBox().GetContent())) {
    // No transaction stage is tested, so each transaction message from the box updates the search,
    // while the integer and date filters wait for kTransactionEnd.
    if (id == GLX::MsgID::kTransaction) {
      GetQuery().SetQuickSearch(Vantor::WString(GLX::GetText(source, Vantor::Key32())));
      RefreshResults();
    } else if (id == GLX::MsgID::kFocus || id == GLX::MsgID::kLoseFocus) {
      RefreshResults();
    } else if (id == GLX::MsgID::kKeyDown) {
      GLX::Detail::EmitAbove(source, *this, msg);
    }
    return true;
  }
  if (id == GLX::MsgID::kMouseUp) {
    if (!IsSource(source, results.GetClearButton())) return false;
    list.Focus();
    return true;
  }
  if (id == GLX::MsgID::kFocus) {
    if (IsSource(source, results.GetQuickSearchBar()))
      StartQuickSearch();
    else if (!Inside(source, mQueryArea))
      mQueryArea.SelectNone();
    return false;
  }
  if (const unsigned char click = GLX::IsClick(msg)) return OnPress(source, click);
  if (id == GLX::MsgID::kListSelect) {
    const unsigned int position = GLX::GetEventIndex(msg, id);
    if (IsSource(source, list)) return OnListSelect(position, msg);
    if (IsSource(source, mQueryArea) && Setter<bool>::Get(msg, GLX::Property::kState, false)) {
      unsigned int index = 0;
      // Positions count from the last child backwards: index 0 is GetLast(), and position 2 is
      // reached after two steps of GetPrevious(). A position beyond the children focuses nothing.
      for (GLX::Core::Object* row = mQueryArea.GetLast(); row; row = row->GetPrevious(), ++index)
        if (index == position) row->Focus();
    }
    return true;
  }
  if (id == GLX::MsgID::kListLoad && IsSource(source, list)) {
    // EditSelection is the default for an activation and runs only when Emit returns false.
    if (!ItemEvent::Emit(*this, kItemActivated, RecordAt(GLX::GetEventIndex(msg, id)), NullObjectOf()))
      EditSelection(*this);
    return true;
  }
  if (id == GLX::MsgID::kListDrag && IsSource(source, list)) return OnListDrag(GLX::GetEventIndex(msg, id));
  if (id == GLX::MsgID::kListReorder && IsSource(source, mQueryArea)) {
    // Set at every stage, before the stage is tested, so that an Enum filter's popup can tell a
    // drag from a plain click. Its delegate leaves the menu shut while the flag is set, and the
    // filter widgets' OnMessage clears it.
    st_reordering = true;
    if (Setter<GLX::Transaction>::Get(msg, GLX::Property::kStage, GLX::kNoTransaction) != GLX::kTransactionEnd)
      return true;
    GetQuery().Reorder(Setter<unsigned int>::Get(msg, GLX::Property::kFrom, 0),
                       Setter<unsigned int>::Get(msg, GLX::Property::kTo, 0));
    Update();
    return true;
  }
  if (GLX::Menu* menu = GLX::GetPopupMenu(msg); menu && IsSource(source, mOptions)) {
    PopulateMenu(*this, *menu, kMainMenu);
    return true;
  }
  if (id == GLX::MsgID::kDragOver || id == GLX::MsgID::kDragDrop) {
    if (const std::optional<bool> taken = OnPathDrag(msg)) return *taken;
    return false;
  }
  if (GLX::IsKey(msg, GLX::MsgID::kKeyDown) == kPlusKey) {
    ShowAddRecordForm(Vantor::Data::Dynamic());
    return true;
  }
  return false;
}

Object& DatabaseViewImpl::NullObjectOf() { return *Vantor::Detail::NullInstance<Object>::instance; }

// Needed after a change to the quick search or to a filter's range, since positions selected
// earlier may now name other records. A different number of results clears the list; with an equal
// number, say 50 before and after, the item count still fits and only the selection is dropped.
void DatabaseViewImpl::RefreshResults() {
  ResultsPane& results = *mResults;
  GLX::Vector& list = results.GetList();
  const unsigned int count = GetQuery().GetResults()->GetIndices().GetSize();
  if (list.GetNumItem() != count)
    list.Clear();
  else
    list.SelectNone();
  results.GetListPort().GetView().SetOffset(GLX::kOrigin);
  // Puts the watched count one behind the query's, for example 6 when the query stands at 7. The
  // two then differ when Update() runs, even if the query has not changed, so this line has to
  // come first.
  mQueryWatch = GetQuery().GetChangeCount() - 1;
  Update();
}

// The three search buttons are tested before the button bits, so they respond to a right click too
// and do not open the context menu.
bool DatabaseViewImpl::OnPress(Object& source, unsigned char click) {
  ResultsPane& results = *mResults;
  if (IsSource(source, results.GetClearButton())) {
    GetQuery().SetQuickSearch(Vantor::WString());
    RefreshResults();
    return true;
  }
  if (IsSource(source, results.GetPrevButton())) {
    results.GetList().SelectPrev(false);
    return true;
  }
  if (IsSource(source, results.GetNextButton())) {
    results.GetList().SelectNext(false);
    return true;
  }
  // Bit 2 marks the right button: a click of 1 gives 1 & 2 = 0 and stays unhandled, while 2 or 3
  // opens the menu.
  if (!(click & 2)) return false;
  OpenContextMenu(source);
  return true;
}

bool DatabaseViewImpl::OnListSelect(unsigned int position, GLX::Msg& msg) {
  // The position comes from the list, whose item count can differ from the query's until a
  // refresh. With 10 results, position 9 is the last to pass and 10 is handled without effect, so
  // no record or unique ID is looked up past the end.
  if (position >= GetQuery().GetResults()->GetIndices().GetSize()) return true;
  const ORV::Database::Table::RecordType record = RecordAt(position);
  UpdateClients();
  Selection& selection = mResults->GetSelection();
  if (Setter<bool>::Get(msg, GLX::Property::kState, false)) {
    selection.Retrieve(position);
    mSelectedIDs.Retrieve(position) = UniqueIDAt(position);
    // The size is read after the position has gone in: the first selected row gives 1 and
    // kItemSelected, a second gives 2 and kItemAddedToSelection.
    ItemEvent::Emit(*this, selection.GetSize() > 1 ? kItemAddedToSelection : kItemSelected, record, NullObjectOf());
  } else {
    // Both containers are searched before removal, so a position found in neither is left alone.
    // The deselection event is emitted all the same.
    const unsigned int at = selection.Search(position);
    if (at != Selection::kNotFound) selection.Remove(at);
    const unsigned int known = mSelectedIDs.Search(position);
    if (known != decltype(mSelectedIDs)::kNotFound) mSelectedIDs.Remove(known);
    ItemEvent::Emit(*this, kItemDeselected, record, NullObjectOf());
  }
  return true;
}

bool DatabaseViewImpl::OnListDrag(unsigned int position) {
  GLX::Vector& list = mResults->GetList();
  const ORV::Database::Table::RecordType record = RecordAt(position);
  // The list's oldest child shows its first made position.
  Object* item = nullptr;
  // The children need not start at position 0, so counting begins at the first one made. If that
  // is 40, GetLast() stands for position 40 and position 42 is two steps further. A negative value
  // counts as 0.
  const int first = list.GetCachedFirst();
  unsigned int at = static_cast<unsigned int>(first < 0 ? 0 : first);
  for (GLX::Core::Object* child = list.GetLast(); child; child = child->GetPrevious(), ++at)
    if (at == position) item = static_cast<Object*>(child);
  if (!item) return true;
  GLX::SetBounds(*item, Vantor::Key32(0u), item->GetSize(), GLX::kLarge);
  item->OnRemoveObject(Setter<GLX::Detail::DragData>::AddressOf(Vantor::Key32()));
  ItemEvent::Emit(*this, kItemDragged, record, *item);
  return true;
}

// The result is true or empty, never false. Empty covers a database that is not local, a payload
// other than a path list and a drop with no paths. A path that is not a folder is refused through
// kAccept, with true returned.
std::optional<bool> DatabaseViewImpl::OnPathDrag(GLX::Msg& msg) {
  const Vantor::Key32 id = msg.GetID();
  Object* dragged = GLX::IsDragDrop(msg, id);
  if (!dragged || !GetDatabase().IsA<Local::Database>()) return std::nullopt;
  const GLX::Detail::DragData* data = Setter<GLX::Detail::DragData>::Get(*dragged, Vantor::Key32());
  if (!data || data->GetValue().Get<0>() != Vantor::Key32(Vantor::RunTimeTypeIndex<PathList>::value))
    return std::nullopt;
  const Vantor::Object& payload = *data->GetValue().Get<1>();
  if (!payload.IsA<PathList>()) return std::nullopt;
  const Vantor::Array<Vantor::WString>& paths = static_cast<const PathList&>(payload).GetValue();
  // Hovering only sets the verdict; the database is changed on the drop. Both look at the first
  // path alone, so further paths in the drag are ignored.
  if (id == GLX::MsgID::kDragOver) {
    // Only a folder is taken: its path ends in the separator.
    const bool folder = !paths.Empty() && !paths[0].Empty() && paths[0].GetLast() == Vantor::File::kStroke[0];
    Setter<bool>::Set(msg, GLX::Property::kAccept, folder);
    return true;
  }
  if (paths.Empty()) return std::nullopt;
  Local::AddPath(static_cast<Local::Database&>(GetDatabase()), paths[0]);
  return true;
}

// Context menus.

void DatabaseViewImpl::OpenContextMenu(Object& source) {
  const bool inQuery = Inside(source, mQueryArea);
  const bool inList = Inside(source, mResults->GetListPort());
  GLX::ContextMenu& menu = GLX::OpenContextMenu(MenuStyle(*this));
  if (inQuery)
    FillQueryMenu(menu);
  else if (inList)
    FillResultsMenu(menu);
}

void DatabaseViewImpl::FillQueryMenu(GLX::Menu& menu) {
  if (Setter<bool>::Get(*this, Vantor::Key32(), true)) {
    // The 4 below must match the number of types listed here. The options follow the table's
    // column order, and a column without a label in chains gets none.
    const DataType types[] = {DataType::kEnum, DataType::kTags, DataType::kUInt32, DataType::kDate32};
    const ChainLabels chains = GetChains(GetDatabase(), Vantor::ArrayViewOfType<const DataType>(types, 4));
    const Vantor::ArrayViewOfType<const Query::Stage> stages = GetQuery().GetStages();
    for (const ORV::Database::Column& column : GetDatabase().GetTable()) {
      const unsigned int at = chains.Search(&column);
      if (at == ChainLabels::kNotFound) continue;
      bool heads = false;
      // Marks a column only if it is the first filter of a stage. With stages {A, B} and {C}, A
      // and C are marked and B is not. The Empty() test has to precede the read of stage[0].
      for (const Query::Stage& stage : stages) heads = heads || (!stage.Empty() && stage[0].column == column.GetKey());
      Object& option = GLX::AddMenuOption(menu, chains[at].value, heads);
      // The handler captures this key by value, since it runs after the loop and its column
      // reference have gone.
      const Vantor::Key32 key = column.GetKey();
      GLX::SetEventHandlerVoid(option, GLX::MsgID::kMouseDown,
                               GLX::WhileAlive(*this, [key](DatabaseViewImpl& view) { ToggleFilter(view, key); }));
    }
    menu.AddSeparator();
  }
  Object& reset = menu.AddItem(L"Reset", GLX::Text::Clip(0));
  GLX::SetEventHandlerVoid(reset, GLX::MsgID::kMouseDown, GLX::WhileAlive(*this, &ResetFilters));
}

void DatabaseViewImpl::FillResultsMenu(GLX::Menu& menu) {
  if (!GetSelection().Empty()) {
    if (CanEditSelection(*this, GetSelection())) {
      GLX::SetEventHandlerVoid(menu.AddItem(L"Edit Metadata", GLX::Text::Clip(0)), GLX::MsgID::kMouseDown,
                               GLX::WhileAlive(*this, &EditSelection));
      // Shift is read while the menu is being filled, so it has to be held at that moment;
      // pressing it later adds no option.
      if (GetDatabase().IsA<Cloud::Database>() && (Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift))
        GLX::SetEventHandlerVoid(menu.AddItem(L"Remove", GLX::Text::Clip(0)), GLX::MsgID::kMouseDown,
                                 GLX::WhileAlive(*this, &RemoveSelection));
    } else {
      GLX::SetEventHandlerVoid(menu.AddItem(L"View Metadata", GLX::Text::Clip(0)), GLX::MsgID::kMouseDown,
                               GLX::WhileAlive(*this, &EditSelection));
    }
    menu.AddSeparator();
  }
  // Acts on the list widget and not on the selection set, which OnListSelect keeps from the list's
  // own messages.
  GLX::SetEventHandlerVoid(menu.AddItem(L"Select All", GLX::Text::Clip(0)), GLX::MsgID::kMouseDown,
                           GLX::WhileAlive(*this, [](DatabaseViewImpl& view) { view.mResults->GetList().SelectAll(); }));
  GLX::SetEventHandlerVoid(menu.AddItem(L"Select None", GLX::Text::Clip(0)), GLX::MsgID::kMouseDown,
                           GLX::WhileAlive(*this, [](DatabaseViewImpl& view) { view.mResults->GetList().SelectNone(); }));
  menu.AddSeparator();
  PopulateMenu(*this, menu, kResultsMenu);
}

}  // namespace Quarry
