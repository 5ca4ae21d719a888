/*
 * Builds and runs a page that shows four effect slots and edits them across the selected groups. A
 * click, a menu choice or a finished drag becomes an edit inside a module transaction, and the
 * widgets follow on an update that finds the watched effects component moved. The focus group
 * decides what is shown and what a toggle starts from; loops over the selection carry the result
 * to the other groups. Slot, parameter pair and modulation destination are tied by position alone,
 * so a reorder has to move all three. The selected slot is a byte of the view's state, reached by
 * pointer.
 */
#include "instrument/ui/VoiceFxViewEffects.h"

#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/ParamTransaction.h"
#include "audio/network/Transaction.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "instrument/engine/voicefx/RegisterVoiceFX.h"
#include "instrument/ui/ControlMenu.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/ModulationEdits.h"

#include <algorithm>
#include <array>
#include <optional>

namespace Sampler {

namespace {

using Private = VoiceFxViewPrivate;

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::Data::Detail::Setter;
using Effects = Nodal::VoiceFX::Component;

/// The parameters of a slot.
constexpr unsigned int kSides = 2;
/// A parameter the matrix may modulate has this flag bit.
constexpr std::uint8_t kModulatedFlag = 2;
/// The positions of the slot digit and the side letter in the drag-drop name.
constexpr unsigned int kSlotDigit = 2;
constexpr unsigned int kSideLetter = 4;
constexpr const wchar_t* kEmptyTexts[kSides] = {L"X", L"Y"};
/// The opacity key that hides the knob of a parameter the slot's type does not have.
constexpr Key32 kUnusedSide{"UnusedSide"};

// Compares addresses, not contents: a parameter the type lacks refers to the one shared null
// instance, so a real description that happens to be blank still counts as present.
bool IsNullDescription(const Nodal::Param::Properties& description) noexcept {
  return &description == Vantor::Detail::NullInstance<Nodal::Param::Properties>::instance;
}

/// Shows or hides a knob of the slot, which a hidden one no longer takes the pointer for. Shown, the
/// control's mouse mode is an object's default again: the control's, not its parts', so a drag reaches it.
void ShowSide(Plexa::Control& control, bool shown) {
  GLX::SetOpacity(control, kUnusedSide, shown ? 1.0f : 0.0f, GLX::Detail::CStyle::kRenderAuto);
  control.EnableMouse(shown, false);
}

/// An item of the effect menu; a null text stands for a separator.
struct MenuEntry {
  const wchar_t* text;
  Key32 key;
};
// "None" and the separators both carry the empty key, so only the null text tells them apart. The
// empty key of "None" also equals the type of an empty slot, which is how that item gets marked.
constexpr MenuEntry kEffectMenu[] = {
    {L"None", Key32()},
    {nullptr, Key32()},
    {L"Shape", Plexa::Engine::kFxShape},
    {nullptr, Key32()},
    {L"LP", Plexa::Engine::kFxLP12},
    {L"BP", Plexa::Engine::kFxBP12},
    {L"HP", Plexa::Engine::kFxHP12},
    {L"Notch", Plexa::Engine::kFxNotch12},
    {nullptr, Key32()},
    {L"LP24", Plexa::Engine::kFxLP24},
    {L"HP24", Plexa::Engine::kFxHP24},
    {nullptr, Key32()},
    {L"AM", Plexa::Engine::kFxAM},
    {L"FM", Plexa::Engine::kFxFM},
    {L"Frequency Shifter", Plexa::Engine::kFxFreqShifter},
    {nullptr, Key32()},
    {L"SampleRate", Plexa::Engine::kFxSampleRate},
    {L"BitDepth", Plexa::Engine::kFxBitDepth},
    {nullptr, Key32()},
    {L"Chorus", Plexa::Engine::kFxChorus},
    {nullptr, Key32()},
    {L"Stereo Width", Plexa::Engine::kFxStereoWidth},
};

/// The position of child among its siblings, the oldest 0.
unsigned int PositionAmongSiblings(const GLX::Core::Object& child) noexcept {
  // GetNext leads to the older sibling, so the count of steps is the creation index: the third
  // button made has two older ones and yields 2. ToggleProperty takes that as the option bit,
  // which holds because ShowProperties creates the buttons in bit order.
  unsigned int position = 0;
  for (const GLX::Core::Object* older = child.GetNext(); older; older = older->GetNext()) ++position;
  return position;
}

/// A slot's place in a reorder: where it started, the slot and its parameters' values.
struct Moving {
  unsigned int origin;
  Nodal::VoiceFX::Slot slot;
  DSP::Integral32 values[kSides];
};

}  // namespace

// Builds the widget tree only; styles arrive with ApplyStyle and content with OnUpdate. The
// section's power button gets no parent here, because the view places it in the tab bar.
// selectedSlot is kept as a pointer, so the byte must outlive this page.
VoiceFxView::VoiceFx::VoiceFx(ModuleSelection& selection, std::uint8_t& selectedSlot, const Plexa::HintFile& hints)
    : mSelection(&selection),
      mSelectedSlot(&selectedSlot),
      mPower(Private::Make<GLX::Button>()),
      mSlots(Private::Make<GLX::Object>()),
      mSlotList(Private::Make<GLX::List>()),
      mBody(Private::Make<GLX::Object>()),
      mProperties(Private::Make<GLX::Object>()),
      mControlBox(Private::Make<GLX::Object>()),
      mControlHolder(Private::Make<GLX::Object>()),
      mControls{Private::Make<Plexa::Control>(), Private::Make<Plexa::Control>()},
      mFooter(Private::Make<GLX::Object>()),
      mSlotPower(Private::Make<GLX::Button>()),
      mPopup(Private::Make<GLX::Popup>()) {
  SetFlow(GLX::kFlowY);
  Plexa::SetHint(*mPower, hints, "FxEnable");
  Plexa::SetHint(*mSlotList, hints, "FxSlots");
  Plexa::SetHint(*mSlotPower, hints, "FxPower");
  Plexa::SetHint(*mPopup, hints, "FxMenu");

  mSlots->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mSlots->SetParent(*this);
  mSlotList->SetFlow(GLX::kFlowX);
  mSlotList->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationCenter);
  mSlotList->SetParent(*mSlots);
  for (unsigned int i = 0; i < kSlots; ++i) {
    mSlotButtons[i] = Private::Make<GLX::Button>();
    GLX::SetText(*mSlotButtons[i], Vantor::WString(kSlotLabels[i]), Key32());
    mSlotButtons[i]->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    mSlotButtons[i]->SetParent(*mSlotList);
  }

  mBody->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mBody->SetParent(*this);
  mProperties->SetFlow(GLX::kFlowY);
  mProperties->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mProperties->SetParent(*mBody);
  mControlBox->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mControlBox->SetParent(*mBody);
  mControlHolder->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationCenter);
  mControlHolder->SetParent(*mControlBox);
  for (const Vantor::Reference<Plexa::Control>& control : mControls) {
    control->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    control->SetParent(*mControlHolder);
  }

  mFooter->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mFooter->SetParent(*this);
  mSlotPower->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mSlotPower->SetParent(*mFooter);
  mPopup->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mPopup->SetParent(*mFooter);
}

// The qualified name reaches the free function; unqualified, the member would find and call
// itself.
Group* VoiceFxView::VoiceFx::GetFocusGroup() const { return Sampler::GetFocusGroup(*mSelection); }

// The effects component is passed both as the counter and as its owner, so the watch keeps alive
// what it reads. Without a focus group the watch stays as it was.
void VoiceFxView::VoiceFx::Arm() {
  if (const Group* focus = GetFocusGroup()) mWatch.Arm(focus->GetVoiceFX(), focus->GetVoiceFX());
}

// The slot is replaced whole, so the options of the previous effect do not carry over to the new
// one. Unlike the toggles, this does not skip groups that have fewer slots.
void VoiceFxView::VoiceFx::SelectFx(Key32 key) {
  const Group* focus = GetFocusGroup();
  if (!focus) return;
  // Opened before the loop and closed on return, so the edits of all groups fall into one undo
  // step.
  const Nodal::Module::Transaction transaction(focus->GetVoiceFX().GetModule(), L"Set FX");
  const unsigned int slot = GetSlot();
  Private::ForEachGroup(*mSelection, [&](Group& group) { Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), slot, {key, true, 0}); });
}

void VoiceFxView::VoiceFx::ToggleSlotBypass() {
  const Group* focus = GetFocusGroup();
  const unsigned int slot = GetSlot();
  if (!focus || slot >= focus->GetVoiceFX().GetNumSlot()) return;
  // Read once before the loop, since the loop changes the focus group too. With the focus slot on
  // and another group's off, both end up off: groups are aligned, not flipped one by one.
  const bool enabled = focus->GetVoiceFX().GetSlot(slot).enabled;
  const Nodal::Module::Transaction transaction(focus->GetVoiceFX().GetModule(), L"Set FX");
  Private::ForEachGroup(*mSelection, [&](Group& group) {
    Effects& effects = group.GetVoiceFX();
    if (slot >= effects.GetNumSlot()) return;
    // Only the enabled flag is aligned; each group keeps its own type and options.
    Nodal::VoiceFX::Slot own = effects.GetSlot(slot);
    own.enabled = !enabled;
    effects.SetSlot(slot, own);
  });
}

void VoiceFxView::VoiceFx::ToggleProperty(unsigned int bit) {
  const Group* focus = GetFocusGroup();
  const unsigned int slot = GetSlot();
  if (!focus || slot >= focus->GetVoiceFX().GetNumSlot() || bit >= 16) return;
  // The focus group's whole slot is copied, so the other groups take over its type, enabled flag
  // and remaining options along with the flipped bit. The options are 16 bits wide, hence the
  // limit on bit. Options 5 with bit 1 flipped become 7.
  Nodal::VoiceFX::Slot changed = focus->GetVoiceFX().GetSlot(slot);
  changed.options = static_cast<std::uint16_t>(changed.options ^ (1u << bit));
  const Nodal::Module::Transaction transaction(focus->GetVoiceFX().GetModule(), L"Set FX");
  Private::ForEachGroup(*mSelection, [&](Group& group) {
    if (slot < group.GetVoiceFX().GetNumSlot()) group.GetVoiceFX().SetSlot(slot, changed);
  });
}

void VoiceFxView::VoiceFx::ToggleBypass() {
  const Group* focus = GetFocusGroup();
  if (!focus) return;
  const bool enabled = focus->GetVoiceFX().Enabled();
  // The title names the state being entered, not the one being left. It is a named local because
  // the transaction is given only a view of its text.
  const Vantor::WString title = Plexa::GetBoolTransactionString(L"FX", !enabled);
  const Nodal::Module::Transaction transaction(focus->GetVoiceFX().GetModule(), title.GetView());
  Private::ForEachGroup(*mSelection, [&](Group& group) { group.GetVoiceFX().Enable(!enabled); });
}

void VoiceFxView::VoiceFx::Reorder(unsigned int from, unsigned int to) {
  const Group* focus = GetFocusGroup();
  // A move onto itself is dropped before the transaction opens, so it makes no undo step.
  if (!focus || from == to || from >= kSlots || to >= kSlots) return;
  const Nodal::Module::Transaction transaction(focus->GetVoiceFX().GetModule(), L"Reorder FX");
  Private::ForEachGroup(*mSelection, [&](Group& group) { Reorder(group, from, to); });
}

// Moves one slot within one group, in three parts: the slots, their parameter values, then the
// matrix connections that name them. Parameters lie in pairs from the page start, so slot 2, side
// 1 is at start + 5. Without a page there are no such positions and nothing is moved.
void VoiceFxView::VoiceFx::Reorder(Group& group, unsigned int from, unsigned int to) {
  Effects& effects = group.GetVoiceFX();
  Nodal::Param::Component& parameters = group.GetParameters();
  const unsigned int start = effects.GetPageStart();
  if (start == Effects::kNoPage || from >= kSlots || to >= kSlots) return;
  // Held open over the moves, so the values written directly are undone with the slots.
  std::optional<Nodal::Param::Component::Transaction> held[kSlots * kSides];
  // The optionals let the array exist before each transaction is constructed in place. All eight
  // stay open until the function returns.
  for (unsigned int p = 0; p < kSlots * kSides; ++p)
    held[p].emplace(parameters, static_cast<std::uint16_t>(start + p), false);
  // Both ends of the move must exist. With two slots present, a move from 0 to 3 needs four, so
  // the slots are added before the snapshot is taken.
  const unsigned int needed = std::max(from, to) + 1;
  if (effects.GetNumSlot() < needed) effects.SetNumSlot(needed);

  const Nodal::Param::Allocation& values = parameters.GetAllocation();
  const unsigned int count = std::min(effects.GetNumSlot(), kSlots);
  // Slots and values are all copied before any is written; otherwise an early write would
  // overwrite what a later position still has to read. origin remembers the old position for the
  // matrix pass.
  std::array<Moving, kSlots> order{};
  for (unsigned int k = 0; k < count; ++k)
    order[k] = {k, effects.GetSlot(k), {values.GetValue(start + k * kSides), values.GetValue(start + k * kSides + 1)}};
  // The moved slot lands on to and those between shift by one. For A B C D, from 0 to 2 gives B C
  // A D, and from 2 to 0 gives C A B D.
  if (from < to)
    std::rotate(order.begin() + from, order.begin() + from + 1, order.begin() + to + 1);
  else
    std::rotate(order.begin() + to, order.begin() + from, order.begin() + from + 1);
  for (unsigned int l = 0; l < count; ++l) {
    effects.SetSlot(l, order[l].slot);
    for (unsigned int side = 0; side < kSides; ++side)
      values.SetValueMT(start + l * kSides + side, order[l].values[side]);
  }

  // Connections name a fixed destination per position, so they would stay behind and modulate
  // whichever effect moved in. After a move from 0 to 2, a connection to position 1 (slot 0, side
  // 1) finds origin 0 at index 2 and is pointed at kDstFX[5].
  Nodal::Matrix::Component& matrix = group.GetMatrix();
  for (unsigned int n = 0; n < matrix.GetNumConnection(); ++n) {
    Nodal::Matrix::Connection connection = matrix.GetConnection(n);
    const int position = FindFxDestination(connection.destination);
    // Negative means the connection's destination is not an effect slot parameter, so the reorder
    // does not concern it.
    if (position < 0) continue;
    const unsigned int slot = static_cast<unsigned int>(position) / kSides;
    const unsigned int side = static_cast<unsigned int>(position) % kSides;
    const auto moved = std::find_if(order.begin(), order.begin() + count, [&](const Moving& m) { return m.origin == slot; });
    const auto now = static_cast<unsigned int>(moved - order.begin());
    // Connections whose slot stayed in place, or lies beyond the slots handled here, are left
    // without opening an edit.
    if (now >= count || now == slot) continue;
    // The edit is held by name because SetConnection needs it open. The connection is written back
    // as a copy in which only the destination differs.
    const Vantor::Reference<Nodal::Matrix::Component::Edit> edit = matrix.Begin(n);
    connection.destination = kDstFX[now * kSides + side];
    matrix.SetConnection(*edit, connection);
  }
}

void VoiceFxView::VoiceFx::OnOpenMenu(GLX::Menu& menu) {
  if (!*mSelection) return;
  const Group* focus = GetFocusGroup();
  // The slot's own type is marked, as every other menu marks its current choice.
  const Key32 current = focus ? Nodal::VoiceFX::GetSlot(focus->GetVoiceFX(), GetSlot()).type : Key32();
  // Each item's handler holds a reference to the page, so the page cannot go away while the open
  // menu may still call SelectFx.
  const Vantor::Reference<VoiceFx> self(this);
  for (const MenuEntry& entry : kEffectMenu) {
    if (!entry.text) {
      menu.AddSeparator();
      continue;
    }
    const Key32 key = entry.key;
    GLX::Object& item = menu.AddItem(entry.text, GLX::Text::kClipNone);
    GLX::Select(item, key == current);
    GLX::SetEventHandlerVoid(item, GLX::MsgID::kMouseDown, [self, key] { self->SelectFx(key); });
  }
}

void VoiceFxView::VoiceFx::ApplyStyle(const Private::CStyle& style) {
  mPower->SetStyle(*style.power);
  mSlots->SetStyle(*style.slots);
  for (const Vantor::Reference<GLX::Button>& button : mSlotButtons) button->SetStyle(*style.slotItem);
  mProperties->SetStyle(*style.sideBar);
  // Kept as well as applied, because ShowProperties discards the option buttons and makes new ones
  // that need this style. ApplyStyle must therefore have run before a type with options is shown.
  mPropertyStyle = style.property.Get();
  // The cast relies on this container holding nothing but the buttons made in ShowProperties.
  for (GLX::Core::Object* child = mProperties->GetFirst(); child; child = child->GetNext())
    static_cast<GLX::Object&>(*child).SetStyle(*style.property);
  for (const Vantor::Reference<Plexa::Control>& control : mControls) control->SetStyle(*style.control);
  mFooter->SetStyle(*style.footer);
  mSlotPower->SetStyle(*style.enable);
  mPopup->SetStyle(*style.pulldown);
}

void VoiceFxView::VoiceFx::OnUpdate() {
  // Tested ahead of the watch, because an emptied selection need not move the counter of the group
  // last watched. Moved is not called on this path, so a pending change is not used up.
  if (!*mSelection) return ShowEmpty();
  if (!mWatch.Moved()) return;
  Group* group = GetFocusGroup();
  if (!group) return;
  const Effects& effects = group->GetVoiceFX();
  mPower->Select(effects.Enabled());
  ShowSlots(effects);
  ShowProperties(effects);
  ShowSelectedSlot(*group);
}

void VoiceFxView::VoiceFx::ShowEmpty() {
  for (unsigned int side = 0; side < kSides; ++side) {
    Plexa::Control& control = *mControls[side];
    // The type shown last may have hidden this knob; the empty page shows both.
    ShowSide(control, true);
    control.Disconnect();
    // The control's own rebuild empties its text: run it now, not after this pass has set "X" and "Y".
    GLX::Core::Object::Internal::Refresh(control);
    GLX::SetText(control, Vantor::WString(kEmptyTexts[side]), Key32());
  }
  GLX::Enable(*mSlotPower, false);
  GLX::Enable(*mPopup, false);
}

void VoiceFxView::VoiceFx::ShowSlots(const Effects& effects) {
  // The ascending order matters: each button is sent to the top in turn, so the first slot ends
  // lowest and the last one topmost.
  for (unsigned int i = 0; i < kSlots; ++i) {
    GLX::Button& button = *mSlotButtons[i];
    const Nodal::VoiceFX::Slot slot = Nodal::VoiceFX::GetSlot(effects, i);
    const bool empty = slot.type.IsEmpty();
    // An empty slot looks inactive and shows its fixed label; a filled one shows the short name of
    // its type.
    button.Activate(!empty);
    GLX::SetText(button, Vantor::WString(empty ? Vantor::WStringView(kSlotLabels[i])
                                                : effects.GetMap().GetTypeByID(slot.type).shortName),
                 Key32());
    button.Select(false);
    // A drag leaves its item on top: back in slot order.
    button.SendTop();
  }
  // Every button was deselected in the loop, so one remains selected. The index needs no check
  // here: Decode and OnSlotListMessage keep the byte below kSlots.
  mSlotButtons[GetSlot()]->Select(true);
}

void VoiceFxView::VoiceFx::ShowProperties(const Effects& effects) {
  // Rebuilt from nothing, since the number and names of the options depend on the slot's type.
  mProperties->Clear();
  const Nodal::VoiceFX::Slot slot = Nodal::VoiceFX::GetSlot(effects, GetSlot());
  const Nodal::VoiceFX::Type& type = effects.GetMap().GetTypeByID(slot.type);
  for (unsigned int j = 0; j < type.optionLabels.GetSize(); ++j) {
    const Vantor::Reference<GLX::Button> button = Private::Make<GLX::Button>();
    button->SetStyle(*mPropertyStyle);
    GLX::SetTextClip(*button, GLX::Text::kClipNone, Key32());
    GLX::SetText(*button, Vantor::WString(type.optionLabels[j]), Key32());
    button->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    // The shift binds tighter than the mask, so this tests bit j. With options 6, buttons 1 and 2
    // are selected and button 0 is not.
    button->Select((slot.options >> j & 1u) != 0);
    button->SetParent(*mProperties);
  }
}

void VoiceFxView::VoiceFx::ShowSelectedSlot(Group& group) {
  const Effects& effects = group.GetVoiceFX();
  const unsigned int selected = GetSlot();
  const Nodal::VoiceFX::Slot slot = Nodal::VoiceFX::GetSlot(effects, selected);
  // An empty slot has nothing to switch, so its power button is disabled rather than just shown as
  // off.
  GLX::Enable(*mSlotPower, slot.type != Vantor::kZeroKey);
  mSlotPower->Select(slot.enabled);
  GLX::SetText(*mPopup, Vantor::WString(effects.GetMap().GetTypeByID(slot.type).name), Key32());
  // The slot sounds only if the section and the slot are both on, so either one dims the popup and
  // the knobs.
  const bool on = effects.Enabled() && slot.enabled;
  // Enabled again after an empty selection, then shown inactive while off.
  GLX::Enable(*mPopup, true);
  mPopup->Activate(on);
  if (effects.GetPageStart() == Effects::kNoPage) return;
  // Two parameters per slot: slot 2 uses page start + 4 and + 5. Without a page the function has
  // already returned, with the footer up to date.
  const unsigned int first = effects.GetPageStart() + selected * kSides;
  Nodal::Param::Component& parameters = group.GetParameters();
  // The name is a static buffer rewritten in place, so the key has to be made after both
  // characters are set. Slot index 2 with side 1 gives "FX3-B".
  kDragDropID[kSlotDigit] = static_cast<char>('1' + selected);
  const Nodal::VoiceFX::Type& type = effects.GetMap().GetTypeByID(slot.type);
  for (unsigned int side = 0; side < kSides; ++side) {
    Plexa::Control& control = *mControls[side];
    // A type without this parameter (Stereo Width has one) shows no knob: one would be nameless and turn nothing.
    const bool used = !IsNullDescription(*type.parameters[side]);
    ShowSide(control, used);
    control.Connect(parameters, first + side, *mSelection);
    control.Enable(on && used);
    const bool modulated = (parameters.GetAllocation().GetDescription(first + side).GetFlags() & kModulatedFlag) != 0;
    kDragDropID[kSideLetter] = static_cast<char>('A' + side);
    // An empty key keeps a parameter that cannot be modulated out of modulation drops.
    control.SetDragDropID(modulated ? Key32(kDragDropID) : Key32());
  }
}

bool VoiceFxView::VoiceFx::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  // A click without bit 2 is consumed here even if it hits neither the slot's power button nor an
  // option button. This runs before the selection test because both toggles check for a focus
  // group themselves.
  if (const unsigned char click = GLX::IsClick(msg); click && !(click & 2u)) {
    if (&source == mSlotPower.Get())
      ToggleSlotBypass();
    else if (&source.GetParent() == mProperties.Get())
      ToggleProperty(PositionAmongSiblings(source));
    return true;
  }
  if (!*mSelection) return false;
  if (&source == mPopup.Get() && msg.GetID() == GLX::MsgID::kMenuOpen) {
    if (GLX::Menu* menu = GLX::GetPopupMenu(msg)) OnOpenMenu(*menu);
    return true;
  }
  if (&source != mSlotList.Get()) return false;
  // Every message of the slot list is consumed and followed by an update, including those the
  // handler ignores.
  OnSlotListMessage(msg);
  Update();
  return true;
}

void VoiceFxView::VoiceFx::OnSlotListMessage(GLX::Msg& msg) {
  if (msg.GetID() == GLX::MsgID::kListSelect) {
    // kSlots as the default turns a message without an index into an out-of-range one, which the
    // next check drops. That check also drops the message for a slot being deselected.
    const unsigned int index = Setter<unsigned int>::Get(msg, GLX::Property::kIndex, kSlots);
    if (!Setter<bool>::Get(msg, GLX::Property::kState, false) || index >= kSlots) return;
    *mSelectedSlot = static_cast<std::uint8_t>(index);
    // Choosing a slot edits no effect, so the counter does not move and the refresh has to be
    // armed by hand.
    Arm();
    return;
  }
  // The earlier stages of a drag change nothing in the groups, so a whole drag makes a single
  // reorder.
  if (msg.GetID() != GLX::MsgID::kListReorder ||
      Setter<GLX::Transaction>::Get(msg, GLX::Property::kStage, GLX::kNoTransaction) != GLX::kTransactionEnd)
    return;
  const unsigned int from = Setter<unsigned int>::Get(msg, GLX::Property::kFrom, kSlots);
  const unsigned int to = Setter<unsigned int>::Get(msg, GLX::Property::kTo, kSlots);
  if (from >= kSlots || to >= kSlots || from == to) return;
  // The groups are changed first; then the selected byte is set to the target position, so the
  // dragged slot stays the selected one.
  Reorder(from, to);
  *mSelectedSlot = static_cast<std::uint8_t>(to);
}

}  // namespace Sampler
