#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/widgets/Button.h"
#include "instrument/ui/Wrapper.h"

namespace Plexa::Detail {

namespace {

using Vantor::GLX::Button;
using Vantor::GLX::Msg;
using TextSetter = Vantor::Data::Detail::Setter<Vantor::GLX::Text>;

/// The switch of a bool parameter: a left press toggles it as one edit; a
/// right press goes on to the control (its menu).
class ButtonWrapper final : public Wrapper<Button> {
 public:
  explicit ButtonWrapper(Control& control) : Wrapper(control) { TextSetter::Set(*this, Vantor::Key32(), mText); }
  ~ButtonWrapper() override {
    // The text dies before the bag the base clears, and a drawn button's
    // renderer state in the bag holds the text too: the whole bag goes first.
    Vantor::Data::Dynamic::Clear();
  }

  void OnUpdate() override {
    const bool on = GetPolled().GetInt() != 0;
    Select(on);
    Vantor::GLX::SetText(*this, Vantor::WString(on ? L"On" : L"Off"), Vantor::Key32());
    Realign();
  }

  bool OnMessage(Vantor::GLX::Object& source, Msg& msg) override {
    const unsigned char click = Vantor::GLX::IsClick(msg);
    if (click == 0 || (click & 2u) != 0) return Button::OnMessage(source, msg);
    const bool on = GetParameter().GetValue().GetInt() != 0;
    Control& control = GetControl();
    control.BeginEdit();
    PerformEdit(control, DSP::Integral32(on ? 0 : 1));
    control.EndEdit();
    return true;
  }

 private:
  Vantor::GLX::Text mText;
};

}  // namespace

Vantor::Reference<Vantor::GLX::Object> CreateButtonWrapper(Control& control) {
  return Vantor::Reference<Vantor::GLX::Object>(new (Vantor::Heap{}) ButtonWrapper(control));
}

}  // namespace Plexa::Detail
