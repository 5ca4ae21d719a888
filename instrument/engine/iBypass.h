#pragma once

namespace Plexa::Engine {

/// A module that can be switched out of the signal path. A module declares
/// it (InterfaceObject.h); one that does not answers with the null bypass,
/// which is always enabled.
class iBypass {
 public:
  virtual void Enable(bool enable) = 0;
  virtual bool Enabled() const = 0;

  static iBypass& GetNull() noexcept;

 protected:
  ~iBypass() = default;
};

}  // namespace Plexa::Engine
