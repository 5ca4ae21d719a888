#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Selector.h"

namespace Vantor::GLX {

/// Pages under a bar of tabs, one tab button per page: a left press on a
/// tab or the Tab key (Shift+Tab backwards, wrapping) shows another page.
/// The page's Select comes out of the group, after the shown page's tab has
/// taken the "selected" state. A tab's keys but Tab go on up (a pressed tab
/// holds the focus, and the window's shortcuts must still hear them); nothing
/// else from a tab gets past the group.
/// The tabs run across the group's flow. The group's style gives the bar
/// its "header" child style, the tabs the "tab" child of that, and the
/// pages their "body" one. Main thread only.
class TabGroup : public Object {
  VANTOR_OBJECT_CLASS(TabGroup, Object, "GLX::TabGroup")
 public:
  /// The group's reading of its style, kept in the style and shared by
  /// every group of that style.
  class CStyle final : public Vantor::Object {
    VANTOR_OBJECT_CLASS(CStyle, Vantor::Object, "GLX::TabGroup::CStyle")
   public:
    explicit CStyle(Style& style);

    /// The null style where the group's style has no such child.
    Reference<Style> header;
    Reference<Style> body;
    Reference<Style> tab;
  };

  TabGroup();

  /// Adds a tab button showing label in tabStyle, and page after the
  /// others; returns page. A tab given a style other than the group's tab
  /// style keeps it when the group is restyled.
  Object& AddItem_(const Style& tabStyle, const WStringView& label, Object& page);
  /// Removes every tab and page.
  void Clear();

  /// The tab style of the group's current style.
  const Style& GetTabStyle() const noexcept { return *mCStyle->tab; }
  Object& GetTabBar() noexcept { return mTabBar; }
  Selector& GetPages() noexcept { return mPages; }
  /// The tab button at position, or the null object.
  Object& GetTab(unsigned int position) const noexcept;
  unsigned int GetTabCount() const noexcept { return mTabs.GetSize(); }

  void OnSetStyle(const Style& style) override;
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  bool OnMessage(Object& source, Msg& msg) override;

 private:
  bool OnTabMessage(Object& tab, Msg& msg);
  bool OnPageSelected(Msg& msg);
  bool OnTabKey();

  Reference<CStyle> mCStyle;
  Object mTabBar;
  Selector mPages;
  /// The bar owns the buttons.
  Array<Vantor::Detail::WeakReference<Core::Object>> mTabs;
};

}  // namespace Vantor::GLX
