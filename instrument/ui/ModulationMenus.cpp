/*
 * Fills the source and destination menus of the modulation matrix from the focus group. Source
 * menus share one template that walks the matrix map and differ only in the action run with the
 * chosen key. Destination menus are built section by section, with the engine configuration
 * deciding how many envelopes and LFOs are offered. Items for the selection hold a reference to it
 * and call the edit functions when pressed, so they act on what is selected at that moment, not
 * when the menu was filled.
 */
#include "instrument/ui/ModulationMenus.h"

#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Global.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/SetEventHandler.h"

#include <algorithm>

namespace Sampler {

namespace {

using Vantor::GLX::Menu;

/// The flags of an effect parameter the matrix may modulate: enabled (bit 0)
/// and modulated per voice (bit 1), nothing else.
constexpr std::uint8_t kModulatedFlags = 3;

/// The sample's own destinations, named here rather than by the map.
struct FixedDestination {
  const wchar_t* name;
  Vantor::Key32 key;
};
constexpr FixedDestination kFixedDestinations[] = {
    {L"Start", kDstStart}, {L"Loop", kDstLoop}, {L"Pitch", kDstPitch}, {L"Amp", kDstAmp}, {L"Pan", kDstPan}};

void AddCommand(Menu& menu, Vantor::WStringView text, const Vantor::FnOfType<void()>& run) {
  Vantor::GLX::SetEventHandlerVoid(menu.AddItem(text, Vantor::GLX::Text::kClipNone), Vantor::GLX::MsgID::kMouseDown,
                                   run);
}

// The configuration belongs to the engine class, reached from the group through its component; its
// counts bound the envelope and LFO arrays indexed below.
const Config& GetConfig(const Group& group) { return group.GetComponent().GetEngineClass().GetConfig(); }

/// One item per source of the focus's map, each running action with its
/// key, and the separators that group them.
template <class Action>
void PopulateSources(Menu& menu, ModuleSelection& selection, Action action) {
  // Cleared before the focus is looked up, so refilling a menu after the focus has gone leaves no
  // old items behind.
  menu.Clear();
  const Nodal::Matrix::Component* matrix = GetFocusMatrix(selection);
  if (!matrix) return;
  const Vantor::Array<Vantor::Key32> separators = Detail::GetSeparators(selection);
  const Nodal::Matrix::Map& map = matrix->GetMap();
  for (unsigned int i = 0; i < map.GetNumSource(); ++i) {
    const Nodal::Matrix::Source& source = map.GetSource(i);
    const Vantor::Key32 key = source.key;
    // The action and the key are captured by value, so the item keeps no reference to the map
    // entry.
    AddCommand(menu, source.name.GetView(), [action, key] { action(key); });
    // The separator follows the item whose key is listed; a listed key that the map lacks simply
    // adds none.
    if (std::find(separators.begin(), separators.end(), key) != separators.end()) menu.AddSeparator();
  }
}

void AddDestination(Menu& menu, Vantor::WStringView text, Vantor::Key32 key, const DestinationChoice& choice) {
  AddCommand(menu, text, [choice, key] { choice(key); });
}

/// The effect parameters of group's slots that the matrix modulates; true when there was one.
bool AddFxDestinations(Menu& menu, const Group& group, const DestinationChoice& choice) {
  const Nodal::VoiceFX::Component& effects = group.GetVoiceFX();
  const Nodal::Param::Allocation& parameters = group.GetParameters().GetAllocation();
  const unsigned int start = effects.GetPageStart();
  const unsigned int pageSize = group.GetFxPage().GetSize();
  bool added = false;
  for (unsigned int s = 0; s < effects.GetNumSlot(); ++s) {
    const Nodal::VoiceFX::Type& type = effects.GetMap().GetTypeByID(effects.GetSlot(s).type);
    for (unsigned int k = 0; k < type.parameters.GetSize(); ++k) {
      // Each slot takes two positions on the effect page: slot 2, parameter 1 is 2 * 2 + 1 = 5,
      // which picks kDstFX[5] and the description at start + 5.
      const unsigned int p = s * 2 + k;
      // Both limits guard the lookups below, and reaching either one ends the whole scan, not just
      // this slot.
      if (p >= std::size(kDstFX) || p >= pageSize) return added;
      // An exact comparison, not a mask test: flags of 1 are passed over, and so are flags of 7,
      // although that value has both bits set.
      if (parameters.GetDescription(start + p).GetFlags() != kModulatedFlags) continue;
      AddDestination(menu, GetDestinationName(group, kDstFX[p]).GetView(), kDstFX[p], choice);
      added = true;
    }
  }
  return added;
}

void AddMapDestination(Menu& menu, const Nodal::Matrix::Map& map, Vantor::Key32 key, const DestinationChoice& choice) {
  AddDestination(menu, map.GetDestByID(key).name.GetView(), key, choice);
}

}  // namespace

void PopulateAddMenu(Menu& menu, ModuleSelection& selection) {
  // Each item's handler copies this reference, which keeps the selection alive for as long as the
  // menu can still be pressed.
  const Vantor::Reference<ModuleSelection> held(selection);
  PopulateSources(menu, selection, [held](Vantor::Key32 source) { AddModulator(*held, source, Vantor::Key32()); });
}

void PopulateSourceMenu(Menu& menu, ModuleSelection& selection, unsigned int n) {
  const Vantor::Reference<ModuleSelection> held(selection);
  PopulateSources(menu, selection, [held, n](Vantor::Key32 source) { SetSource(*held, n, source); });
}

void PopulateDestMenu(Menu& menu, ModuleSelection& selection, unsigned int n) {
  menu.Clear();
  // Only the presence of a matrix matters here; the overload called below gets the map from the
  // group itself.
  if (!GetFocusMatrix(selection)) return;
  Group* focus = GetFocusGroup(selection);
  if (!focus) return;
  const Vantor::Reference<ModuleSelection> held(selection);
  PopulateDestMenu(menu, *focus, [held, n](Vantor::Key32 destination) { SetDestination(*held, n, destination); });
}

// Appends without clearing, so a caller that reuses a menu has to empty it first, as the overload
// above does.
void PopulateDestMenu(Menu& menu, const Group& group, const DestinationChoice& choice) {
  for (const FixedDestination& fixed : kFixedDestinations) AddDestination(menu, fixed.name, fixed.key, choice);
  menu.AddSeparator();
  // The separator depends on the result, so a group without modulated effect parameters does not
  // get two separators in a row.
  if (AddFxDestinations(menu, group, choice)) menu.AddSeparator();
  const Nodal::Matrix::Map& map = group.GetMatrix().GetMap();
  const Config& config = GetConfig(group);
  AddMapDestination(menu, map, kDstAmpEnvAtk, choice);
  AddMapDestination(menu, map, kDstAmpEnvDcy, choice);
  // The count comes from the configuration, so envelopes the engine class does not have are never
  // offered; with two, e runs over 0 and 1.
  for (unsigned int e = 0; e < Global::ModEnvCount(config); ++e) {
    AddMapDestination(menu, map, kDstModEnvAtk[e], choice);
    AddMapDestination(menu, map, kDstModEnvDcy[e], choice);
  }
  menu.AddSeparator();
  for (unsigned int l = 0; l < Global::LfoCount(config); ++l) AddMapDestination(menu, map, kDstLfoAmp[l], choice);
}

namespace Detail {

Vantor::Array<Vantor::Key32> GetSeparators(ModuleSelection& selection) {
  Vantor::Array<Vantor::Key32> separators;
  const Group* focus = GetFocusGroup(selection);
  if (!focus) return separators;
  const Config& config = GetConfig(*focus);
  separators.Append(kSrcAT);
  const unsigned int randoms = Global::RandomSourceCount(config);
  // No random source adds no separator, one puts it after kSrcRandom1, and two or more put it
  // after kSrcRandom2.
  if (randoms != 0) separators.Append(randoms == 1 ? kSrcRandom1 : kSrcRandom2);
  separators.Append(kSrcXYZ[2]);
  // The test for zero also protects the index: three envelopes give kSrcModEnv[2], while with none
  // envelopes - 1 would wrap around.
  if (const unsigned int envelopes = Global::ModEnvCount(config)) separators.Append(kSrcModEnv[envelopes - 1]);
  const unsigned int lfos = Global::LfoCount(config);
  if (Global::TableCount(config) != 0 && lfos != 0) separators.Append(kSrcLfo[lfos - 1]);
  return separators;
}

}  // namespace Detail

}  // namespace Sampler
