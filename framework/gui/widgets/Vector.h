#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/ViewPortView.h"
#include "framework/gui/widgets/AbstractList.h"

namespace Vantor::GLX {

class Style;

/// The list for very many items of one size: only the items its view port
/// shows, and two more, exist as objects. Set the count with SetNumItem and
/// hand the list either a create callback, which makes the object of one
/// index, or a populate callback, which fills a whole window of objects at
/// once; each layout that finds the window moved drops the old objects (the
/// list keeps them only as its children) and asks for new ones. Scrolling
/// within one item only moves them. The selection is a sorted set of
/// indices, also in the bag under (its type, the empty key), so it outlives
/// the objects and is shown on them as "selected". Items flow along y unless
/// the flow says x. Outside a view port nothing is laid out. Main thread
/// only; the callbacks run in the layout pass.
class Vector : public AbstractList {
  VANTOR_OBJECT_CLASS(Vector, AbstractList, "GLX::Vector")
 public:
  /// Makes the object of one index.
  using CreateFn = FnOfType<Object&(unsigned int index)>;
  /// Fills items[0, count) with the objects of indices first to first + count - 1.
  using PopulateFn = FnOfType<void(int first, int count, Object** items)>;
  using CreateCallback = ObjectOf<CreateFn>;
  using PopulateCallback = ObjectOf<PopulateFn>;
  using SelectionSet = ObjectOf<Selection>;
  class CStyle;
  struct Private;

  /// The length of an item while no style gives a usable one.
  static constexpr float kDefaultItemSize = 20;
  /// Makes a plain object for every index; shared, never in a bag.
  static CreateCallback kDefaultVectorCallback;

  /// Items from the default callback.
  Vector();
  explicit Vector(const CreateFn& create);
  ~Vector() override;

  /// Each replaces the callback of its kind and becomes the one used; the
  /// window is made again at the next layout.
  void SetCreateCallback(const CreateFn& create);
  void SetPopulateCallback(const PopulateFn& populate);

  /// Drops selected indices at or beyond count; the window is made again.
  void SetNumItem(unsigned int count);
  unsigned int GetNumItem() const noexcept { return mItemCount; }
  /// Makes the visible items again at the next layout.
  void Rebuild() { SetNumItem(mItemCount); }
  /// No items and no selection.
  void Clear();

  float GetItemSize() const noexcept { return mItemSize; }
  /// The window the last layout made: its first index and how many; a count
  /// of -1 until the next layout builds it.
  int GetCachedFirst() const noexcept { return mCachedFirst; }
  int GetCachedCount() const noexcept { return mCachedCount; }

  unsigned int OnGetSize() override { return mItemCount; }
  /// None while the window waits to be made again.
  unsigned int OnGetIndex(Object& child) override;
  bool OnIsSelected(unsigned int index) override;
  void OnGetSelection(Selection& out) override;
  /// Shows the state on a made item and moves a focus held around it onto
  /// it; for an item not made, a focus held around the list goes to the list.
  void OnSelect(unsigned int index) override;
  void OnDeselect(unsigned int index) override;
  /// When the list is its view port's content, scrolls the flow axis
  /// smoothly until the item shows with one item's length to spare.
  void OnReveal(unsigned int index) override;
  void OnSetStyle(const Style& style) override;
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  /// A focus taken by an item is given to the list.
  bool OnMessage(Object& source, Msg& msg) override;

 private:
  /// Forgets the window, so the next layout makes it again.
  void ResetCache() noexcept;
  /// Makes callback the one used and asks for the matching layout.
  void UseCallback(Vantor::Object& callback);
  /// The made object of index, or null.
  Object* FindItem(unsigned int index) const noexcept;

  Reference<ViewPortView> mView;
  Vantor::Object* mCallback;
  float mItemSize = kDefaultItemSize;
  unsigned int mItemCount = 0;
  int mCachedFirst = 0;
  int mCachedCount = -1;
  /// Entry i shows index mCachedFirst + i; the children own them.
  Array<Object*> mItems;
  SelectionSet mSelection;
};

/// The list's reading of its style: the length of every item, the first
/// value of "item-size", or kDefaultItemSize when there is none or it is no
/// finite length above 0. Kept in the style under (this type, "CStyle").
class Vector::CStyle final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(CStyle, Vantor::Object, "GLX::Vector::CStyle")
 public:
  explicit CStyle(Style& style);

  float itemSize;
};

}  // namespace Vantor::GLX
