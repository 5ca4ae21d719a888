#pragma once

#include "audio/network/DocumentModule.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/gui/widgets/TabGroup.h"
#include "instrument/ui/AbstractSelection.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/Selection.h"
#include "instrument/ui/VoiceFxViewPrivate.h"

#include <cstdint>

// The view state, one 32-bit little-endian value:
//
//   byte  meaning
//   ----  ----------------------------------------
//   0     the shown tab: 0 "FX", 1 "Aux"
//   1     the selected effect slot, 0 to 3
//   2, 3  0

namespace Sampler {

class Selection;

/// The per-voice effects and the two auxiliary sends of the selected
/// groups, as the tabs "FX" (VoiceFx) and "Aux" (Sends). The focus group
/// supplies what is shown; every edit reaches all selected groups as one
/// undo step of the engine module. The shown page's power button sits in
/// the tab bar. The tab and the selected slot are the view's state, which
/// the editor saves with Encode and restores with Decode. Main thread.
class VoiceFxView : public Vantor::GLX::TabGroup {
  VANTOR_OBJECT_CLASS(VoiceFxView, Vantor::GLX::TabGroup, "Sampler::VoiceFxView")
 public:
  class VoiceFx;
  class Sends;
  using Private = VoiceFxViewPrivate;
  using ModuleSelection = Plexa::Selection<Nodal::Module, Vantor::Object>;

  enum Tab : std::uint8_t { kEffectsTab = 0, kSendsTab = 1 };
  /// The bytes of the view state.
  enum StateByte : unsigned int { kTabByte = 0, kSlotByte = 1 };
  static constexpr unsigned int kStateSize = 4;

  VoiceFxView(Selection& selection, const Plexa::HintFile& hints);
  ~VoiceFxView() override;

  /// The "FX" tab and slot 0.
  void Reset();
  void Encode(Vantor::Data::Encoder& encoder) const;
  /// Takes a state of four bytes, a tab past "Aux" or a slot past the
  /// fourth read as 0; fewer bytes fail the decoder and keep the state.
  void Decode(Vantor::Data::Decoder& decoder);
  std::uint32_t GetState() const noexcept;

  VoiceFx& GetEffects() const noexcept { return *mEffects; }
  Sends& GetSends() const noexcept { return *mSends; }

  /// Shows the stored tab; a new selection re-arms both pages.
  void OnUpdate() override;
  /// The power buttons' presses, and the shown page's power button in the tab bar.
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;

 private:
  void PlacePowerButton(unsigned int tab);

  Vantor::Reference<ModuleSelection> mSelection;
  Vantor::SignalListener<Plexa::AbstractSelection::ChangeFlags> mSelectionListener;
  Vantor::SignalListener<unsigned int> mEngineListener;
  Private::Watch mSelectionWatch;
  Vantor::Reference<const Plexa::HintFile> mHints;
  std::uint8_t mState[kStateSize] = {};
  Vantor::Reference<VoiceFx> mEffects;
  Vantor::Reference<Sends> mSends;
};

}  // namespace Sampler
