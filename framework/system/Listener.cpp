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
  // Index 0 is the oldest callback; GetPrevious walks toward the newest, and
  // the successor is read after each call, so one added meanwhile is
  // called too. A callback that goes moves the pass back to the one before
  // it: a callback destroyed in its own call, which used to end the pass,
  // was read after its end.
  Cursor cursor{nullptr, mCursors};
  mCursors = &cursor;
  try {
    // Not retained meanwhile: a member callback may go with its owner, and
    // a released heap one ends inside its call, which reads nothing of it
    // after the function returns.
    for (Callback* callback = GetLast(); callback;) {
      cursor.called = callback;
      callback->Call();
      callback = cursor.called ? cursor.called->GetPrevious() : GetLast();
    }
  } catch (...) {
    mCursors = cursor.outer;
    throw;
  }
  mCursors = cursor.outer;
}

void Signal::Leave(const Callback& callback) const noexcept {
  for (Cursor* cursor = mCursors; cursor; cursor = cursor->outer)
    if (cursor->called == &callback) cursor->called = callback.GetNext();
}

}  // namespace Vantor::System::Common
