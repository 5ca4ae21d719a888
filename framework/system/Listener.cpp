#include "framework/system/Listener.h"


namespace Vantor::System::Common {

Callback::Callback(Signal& signal, void* user, CallbackFunction function) noexcept : mUser(user), mFunction(function) {
  signal.Add(*this);
}

Callback::~Callback() {
  if (const Signal* signal = GetSignal()) signal->Leave(*this);
}

Signal* Callback::GetSignal() const noexcept { return static_cast<Signal*>(GetList()); }

Callback* Signal::Create(void* user, CallbackFunction function) { return new (Heap{}) Callback(*this, user, function); }

void Signal::Notify() const {
  // Index 0 is the oldest callback; GetPrevious walks toward the newest. The
  // successor is taken before the call, and a callback that goes meanwhile
  // moves it on: a callback destroyed in its own call, which used to end the
  // pass, was read after its end.
  Cursor cursor{GetLast(), mCursors};
  mCursors = &cursor;
  try {
    // Not retained meanwhile: a member callback may go with its owner, and
    // a released heap one ends inside its call, which reads nothing of it
    // after the function returns.
    while (Callback* callback = cursor.next) {
      cursor.next = callback->GetPrevious();
      callback->Call();
    }
  } catch (...) {
    mCursors = cursor.outer;
    throw;
  }
  mCursors = cursor.outer;
}

void Signal::Leave(const Callback& callback) const noexcept {
  for (Cursor* cursor = mCursors; cursor; cursor = cursor->outer)
    if (cursor->next == &callback) cursor->next = callback.GetPrevious();
}

}  // namespace Vantor::System::Common
