#pragma once

#include "audio/network/ParamComponent.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "instrument/engine/ParamRef.h"

#include <cstdint>

// The encodings of a parameter address (little-endian). The version is not
// stored: whoever stores addresses knows it.
//
//   version 2, written by Encode:
//   offset  size  field
//   ------  ----  ---------------------------------------------------------
//   0       4     component key
//   4       4     parameter key
//   8       1     n: the low 8 bits of the path's length
//   9       4n    module uids, the target module's first
//
//   version 1, read only (a path of one module):
//   0       4     module uid
//   4       4     component key
//   8       4     (skipped)
//   12      4     parameter key
//
//   version 0, read only: 32 bytes, skipped; the address names nothing.
//
// Any other version reads nothing and names nothing; so does data that
// ends before its version's fields do.

namespace Plexa::Engine {

class Module;

/// The persistent name of one parameter below a root engine module: the
/// uids of the modules from the parameter's module up to the root (the
/// target first, the root itself left out), the key of the parameter
/// component in that module and the key of the parameter in the
/// component's allocation. It survives saving, reloading and rebuilding the
/// network; MIDI learn, host automation and the controls store and compare
/// parameters by it, and follow it to the live parameter with Locate.
///
/// Immutable, shared by reference. An empty reference is the null address,
/// whose keys are the empty key and whose path is empty: it never names a
/// parameter. Main thread.
class ParamAddress : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ParamAddress, Vantor::Object, "Plexa::Engine::ParamAddress")
 public:
  using ModuleID = Vantor::ArrayViewOfType<const std::uint32_t>;

  /// The address of slot index of component's allocation below root (index
  /// is not checked). Whose module is not below root (or root itself), or
  /// whose way up passes a module that is no engine module, gets an address
  /// with the null address's content.
  static Vantor::Reference<ParamAddress> Create(const Module& root, const Nodal::Param::Component& component,
                                                unsigned int index);
  /// A new address read from decoder in the encoding version (above).
  static Vantor::Reference<ParamAddress> Decode(Vantor::Data::Decoder& decoder, unsigned int version);

  /// The module uids, the target module's first.
  virtual ModuleID GetModuleID() const = 0;
  /// Component key in the low half, parameter key in the high half.
  virtual std::uint64_t GetParamID() const = 0;
  /// The first parameter component of the component key in the module the
  /// path reaches; null when there is none or the path leads nowhere.
  virtual Nodal::Param::Component* LocateParameterSet(Module& root) const = 0;
  /// The live parameter: the first component of the key that holds the
  /// parameter key. The null component's slot 0 when none does; the null
  /// reference when the path leads nowhere.
  virtual ParamRef Locate(Module& root) const = 0;
  /// Whether the first component of the key in the module the path reaches
  /// holds the parameter key. (Locate looks further: with two components of
  /// one key it may find what Validate denies.)
  virtual bool Validate(const Module& root) const = 0;
  /// Appends the version-2 encoding.
  virtual void Encode(Vantor::Data::Encoder& encoder) const = 0;
  /// Same path and both keys.
  virtual bool operator==(const ParamAddress& other) const = 0;

 protected:
  constexpr ParamAddress() noexcept = default;
};

/// An address over a path it does not own: the null address is one.
class ParamAddressBase : public ParamAddress {
  VANTOR_OBJECT_CLASS(ParamAddressBase, ParamAddress, "Plexa::Engine::ParamAddressBase")
 public:
  /// Both keys empty, no path: the null address's content.
  constexpr ParamAddressBase() noexcept = default;

  ModuleID GetModuleID() const override { return mPath; }
  std::uint64_t GetParamID() const override { return mParamID; }
  Nodal::Param::Component* LocateParameterSet(Module& root) const override;
  ParamRef Locate(Module& root) const override;
  bool Validate(const Module& root) const override;
  void Encode(Vantor::Data::Encoder& encoder) const override;
  bool operator==(const ParamAddress& other) const override;

 protected:
  static constexpr std::uint64_t kEmptyParamID =
      std::uint64_t{Vantor::Key32::kEmpty} << 32 | Vantor::Key32::kEmpty;

  std::uint64_t mParamID = kEmptyParamID;
  ModuleID mPath;
};

/// An address that owns its path: what Create and Decode make.
class ParamAddressImpl final : public ParamAddressBase {
  VANTOR_OBJECT_CLASS(ParamAddressImpl, ParamAddressBase, "Plexa::Engine::ParamAddressImpl")
 public:
  ParamAddressImpl(std::uint64_t paramId, Vantor::Array<std::uint32_t>&& path) noexcept;
  ParamAddressImpl() noexcept = default;

 private:
  Vantor::Array<std::uint32_t> mUIDs;
};

/// The (component key, parameter key) pair as GetParamID holds it.
constexpr std::uint64_t MakeParamID(Vantor::Key32 component, Vantor::Key32 parameter) noexcept {
  return std::uint64_t{parameter.GetValue()} << 32 | component.GetValue();
}

}  // namespace Plexa::Engine

namespace Vantor::Detail {
/// The null address, which lives as long as the process.
template <>
Plexa::Engine::ParamAddress* NullInstance<Plexa::Engine::ParamAddress>::instance;
}  // namespace Vantor::Detail
