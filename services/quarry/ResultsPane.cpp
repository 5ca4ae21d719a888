/*
 * Builds the results side of a database view: a quick-search bar above a list of the records the
 * query found, with paging buttons in the view's footer. The query is the source of what is shown:
 * an update copies its result count into the list and its search text into the box. The list then
 * builds its items through a callback chosen once, in Initalise, from a caller's factory or from a
 * text column of the table. Each built-in item reads its record through the view and decodes one
 * cell into a label. The tab switch at the end is separate from the list and swaps the panel shown
 * in the view's content area.
 */
#include "services/quarry/DatabaseViewImpl.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/UTF8.h"
#include "framework/gui/library/CallState.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "services/quarry/Cells.h"
#include "services/quarry/QueryImpl.h"

#include <cstring>

namespace Quarry {

namespace {

namespace GLX = Vantor::GLX;
using GLX::Object;
using Vantor::Data::Detail::Setter;
using Column = ORV::Database::Column;
using Table = ORV::Database::Table;

// The null style is handed in as the fallback for a name the sheet lacks, so callers can nest
// lookups without testing each result.
GLX::Style& Child(const GLX::Style& style, const char* name) {
  return const_cast<GLX::Style&>(style).QueryChildByID(Vantor::Key32(name),
                                                       *Vantor::Detail::NullInstance<GLX::Style>::instance);
}

void PlaceInto(Object& item, GLX::Orientation x, Object& parent) {
  item.SetAlignment(GLX::kPositioningInline, x, GLX::kOrientationFit);
  item.SetParent(parent);
}

bool IsText(const Column& column) {
  const DataType type = Detail::DataOf(column).type;
  return type == DataType::kCString || type == DataType::kWString;
}

}  // namespace

// The list and mSelection share one selection set: a set already stored on the list is reused, and
// one is created only when there is none. mClear gets no parent here; OnUpdate places it when it
// is first needed.
DatabaseViewImpl::ResultsPane::ResultsPane(DatabaseViewImpl& view) : mView(&view), mQuery(&view.GetQuery()) {
  GLX::Vector& list = GetList();
  mSelection = Setter<GLX::Vector::SelectionSet>::Get(list, Vantor::Key32());
  if (!mSelection) {
    mSelection = new (Vantor::Heap{}) GLX::Vector::SelectionSet();
    Setter<GLX::Vector::SelectionSet>::Set(list, Vantor::Key32(), *mSelection);
  }
  GLX::Detail::BeginForwarding(*this, mListPort, GLX::MsgID::kKeyDown);
  // The box's editing takes its own focus messages, so the view hears of
  // them first: gaining or losing the focus refreshes the results.
  mSearchBox.GetContent().SetDelegate(Vantor::Key32(0u), [this](Object& source, GLX::Msg& msg) {
    const Vantor::Key32 id = msg.GetID();
    if (id == GLX::MsgID::kFocus || id == GLX::MsgID::kLoseFocus) mView->OnMessage(source, msg);
    return false;
  });
  GLX::SetFlag(mQuickSearch, GLX::kWantsFocus, true);
  GLX::SetFlag(mListPort, GLX::kWantsFocus, true);
  list.SetID(Vantor::Key32("Results"));
  list.SetSelectionMode(GLX::AbstractList::kMulti);
  SetAxis(true, false, false, false);
  mQuickSearch.EnableAutoFit(false, true, true);
  PlaceInto(mSearchBox, GLX::kOrientationFit, mQuickSearch);
  GLX::SkipExit(mClear, false);
  PlaceInto(mCount, GLX::kOrientationNear, mQuickSearch);
  PlaceInto(mQuickSearch, GLX::kOrientationNear, *this);
  PlaceInto(mListPort, GLX::kOrientationFit, *this);
  EnableOnAttachDetachWindow(true);
}

// The parts are members parented to one another, to the pane or, for the paging buttons, to the
// view's footer. All leave their parents before any member is destroyed, so no parent is left
// holding a destroyed child.
DatabaseViewImpl::ResultsPane::~ResultsPane() {
  for (Object* part : {static_cast<Object*>(&mNext), static_cast<Object*>(&mPrev), static_cast<Object*>(&mListPort),
                       &mQuickSearch, &mCount, static_cast<Object*>(&mSearchBox), static_cast<Object*>(&mClear)})
    part->Detach();
}

void DatabaseViewImpl::ResultsPane::SetPartStyles(const GLX::Style& results) {
  GLX::Style& bar = Child(results, "QuickSearch");
  mQuickSearch.SetStyle(bar);
  mClear.SetStyle(Child(bar, "Clear"));
  mSearchBox.SetStyle(Child(bar, "Text"));
  mCount.SetStyle(Child(bar, "Count"));
  mListPort.SetStyle(Child(results, "List"));
  GLX::Style& footer = Child(results, "Footer");
  mPrev.SetStyle(Child(footer, "Prev"));
  mNext.SetStyle(Child(footer, "Next"));
}

// The paging buttons belong to the pane but sit outside it, in the view's footer. Detaching the
// pane would not take them along, which is why OnDetachWindow removes them itself.
void DatabaseViewImpl::ResultsPane::OnAttachWindow() {
  Object& buttons = mView->GetClientArea(kFooterButtons);
  PlaceInto(mPrev, GLX::kOrientationNear, buttons);
  PlaceInto(mNext, GLX::kOrientationNear, buttons);
}

void DatabaseViewImpl::ResultsPane::OnDetachWindow() {
  mPrev.Detach();
  mNext.Detach();
}

void DatabaseViewImpl::ResultsPane::OnUpdate() {
  const unsigned int count = mQuery->GetResults()->GetIndices().GetSize();
  GetList().SetNumItem(count);
  Object& content = mSearchBox.GetContent();
  // The box is overwritten from the query at each update, so text that has not reached the query
  // does not survive one.
  GLX::SetText(content, mQuery->GetQuickSearch(), Vantor::Key32());
  GLX::CallState update(GLX::kUpdateCall);
  mSearchBox(GLX::kUpdateCall, update);
  // The clear button shows while the box has the focus or the query has search text. With "ab"
  // searched and the focus elsewhere it stays; with no text and no focus it leaves. This is why
  // focus changes must reach the view.
  if (&GLX::Core::desktop->GetFocus() == &static_cast<GLX::Core::Object&>(content) ||
      !mQuery->GetQuickSearch().Empty()) {
    PlaceInto(mClear, GLX::kOrientationNear, mQuickSearch);
    mClear.SendBottom();
    GLX::Enter(mClear, 3);
  } else {
    GLX::Exit(mClear, true);
  }
  GLX::SetText(mCount, Vantor::CountText(count, kItem, kItems), Vantor::Key32());
}

// Chooses how list items are made: a factory stored on the view wins, then the sort column if it
// holds text, then the first text column. Sorting by a number in a table of number, name and note,
// for example, shows the name.
void DatabaseViewImpl::ResultsPane::Initalise(DatabaseViewImpl& view) {
  GLX::Vector& list = GetList();
  if (const auto* factory = Setter<Vantor::ObjectOf<ItemFactory>>::Get(view, Vantor::Key32())) {
    list.SetCreateCallback(factory->GetValue());
    return;
  }
  const Table& table = view.GetDatabase().GetTable();
  const Column* column = view.GetDatabase().GetSortColumn();
  if (!column || !IsText(*column)) {
    column = nullptr;
    for (const Column& each : table)
      if (IsText(each)) {
        column = &each;
        break;
      }
  }
  // The callbacks capture plain pointers to the view and the column, so both must outlive their
  // use by the list. A later change of sort column has no effect on the items until this runs
  // again.
  DatabaseViewImpl* owner = &view;
  if (!column) {
    list.SetCreateCallback([](unsigned int) -> Object& { return *new (Vantor::Heap{}) Object(); });
    return;
  }
  if (Detail::DataOf(*column).type == DataType::kWString)
    list.SetCreateCallback([owner, column](unsigned int position) -> Object& {
      return CreateListItem<unsigned short, true>(position, *owner, *column);
    });
  else
    list.SetCreateCallback([owner, column](unsigned int position) -> Object& {
      return CreateListItem<char, true>(position, *owner, *column);
    });
}

// Returns a new heap object that the caller must take over. Element selects the decoding: one-byte
// units are read as UTF-8, two-byte units are widened one by one. Without kText the result is a
// bare object and the arguments go unused.
template <class Element, bool kText>
Object& DatabaseViewImpl::ResultsPane::CreateListItem(unsigned int position, DatabaseViewImpl& view,
                                                      const Column& column) {
  if constexpr (!kText) {
    return *new (Vantor::Heap{}) Object();
  } else {
    const Table::RecordType record = view.RecordAt(position);
    GLX::Label& label = *new (Vantor::Heap{}) GLX::Label(Vantor::WStringView(), GLX::Text::Clip(0));
    label.SetStyle(view.GetListItemStyle());
    // An invalid record gives an empty view, and so a label with empty text instead of a failed
    // item.
    const Vantor::ArrayViewOfType<const unsigned char> bytes =
        record.IsValid() ? GetCellBlock(record, column) : Vantor::ArrayViewOfType<const unsigned char>();
    Vantor::WString text;
    if constexpr (sizeof(Element) == 1) {
      Vantor::DecodeUTF8(Vantor::CStringView(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), text);
    } else {
      // Each unit alone: a surrogate pair shows as two characters.
      const unsigned int units = bytes.GetSize() / 2;
      // Whole units only: a cell of 5 bytes gives 2 units, and the odd last byte is ignored.
      text.SetSize(units);
      for (unsigned int i = 0; i < units; ++i) {
        std::uint16_t unit = 0;
        // Copied bytewise because the cell's bytes need not be aligned for a 16-bit read; unit 1
        // comes from bytes 2 and 3, in the machine's byte order.
        std::memcpy(&unit, bytes.GetData() + 2 * i, sizeof unit);
        text[i] = static_cast<wchar_t>(unit);
      }
    }
    label.GetText().Text::SetValue(std::move(text));
    label.Accommodate();
    return label;
  }
}

template Object& DatabaseViewImpl::ResultsPane::CreateListItem<char, true>(unsigned int, DatabaseViewImpl&,
                                                                           const Column&);
template Object& DatabaseViewImpl::ResultsPane::CreateListItem<unsigned short, true>(unsigned int, DatabaseViewImpl&,
                                                                                     const Column&);
template Object& DatabaseViewImpl::ResultsPane::CreateListItem<char, false>(unsigned int, DatabaseViewImpl&,
                                                                            const Column&);

// Tabs.

void DatabaseViewImpl::SelectTab(DatabaseViewImpl& view, Object& tab) {
  // A tab's panel is created on first selection and stored on the tab, so coming back to the tab
  // finds the same object.
  Object* content = Setter<Object>::Get(tab, Vantor::Key32());
  if (!content) {
    content = new (Vantor::Heap{}) Object();
    Setter<Object>::Set(tab, Vantor::Key32(), *content);
  }
  // Selecting the tab already shown does nothing, not even an update.
  if (content == view.mPanel.Get()) return;
  GLX::SelectAll(view.mHeader->GetTabBar(), false);
  GLX::Select(tab, true);
  content->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  content->SetParent(view.mContent);
  content->SendBottom();
  view.mPanel->Detach();
  view.mPanel = content;
  // The last tab is remembered separately for each mode: slot 1 in edit mode, slot 0 otherwise.
  view.mPanelKeys[(*view.mViewFlags & kEditMode) ? 1 : 0] = tab.GetID();
  content->Update();
}

}  // namespace Quarry
