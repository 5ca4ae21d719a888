#pragma once

namespace Nodal::Core {

class Module;

/// Proof that a structural call is made on behalf of a module: pins are
/// built, modules attached and streams reconnected through the handle of the
/// module that owns the edit. Every module embeds one pointing at itself.
class Access {
 public:
  explicit Access(Module& module) noexcept : mModule(&module) {}
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;

  Module& GetModule() const noexcept { return *mModule; }

 private:
  Module* mModule;
};

}  // namespace Nodal::Core
