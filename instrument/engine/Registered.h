#pragma once

namespace Plexa::Engine::Detail {

/// The implementation of Interface that a higher unit registered at
/// start-up, else Interface's null one: how the engine reaches services of
/// the units above it. Each interface names its null implementation by
/// defining the pointer in its source file:
///
///   template <>
///   constinit iThing* Registered<iThing>::sCurrent = &gNullThing;
///
/// Main thread.
template <class Interface>
class Registered {
 public:
  /// The registered implementation, or the null one.
  static Interface& Get() noexcept { return *sCurrent; }
  /// Makes implementation the one in use and returns the one it replaces.
  static Interface& Register(Interface& implementation) noexcept {
    Interface& previous = *sCurrent;
    sCurrent = &implementation;
    return previous;
  }

 protected:
  ~Registered() = default;

 private:
  static Interface* sCurrent;
};

}  // namespace Plexa::Engine::Detail
