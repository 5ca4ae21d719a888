#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "instrument/engine/AssignmentManager.h"

#include <cstdint>

namespace Plexa {

/// The instrument's MIDI-controller assignments as a file of their own, so
/// that one set of bindings per hardware controller opens in any instance
/// of the same product. Host-automation assignments are never written, read
/// or cleared here. The file ("midicc"), little-endian:
///
///   offset  size  field
///   ------  ----  -------------------------------------------------------
///   0       4     magic 0xD6AAE202 (bytes 02 E2 AA D6)
///   4       4     0
///   8       4     the id of the product's engine class record
///   12      rest  the manager's type-0 set (AssignmentSet.h)
///
/// The template last opened or saved lives on the engine module's dynamic
/// data, which outlives the editor but is not saved with the instance:
///
///   key            object                   content
///   -------------  -----------------------  ------------------------------
///   kPathKey       Array<unsigned char>     the path's UTF-16 units
///   kEditCountKey  Array<unsigned char>     4 bytes: the MIDI edit count
///                                           right after the open or save
///
/// Main thread.
class ControllerTemplates {
 public:
  using Bytes = Vantor::Array<unsigned char>;

  static constexpr std::uint32_t kMagic = 0xD6AAE202u;
  static constexpr unsigned int kHeaderSize = 12;
  static constexpr Vantor::WStringView kExtension{L"midicc", 6};
  /// The name shown while no template is remembered.
  static constexpr Vantor::WStringView kNoTemplate{L"New Template", 12};
  static constexpr Vantor::Key32 kPathKey{"ControllerTemplatePath"};
  static constexpr Vantor::Key32 kEditCountKey{"ControllerTemplateEditCount"};

  explicit ControllerTemplates(Engine::AssignmentManager& manager) : mManager(&manager) {}

  /// kNoTemplate, else the file name without folder and extension, with
  /// " *" while the MIDI assignments differ from the file's.
  Vantor::WString GetName() const;
  /// The remembered path; empty when none.
  Vantor::WString GetPath() const;
  /// Remembers path with the current MIDI edit count.
  void Remember(Vantor::WStringView path);
  void Forget();

  /// Unassigns every MIDI assignment, the last first, and forgets the template.
  void Clear();
  /// The file: the header and the published MIDI set.
  Bytes Write() const;
  /// Replaces the MIDI assignments with the file's. Refused, changing
  /// nothing, unless the file is a template of this product whose block is
  /// a MIDI set of the current version: the manager empties its set before
  /// it looks at the block, so a wrong file would wipe the user's bindings.
  bool Read(Vantor::ArrayViewOfType<const unsigned char> file);

 private:
  std::uint32_t GetProductID() const noexcept;
  /// The stored edit count; false when none is stored.
  bool GetEditCount(std::uint32_t& count) const;

  Vantor::Reference<Engine::AssignmentManager> mManager;
};

}  // namespace Plexa
