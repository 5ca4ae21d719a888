#pragma once

#include "framework/core/Key.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/widgets/Menu.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/ViewTexts.h"

namespace Plexa {

/// From a control whose context menu is being filled: parents add their own
/// entries to menu; a parent that takes it gets a separator between the
/// control's entries and its own.
class ControlMenuMsg final
    : public Vantor::GLX::MsgType<ControlMenuMsg, 0x4A035885u, Vantor::GLX::MsgArg<Control&, 0xD379D0E6u>,
                                  Vantor::GLX::MsgArg<Vantor::GLX::Menu&, 0x7C9A911Au>> {
  VANTOR_OBJECT_CLASS(ControlMenuMsg, Vantor::GLX::Msg, "Plexa::ControlMenuMsg")
 public:
  using MsgType::MsgType;
  Control& GetControl() const { return Get<0>(); }
  Vantor::GLX::Menu& GetMenu() const { return Get<1>(); }
};

/// From a control a modulation source was dropped on: the source's
/// drag-drop id and the control's; the product connects the two.
class ControlDropMsg final
    : public Vantor::GLX::MsgType<ControlDropMsg, 0xB84C5840u, Vantor::GLX::MsgArg<Vantor::Key32, 177670u>,
                                  Vantor::GLX::MsgArg<Vantor::Key32, 177671u>> {
  VANTOR_OBJECT_CLASS(ControlDropMsg, Vantor::GLX::Msg, "Plexa::ControlDropMsg")
 public:
  using MsgType::MsgType;
  Vantor::Key32 GetSource() const { return Get<0>(); }
  Vantor::Key32 GetDestination() const { return Get<1>(); }
};

/// The undo title of switching the parameter name on or off.
Vantor::WString GetBoolTransactionString(Vantor::WStringView name, bool enable);

}  // namespace Plexa
