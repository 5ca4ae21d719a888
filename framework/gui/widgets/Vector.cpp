#include "framework/gui/widgets/Vector.h"

#include "framework/core/Address.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/Exchange.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/ViewPortScrolling.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/widgets/StyleRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>

// The layout of a vector, told for an axis A (x or y) along which the items
// run; the other axis is across:
//
//   measure  size = padding + item count × item size along A, padding across,
//            at least the style's minimum
//   align    1  nothing outside a view port, or while the view range on A is below 1
//            2  first = trunc(-position on A ÷ item size), at least 0;
//               visible = the view range ÷ item size, rounded
//            3  n = min(first + visible + 2, item count) - first, at least 0
//            4  the same first and no more than the made count: move the items
//               and show the selection on them; done
//            5  otherwise detach every child, hold n entries, have the
//               callback fill them, and attach them in index order, inline,
//               near along A and stretched across, with the selected ones
//               shown "selected"
//
// Item i of the window sits at near padding + (first + i) × item size along
// A, item size long, and fills the padded breadth across.

namespace Vantor::GLX {

struct Vector::Private {
  template <class Axis>
  static void Measure(Core::Object& node, Vantor::Object& layoutData);
  template <bool kPopulate, class Axis>
  static void Align(Core::Object& node, Vantor::Object& layoutData);

  /// Fills the n entries from the callback; true when it is of the kind.
  template <bool kPopulate>
  static bool Obtain(Vector& vector, int first, int n);
  /// Attaches the filled entries and shows the selection on them.
  template <class Axis>
  static void Attach(Vector& vector, const Detail::CStyle::Block& style, int first, int n);
  /// Places entry i of the window starting at first.
  template <class Axis>
  static void Place(Vector& vector, const Detail::CStyle::Block& style, int first, int i);

  static constexpr LayoutFn kMeasure[2] = {&Measure<Detail::XAxis>, &Measure<Detail::YAxis>};
  /// By callback kind (create, populate), then axis.
  static constexpr LayoutFn kAlign[2][2] = {{&Align<false, Detail::XAxis>, &Align<false, Detail::YAxis>},
                                            {&Align<true, Detail::XAxis>, &Align<true, Detail::YAxis>}};
};

namespace {

using Data::Detail::Setter;

constexpr unsigned int kNoItem = 0xFFFFFFFFu;
constexpr Key32 kItemSizeKey{"item-size"};
const Address kSelectionAddress = Address::Of<Vector::SelectionSet>(Key32());

Object& MakePlainItem(unsigned int) { return *new (Vantor::Heap{}) Object(); }

/// Whether ancestor is object or one of its parents.
bool IsSelfOrAncestor(const Core::Object& ancestor, const Core::Object& object) noexcept {
  for (const Core::Object* at = &object; !IsNull(*at); at = &at->GetParent())
    if (at == &ancestor) return true;
  return false;
}

float NearPadding(const Margin& padding, unsigned int axis) noexcept { return axis ? padding.top : padding.left; }
float FarPadding(const Margin& padding, unsigned int axis) noexcept { return axis ? padding.bottom : padding.right; }

/// The index at the near edge of the view, in [0, count]: a list placed
/// below its view port's top (a header above it) starts at 0, not before it.
int FirstVisible(float offset, float itemSize, unsigned int count) noexcept {
  const float first = std::trunc(offset / itemSize);
  if (!(first > 0)) return 0;
  return static_cast<int>(std::min(first, static_cast<float>(std::min<unsigned int>(count, INT_MAX))));
}

}  // namespace

Vector::CreateCallback Vector::kDefaultVectorCallback{&MakePlainItem};

Vector::CStyle::CStyle(Style& style) : itemSize(kDefaultItemSize) {
  const auto* values = Setter<Array<float>>::Find(style, Setter<Array<float>>::AddressOf(kItemSizeKey));
  if (!values || values->GetValue().Empty()) return;
  const float first = values->GetValue().GetFirst();
  // A length of 0 or less would divide the view by nothing, an endless one
  // place the items at no number.
  if (first > 0 && std::isfinite(first)) itemSize = first;
}

Vector::Vector()
    : mView(*Vantor::Detail::NullInstance<ViewPortView>::instance),
      mCallback(&kDefaultVectorCallback) {
  Setter<SelectionSet>::Set(*this, Key32(), mSelection);
}

Vector::Vector(const CreateFn& create) : Vector() { SetCreateCallback(create); }

Vector::~Vector() { OnRemoveObject(kSelectionAddress); }

void Vector::SetCreateCallback(const CreateFn& create) {
  const Reference<CreateCallback> callback(new (Vantor::Heap{}) CreateCallback(create));
  Setter<CreateCallback>::Set(*this, Key32(), *callback);
  UseCallback(*callback);
}

void Vector::SetPopulateCallback(const PopulateFn& populate) {
  const Reference<PopulateCallback> callback(new (Vantor::Heap{}) PopulateCallback(populate));
  Setter<PopulateCallback>::Set(*this, Key32(), *callback);
  UseCallback(*callback);
}

void Vector::SetNumItem(unsigned int count) {
  mItemCount = count;
  Selection& selection = mSelection.GetValue();
  const unsigned int beyond = selection.InsertionPoint(count);
  selection.Remove(beyond, selection.GetSize() - beyond);
  ResetCache();
  Accommodate();
}

void Vector::Clear() {
  mItemCount = 0;
  mSelection.GetValue().Clear();
  ResetCache();
  Accommodate();
}

unsigned int Vector::OnGetIndex(Object& child) {
  // After a reset the children still shown belong to the old count and
  // window until the next layout: none of them stands for an index now.
  if (!child.GetList() || mCachedCount < 0) return kNoItem;
  unsigned int position = 0;
  for (const Core::Object* older = child.GetNext(); older; older = older->GetNext()) ++position;
  return static_cast<unsigned int>(mCachedFirst) + position;
}

bool Vector::OnIsSelected(unsigned int index) {
  return mSelection.GetValue().Search(index) != Selection::kNotFound;
}

void Vector::OnGetSelection(Selection& out) { out = mSelection.GetValue(); }

void Vector::OnSelect(unsigned int index) {
  if (Object* item = FindItem(index)) {
    item->SetState(kSelectedState);
    if (IsSelfOrAncestor(Core::desktop->GetFocus(), *item)) item->Focus();
  } else if (IsSelfOrAncestor(Core::desktop->GetFocus(), *this)) {
    Focus();
  }
  mSelection.GetValue().Retrieve(index);
}

void Vector::OnDeselect(unsigned int index) {
  if (Object* item = FindItem(index)) item->ClearState(kSelected);
  Selection& selection = mSelection.GetValue();
  const unsigned int position = selection.Search(index);
  if (position != Selection::kNotFound) selection.Remove(position);
}

void Vector::OnReveal(unsigned int index) {
  ViewPort& port = GetContainingViewPort(*this);
  if (&port.GetContent() != this) return;
  const unsigned int axis = GetLayoutData().layout_flags & kFlowY;
  ViewPort::View& view = port.GetView();
  // Measured from the list's origin, without its padding.
  const auto start = static_cast<float>(static_cast<double>(index) * mItemSize);
  port.StartScroll(axis, Detail::CalculateReveal(Detail::OnAxis(view.GetMaxRange(), axis),
                                                 Detail::OnAxis(view.GetOffset(), axis),
                                                 Detail::OnAxis(view.GetViewRange(), axis), start, mItemSize,
                                                 mItemSize));
}

void Vector::OnSetStyle(const Style& style) {
  mItemSize = Detail::StyleRecordOf<CStyle>(const_cast<Style&>(style)).itemSize;
}

void Vector::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  const unsigned int axis = ApplyStyle() & kFlowY;
  accommodate = Private::kMeasure[axis];
  align = Private::kAlign[mCallback->IsA<PopulateCallback>()][axis];
}

bool Vector::OnMessage(Object& source, Msg& msg) {
  if (msg.GetID() == MsgID::kFocus && &source != this) {
    Core::desktop->SetFocus(*this);
    return true;
  }
  return AbstractList::OnMessage(source, msg);
}

void Vector::ResetCache() noexcept {
  mCachedFirst = 0;
  mCachedCount = -1;
}

void Vector::UseCallback(Vantor::Object& callback) {
  mCallback = &callback;
  ResetCache();
  RebuildLayout(GetLayoutData().propagate);
}

Object* Vector::FindItem(unsigned int index) const noexcept {
  if (mCachedCount <= 0 || index < static_cast<unsigned int>(mCachedFirst)) return nullptr;
  const unsigned int entry = index - static_cast<unsigned int>(mCachedFirst);
  return entry < static_cast<unsigned int>(mCachedCount) && entry < mItems.GetSize() ? mItems[entry] : nullptr;
}

template <class Axis>
void Vector::Private::Measure(Core::Object& node, Vantor::Object& layoutData) {
  constexpr unsigned int kAlong = Axis::kAxis;
  Vector& vector = static_cast<Vector&>(node);
  auto& data = static_cast<Detail::LayoutData&>(layoutData);
  vector.mView = &GetContainingView(vector);
  const Detail::CStyle::Block& style = data.cstyle->GetBlock();
  Size size{style.padding.left + style.padding.right, style.padding.top + style.padding.bottom};
  Detail::OnAxis(size, kAlong) += static_cast<float>(vector.mItemCount) * vector.mItemSize;
  data.measured_size = {std::max(size.width, style.minimum.width), std::max(size.height, style.minimum.height)};
  vector.GetRenderer().OnAccommodate(vector, layoutData);
}

template <bool kPopulate, class Axis>
void Vector::Private::Align(Core::Object& node, Vantor::Object& layoutData) {
  constexpr unsigned int kAlong = Axis::kAxis;
  Vector& vector = static_cast<Vector&>(node);
  ViewPortView& view = *vector.mView;
  // The null view answers an unbounded range, which would make an object
  // for every item of a list outside any view port.
  if (&view == Vantor::Detail::NullInstance<ViewPortView>::instance) return;
  const float range = Detail::OnAxis(view.GetViewRange(), kAlong);
  if (!(range >= 1)) return;
  const Detail::CStyle::Block& style = static_cast<Detail::LayoutData&>(layoutData).cstyle->GetBlock();
  const float itemSize = vector.mItemSize;
  const int first = FirstVisible(-Detail::OnAxis(vector.GetPosition(), kAlong), itemSize, vector.mItemCount);
  const double visible = std::rint(static_cast<double>(range) / itemSize);
  const double last = std::min(static_cast<double>(first) + visible + 2, static_cast<double>(vector.mItemCount));
  const int n = std::max(0, static_cast<int>(last - first));
  if (first == vector.mCachedFirst && n <= vector.mCachedCount) {
    const Selection& selection = vector.mSelection.GetValue();
    for (int i = 0; i < n; ++i) {
      Place<Axis>(vector, style, first, i);
      Object& item = *vector.mItems[static_cast<unsigned int>(i)];
      if (selection.Search(static_cast<unsigned int>(first + i)) != Selection::kNotFound)
        item.SetState(kSelectedState);
      else
        item.ClearState(kSelected);
    }
    return;
  }
  vector.mCachedFirst = first;
  vector.mCachedCount = n;
  vector.Core::Object::Clear();
  vector.mItems.SetSize(static_cast<unsigned int>(n));
  vector.mItems.Wipe();
  if (Obtain<kPopulate>(vector, first, n))
    Attach<Axis>(vector, style, first, n);
  else
    vector.ResetCache();  // the entries stay empty: the next layout makes them
}

template <bool kPopulate>
bool Vector::Private::Obtain(Vector& vector, int first, int n) {
  using Callback = std::conditional_t<kPopulate, PopulateCallback, CreateCallback>;
  if (!vector.mCallback->IsA<Callback>()) return false;
  // Held: a callback may replace itself while it runs.
  const Reference<Callback> callback(static_cast<Callback*>(vector.mCallback));
  Object** items = vector.mItems.GetData();
  if constexpr (kPopulate) {
    callback->GetValue()(first, n, items);
  } else {
    for (int i = 0; i < n; ++i) items[i] = &callback->GetValue()(static_cast<unsigned int>(first + i));
  }
  return true;
}

template <class Axis>
void Vector::Private::Attach(Vector& vector, const Detail::CStyle::Block& style, int first, int n) {
  for (int i = 0; i < n; ++i) {
    Object*& entry = vector.mItems[static_cast<unsigned int>(i)];
    // An entry left empty, or the null object a failed creator answers,
    // gets a plain stand-in: every index keeps an object of its own, and
    // the shared null object is never made a child.
    if (!entry || IsNull(*entry)) entry = &MakePlainItem(static_cast<unsigned int>(first + i));
    entry->SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
    entry->Realign();
    entry->Core::Object::SetParent(vector);
    Place<Axis>(vector, style, first, i);
  }
  const Selection& selection = vector.mSelection.GetValue();
  const auto end = static_cast<unsigned int>(first + n);
  for (unsigned int at = selection.InsertionPoint(static_cast<unsigned int>(first));
       at < selection.GetSize() && selection[at].key < end; ++at)
    vector.mItems[selection[at].key - static_cast<unsigned int>(first)]->SetState(kSelectedState);
}

template <class Axis>
void Vector::Private::Place(Vector& vector, const Detail::CStyle::Block& style, int first, int i) {
  constexpr unsigned int kAlong = Axis::kAxis;
  constexpr unsigned int kAcross = 1 - kAlong;
  const Size& size = vector.Core::Object::GetSize();
  Point at;
  Size extent;
  Detail::OnAxis(at, kAlong) =
      NearPadding(style.padding, kAlong) + static_cast<float>(first + i) * vector.mItemSize;
  Detail::OnAxis(at, kAcross) = NearPadding(style.padding, kAcross);
  Detail::OnAxis(extent, kAlong) = vector.mItemSize;
  Detail::OnAxis(extent, kAcross) = std::max(
      0.0f, Detail::OnAxis(size, kAcross) - NearPadding(style.padding, kAcross) - FarPadding(style.padding, kAcross));
  // SetRect marks the item to realign only when it moves or resizes.
  vector.mItems[static_cast<unsigned int>(i)]->Core::Object::SetRect({at.x, at.y, extent.width, extent.height});
}

}  // namespace Vantor::GLX
