/*
 * Couples a bar of tab buttons to a selector of pages purely by position. A tab press or the Tab
 * key only calls SetIndex on the pages; the Select message that comes back through OnMessage is
 * what moves the selected state and is then emitted from the group. A page shown by calling the
 * selector directly therefore updates the tabs the same way.
 */
#include "framework/gui/widgets/TabGroup.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/StyleRecord.h"
#include "framework/system/Services.h"

namespace Vantor::GLX {

namespace {

constexpr Key32 kHeaderStyle{"header"};
constexpr Key32 kBodyStyle{"body"};
constexpr Key32 kTabStyle{"tab"};
constexpr unsigned char kShiftBit = 1u;

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

/// The position of child among its parent's children, the oldest 0.
unsigned int PositionAmongSiblings(const Core::Object& child) noexcept {
  unsigned int position = 0;
  // GetNext leads to older siblings, so the count of steps is the position: the third tab added
  // has two older ones and gives 2.
  for (const Core::Object* older = child.GetNext(); older; older = older->GetNext()) ++position;
  return position;
}

bool IsKeyMessage(const Msg& msg) noexcept {
  const Key32 id = msg.GetID();
  return id == MsgID::kKeyDown || id == MsgID::kKeyUp || id == MsgID::kKeyCharacter;
}

}  // namespace

// The body only holds the pages: a tab group's style need not style it.
TabGroup::CStyle::CStyle(Style& style)
    : header(style.QueryChildByID(kHeaderStyle, NullStyle())),
      body(Detail::OptionalChild(style, kBodyStyle)),
      tab(header->QueryChildByID(kTabStyle, NullStyle())) {}

// Starting from the null style's record means mCStyle always points at a record, even before the
// first OnSetStyle, which reads it.
TabGroup::TabGroup() : mCStyle(Detail::StyleRecordOf<CStyle>(NullStyle())) {
  SetFlow(kFlowY);
  mTabBar.SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
  mPages.SetAlignment(kPositioningInline, kOrientationFit, kOrientationFit);
  mTabBar.SetParent(*this);
  mPages.SetParent(*this);
}

Object& TabGroup::AddItem_(const Style& tabStyle, const WStringView& label, Object& page) {
  const Reference<Button> tab(*new (Vantor::Heap{}) Button());
  tab->SetStyle(tabStyle);
  SetTextClip(*tab, Text::kClipNone, Key32());
  SetText(*tab, WString(label), Key32());
  tab->SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
  tab->SetParent(mTabBar);
  // The tab's place in mTabs, its place among the bar's children and its page's position must
  // agree: presses use the second, selection the first. Add all three together and in the same
  // order.
  mTabs.Append(Vantor::Detail::WeakReference<Core::Object>(*tab));
  mPages.AddItem(page);
  return page;
}

void TabGroup::Clear() {
  mTabBar.Clear();
  while (!mTabs.Empty()) mTabs.Pop();
  mPages.Clear();
}

Object& TabGroup::GetTab(unsigned int position) const noexcept {
  if (position >= mTabs.GetSize()) return *Vantor::Detail::NullInstance<Object>::instance;
  return static_cast<Object&>(*mTabs[position]);
}

void TabGroup::OnSetStyle(const Style& style) {
  // Read before mCStyle is replaced, because the loop below restyles just the tabs that still wear
  // the old tab style. The pointer serves for comparing addresses and is not dereferenced.
  const Style* previousTab = mCStyle->tab.Get();
  mCStyle = &Detail::StyleRecordOf<CStyle>(const_cast<Style&>(style));
  mTabBar.SetStyle(*mCStyle->header);
  for (unsigned int i = 0; i < mTabs.GetSize(); ++i) {
    Object& tab = GetTab(i);
    if (!IsNull(tab) && &tab.GetBaseStyle() == previousTab) tab.SetStyle(*mCStyle->tab);
  }
  mPages.SetStyle(*mCStyle->body);
}

void TabGroup::OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) {
  Detail::LayoutData& record = GetLayoutData();
  record.layout_flags &= static_cast<unsigned char>(~(kFlowCenter | kFlowWrap));
  // The tabs run across the pages' flow.
  const unsigned char barFlow = mTabBar.GetLayoutData().layout_flags & 0x0Fu;
  const unsigned char across = (record.layout_flags & kFlowY) ? kFlowX : kFlowY;
  // Replaces the axis bit alone, so a bar set to run from its far end keeps doing so. A group
  // flowing along y gets a bar along x, and the reverse.
  mTabBar.SetFlow(static_cast<unsigned char>((barFlow & ~kFlowY) | across));
  Object::OnSetLayout(layoutData, accommodate, align);
}

bool TabGroup::OnMessage(Object& source, Msg& msg) {
  // The Tab key first: a pressed tab holds the focus, and its keys would
  // otherwise stop at the tab check below.
  if (IsKey(msg, MsgID::kKeyDown) == System::kKeyTab) return OnTabKey();
  if (&source.GetParent() == &mTabBar) return OnTabMessage(source, msg);
  if (&source == &mPages && msg.GetID() == MsgID::kSelect) return OnPageSelected(msg);
  return Object::OnMessage(source, msg);
}

bool TabGroup::OnTabMessage(Object& tab, Msg& msg) {
  // A pressed tab keeps the focus: its keys go on to the window's shortcuts.
  if (IsKeyMessage(msg)) return false;
  // A left press only; a right press and everything else stop here.
  if (const unsigned char click = IsClick(msg); click && !(click & 2u)) mPages.SetIndex(PositionAmongSiblings(tab));
  return true;
}

// Runs for each Select from the pages. An index without a tab leaves the tab states as they are,
// yet the message is still emitted.
bool TabGroup::OnPageSelected(Msg& msg) {
  const unsigned int index = GetEventIndex(msg, MsgID::kSelect);
  if (index == Selector::kNone) return false;
  if (index < mTabs.GetSize()) {
    // Clearing every tab first spares remembering the previous one. Entries are weak, hence the
    // null check on each.
    for (unsigned int i = 0; i < mTabs.GetSize(); ++i)
      if (Object& tab = GetTab(i); !IsNull(tab)) tab.ClearState(kSelected);
    if (Object& tab = GetTab(index); !IsNull(tab)) tab.SetState(kSelectedState);
  }
  // Emitted after the states change, so a listener already finds the new tab selected. Returning
  // true ends the pages' own message here.
  Emit(msg);
  return true;
}

bool TabGroup::OnTabKey() {
  const unsigned int current = mPages.GetIndex();
  // The key is consumed even when no page is shown. Beyond this check a page exists, so count is
  // not zero in the remainders below.
  if (current == Selector::kNone) return true;
  const unsigned int count = mPages.GetItemCount();
  const bool backwards = (System::GetModifierKeys() & kShiftBit) != 0;
  // Adding count before subtracting keeps the unsigned value from wrapping below zero: with 3
  // pages, going back from 0 gives (0 + 3 - 1) % 3 = 2, and going forward from 2 gives 0. With a
  // single page the index stays the same and SetIndex does nothing.
  mPages.SetIndex(backwards ? (current + count - 1) % count : (current + 1) % count);
  return true;
}

}  // namespace Vantor::GLX
