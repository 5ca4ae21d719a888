#include "framework/system/ReleaseAtTick.h"

#include "framework/system/Library.h"

#include <utility>

namespace Vantor::System {

namespace {

/// The two objects waiting for the tick. It holds itself until then.
class PendingRelease final : public Vantor::Object {
 public:
  PendingRelease(Reference<Vantor::Object> first, Reference<Vantor::Object> second)
      : mFirst(std::move(first)), mSecond(std::move(second)), mListener(CreateListener(kNotifyTick, this, &OnTick)) {
    Retain();
  }

 private:
  static void OnTick(void* context) {
    auto& self = *static_cast<PendingRelease*>(context);
    self.mFirst = Reference<Vantor::Object>();
    self.mSecond = Reference<Vantor::Object>();
    // The timer holds the listener through this call.
    self.Release();
  }

  Reference<Vantor::Object> mFirst;
  Reference<Vantor::Object> mSecond;
  Reference<Vantor::Object> mListener;
};

}  // namespace

void ReleaseAtNextTick(Reference<Vantor::Object> first, Reference<Vantor::Object> second) {
  new (Heap{}) PendingRelease(std::move(first), std::move(second));
}

}  // namespace Vantor::System
