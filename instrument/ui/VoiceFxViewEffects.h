#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/Popup.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/VoiceFxView.h"

#include <cstdint>

namespace Nodal::VoiceFX {
class Component;
}

namespace Sampler {

class Group;

/// The "FX" page: the four effect slots of the focus group in a row, the
/// selected slot's option buttons and its two parameters, and a footer with
/// the slot's power and its effect type. Slots are chosen by a press and
/// reordered by dragging the selected one; the parameters and their
/// modulations move with their slot. The page refreshes only when the view
/// arms it or the focus group's slots change.
class VoiceFxView::VoiceFx final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(VoiceFx, Vantor::GLX::Object, "Sampler::VoiceFxView::VoiceFx")
 public:
  static constexpr unsigned int kSlots = 4;
  /// The text of an empty slot.
  static constexpr const wchar_t* kSlotLabels[kSlots] = {L"FX1", L"FX2", L"FX3", L"FX4"};
  /// "FX<slot>-<A|B>": the name whose key a slot parameter's control takes
  /// part in modulation drops under; positions 2 and 4 are rewritten.
  static inline char kDragDropID[] = "FX1-A";

  /// selectedSlot is the view state's slot byte.
  VoiceFx(ModuleSelection& selection, std::uint8_t& selectedSlot, const Plexa::HintFile& hints);

  /// Edits of every selected group, each one undo step of the engine module.
  /// The effect key into the selected slot, enabled, no options (slots added as needed).
  void SelectFx(Vantor::Key32 key);
  /// The effect section on or off, against the focus group's.
  void ToggleBypass();
  /// The selected slot on or off, against the focus group's; groups without the slot are left.
  void ToggleSlotBypass();
  /// Option bit of the focus group's selected slot flipped, written to every group that has the slot.
  void ToggleProperty(unsigned int bit);
  /// Slot from moved to to, with its parameters and modulations.
  void Reorder(unsigned int from, unsigned int to);
  static void Reorder(Group& group, unsigned int from, unsigned int to);
  /// The effect types in their groups; nothing without a selection.
  void OnOpenMenu(Vantor::GLX::Menu& menu);
  void ApplyStyle(const Private::CStyle& style);
  /// Refreshes at the next update.
  void Arm();

  Vantor::GLX::Button& GetPowerButton() const noexcept { return *mPower; }
  Vantor::GLX::List& GetSlotList() const noexcept { return *mSlotList; }
  Vantor::GLX::Button& GetSlotButton(unsigned int slot) const noexcept { return *mSlotButtons[slot]; }
  Vantor::GLX::Object& GetProperties() const noexcept { return *mProperties; }
  Plexa::Control& GetControl(unsigned int side) const noexcept { return *mControls[side]; }
  Vantor::GLX::Button& GetSlotPower() const noexcept { return *mSlotPower; }
  Vantor::GLX::Popup& GetPopup() const noexcept { return *mPopup; }

  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  Group* GetFocusGroup() const;
  unsigned int GetSlot() const noexcept { return *mSelectedSlot; }
  void ShowEmpty();
  void ShowSlots(const Nodal::VoiceFX::Component& effects);
  void ShowProperties(const Nodal::VoiceFX::Component& effects);
  void ShowSelectedSlot(Group& group);
  void OnSlotListMessage(Vantor::GLX::Msg& msg);

  Vantor::Reference<ModuleSelection> mSelection;
  Private::Watch mWatch;
  std::uint8_t* mSelectedSlot;
  Vantor::Reference<const Vantor::GLX::Style> mPropertyStyle;
  Vantor::Reference<Vantor::GLX::Button> mPower;
  Vantor::Reference<Vantor::GLX::Object> mSlots;
  Vantor::Reference<Vantor::GLX::List> mSlotList;
  Vantor::Reference<Vantor::GLX::Button> mSlotButtons[kSlots];
  Vantor::Reference<Vantor::GLX::Object> mBody;
  Vantor::Reference<Vantor::GLX::Object> mProperties;
  Vantor::Reference<Vantor::GLX::Object> mControlBox;
  Vantor::Reference<Vantor::GLX::Object> mControlHolder;
  Vantor::Reference<Plexa::Control> mControls[2];
  Vantor::Reference<Vantor::GLX::Object> mFooter;
  Vantor::Reference<Vantor::GLX::Button> mSlotPower;
  Vantor::Reference<Vantor::GLX::Popup> mPopup;
};

}  // namespace Sampler
