#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

namespace MsgID {
/// Event: the page at "index", "item", is shown now.
inline constexpr Key32 kSelect{"Select"};
}  // namespace MsgID

/// A page of a selector came to show: its position and the page itself.
class SelectMsg final : public MsgType<SelectMsg, MsgID::kSelect.GetValue(), MsgArg<unsigned int, Property::kIndex.GetValue()>,
                                       MsgArg<Object&, Property::kItem.GetValue()>> {
  VANTOR_OBJECT_CLASS(SelectMsg, Msg, "GLX::SelectMsg")
 public:
  using MsgType::MsgType;
  unsigned int GetIndex() const { return Get<0>(); }
  Object& GetItem() const { return Get<1>(); }
};

/// Shows one of an ordered set of pages at a time, as its only child: add
/// the pages with AddItem, then pick one with SetIndex (or Show), which
/// emits Select. A style whose "animate" is "true" slides from page to page
/// along the flow axis when the renderer can draw into textures; the first
/// page always comes in at once. EnableAutoSize makes the selector as large
/// as its largest page, shown or not. The selector keeps its pages alive
/// and never attaches any but the shown one. Main thread only.
///
/// Keys (operator()): "Select" with an int position or a page, "Clear", and
/// "AddItem" with a page.
class Selector : public Object {
  VANTOR_OBJECT_CLASS(Selector, Object, "GLX::Selector")
 public:
  /// The selector's reading of its style, made once per style and kept in
  /// it under (this type, "CStyle").
  class CStyle final : public Vantor::Object {
    VANTOR_OBJECT_CLASS(CStyle, Vantor::Object, "GLX::Selector::CStyle")
   public:
    explicit CStyle(Style& style);

    /// Pages slide: "animate" is "true" and textures can be drawn into.
    bool animate;
  };

  /// The index of no page.
  static constexpr unsigned int kNone = 0xFFFFFFFFu;

  Selector();
  ~Selector() override;

  /// Appends a page, not shown, and measures again; returns it.
  Object& AddItem(Object& item);
  /// Takes the page at position out (detached before it is let go); the
  /// shown index moves down when it was at or after position, so removing
  /// the shown page leaves nothing shown. A position past the pages is
  /// ignored.
  void RemoveItem(unsigned int position);
  /// No pages, nothing shown, no event.
  void Clear();
  /// SetIndex of item's position; the null object when it is no page.
  Object& Show(Object& item);
  /// Shows the page at position and emits Select; nothing happens for the
  /// shown one. The null object, and no change, for a position past the pages.
  Object& SetIndex(unsigned int position);
  unsigned int GetIndex() const noexcept { return static_cast<unsigned int>(mIndex); }
  unsigned int GetItemCount() const noexcept { return mItems.GetSize(); }
  /// The page at position; the null object past the pages.
  Object& GetItem(unsigned int position) const noexcept;
  /// Sizes the selector to its largest page plus its padding within its
  /// limits: by laying every page out (measure) or from the pages' style
  /// minimum sizes.
  void EnableAutoSize(bool enable, bool measure);

  void OnSetStyle(const Style& style) override;
  /// Always the pixel-rounded aligner, whatever the layout provider says.
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  Vantor::Object& operator()(Key32 key, Vantor::Object& value) override;

 private:
  enum AutoSize : unsigned char { kAutoSize = 1, kAutoSizeMeasure = 2 };

  /// The position of item among the pages; kNone when it is none.
  unsigned int PositionOf(const Object& item) const noexcept;
  void Place(Object& item);
  template <bool kMeasureItems>
  static void Measure(Core::Object& node, Vantor::Object& layoutData);

  Reference<CStyle> mCStyle;
  unsigned char mAutoSize = 0;
  int mIndex = -1;
  /// Each page is also retained once while it is here.
  Array<Vantor::Detail::WeakReference<Core::Object>> mItems;
};

}  // namespace Vantor::GLX
