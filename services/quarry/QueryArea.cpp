#include "framework/core/ByteTables.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/system/Services.h"
#include "services/quarry/FilterWidgets.h"
#include "services/quarry/QueryImpl.h"

#include <cstring>

// The query area's routines: the tag selections clicks and keys make, the
// results refresh after each query change, and the context menu's actions.
//
// Keys of a tag cloud or enum filter (ProcessKey), over the counted tags in
// label order (SortTags):
//
//   input                          action                                    handled
//   -----------------------------  ----------------------------------------  -------
//   Escape, Backspace, Delete      ClearTags                                 yes
//   Left                           the tag before the first selected one;    yes
//                                  before the first: ClearTags; none
//                                  selected: the last
//   Right                          the tag after it; after the last: the     yes
//                                  first; none selected: the first
//   A to Z                         nothing: the character does the work      yes
//   other keys                     nothing                                   no
//   character                      the first tag whose label starts with it, yes
//                                  ignoring case
//   other messages                 nothing                                   no

namespace Quarry {

namespace GLX = Vantor::GLX;
using GLX::Object;
using Vantor::Key32;
using Vantor::System::KeyCode;

const Query::Filter* DatabaseViewImpl::FindFilter(const DatabaseViewImpl& view, Key32 column,
                                                  const Query::Stage** stage, unsigned int* index) {
  for (const Query::Stage& each : view.GetQuery().GetStages())
    for (unsigned int i = 0; i < each.GetSize(); ++i) {
      if (each[i].column != column) continue;
      if (stage) *stage = &each;
      if (index) *index = i;
      return &each[i];
    }
  return nullptr;
}

Query::TagChain DatabaseViewImpl::GetTagChain(const Query::Stage& stage) {
  Query::TagChain chain;
  for (const Query::Filter& filter : stage) {
    Vantor::Array<Key32>& keys = *chain.Append(Vantor::Array<Key32>());
    const unsigned int count = filter.selection.GetSize() / 4;
    keys.SetSize(count);
    if (count) std::memcpy(keys.GetData(), filter.selection.GetData(), std::size_t{count} * 4);
  }
  return chain;
}

void DatabaseViewImpl::SetTag(DatabaseViewImpl& view, Key32 column, Key32 tag, bool add) {
  const Query::Stage* stage = nullptr;
  unsigned int index = 0;
  if (!FindFilter(view, column, &stage, &index)) return;
  Query::TagChain chain = GetTagChain(*stage);
  const Key32 head = (*stage)[0].column;
  Vantor::Array<Key32>& selection = chain[index];
  const bool selected = selection.RemoveEvery(tag) != 0;
  if (add) {
    if (!selected) selection.Append(tag);
  } else {
    // A click on a selected tag empties the filter, even with others selected.
    selection.Clear();
    if (!selected) selection.Append(tag);
  }
  view.GetQuery().SetStage(head, chain);
  view.RefreshResults();
}

void DatabaseViewImpl::ClearTags(DatabaseViewImpl& view, Key32 column) {
  const Query::Stage* stage = nullptr;
  unsigned int index = 0;
  if (!FindFilter(view, column, &stage, &index)) return;
  Query::TagChain chain = GetTagChain(*stage);
  chain.SetSize(index);
  view.GetQuery().SetStage((*stage)[0].column, chain);
  view.RefreshResults();
}

DatabaseViewImpl::SortedTags DatabaseViewImpl::SortTags(const DatabaseViewImpl& view, const Query::Filter& filter) {
  SortedTags sorted;
  const ORV::Database::Column* column = Database::GetColumnByID(view.GetDatabase().GetTable(), filter.column);
  if (!column) return sorted;
  for (const auto& label : Detail::DataOf(*column).IterateTags()) {
    const unsigned int at = filter.counts.Search(label.key);
    if (at == Vantor::Sequence<Key32, std::uint32_t>::kNotFound) continue;
    sorted.Insert(label.value, Vantor::Tuple<Key32, std::uint32_t>(label.key, filter.counts[at].value));
  }
  return sorted;
}

namespace {

/// The position in sorted of the tag, or the size when it is not there.
unsigned int PositionOf(const DatabaseViewImpl::SortedTags& sorted, Key32 tag) {
  unsigned int at = 0;
  while (at < sorted.GetSize() && sorted[at].value.Get<0>() != tag) ++at;
  return at;
}

Key32 FirstSelected(const Query::Filter& filter) {
  std::uint32_t key = 0;
  std::memcpy(&key, filter.selection.GetData(), sizeof key);
  return Key32(key);
}

}  // namespace

bool DatabaseViewImpl::ProcessKey(DatabaseViewImpl& view, GLX::Msg& msg, const Query::Filter& filter) {
  const Key32 column = filter.column;
  if (const wchar_t character = GLX::IsCharacter(msg)) {
    const SortedTags sorted = SortTags(view, filter);
    const unsigned char wanted = Vantor::Detail::kLowerCase[static_cast<unsigned char>(character)];
    for (const auto& entry : sorted)
      if (!entry.key.Empty() && Vantor::Detail::kLowerCase[static_cast<unsigned char>(entry.key[0])] == wanted) {
        SetTag(view, column, entry.value.Get<0>(), false);
        break;
      }
    return true;
  }
  const KeyCode key = GLX::IsKey(msg, GLX::MsgID::kKeyDown);
  switch (key) {
    case Vantor::System::kKeyEscape:
    case Vantor::System::kKeyBackspace:
    case Vantor::System::kKeyDelete:
      ClearTags(view, column);
      return true;
    case Vantor::System::kKeyLeft:
    case Vantor::System::kKeyRight: {
      const SortedTags sorted = SortTags(view, filter);
      if (sorted.Empty()) return true;
      const bool right = key == Vantor::System::kKeyRight;
      const unsigned int last = sorted.GetSize() - 1;
      if (filter.selection.GetSize() < 4) {
        SetTag(view, column, sorted[right ? 0 : last].value.Get<0>(), false);
        return true;
      }
      const unsigned int at = PositionOf(sorted, FirstSelected(filter));
      if (at > last) return true;
      if (right)
        SetTag(view, column, sorted[at == last ? 0 : at + 1].value.Get<0>(), false);
      else if (at == 0)
        ClearTags(view, column);
      else
        SetTag(view, column, sorted[at - 1].value.Get<0>(), false);
      return true;
    }
    default:
      return key >= Vantor::System::kKeyA && key <= Vantor::System::kKeyZ;
  }
}

void DatabaseViewImpl::ToggleFilter(DatabaseViewImpl& view, Key32 column) {
  Query& query = view.GetQuery();
  if (!query.RemoveStage(column)) query.SetStage(column, Query::TagChain());
  view.Update();
}

void DatabaseViewImpl::ResetFilters(DatabaseViewImpl& view) {
  view.GetQuery().Reset();
  view.Update();
}

bool DatabaseViewImpl::QueryArea::OnMessage(Object& source, GLX::Msg& msg) {
  if (msg.GetID() == GLX::MsgID::kMouseUp && !st_reordering) {
    GLX::Core::Object& parent = source.GetParent();
    if (parent.IsA<TagCloud>()) {
      auto& cloud = static_cast<TagCloud&>(parent);
      const bool shift = (Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift) != 0;
      SetTag(cloud.GetView(), cloud.GetColumn(), source.GetID(), shift);
      return true;
    }
    if (source.IsA<GLX::Popup>()) {
      static_cast<GLX::Popup&>(source).GetBehaviour().Open();
      return true;
    }
  }
  return List::OnMessage(source, msg);
}

}  // namespace Quarry
