#include "framework/core/Dynamic.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"
#include "instrument/ui/Wrapper.h"

namespace Plexa::Detail {

namespace {

using Vantor::GLX::Msg;
using Vantor::GLX::Popup;
using TextSetter = Vantor::Data::Detail::Setter<Vantor::GLX::Text>;
using ValueTag = Vantor::Data::Detail::Setter<int>;

/// Where a menu entry keeps the value it stands for.
constexpr Vantor::Key32 kValueTag{"value"};

/// The popup of an enum parameter: its menu lists the values from the
/// highest down, and a choice is one edit.
class EnumWrapper final : public Wrapper<Popup> {
  VANTOR_OBJECT_CLASS(EnumWrapper, Popup, "Plexa::Detail::EnumWrapper")
 public:
  explicit EnumWrapper(Control& control) : Wrapper(control) { TextSetter::Set(*this, Vantor::Key32(), mText); }
  // The text dies before the bag the base clears, and a drawn popup's
  // renderer state in the bag holds the text too: the whole bag goes first.
  ~EnumWrapper() override { Vantor::Data::Dynamic::Clear(); }

  void OnUpdate() override {
    Vantor::GLX::SetText(*this, GetParameter().GetProperties().GetValueLabel(GetPolled()), Vantor::Key32());
    Realign();
  }

  bool OnMessage(Vantor::GLX::Object& source, Msg& msg) override {
    Vantor::GLX::Menu* menu = Vantor::GLX::GetPopupMenu(msg);
    if (!menu) return Popup::OnMessage(source, msg);
    Fill(*menu);
    return true;
  }

 private:
  void Fill(Vantor::GLX::Menu& menu) {
    const Nodal::Param::Properties& description = GetParameter().GetProperties();
    for (int value = description.GetMax().GetInt(); value >= description.GetMin().GetInt(); --value) {
      Vantor::GLX::Object& item =
          menu.AddItem(description.GetValueLabel(DSP::Integral32(value)).GetView(), Vantor::GLX::Text::kClipNone);
      ValueTag::Set(item, kValueTag, value);
    }
    // The menu may outlive the popup it opened from.
    const Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> self(this);
    Vantor::GLX::SetOnMenuSelect(menu, [self](Vantor::GLX::Object& item, unsigned int) {
      if (!(*self).IsA<EnumWrapper>()) return;
      static_cast<EnumWrapper&>(*self).Choose(ValueTag::Get(item, kValueTag, 0));
    });
  }

  void Choose(int value) {
    Control& control = GetControl();
    control.BeginEdit();
    PerformEdit(control, DSP::Integral32(value));
    control.EndEdit();
  }

  Vantor::GLX::Text mText;
};

}  // namespace

Vantor::Reference<Vantor::GLX::Object> CreateEnumWrapper(Control& control) {
  return Vantor::Reference<Vantor::GLX::Object>(new (Vantor::Heap{}) EnumWrapper(control));
}

}  // namespace Plexa::Detail
