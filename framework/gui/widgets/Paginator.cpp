/*
 * Keeps two arrows in step with a scroll range and turns a press on one into a jump request.
 * SetRange stores the range and asks for an update, OnUpdate works out which arrows the range
 * calls for, and Show fades only those whose state changed. OnMessage adds or subtracts one page
 * from the stored offset and emits the result as an event; the stored offset itself changes only
 * when SetRange is called again.
 */
#include "framework/gui/widgets/Paginator.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Range.h"

namespace Vantor::GLX {

namespace {

constexpr Key32 kPreviousStyle{"prev"};
constexpr Key32 kNextStyle{"next"};

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

/// A hidden arrow keeps its style for when it shows again: a new style goes there, or the old one would come back.
void Restyle(Button& arrow, Style& style) {
  if (Detail::IsHidden(arrow))
    Data::Detail::Setter<Style>::Set(arrow, Detail::kHide, style);
  else
    arrow.SetStyle(style);
}

float NearSide(const Margin& margin, unsigned int axis) noexcept { return axis ? margin.top : margin.left; }
float FarSide(const Margin& margin, unsigned int axis) noexcept { return axis ? margin.bottom : margin.right; }

}  // namespace

ViewPort::Private::Paginator::Paginator() {
  EnableMouse(false, false);
  SkipExit(mPrevious, false);
  SkipExit(mNext, false);
}

void ViewPort::Private::Paginator::SetRange(float total, float offset, float length) {
  mTotal = total;
  mOffset = offset;
  mLength = length;
  Update();
}

void ViewPort::Private::Paginator::OnUpdate() {
  // With a total of 300 and a length of 100, the next arrow shows while the offset is below 200
  // and goes at exactly 200. Content no longer than the view shows neither arrow at offset 0.
  Show(mPrevious, mPreviousShown, mOffset != 0);
  Show(mNext, mNextShown, mOffset < mTotal - mLength);
}

void ViewPort::Private::Paginator::Show(Button& arrow, bool& showing, bool shown) {
  // An update may come with nothing changed for this arrow; without this return it would start the
  // fade again.
  if (showing == shown) return;
  showing = shown;
  if (!shown) return Exit(arrow, false);
  if (&arrow.GetParent() != this) arrow.SetParent(*this);
  Enter(arrow, kEnterFade);
}

void ViewPort::Private::Paginator::OnSetStyle(const Style& style) {
  Style& own = const_cast<Style&>(style);
  Restyle(mPrevious, own.QueryChildByID(kPreviousStyle, NullStyle()));
  Restyle(mNext, own.QueryChildByID(kNextStyle, NullStyle()));
}

void ViewPort::Private::Paginator::OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) {
  const bool alongY = (GetLayoutData().layout_flags & kFlowY) != 0;
  if (alongY) {
    mPrevious.SetAlignment(kPositioningFloat, kOrientationFit, kOrientationNear);
    mNext.SetAlignment(kPositioningFloat, kOrientationFit, kOrientationFar);
  } else {
    mPrevious.SetAlignment(kPositioningFloat, kOrientationNear, kOrientationFit);
    mNext.SetAlignment(kPositioningFloat, kOrientationFar, kOrientationFit);
  }
  for (Button* arrow : {&mPrevious, &mNext})
    if (&arrow->GetParent() != this) arrow->SetParent(*this);
  AbstractViewBar::OnSetLayout(layoutData, accommodate, align);
}

bool ViewPort::Private::Paginator::OnMessage(Object& source, Msg& msg) {
  if (msg.GetID() != MsgID::kMouseDown || (&source != &mPrevious && &source != &mNext)) return false;
  const unsigned int axis = GetLayoutData().layout_flags & kFlowY;
  Core::Object* page = GetContainingViewPort(*this).GetContent().GetLast();
  // Empty content gives no page length, so the press is left untaken.
  if (!page) return false;
  const float size = Detail::OnAxis(page->GetSize(), axis);
  Core::Object::Internal::Refresh(*page);
  const Margin& margin = static_cast<const Detail::LayoutData&>(page->GetLayoutData()).cstyle->GetBlock().margin;
  // A child 200 long with margins of 10 on both sides makes a page of 220: from offset 440,
  // previous asks for 220 and next for 660. The target is not clamped here, so previous from 100
  // asks for -120.
  const float length = size + NearSide(margin, axis) + FarSide(margin, axis);
  Data::Dynamic properties;
  Data::Detail::Setter<float>::Set(properties, Range::kOffset,
                                   &source == &mPrevious ? mOffset - length : mOffset + length);
  Event::Emit(*this, Range::kJumpID, std::move(properties));
  return true;
}

}  // namespace Vantor::GLX
