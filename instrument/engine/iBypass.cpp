/*
 * Backs GetNull with one shared object that ignores Enable.
 */
#include "instrument/engine/iBypass.h"

namespace Plexa::Engine {

namespace {

class NullBypass final : public iBypass {
 public:
  void Enable(bool) override {}
  bool Enabled() const override { return true; }
};

}  // namespace

iBypass& iBypass::GetNull() noexcept {
  // Built on the first call, so static initializers elsewhere can use it.
  static NullBypass null;
  return null;
}

}  // namespace Plexa::Engine
