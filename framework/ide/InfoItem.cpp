/*
 * Builds a two-label row and passes style changes on to the labels. The constructor sets texts,
 * fitting and alignment before it parents the labels to the row, and OnSetStyle gives each label
 * its own named child of the row's style. The labels are members, so they live exactly as long as
 * the row.
 */
#include "framework/ide/InfoItem.h"

#include "framework/gui/library/Style.h"

namespace Vantor::IDE::Detail {

namespace {

constexpr Key32 kKeyStyle{"Key"};
constexpr Key32 kValueStyle{"Value"};

GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

}  // namespace

InfoItem::InfoItem(const WString& key, WStringView value, GLX::Text::Clip clip)
    : mKey(WStringView(), GLX::Text::kClipNone), mValue(WStringView(), GLX::Text::kClipNone) {
  mKey.GetText().SetValue(key);
  mKey.Accommodate();
  mValue.GetText().SetValue(WString(value));
  mValue.Accommodate();
  EnableAutoFit(false, true);
  mValue.EnableAutoFit(false, true);
  mValue.GetText().SetClip(clip);
  Reference<Vantor::Object> none(Vantor::Detail::NullOf<GLX::Object>());
  OnStoreObject(Address::Of<GLX::Object>(Key32(1u)), none);
  mKey.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mValue.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  for (GLX::Label* label : {&mKey, &mValue}) {
    label->SetParent(*this);
    label->EnableMouse(false, false);
  }
}

void InfoItem::OnSetStyle(const GLX::Style& style) {
  GLX::Style& styles = const_cast<GLX::Style&>(style);
  // A style without a "Key" or "Value" child gives that label the null style, so neither label
  // keeps one from an earlier style.
  mKey.SetStyle(styles.QueryChildByID(kKeyStyle, NullStyle()));
  mValue.SetStyle(styles.QueryChildByID(kValueStyle, NullStyle()));
}

Reference<InfoItem> CreateInfoItem(const WString& key, WStringView value, GLX::Text::Clip clip) {
  return new (Vantor::Heap{}) InfoItem(key, value, clip);
}

}  // namespace Vantor::IDE::Detail
