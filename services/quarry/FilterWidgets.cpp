/*
 * Implements the filter widgets of a database view: a tag cloud, a single-choice popup, an integer
 * box and a pair of date boxes. Each is tied to a column by key and registers itself in the view's
 * mFilterWidgets. On an update it looks up its query filter again and redraws from that filter's
 * counts or selection bytes. Input flows the other way: the boxes set or clear a stage and then
 * call RefreshResults, while the tag widgets go through ProcessKey, SetTag and ClearTags. Every
 * widget's OnMessage first resets the shared st_reordering flag.
 */
#include "services/quarry/FilterWidgets.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/UTF8.h"
#include "framework/gui/library/CallState.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/WhileAlive.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "services/quarry/QueryImpl.h"
#include "shell/Timestamp.h"

#include <cstring>

namespace Quarry {

namespace {

namespace GLX = Vantor::GLX;
using GLX::Object;
using Vantor::Key32;

/// Enter's mode for every filter part: fade and grow.
constexpr unsigned char kEnterMode = GLX::kEnterFade | GLX::kEnterSize;

// One shared object, so a missing style can be recognised by its address, as TagCloud::OnSetStyle
// does.
GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

GLX::Style& Child(const GLX::Style& style, const char* name) {
  return const_cast<GLX::Style&>(style).QueryChildByID(Key32(name), NullStyle());
}

void PlaceInto(Object& item, Object& parent) {
  item.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  item.SetParent(parent);
}

Vantor::WString Wide(Vantor::CStringView utf8) {
  Vantor::WString text;
  Vantor::DecodeUTF8(utf8, text);
  return text;
}

/// The 32-bit value at index of a filter's selection bytes; 0 past the end.
std::uint32_t ValueAt(const Query::Filter& filter, unsigned int index) {
  // Copied bytewise, since the selection is addressed as bytes and need not be aligned for a
  // 32-bit read. With 8 bytes, index 1 needs 2 * 4 = 8 and is read; index 2 needs 12 and stays 0.
  std::uint32_t value = 0;
  if (filter.selection.GetSize() >= (index + 1) * 4)
    std::memcpy(&value, filter.selection.GetData() + index * 4, sizeof value);
  return value;
}

// Walks the bytes as 32-bit values, so 12 bytes are three tags to compare; an empty selection
// selects nothing.
bool IsSelected(const Query::Filter& filter, Key32 tag) {
  for (unsigned int i = 0; i < filter.selection.GetSize() / 4; ++i)
    if (ValueAt(filter, i) == tag.GetValue()) return true;
  return false;
}

/// The label of tag in column's dictionary; empty when it has none.
Vantor::WString LabelOf(const ORV::Database::Column& column, Key32 tag) {
  const ColumnData::Labels& labels = Detail::DataOf(column).IterateTags();
  const unsigned int at = labels.Search(tag);
  return at == ColumnData::Labels::kNotFound ? Vantor::WString() : Wide(labels[at].value);
}

Vantor::WString NameOf(const ORV::Database::Column* column) {
  return column ? Wide(Detail::DataOf(*column).name) : Vantor::WString();
}

/// Sets a text box's text and tells its editing the text was replaced.
void SetBoxText(GLX::TextEdit& box, Vantor::WString&& text) {
  GLX::SetText(box.GetContent(), std::move(text), Key32());
  GLX::CallState update(GLX::kUpdateCall);
  box(GLX::kUpdateCall, update);
}

const Vantor::WString& BoxText(GLX::TextEdit& box) { return GLX::GetText(box.GetContent(), Key32()); }

}  // namespace

// Chain.

void DatabaseViewImpl::Chain::OnUpdate() {
  for (GLX::Core::Object* child = GetFirst(); child; child = child->GetNext()) child->Update();
}

// AbstractFilter.

DatabaseViewImpl::AbstractFilter::AbstractFilter(DatabaseViewImpl& view, Key32 column) : mView(&view), mColumn(column) {
  SetID(column);
  view.mFilterWidgets.Retrieve(column) = this;
  Update();
}

// Another widget for the same column may have taken over the entry, because the constructor
// overwrites it. The entry is removed only while it still points here, or the newer widget would
// drop out of the map.
DatabaseViewImpl::AbstractFilter::~AbstractFilter() {
  auto& widgets = mView->mFilterWidgets;
  const unsigned int at = widgets.Search(mColumn);
  if (at != std::remove_reference_t<decltype(widgets)>::kNotFound && widgets[at].value == this) widgets.Remove(at);
}

const ORV::Database::Column* DatabaseViewImpl::AbstractFilter::FindColumn() const {
  return Database::GetColumnByID(mView->GetDatabase().GetTable(), mColumn);
}

// TagCloud.

DatabaseViewImpl::TagCloud::TagCloud(DatabaseViewImpl& view, Key32 column, const TagVisualiser& visualiser)
    : AbstractFilter(view, column), mVisualiser(visualiser), mTagStyle(&NullStyle()) {
  SetAxis(false, false, false, true);
  GLX::SkipExit(*this, false);
}

template <>
DatabaseViewImpl::TagCloud& DatabaseViewImpl::AddFilter<DatabaseViewImpl::TagCloud>(DatabaseViewImpl& view,
                                                                                    Object& parent, Key32 column,
                                                                                    const TagVisualiser& visualiser) {
  auto& cloud = *new (Vantor::Heap{}) TagCloud(view, column, visualiser);
  PlaceInto(cloud, parent);
  cloud.SetStyle(Child(*view.mQueryStyle, "TagCloud"));
  return cloud;
}

void DatabaseViewImpl::TagCloud::OnSetStyle(const GLX::Style& style) {
  GLX::Style& tag = Child(style, "Tag");
  // A style without "Tag" leaves the earlier tag style in place and does not replace it with the
  // null style.
  if (&tag != &NullStyle()) mTagStyle = &tag;
}

Object& DatabaseViewImpl::TagCloud::MakeTag(const ORV::Database::Column& column, Key32 tag) {
  // A visualiser supplies the item together with its look; only the default button takes
  // mTagStyle.
  Object& item = mVisualiser.IsSet() ? mVisualiser(column, tag) : *new (Vantor::Heap{}) GLX::Button();
  if (!mVisualiser.IsSet()) item.SetStyle(*mTagStyle);
  GLX::SetText(item, LabelOf(column, tag), Key32());
  PlaceInto(item, *this);
  item.SetID(tag);
  GLX::Enter(item, kEnterMode);
  return item;
}

// Brings the tags in line with the filter's counts: tags no longer counted leave, new ones are
// made, and the rest only have their selection refreshed. Without a filter or a column the cloud
// stays as it is.
void DatabaseViewImpl::TagCloud::OnUpdate() {
  const Query::Filter* filter = FindOwnFilter();
  const ORV::Database::Column* column = FindColumn();
  if (!filter || !column) return;
  // Collected first: an exit without animation detaches at once.
  Vantor::Array<Vantor::Reference<Object>> gone;
  for (GLX::Core::Object* child = GetFirst(); child; child = child->GetNext()) {
    auto& item = static_cast<Object&>(*child);
    if (item.GetID() != Vantor::kZeroKey && filter->counts.Search(item.GetID()) == filter->counts.kNotFound)
      gone.Append(Vantor::Reference<Object>(&item));
  }
  for (Vantor::Reference<Object>& item : gone) {
    // Clearing the ID first hides the item from later updates, so it is not sent off twice. If its
    // tag comes back during the exit animation, the search below finds no match and makes a new
    // item.
    item->SetID(Vantor::kZeroKey);
    GLX::Exit(*item, true);
  }
  if (filter->counts.Empty()) {
    GLX::Exit(*this, false);
    return;
  }
  for (const auto& count : filter->counts) {
    Object* item = nullptr;
    for (GLX::Core::Object* child = GetFirst(); child && !item; child = child->GetNext())
      if (static_cast<Object&>(*child).GetID() == count.key) item = static_cast<Object*>(child);
    if (!item) item = &MakeTag(*column, count.key);
    GLX::SelectBranch(*item, IsSelected(*filter, count.key));
  }
  OrderByText();
  GLX::SkipEnter(*this, kEnterMode);
}

void DatabaseViewImpl::TagCloud::OrderByText() {
  // Wide characters compare as signed values, case-sensitively: capitals
  // first, and a non-ASCII letter after every ASCII one.
  Vantor::Sequence<Vantor::WString, Object*> byText;
  // All children are visited before any is moved, since SendTop changes the sibling order this
  // loop follows.
  for (GLX::Core::Object* child = GetFirst(); child; child = child->GetNext())
    byText.Insert(GLX::GetText(static_cast<Object&>(*child), Key32()), static_cast<Object*>(child));
  // Each goes on top, so the smallest text ends the oldest child, laid out first.
  for (const auto& entry : byText) entry.value->SendTop();
}

bool DatabaseViewImpl::TagCloud::OnMessage(Object&, GLX::Msg& msg) {
  // Ends the state that the view's list-reorder handling set, so that a later release on an Enum's
  // popup can open its menu again.
  st_reordering = false;
  const Query::Filter* filter = FindOwnFilter();
  return filter && ProcessKey(*mView, msg, *filter);
}

// Enum.

DatabaseViewImpl::Enum::Enum(DatabaseViewImpl& view, Key32 column) : AbstractFilter(view, column) {
  mPopup.SetDelegate(Key32(), [](Object& source, GLX::Msg& msg) {
    // Opens on the release and not the press, since a press may be the start of a drag. While
    // st_reordering is set, the release is left unhandled and the menu stays shut.
    if (msg.GetID() != GLX::MsgID::kMouseUp || st_reordering) return false;
    static_cast<GLX::Popup&>(source).GetBehaviour().Open();
    return true;
  });
  PlaceInto(mPopup, *this);
}

DatabaseViewImpl::Enum::~Enum() {
  // Left open on the window's foreground, the menu would offer the labels of a filter that went.
  mPopup.GetBehaviour().Close();
  // The parts are members, so they leave the widget before their own destructors run.
  mRemove.Detach();
  mPopup.Detach();
}

void DatabaseViewImpl::Enum::OnSetStyle(const GLX::Style& style) {
  mPopup.SetStyle(Child(style, "Popup"));
  mRemove.SetStyle(Child(style, "Remove"));
}

void DatabaseViewImpl::Enum::OnUpdate() {
  const Query::Filter* filter = FindOwnFilter();
  if (!filter) return;
  if (filter->counts.Empty()) {
    mActive = 0;
    // With no counts there is no tag to choose, so the whole widget leaves. The Enter at the end
    // brings it back once an update finds counts again.
    GLX::Exit(*this, false);
    return;
  }
  mActive = 1;
  const ORV::Database::Column* column = FindColumn();
  // Four bytes make one selected tag. The popup then shows that tag's label with the remove button
  // beside it; otherwise it shows the column's name and the button is taken out.
  if (filter->selection.GetSize() >= 4) {
    PlaceInto(mRemove, *this);
    GLX::SetText(mPopup, column ? LabelOf(*column, Key32(ValueAt(*filter, 0))) : Vantor::WString(), Key32());
    GLX::Enable(mPopup, true);
  } else {
    // Disabled in look only: a click still opens the menu.
    GLX::Enable(mPopup, false);
    // Has to follow the disabling, so that the mouse is on again afterwards.
    mPopup.EnableMouse(true, false);
    GLX::SetText(mPopup, NameOf(column), Key32());
    mRemove.Detach();
  }
  GLX::Enter(*this, kEnterMode);
}

void DatabaseViewImpl::Enum::FillMenu(GLX::Menu& menu) {
  // The options are pressed after this call has returned, when the widget itself may be gone.
  // Their handlers therefore capture copies of the column and tag and reach the view through
  // WhileAlive, without using this.
  DatabaseViewImpl* view = mView;
  const Key32 column = mColumn;
  GLX::SetEventHandlerVoid(menu.AddItem(L"None", GLX::Text::Clip(0)), GLX::MsgID::kMouseDown,
                           GLX::WhileAlive(*view, [column](DatabaseViewImpl& shown) { ClearTags(shown, column); }));
  const Query::Filter* filter = FindOwnFilter();
  const SortedTags sorted = filter ? SortTags(*view, *filter) : SortedTags();
  if (sorted.Empty()) return;
  menu.AddSeparator();
  for (const auto& entry : sorted) {
    const Key32 tag = entry.value.Get<0>();
    GLX::SetEventHandlerVoid(
        menu.AddItem(Wide(entry.key).GetView(), GLX::Text::Clip(0)), GLX::MsgID::kMouseDown,
        GLX::WhileAlive(*view, [column, tag](DatabaseViewImpl& shown) { SetTag(shown, column, tag, false); }));
  }
}

bool DatabaseViewImpl::Enum::OnMessage(Object& source, GLX::Msg& msg) {
  st_reordering = false;
  if (GLX::Menu* menu = GLX::GetPopupMenu(msg); menu && &source == &mPopup) {
    FillMenu(*menu);
    return true;
  }
  if (msg.GetID() == GLX::MsgID::kFocus && &source == &mPopup) {
    Focus();
    return true;
  }
  if (GLX::IsClick(msg)) {
    // The click is reported as unhandled even after the tags are cleared, unlike in the integer
    // and date filters, whose remove buttons return true.
    if (&source == &mRemove) ClearTags(*mView, mColumn);
    return false;
  }
  const Query::Filter* filter = FindOwnFilter();
  if (!filter) return false;
  if (ProcessKey(*mView, msg, *filter)) return true;
  // ProcessKey sees the key first; Return opens the menu only if it was left over.
  if (GLX::IsKey(msg, GLX::MsgID::kKeyDown) != Vantor::System::kKeyReturn) return false;
  mPopup.GetBehaviour().Open();
  return true;
}

// IntFilter.

DatabaseViewImpl::IntFilter::IntFilter(DatabaseViewImpl& view, Key32 column) : AbstractFilter(view, column) {
  PlaceInto(mBox, *this);
}

DatabaseViewImpl::IntFilter::~IntFilter() {
  mRemove.Detach();
  mBox.Detach();
}

void DatabaseViewImpl::IntFilter::OnSetStyle(const GLX::Style& style) {
  mBox.SetStyle(Child(style, "TextEdit"));
  mRemove.SetStyle(Child(style, "Remove"));
}

void DatabaseViewImpl::IntFilter::OnUpdate() {
  const Query::Filter* filter = FindOwnFilter();
  if (!filter) return;
  // Only the first value, the range's lower end, goes into the box: after 120 is entered it reads
  // 120 again. Without a selection the box shows the column's name.
  if (filter->selection.GetSize() >= 4) {
    SetBoxText(mBox, Vantor::ToWString(Vantor::ToCString(ValueAt(*filter, 0))));
    PlaceInto(mRemove, *this);
  } else {
    SetBoxText(mBox, NameOf(FindColumn()));
    mRemove.Detach();
  }
}

bool DatabaseViewImpl::IntFilter::OnMessage(Object& source, GLX::Msg& msg) {
  st_reordering = false;
  if (GLX::IsClick(msg) && &source == &mRemove) {
    mView->GetQuery().ClearStage(mColumn);
    mView->RefreshResults();
    return true;
  }
  if (msg.GetID() != GLX::MsgID::kTransaction) return false;
  // Earlier stages are handled but change nothing, so the query is touched only when the edit
  // ends.
  if (GLX::IsTransaction(msg) != GLX::kTransactionEnd) return true;
  // The range that holds exactly n, in 32 bits.
  const auto n = static_cast<std::uint32_t>(Vantor::ToInt(BoxText(mBox).GetView()));
  // Entering 120 sets the range from 120 to 121, with the upper end left out. The stage has to be
  // set before the refresh, which reads the query's new results.
  mView->GetQuery().SetStage(mColumn, n, n + 1);
  mView->RefreshResults();
  return true;
}

// DateFilter.

DatabaseViewImpl::DateFilter::DateFilter(DatabaseViewImpl& view, Key32 column) : AbstractFilter(view, column) {
  PlaceInto(mFrom, *this);
  PlaceInto(mTo, *this);
}

DatabaseViewImpl::DateFilter::~DateFilter() {
  mRemove.Detach();
  mTo.Detach();
  mFrom.Detach();
}

void DatabaseViewImpl::DateFilter::OnSetStyle(const GLX::Style& style) {
  GLX::Style& box = Child(style, "TextEdit");
  mFrom.SetStyle(box);
  mTo.SetStyle(box);
  mRemove.SetStyle(Child(style, "Remove"));
}

void DatabaseViewImpl::DateFilter::OnUpdate() {
  const Query::Filter* filter = FindOwnFilter();
  if (!filter) return;
  // A range is two 32-bit values, so with fewer than 8 bytes there is none to clear and the remove
  // button goes.
  if (filter->selection.GetSize() < 8) {
    mRemove.Detach();
    return;
  }
  PlaceInto(mRemove, *this);
  SetBoxText(mFrom, ORV::TimestampToWString(ValueAt(*filter, 0)));
  SetBoxText(mTo, ORV::TimestampToWString(ValueAt(*filter, 1)));
}

bool DatabaseViewImpl::DateFilter::OnMessage(Object& source, GLX::Msg& msg) {
  st_reordering = false;
  // The remove button clears the range, as the integer filter's does.
  if (GLX::IsClick(msg) && &source == &mRemove) {
    mView->GetQuery().ClearStage(mColumn);
    mView->RefreshResults();
    return true;
  }
  if (msg.GetID() != GLX::MsgID::kTransaction) return false;
  if (GLX::IsTransaction(msg) != GLX::kTransactionEnd) return true;
  // Both boxes are read whichever of them sent the message, because SetStage takes the two ends
  // together. Each conversion is given the open value for its own end of the range.
  const std::uint32_t from = ORV::WStringToTimestamp(BoxText(mFrom).GetView(), kOpenFrom);
  const std::uint32_t to = ORV::WStringToTimestamp(BoxText(mTo).GetView(), kOpenTo);
  mView->GetQuery().SetStage(mColumn, from, to);
  mView->RefreshResults();
  return true;
}

}  // namespace Quarry
