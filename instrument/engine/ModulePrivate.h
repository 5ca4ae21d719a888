#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Sequence.h"
#include "framework/core/TBinder.h"
#include "framework/core/Tuple.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/PDC.h"

#include <cstdint>

// What the engine module's source files share, and its tests inspect.

namespace Plexa::Engine {

struct Module::Private {
  class ProcessData;

  /// A dynamic component enabled or disabled while the chunk is read:
  /// (component key, instance key, enabled).
  using Pending = Vantor::Tuple<Vantor::Key32, Vantor::Key32, bool>;
  /// Those components by composite key, kept in the module's object store
  /// under (this type, the empty key) while the chunk is read.
  using PendingComponents = Vantor::ObjectOf<Vantor::Sequence<std::uint64_t, Pending>>;

  /// The table entry of component: its interface, or the null one.
  static ComponentRef Refer(Nodal::Component& component);
  /// Stores the module's metadata record in its property set, as every save does first.
  static void PrepareMetaDataForSave(Module& module);
  /// The composite key of a dynamic component.
  static constexpr std::uint64_t Compose(Vantor::Key32 component, Vantor::Key32 instance) noexcept {
    return (std::uint64_t{component.GetValue()} << 32) | instance.GetValue();
  }

  /// The block function: the compensation units, then every listed
  /// component's function in list order. kFirst enters each component
  /// through the function its OnRefresh chose and then makes the module's
  /// block function the variant without kFirst; kCompensate runs the units
  /// and hands the components the compensated inputs; without kCompensate
  /// and kSeveral only the first (the single) component runs. Audio thread:
  /// no lock, no allocation.
  template <bool kFirst, bool kCompensate, bool kSeveral>
  static void OnProcess(unsigned int frames, const TProcessInfo<false>& module) noexcept;

  struct OnProcessBinder {
    using Function = BlockFunction;
    template <bool kFirst, bool kCompensate, bool kSeveral>
    static constexpr Function Bind() noexcept {
      return &OnProcess<kFirst, kCompensate, kSeveral>;
    }
  };
  /// Entry i: kFirst = bit 0, kCompensate = bit 1, kSeveral = bit 2.
  using BlockFunctions = Vantor::Detail::TBinder<OnProcessBinder, 3>;
  static constexpr unsigned int kFirstBit = 1;
  static constexpr unsigned int kCompensateBit = 2;
  static constexpr unsigned int kSeveralBit = 4;

  /// The names of the categories, by Plexa::ModuleCategory.
  static constexpr Vantor::CStringView kCategories[5] = {
      {"", 0}, {"EventGenerator", 14}, {"EventProcessor", 14}, {"AudioGenerator", 14}, {"AudioProcessor", 14}};
};

/// The process data of one connection: the compensation and the components
/// that process, in the order they run, with the function each runs next.
class Module::Private::ProcessData final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ProcessData, Vantor::Object, "Plexa::Engine::Module::Private::ProcessData")
 public:
  /// Keyed by the priority read as a signed word: 0xFFFFFFFF (the emulated
  /// clock) runs before every component, whose event input it replaces for
  /// them, and 0x7FFFFFFF (the peak meter) after them all.
  using Priorities = Vantor::Sequence<std::int32_t, ComponentRef>;

  /// No compensation, no component: the data of a module that does not run.
  ProcessData() : compensation(new (Vantor::Heap{}) PDC()) {}
  explicit ProcessData(PDC& pdc) : compensation(&pdc) {}

  Vantor::Reference<PDC> compensation;
  Priorities priorities;
};

template <bool kFirst, bool kCompensate, bool kSeveral>
void Module::Private::OnProcess(unsigned int frames, const TProcessInfo<false>& module) noexcept {
  ProcessData& data = module.GetProcessData<ProcessData>();
  iComponent::ProcessInfo info{module.module, module.inputs, module.inputCount, module.outputs,
                               module.outputCount, frames, nullptr, nullptr, nullptr};
  if constexpr (kCompensate) {
    data.compensation->Process(frames);
    info.inputs = data.compensation->GetInputs();
  }
  for (auto& entry : data.priorities) {
    ComponentRef& ref = entry.value;
    info.component = ref.component.Get();
    info.function = kFirst ? ref.entry : ref.current;
    info.data = ref.data.Get();
    if (info.function) info.function(info);
    ref.current = info.function;
    if constexpr (!kCompensate && !kSeveral) break;
  }
  // The record belongs to the audio thread while it runs; the block
  // function is the one field of it that changes.
  if constexpr (kFirst)
    const_cast<TProcessInfo<false>&>(module).blockFunction =
        BlockFunctions::kFunctions[(kCompensate ? kCompensateBit : 0) | (kSeveral ? kSeveralBit : 0)];
}

}  // namespace Plexa::Engine
