#include "framework/gui/widgets/Form.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/widgets/StyleRecord.h"

namespace Vantor::GLX {

namespace {

constexpr Key32 kHeaderStyle{"header"};
constexpr Key32 kBodyStyle{"body"};

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

}  // namespace

// The body only holds the caller's content: a form style need not style it.
Form::CStyle::CStyle(Style& style)
    : header(style.QueryChildByID(kHeaderStyle, NullStyle())), body(Detail::OptionalChild(style, kBodyStyle)) {}

Form::Form() : mHeader(WStringView(), Text::kClipNone) {
  SetFlow(kFlowY);
  mBody.SetFlow(kFlowY);
  mHeader.SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
  mBody.SetAlignment(kPositioningInline, kOrientationFit, kOrientationFit);
  mHeader.SetParent(*this);
  mBody.SetParent(*this);
}

Form::Form(const WString& title) : Form() {
  mHeader.GetText().SetValue(title);
  mHeader.Accommodate();
}

void Form::OnSetStyle(const Style& style) {
  const CStyle& compiled = Detail::StyleRecordOf<CStyle>(const_cast<Style&>(style));
  mHeader.SetStyle(*compiled.header);
  mBody.SetStyle(*compiled.body);
}

}  // namespace Vantor::GLX
