#include "framework/system/Listener.h"

#include "framework/core/Reference.h"

namespace Vantor::System::Common {

Callback::Callback(Signal& signal, void* user, CallbackFunction function) noexcept : mUser(user), mFunction(function) {
  signal.Add(*this);
}

Signal* Callback::GetSignal() const noexcept { return static_cast<Signal*>(GetList()); }

Callback* Signal::Create(void* user, CallbackFunction function) { return new (Heap{}) Callback(*this, user, function); }

void Signal::Notify() const {
  // Index 0 is the oldest callback; GetPrevious walks toward the newest.
  for (Callback* callback = GetLast(); callback;) {
    Reference<Callback, false> held(callback);
    held->Call();
    callback = held->GetPrevious();
  }
}

}  // namespace Vantor::System::Common
