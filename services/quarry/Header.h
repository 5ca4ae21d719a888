#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/Split.h"

#include <array>

namespace Quarry {

/// The header bar over a database view: its tabs, the repository popup, the
/// "Browse" and "Edit" buttons and four client areas. Every database view
/// makes one; a store view hands its own to the view it shows, so that the
/// view's tabs sit in the store view's bar. Only the repository popup is
/// placed here: the database view's layout places the rest. Main thread.
///
///   area   holds
///   -----  ---------------------------------------------
///   0, 1   the store view's controls
///   2      the database view's tabs (its tab bar)
///   3      the database view's client area 0
class Header : public Vantor::GLX::Split {
  VANTOR_OBJECT_CLASS(Header, Vantor::GLX::Split, "Quarry::Header")
 public:
  static constexpr unsigned int kClientAreas = 4;
  static constexpr unsigned int kTabBar = 2;
  static constexpr unsigned int kViewArea = 3;
  /// The repository popup's object id, by which callers find it.
  static constexpr Vantor::Key32 kRepositoryID{0xC8B76005u};

  Header();
  ~Header() override;

  /// Gives each part the child of style named after it ("Tab" is kept for the tabs).
  void OnSetStyle(const Vantor::GLX::Style& style) override;

  const Vantor::GLX::Style& GetTabStyle() const noexcept { return *mTabStyle; }
  Vantor::GLX::Object& GetLeft() noexcept { return mLeft; }
  Vantor::GLX::Object& GetRight() noexcept { return mRight; }
  Vantor::GLX::Popup& GetRepositoryPopup() noexcept { return mRepository; }
  Vantor::GLX::Button& GetBrowseButton() noexcept { return mBrowse; }
  Vantor::GLX::Button& GetEditButton() noexcept { return mEdit; }
  Vantor::GLX::Object& GetActivityLabel() noexcept { return mActivity; }
  /// Area index (below kClientAreas).
  Vantor::GLX::Object& GetClientArea(unsigned int index) noexcept { return mAreas[index]; }
  Vantor::GLX::Object& GetTabBar() noexcept { return mAreas[kTabBar]; }

 private:
  Vantor::Reference<Vantor::GLX::Style> mTabStyle;
  Vantor::GLX::Object mLeft;
  Vantor::GLX::Object mRight;
  Vantor::GLX::Popup mRepository;
  Vantor::GLX::Button mBrowse;
  Vantor::GLX::Button mEdit;
  Vantor::GLX::Object mActivity;
  std::array<Vantor::GLX::Object, kClientAreas> mAreas;
};

}  // namespace Quarry
