#pragma once

#include "audio/network/Integral32.h"
#include "audio/network/MatrixComponent.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamValues.h"
#include "audio/network/PropertySet.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/Trigger.h"
#include "audio/sampler/VoiceBlock.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/List.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

#include <cstdint>

// The group block (Copy writes it, Paste reads it; so do the undo records
// of a group's removal and restoration):
//
//   order  field
//   -----  ------------------------------------------------------------------
//   1      output bus, 1 byte
//   2      the settings property set's component block
//   3      the parameter component's block
//   4      the voice-effect component's block
//   5      the matrix component's block
//
// The keyed settings, each a byte array in the settings property set:
//
//   key         setting          bytes                                  when absent
//   ----------  ---------------  -------------------------------------  --------------------------
//   0x0B87D6F3  auxiliary sends  master on, send 1 on, send 1 bus,      on; send 1 off to bus 6;
//                                send 2 on, send 2 bus                  send 2 off to bus 7
//   0x1E5FFF10  envelopes        one 32-bit word: bit 0 amplitude       every bit when the class's
//                                envelope, bit 1 its sustain, bit 2 + j envelopesOnByDefault, else 2
//                                modulation envelope j's sustain
//   0x538F433E  LFO sync modes   byte m: LFO m's mode (0 free)          all 0
//   kGroupLabel label            2 bytes per character, its low 16      the group name, a space and
//                                bits, little-endian                    index + 1 in two digits

namespace Nodal::Core {
class Access;
}

namespace Sampler {

class ComponentImpl;
class Engine;
class SampleRef;

/// The settings key of a group's label.
inline constexpr Vantor::Key32 kGroupLabel{0x0D952585u};

namespace Detail {
/// The host channel pairs of output buses 0 to 7.
inline constexpr const wchar_t* kOutputLabels[8] = {L"1+2",  L"3+4",   L"5+6",   L"7+8",
                                                          L"9+10", L"11+12", L"13+14", L"15+16"};
}  // namespace Detail

/// One set of sound settings that a map plays (a slice of the product): its
/// settings, parameters in pages, voice-effect slots and modulation matrix,
/// each a component of the engine module keyed by the group's index (index
/// x 0x10000 + 0 to 3). Every edit is an undoable record of one of them or
/// of the sampler component. In its component's group list from its
/// creation until Discard. Implemented by GroupImpl. Main thread.
class Group : public Vantor::Item<Group, Vantor::ListPolicy<true, true>> {
  VANTOR_OBJECT_CLASS(Group, Vantor::Object, "Sampler::Group")

  /// A page of the group's parameter values.
  using Page = Nodal::Param::Values;
  using VoiceRef = VoiceManager::VoiceRef;
  using BlockList = VoiceManager::BlockList;

  /// The context keys of the group edits' records, each followed by the group index.
  static constexpr std::uint32_t kAddGroup = 0x78B3281Bu;
  static constexpr std::uint32_t kSetGroupOutput = 0x74BCC1CFu;
  static constexpr std::uint32_t kSetGroupIndex = 0x8EBBD2D6u;
  static constexpr std::uint32_t kRemoveGroup = 0xB104C2E0u;
  static constexpr std::uint32_t kRestoreGroup = 0xE6253036u;
  /// The keys of the settings.
  static constexpr Vantor::Key32 kAuxSends{0x0B87D6F3u};
  static constexpr Vantor::Key32 kEnvelopeSwitches{0x1E5FFF10u};
  static constexpr Vantor::Key32 kLfoSyncModes{0x538F433Eu};
  /// A group's components are keyed index x kComponentKeyStride + 0 (settings),
  /// 1 (parameters), 2 (voice effects), 3 (matrix).
  static constexpr std::uint32_t kComponentKeyStride = 0x10000u;
  /// The highest output bus.
  static constexpr std::uint8_t kLastBus = 7;

  /// A new group of engine's component with its next index, at the end of
  /// its group list, recorded with the context kAddGroup.
  static Group& Create(Engine& engine);
  /// The same without a record, for an engine under construction: nothing
  /// holds it yet, so no transaction may take and drop a reference to it.
  static Group& Make(Engine& engine);

  /// Whether the group left its component's group list (Discard).
  virtual bool IsPendingDeletion() const = 0;
  /// As one step "Remove <group name>": the group leaves the network and
  /// the group list (the component keeps it until its voices are done);
  /// with choke its voices are choked at the next block. A discarded group
  /// is left alone.
  virtual void Discard(bool choke) = 0;
  /// As one step "Set Group Index": moves the group to position (at the end
  /// when it is past the list); the module's components follow the group order.
  virtual void SetIndex(std::uint32_t position) = 0;
  /// As one step "Set Group Output": the output bus, at most kLastBus.
  virtual void SetOutput(std::uint8_t bus) = 0;
  virtual std::uint8_t GetOutput() const = 0;

  /// Each setter is one undoable edit of the settings; each getter answers
  /// the default when nothing is stored.
  virtual void EnableAuxes(bool on) = 0;
  virtual bool AuxesEnabled() const = 0;
  /// send is 0 or 1.
  virtual void SetAux(std::uint8_t send, bool on, std::uint8_t bus) = 0;
  /// The send's on byte in the low 8 bits, its bus in the high 8.
  virtual std::uint16_t GetAux(std::uint8_t send) const = 0;
  virtual void EnableAmpEnv(bool on) = 0;
  virtual bool AmpEnvEnabled() const = 0;
  virtual void EnableSustain(bool on) = 0;
  virtual bool SustainEnabled() const = 0;
  virtual void EnableModEnvSustain(std::uint32_t envelope, bool on) = 0;
  virtual bool ModEnvSustainEnabled(std::uint32_t envelope) const = 0;
  /// lfo is below 4.
  virtual void SetLfoSyncMode(std::uint32_t lfo, std::uint32_t mode) = 0;
  virtual std::uint32_t GetLfoSyncMode(std::uint32_t lfo) const = 0;

  /// As one step "Reset <group name>": settings, parameters, voice effects
  /// and matrix to their defaults; the output bus stays.
  virtual void Reset() = 0;
  /// The group block.
  virtual Vantor::Array<unsigned char> Copy() const = 0;
  /// As one step: reads a group block into the group, which keeps its index.
  virtual void Paste(Vantor::ArrayViewOfType<const unsigned char> block) = 0;

  /// The parameter values of each page: Main (the first six and the
  /// product's own), Engine, Fx, AmpEnv, XyPad (three zeros without the XY
  /// pad), each modulation envelope (below modEnvCount) and each LFO (below
  /// lfoCount).
  virtual Page GetMainPage() const = 0;
  virtual Page GetEnginePage() const = 0;
  virtual Page GetFxPage() const = 0;
  virtual Page GetAmpEnvPage() const = 0;
  virtual Page GetXyPadPage() const = 0;
  virtual Page GetModEnvPage(std::uint32_t envelope) const = 0;
  virtual Page GetLfoPage(std::uint32_t lfo) const = 0;

  /// The voice operations, for the maps' event handlers on the audio thread
  /// (access proves the context). No allocation, no lock.
  ///
  /// A new voice playing sample with trigger's start values, noted under
  /// noteId: in a block of the group holding voices of the same render-flag
  /// word, else a free block, else the block of the oldest voice slot,
  /// taken whole. Older voices beyond the polyphony are choked.
  virtual VoiceRef& CreateVoice(Nodal::Core::Access& access, std::uint16_t noteId, const SampleRef& sample,
                                const Trigger& trigger) noexcept = 0;
  /// Every lane of the group's blocks, or those noted under noteId, starts its release.
  virtual void ReleaseVoices(Nodal::Core::Access& access) noexcept = 0;
  virtual void ReleaseVoices(Nodal::Core::Access& access, std::uint16_t noteId) noexcept = 0;
  /// Every lane of the group's blocks fades out at the choke rate.
  virtual void ChokeVoices(Nodal::Core::Access& access) noexcept = 0;
  /// The glide of the voices' pitch, in milliseconds.
  virtual void SetGlideTime(Nodal::Core::Access& access, float milliseconds) noexcept = 0;
  /// The blocks holding the group's voices, in the order they joined.
  virtual const BlockList& GetVoiceBlocks(Nodal::Core::Access& access) const noexcept = 0;

  std::uint16_t GetIndex() const noexcept { return mIndex; }
  ComponentImpl& GetComponent() const noexcept { return *mComponent; }
  Nodal::PropertySet& GetSettings() const noexcept { return *mSettings; }
  Nodal::Param::Component& GetParameters() const noexcept { return *mParameters; }
  Nodal::VoiceFX::Component& GetVoiceFX() const noexcept { return *mVoiceFX; }
  Nodal::Matrix::Component& GetMatrix() const noexcept { return *mMatrix; }
  /// What the engine's OnCreateGroupData gave the group.
  Vantor::Object& GetProductData() const noexcept { return *mProductData; }
  /// The label stored in the settings; false when none is.
  bool GetStoredLabel(Vantor::WString& label) const;

 protected:
  /// Its four components, attached to the component's module.
  Group(ComponentImpl& component, std::uint16_t index);
  ~Group() override;

  void SetProductData(Vantor::Object& data) { mProductData = &data; }

 private:
  std::uint16_t mIndex;
  ComponentImpl* mComponent;
  Vantor::Reference<Nodal::PropertySet> mSettings;
  Vantor::Reference<Nodal::Param::Component> mParameters;
  Vantor::Reference<Nodal::VoiceFX::Component> mVoiceFX;
  Vantor::Reference<Nodal::Matrix::Component> mMatrix;
  Vantor::Reference<Vantor::Object> mProductData;
};

/// The stored label, or the group name, a space and index + 1 in at least
/// two digits ("Slice 01").
Vantor::WString GetLabel(const Group& group);
/// As one edit "Set Label" of the settings: stores label; an empty one
/// removes the stored label.
void SetLabel(Group& group, Vantor::WStringView label);
/// As one edit "Clear Label": removes the stored label.
void ClearLabel(Group& group);
/// The host channels of output bus (bus AND 7): "1+2" to "15+16".
Vantor::WStringView GetOutputLabel(std::uint32_t bus) noexcept;

}  // namespace Sampler
