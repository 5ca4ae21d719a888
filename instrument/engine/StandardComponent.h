#pragma once

#include "audio/network/Access.h"
#include "audio/network/Component.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "instrument/engine/iComponent.h"

#include <cstdint>

// The standard component's block, version 2 (little-endian):
//
//   offset  size  field
//   ------  ----  -------------------------------------------------------------
//   0       1     reserved, 0
//   1       1     r: reserved bytes that follow, 0 (skipped when read)
//   2+r     4     the module's product id
//   6+r     2     n: characters of the label
//   8+r     2n    the label, each character's low 16 bits
//   8+r+2n  2     c: dynamic components
//   10+r+2n 8c    their composite keys (component key << 32 | instance key), ascending
//
// Version 1 has 4-byte component keys (the instance key is the empty one);
// version 0 ends after the product id with the label in the legacy form (a
// 32-bit count, the units, a zero unit) and no component list.
//
// An edit's record images by the 4-byte key of its context:
//
//   key                         image
//   --------------------------  ------------------------------------------------
//   kSetLabelEdit               the label: 16-bit count, the characters' low 16 bits
//   kEnableComponentEdit        32-bit count of the dynamic components, then
//                               each one's key, 32-bit length and state block
//   any other                   nothing

namespace Plexa::Engine {

/// What belongs to an engine module as a whole: its label (display name),
/// the product id of its preset and the list of its dynamic components. The
/// first component of every engine module, embedded in it, persistent, so
/// its block comes first in the module chunk; renames are undoable on it.
class StandardComponent : public DynamicComponentOf<Nodal::Component> {
  VANTOR_OBJECT_CLASS(StandardComponent, Nodal::Component, "StandardComponent")

  static constexpr Vantor::Key32 kStandardComponentKey{0x75646F4Du};
  static constexpr std::uint32_t kSetLabelEdit = 0x87F1D571u;
  /// The key of "EnableComponent": edits of the dynamic-component set.
  static constexpr std::uint32_t kEnableComponentEdit = 0x7D73D05Fu;
  /// The dynamic components an "EnableComponent" image lists: composite key and state block.
  using Image = Vantor::Array<Vantor::Tuple<std::uint64_t, Vantor::ArrayViewOfType<const unsigned char>>>;
  static constexpr std::uint16_t kVersion = 2;

  /// For the module of access (an engine module), empty label.
  explicit StandardComponent(Nodal::Core::Access& access);

  const Vantor::WString& GetLabel() const noexcept { return mLabel; }
  /// Renames the module as one undoable step "Rename '<old>' to '<new>'",
  /// the old name being what the module shows (its label, else its file's
  /// name, else its class's). The same label changes nothing.
  void SetLabel(Vantor::WStringView label);
  /// Empties the label without an undo step: an opened preset shows its file's name.
  void ClearLabel();

  /// The label empties, the product id returns to the root class's and the
  /// dynamic components go, last first; nothing is recorded.
  void OnReset() override;
  /// Every version: the product id. Versions 1 and 2: the label (kept as it
  /// is while a copy is decoded for rendering, context above 2) and the
  /// dynamic components: those listed before stay as they are, the others
  /// are made, those not listed go. Version 0: the label only.
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) override;
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override;
  void OnBeginTransaction(Vantor::Data::Decoder& context, Vantor::Data::Encoder& before) override;
  void OnEndTransaction(Vantor::Data::Decoder& context, Vantor::Data::Encoder& after) override;
  void OnUndo(Vantor::Data::Decoder& decoder, bool redo) override;

  /// Empty: the standard component names no class in undo texts.
  Vantor::WString GetClassName() const override { return {}; }

 private:
  /// The image of the edit the context names.
  void WriteImage(Vantor::Data::Decoder& context, Vantor::Data::Encoder& image) const;
  /// Makes the module's dynamic components those of image: the others go,
  /// the missing ones come back with their recorded state.
  void Restore(const Image& image);
  /// Makes the module's dynamic components those a state of version lists
  /// (none before version 1): listed ones it has stay as they are, the
  /// others are made, the unlisted go.
  void ReadComponents(std::uint16_t version, Vantor::Data::Decoder& decoder);

  Vantor::WString mLabel;
};

}  // namespace Plexa::Engine
