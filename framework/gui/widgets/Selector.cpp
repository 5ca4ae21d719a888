/*
 * Keeps a list of pages and puts a chosen one on show as the selector's child. The list itself
 * refers to pages weakly, but AddItem also takes a hold on the page, which RemoveItem or Clear
 * gives back. Show and the "Select" key go through SetIndex, which records the index, swaps the
 * page in, plainly or with SetContent, and then emits SelectMsg. With auto size on, OnSetLayout
 * installs Measure, which sizes the selector from the whole list and not just from the page on
 * show.
 */
#include "framework/gui/widgets/Selector.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/ExchangeCompletion.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/widgets/SetContent.h"
#include "framework/gui/widgets/StyleRecord.h"

#include <algorithm>

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;

constexpr Key32 kAnimate{"animate"};
constexpr Key32 kTrue{"true"};
constexpr Key32 kSelectKey{"Select"};
constexpr Key32 kClearKey{"Clear"};
constexpr Key32 kAddItemKey{"AddItem"};

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

Size Outer(Size size, const Margin& margin) noexcept {
  return {size.width + margin.left + margin.right, size.height + margin.top + margin.bottom};
}

/// What one page asks for: laid out, its measured size, else its style's
/// minimum; margins added either way.
template <bool kMeasureItems>
Size ExtentOf(Object& item, bool& reflow) {
  if constexpr (kMeasureItems) {
    // Refreshing first brings the size, style and reflow flag read below up to date. The other
    // variant reads the applied style without laying the page out, so it leaves reflow alone.
    Core::Object::Internal::Refresh(item);
    const Detail::LayoutData& its = item.GetLayoutData();
    reflow = reflow || its.reflow;
    return Outer(its.measured_size, its.cstyle->GetBlock().margin);
  } else {
    const Detail::CStyle::Block& style = Detail::CompiledStyleOf(item.GetAppliedStyle()).GetBlock();
    return Outer(style.minimum, style.margin);
  }
}

}  // namespace

// Settled when the record is built: without render-to-texture support the style's wish is ignored
// and SetIndex swaps pages plainly.
Selector::CStyle::CStyle(Style& style)
    : animate(g_canrendertotexture && Setter<Key32>::Get(style, kAnimate, Key32()) == kTrue) {}

// Starts on the null style's record, because SetIndex reads mCStyle without a null check, even
// before a style is set.
Selector::Selector() : mCStyle(Detail::StyleRecordOf<CStyle>(NullStyle())) {}

Selector::~Selector() { Clear(); }

// The Retain keeps a page alive while it is not a child. A page added twice gets two entries and
// two holds. Adding does not show the page.
Object& Selector::AddItem(Object& item) {
  mItems.Append(Vantor::Detail::WeakReference<Core::Object>(item));
  item.Retain();
  Accommodate();
  return item;
}

void Selector::RemoveItem(unsigned int position) {
  if (position >= mItems.GetSize()) return;
  Core::Object& item = *mItems[position];
  if (!IsNull(item)) {
    // Detached first: the release may be the page's last hold.
    Detail::RemoveFromParent(item);
    item.Release();
  }
  mItems.Remove(position);
  // Keeps the index on the same page when an earlier one goes: with page 3 shown, removing
  // position 1 makes it 2.
  if (mIndex != -1 && mIndex >= static_cast<int>(position)) --mIndex;
  Accommodate();
}

void Selector::Clear() {
  mIndex = -1;
  // Qualified, as the plain name would call this method again. It comes before the releases for
  // the reason given in RemoveItem.
  Core::Object::Clear();
  for (const auto& item : mItems)
    if (!IsNull(*item)) item->Release();
  while (!mItems.Empty()) mItems.Pop();
  Accommodate();
}

Object& Selector::Show(Object& item) {
  const unsigned int position = PositionOf(item);
  if (position == kNone) return *Vantor::Detail::NullInstance<Object>::instance;
  return SetIndex(position);
}

Object& Selector::SetIndex(unsigned int position) {
  if (position >= mItems.GetSize()) return *Vantor::Detail::NullInstance<Object>::instance;
  Object& item = GetItem(position);
  if (position == GetIndex()) return item;
  const unsigned int old = GetIndex();
  mIndex = static_cast<int>(position);
  // Held: a Select handler may remove the page.
  const Reference<Object> held(item);
  // The last argument tells whether the new page lies later in the list: going from 1 to 3 passes
  // true, from 3 to 1 false.
  if (mCStyle->animate)
    Detail::SetContent(*this, item, old < position);
  else
    Place(item);
  // Sent last, so a handler finds the index already changed. Choosing the current page again
  // returned earlier and sends nothing.
  SelectMsg::Emit(*this, position, item);
  return item;
}

Object& Selector::GetItem(unsigned int position) const noexcept {
  if (position >= mItems.GetSize()) return *Vantor::Detail::NullInstance<Object>::instance;
  // The cast holds because AddItem takes nothing but an Object. A position in range can still give
  // a null page, so Measure tests for it.
  return static_cast<Object&>(*mItems[position]);
}

void Selector::EnableAutoSize(bool enable, bool measure) {
  mAutoSize = static_cast<unsigned char>((enable ? kAutoSize : 0) | (measure ? kAutoSizeMeasure : 0));
  RebuildLayout(GetLayoutData().propagate);
}

void Selector::OnSetStyle(const Style& style) { mCStyle = &Detail::StyleRecordOf<CStyle>(const_cast<Style&>(style)); }

void Selector::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  const Detail::LayoutPair standard = Detail::GetStandardLayout(static_cast<unsigned char>(ApplyStyle()));
  align = standard.align;
  // The measure bit has no effect alone: EnableAutoSize(false, true) still gets the standard
  // accommodate.
  if (!(mAutoSize & kAutoSize))
    accommodate = standard.accommodate;
  else
    accommodate = (mAutoSize & kAutoSizeMeasure) ? &Measure<true> : &Measure<false>;
}

Vantor::Object& Selector::operator()(Key32 key, Vantor::Object& value) {
  if (key == kSelectKey) {
    // A negative number becomes a huge unsigned one, -1 becoming 4294967295, so it fails
    // SetIndex's range check and selects nothing.
    if (value.IsA<ObjectOf<int>>()) return SetIndex(static_cast<unsigned int>(static_cast<ObjectOf<int>&>(value).GetValue()));
    if (value.IsA<Object>()) {
      if (const unsigned int position = PositionOf(static_cast<Object&>(value)); position != kNone) SetIndex(position);
      return value;
    }
  } else if (key == kClearKey) {
    Clear();
    return value;
  } else if (key == kAddItemKey && value.IsA<Object>()) {
    AddItem(static_cast<Object&>(value));
    return value;
  }
  return Object::operator()(key, value);
}

// Compares addresses; for a page listed twice the first position wins.
unsigned int Selector::PositionOf(const Object& item) const noexcept {
  for (unsigned int i = 0; i < mItems.GetSize(); ++i)
    if (mItems[i].Get() == &item) return i;
  return kNone;
}

void Selector::Place(Object& item) {
  // The qualification matters: a plain Clear would be the selector's own and drop the whole list.
  Core::Object::Clear();
  item.SetAlignment(kPositioningFloat, kOrientationFit, kOrientationFit);
  item.Realign();
  item.SetParent(*this);
}

template <bool kMeasureItems>
void Selector::Measure(Core::Object& node, Vantor::Object& layoutData) {
  auto& selector = static_cast<Selector&>(node);
  auto& record = static_cast<Detail::LayoutData&>(layoutData);
  Size size = kSmall;
  record.reflow = false;
  for (unsigned int i = 0; i < selector.mItems.GetSize(); ++i) {
    Object& item = selector.GetItem(i);
    if (IsNull(item)) continue;
    const Size extent = ExtentOf<kMeasureItems>(item, record.reflow);
    // Width and height grow separately: pages of 100 x 40 and 60 x 80 ask for 100 x 80. With no
    // live page kSmall stands.
    size = {std::max(size.width, extent.width), std::max(size.height, extent.height)};
  }
  // Read after the pages, whose passes may restyle the selector meanwhile.
  const Detail::CStyle::Block& style = record.cstyle->GetBlock();
  size = Outer(size, style.padding);
  // The maximum is applied last and beats a larger minimum: 100 with minimum 120 and maximum 110
  // gives 110.
  size.width = std::min(std::max(size.width, style.minimum.width), style.maximum.width);
  size.height = std::min(std::max(size.height, style.minimum.height), style.maximum.height);
  record.measured_size = size;
  node.GetRenderer().OnAccommodate(node, layoutData);
}

}  // namespace Vantor::GLX
