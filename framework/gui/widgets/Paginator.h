#pragma once

#include "framework/gui/library/AbstractViewBar.h"
#include "framework/gui/library/ViewPortPrivate.h"
#include "framework/gui/widgets/Button.h"

namespace Vantor::GLX {

/// A view bar of two arrows that page the view port by one child of its
/// content: "prev" at the near end shows while the view is past the start,
/// "next" at the far end while the content goes on beyond the view; each
/// fades in and out as that changes. A press on an arrow asks the view port
/// to "Jump" one page, the first content child's size and margins along the
/// axis (bit 0 of the layout byte). The bar itself takes no pointer input.
class ViewPort::Private::Paginator final : public AbstractViewBar {
 public:
  Paginator();

  /// Keeps the values; the arrows follow in the update pass.
  void SetRange(float total, float offset, float length) override;

  Button& GetPrevious() noexcept { return mPrevious; }
  Button& GetNext() noexcept { return mNext; }

  void OnUpdate() override;
  /// The arrows take the child styles "prev" and "next".
  void OnSetStyle(const Style& style) override;
  /// Floats the arrows at the two ends, then the standard layout.
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  /// A press on an arrow pages.
  bool OnMessage(Object& source, Msg& msg) override;

 private:
  /// Shows or hides an arrow when shown differs from what it shows.
  void Show(Button& arrow, bool& showing, bool shown);

  float mTotal = 0;
  float mOffset = 0;
  float mLength = 0;
  bool mPreviousShown = false;
  bool mNextShown = false;
  Button mPrevious;
  Button mNext;
};

}  // namespace Vantor::GLX
