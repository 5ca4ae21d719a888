#pragma once

#include "framework/core/Address.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

#include <cstdint>

namespace Nodal {
class Component;
namespace Core {
class Module;
class Stream;
}  // namespace Core
}  // namespace Nodal

namespace Plexa::Engine {

/// What a component of an engine module offers the module beside its state:
/// a display class name for undo texts and, when it processes audio, a
/// process function with its data, chosen each time the network re-connects
/// the module. The module runs the functions of its components once per
/// block, lower priorities first. Components answer the interface through
/// their property query (DynamicComponentOf does so).
class iComponent {
 public:
  struct ProcessInfo;
  /// Called once per block on the audio thread; may set info.function to
  /// the function of the next block (null: none until the module connects
  /// again). No allocation, no lock.
  using ProcessFn = void (*)(ProcessInfo& info) noexcept;

  /// The key of the interface query: address (type of iComponent*, this key).
  static constexpr Vantor::Key32 kComponentInterfaceKey{0x9F049921u};

  virtual Vantor::WString GetClassName() const = 0;
  virtual std::uint32_t GetPriority() const { return 0; }
  /// Main thread, when the module re-connects: the function and data of the
  /// following blocks. The default processes nothing.
  virtual void OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data);
  /// Main thread, once, as the instance closes and before it stores its
  /// last state, audio stopped: what the component does as it ends (a
  /// script setting the user's values back) belongs in that state. The
  /// default does nothing.
  virtual void OnClose() {}

  /// The interface of component, or the shared one that names nothing and processes nothing.
  static iComponent& Of(Nodal::Component& component) noexcept;
  static Vantor::Address GetAddress() noexcept { return Vantor::Address::Of<iComponent*>(kComponentInterfaceKey); }

 protected:
  ~iComponent() = default;
};

/// What a process function receives, built on the stack for each call.
struct iComponent::ProcessInfo {
  Nodal::Core::Module* module;
  Nodal::Core::Stream* const* inputs;
  std::uint64_t inputCount;
  Nodal::Core::Stream* const* outputs;
  std::uint64_t outputCount;
  std::uint32_t frames;
  Nodal::Component* component;
  /// In: the function being called; out: the one to call in the next block.
  ProcessFn function;
  Vantor::Object* data;

  template <class S>
  S& GetInput(unsigned int index) const noexcept {
    return static_cast<S&>(*inputs[index]);
  }
  template <class S>
  S& GetOutput(unsigned int index) const noexcept {
    return static_cast<S&>(*outputs[index]);
  }
  template <class D>
  D& GetData() const noexcept {
    return static_cast<D&>(*data);
  }
};

/// A component of type T (a Nodal::Component) that is also an iComponent
/// and answers the interface query with itself.
template <class T>
class DynamicComponentOf : public T, public iComponent {
 public:
  using T::T;

  void OnGetProperty2(Vantor::Address address, void* value) override {
    if (value && address == GetAddress()) {
      *static_cast<iComponent**>(value) = this;
      return;
    }
    T::OnGetProperty2(address, value);
  }
};

}  // namespace Plexa::Engine
