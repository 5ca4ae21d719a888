#include "framework/gui/widgets/DragEdit.h"

#include "framework/core/Address.h"
#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/AbstractBehaviour.h"
#include "framework/gui/library/EditableTextState.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/widgets/TextEditBehaviour.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;

struct Scaling {
  float up;
  float down;
};

// Just below 1000 for three decimals, so a float a hair above a half
// thousandth still rounds down: 0.0015 shows as 0.001.
constexpr Scaling kScales[] = {{1, 1}, {10, 0.1f}, {100, 0.01f}, {std::bit_cast<float>(0x4479FFFFu), 0.001f}};

Detail::AbstractBehaviour* TypingOf(Object& object) {
  Vantor::Object* filed = nullptr;
  object.OnQueryObject(Address::Of<Detail::AbstractBehaviour>(kTextEditKey), filed);
  return static_cast<Detail::AbstractBehaviour*>(filed);
}

}  // namespace

template <unsigned int N>
Array<wchar_t> DragEdit::Private::Value2Text(float value) {
  const Scaling scale = kScales[N];
  return ToWString(std::nearbyint(value * scale.up) * scale.down, N);
}

float DragEdit::Private::Text2Value(const Array<wchar_t>& text) { return ToFloat(ToCString(text)); }

const DragEdit::Private::Value2TextFn DragEdit::Private::kValue2Text[] = {&Value2Text<0>, &Value2Text<1>,
                                                                          &Value2Text<2>, &Value2Text<3>};

DragEdit::DragEdit() : Poti(Key32()), mToText(Private::kValue2Text[0]), mToValue(&Private::Text2Value) {
  mText.SetClip(Text::kClipNone);
  Setter<Text>::Set(*this, Key32(), mText);
  Update();
}

DragEdit::~DragEdit() {
  // The text dies before the bag the base clears: take it out first, after
  // the editor and its state, which hold it, then what else refers to it
  // (the text layers' states).
  OnRemoveObject(Address::Of<Detail::AbstractBehaviour>(kTextEditKey));
  OnRemoveObject(Setter<EditableTextState>::AddressOf(Key32()));
  OnRemoveObject(Setter<Text>::AddressOf(Key32()));
  Data::Dynamic::Clear();
}

void DragEdit::SetTextConverter(const ToText& toText, const ToValue& toValue) {
  mToText = toText;
  mToValue = toValue;
  Update();
}

void DragEdit::SetPrecision(unsigned int decimals) {
  mToText = Private::kValue2Text[decimals < Private::kMaxPrecision ? decimals : Private::kMaxPrecision];
  Update();
}

void DragEdit::SetSensitivity(float factor) {
  mFactor = factor;
  const auto [minimum, maximum] = GetRange();
  FitSensitivity(minimum, maximum);
}

bool DragEdit::SetRange(float minimum, float maximum, float step) {
  FitSensitivity(minimum, maximum);
  if (!Poti::SetRange(minimum, maximum, step)) return false;
  Update();
  return true;
}

void DragEdit::FitSensitivity(float minimum, float maximum) {
  // A drag of factor units moves the value by one, whatever the range.
  Poti::SetSensitivity(std::fabs(maximum - minimum) * mFactor);
}

void DragEdit::SetValue(float value) {
  if (Poti::SetValue(value)) Update();
}

void DragEdit::Enable(bool enabled) {
  EnableMouse(enabled, false);
  if (enabled)
    ClearState(kDisabledState.key);
  else
    SetState(kDisabledState);
}

void DragEdit::OnUpdate() {
  mText.SetValue(mToText(GetValue()));
  Realign();
}

void DragEdit::OnSetStyle(const Style&) {}

bool DragEdit::OnMessage(Object& source, Msg& msg) {
  const Key32 id = msg.GetID();
  if (id == MsgID::kTransaction) return OnTransaction(source, msg);
  // The focus is the field's own business: its parents need not follow it.
  if (id == MsgID::kFocus) return true;
  if (id == MsgID::kDoubleClick) {
    CreateTextEditBehaviour(*this);
    return true;
  }
  return Poti::OnMessage(source, msg);
}

bool DragEdit::OnTransaction(Object& source, Msg& msg) {
  Detail::AbstractBehaviour* typing = TypingOf(*this);
  if (!typing) {
    // A drag: the text follows the value.
    Update();
    return Poti::OnMessage(source, msg);
  }
  // The editor's own transaction: only its close matters.
  const Transaction stage = IsTransaction(msg);
  if (stage != kTransactionEnd && stage != kTransactionCancel) return true;
  typing->Discard();
  if (stage == kTransactionEnd) Commit();
  return true;
}

void DragEdit::Commit() {
  const float typed = mToValue(mText.GetValue());
  const auto [minimum, maximum] = GetRange();
  const float value = std::fmin(std::fmax(typed, minimum), maximum);
  if (!Poti::SetValue(value)) {
    // The editor left its text: show the value's own again.
    Update();
    return;
  }
  const Vantor::Detail::WeakReference<Core::Object> alive(this);
  Detail::PerformTransaction(*this, 0);
  if (&*alive != this) return;
  Detail::EndTransaction(*this, false);
  if (&*alive == this) Update();
}

}  // namespace Vantor::GLX
