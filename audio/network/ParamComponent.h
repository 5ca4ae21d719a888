#pragma once

#include "audio/network/Access.h"
#include "audio/network/Component.h"
#include "audio/network/Integral32.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamValues.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"

#include <cstdint>

// The payload of a parameter component's block, version 1 (little-endian):
//
//   offset  size  field
//   ------  ----  -------------------------------------------------------------
//   0       2     n: number of parameters
//   2       4n    their keys, in index order
//   2+4n    4n    their values, in index order
//
// Any other version is the legacy form: n (2), n 64-bit legacy parameter
// ids, n 32-bit values; the module maps the ids to keys.
//
// The context of a one-parameter edit (Transaction), and so the record it
// files, holds just that parameter:
//
//   offset  size  field
//   ------  ----  -------------------------------------------------------------
//   0       4     tag 0x7C849D0B (kEditTag)
//   4       2     parameter index
//   6       4     value before (the before-image)
//   10      4     value after (the after-image)
//
// Any other context images the whole block.

namespace Nodal::Param {

class DynamicParameterSet;

/// What a parameter component's signal says about one parameter, with its index.
enum Notification : unsigned int {
  kEditBegins = 0,
  kValueSet = 1,
  kEditEnds = 2,
};

/// The component that owns a module's parameter values (an Allocation):
/// it saves and restores them, resets them to their defaults, and records
/// each edit of one parameter (Transaction) as an undo step that holds just
/// that parameter. Until Populate it is bound to the null allocation.
/// Listeners hear every edit gesture on its signal. Main thread.
class Component : public Nodal::Component, public Vantor::Signal<Notification, unsigned int> {
  VANTOR_OBJECT_CLASS(Component, Nodal::Component, "Nodal::Param::Component")
 public:
  class Transaction;
  class View;

  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;
  using Signal = Vantor::Signal<Notification, unsigned int>;
  using LegacyValues = Vantor::Sequence<std::uint64_t, DSP::Integral32>;
  using LegacyIds = Vantor::Sequence<std::uint64_t, Vantor::Key32>;

  static constexpr std::uint16_t kVersion = 1;
  static constexpr std::uint32_t kEditTag = 0x7C849D0Bu;
  static constexpr unsigned int kEditContextSize = 6;
  /// The name under which the module answers its legacy id table
  /// (OnGetProperty2 with a LegacyIds).
  static constexpr Vantor::Key32 kLegacyIds{0xC9972E49u};

  /// A persistent component of access's module, bound to the null allocation.
  Component(Core::Access& access, Vantor::Key32 key);
  /// Unbinds the allocation; the signal's listeners are disconnected.
  ~Component() override;

  /// Every value to its default; all pages pending.
  void OnReset() override;
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) override;
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override;
  /// The one parameter's value for its edit context, else the whole block.
  void OnBeginTransaction(Vantor::Data::Decoder& context, Vantor::Data::Encoder& before) override;
  void OnEndTransaction(Vantor::Data::Decoder& context, Vantor::Data::Encoder& after) override;
  /// Replays a one-parameter record, or the whole block of any other.
  void OnUndo(Vantor::Data::Decoder& decoder, bool redo) override;
  /// Binds allocation, which the component owns from now on; the old one
  /// is unbound.
  virtual void Populate(Core::Access& access, Allocation& allocation);

  /// The values of a legacy payload by legacy id; the decoder moves past it.
  static void ExportLegacy64(Vantor::Data::Decoder& decoder, LegacyValues& values);
  /// A new dynamic parameter set of access's module (which holds it).
  static DynamicParameterSet& CreateDynamic(Core::Access& access, Vantor::Key32 key);

  Allocation& GetAllocation() const noexcept { return *mAllocation; }
  Core::Access& GetAccess() const noexcept { return *mAccess; }
  /// The edit notifications (the component's Notify is its module's).
  Signal& GetSignal() noexcept { return *this; }

 protected:
  /// Whether the version-1 payload at block's position holds exactly the
  /// allocation's keys in order (then its values are copied as they are).
  bool HasOwnLayout(Vantor::Data::Decoder block) const noexcept;

 private:
  void CopyValues(const unsigned char* values);
  /// Each parameter takes its stored value by key, or its default ("[missing]").
  void MatchByKey(unsigned int count, const Vantor::Key32* keys, const unsigned char* values);
  void DecodeLegacy(unsigned int count, Vantor::Data::Decoder& decoder);
  /// The image of the edit context's parameter, or of the whole block.
  void Image(Vantor::Data::Decoder& context, Vantor::Data::Encoder& image) const;

  Core::Access* mAccess;
  Vantor::Reference<Allocation> mAllocation;
};

/// A window on a component's values for code that reads them by pointer.
class Component::View : public Vantor::Object {
  VANTOR_OBJECT_CLASS(View, Vantor::Object, "Nodal::Param::Component::View")
 public:
  /// On the null allocation, without values.
  View() = default;
  explicit View(Component& component) { Bind(component); }

  /// Holds component's allocation and shows its values.
  void Bind(Component& component);

  /// Read atomically: host and main threads set values while blocks run.
  Values GetValues() const noexcept { return {mValues, mCount}; }
  unsigned int GetCount() const noexcept { return mCount; }

 private:
  Vantor::Reference<Allocation> mAllocation;
  const DSP::Integral32* mValues = nullptr;
  unsigned int mCount = 0;
};

}  // namespace Nodal::Param
