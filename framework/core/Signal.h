#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/List.h"
#include "framework/core/WeakReference.h"

namespace Vantor {

template <class... Args>
class Signal;
template <class... Args>
class SignalListener;

namespace Detail {

template <class... Args>
struct NullListenerStorage;

/// Weak references to a dead listener show the null listener of its
/// signature. The pointer is a constant, so it is valid during static
/// initialisation too.
template <class... Args>
struct NullInstance<SignalListener<Args...>> {
  static SignalListener<Args...>* instance;
};

}  // namespace Detail

/// A callback connected to one signal from construction to destruction. The
/// signal does not retain its listeners: their owners keep them, as members
/// or by reference. A listener may be destroyed at any time, even during a
/// notification.
template <class... Args>
class SignalListener : public Item<SignalListener<Args...>, ListPolicy<false, true>>,
                       public Detail::WeakReferenceTarget<SignalListener<Args...>>,
                       public FnOfType<void(Args...)> {
 public:
  using Callback = FnOfType<void(Args...)>;
  using Object::operator new;
  using Object::operator delete;

  /// Connects callback to signal, after the listeners already there. An empty
  /// callback is replaced by one that does nothing (IsSet stays false).
  SignalListener(Signal<Args...>& signal, Callback callback) : Callback(std::move(callback)) {
    if (!this->IsSet()) this->HoldStandIn(&FnInfo<void(Args...)>::Null);
    signal.Add(*this);
  }
  SignalListener(const SignalListener&) = delete;
  SignalListener& operator=(const SignalListener&) = delete;

  // The bases end in reverse order: the callback first, then the weak
  // references are repointed to the null listener, then the listener leaves
  // its signal.
  ~SignalListener() override = default;

 private:
  friend struct Detail::NullListenerStorage<Args...>;

  /// The null listener: connected to nothing, built at compile time.
  constexpr SignalListener() noexcept = default;
};

/// A list of listeners, called in the order they connected.
///
/// Notify first takes weak references to all listeners, so a callback may
/// disconnect or destroy itself or any other listener, or connect new ones:
/// destroyed and disconnected listeners are skipped, new ones are first
/// called by the next notification. Destroying the signal disconnects its
/// listeners, which stay alive. Not synchronised.
template <class... Args>
class Signal : public List<SignalListener<Args...>, ListPolicy<false, true>> {
 public:
  using Listener = SignalListener<Args...>;
  using ListenerList = List<Listener, ListPolicy<false, true>>;

  constexpr Signal() noexcept = default;

  /// Calls every listener with the arguments. An exception from a callback
  /// ends the notification and goes on to the caller.
  void Notify(const Args&... args) {
    if (mNotified->IsEmpty()) return;
    Array<Detail::WeakReference<Listener>> snapshot(Detail::GetGlobalAllocator());
    for (Listener& listener : *mNotified) snapshot.Append(Detail::WeakReference<Listener>(listener));
    for (const Detail::WeakReference<Listener>& reference : snapshot) {
      Listener& listener = *reference;
      // A dead listener shows the null listener, which is in no list; a
      // disconnected one is in none or in another signal's.
      if (listener.GetList() == mNotified) static_cast<const typename Listener::Callback&>(listener)(args...);
    }
  }

 private:
  ListenerList* mNotified = this;
};

namespace Detail {

/// Static home of the null listener. It is never destroyed, so listeners that
/// die during static destruction still find it.
template <class... Args>
struct NullListenerStorage {
  constexpr NullListenerStorage() noexcept : listener() {}
  ~NullListenerStorage() {}

  union {
    SignalListener<Args...> listener;
  };
};

template <class... Args>
constinit NullListenerStorage<Args...> gNullListener{};

template <class... Args>
constinit SignalListener<Args...>* NullInstance<SignalListener<Args...>>::instance = &gNullListener<Args...>.listener;

}  // namespace Detail

}  // namespace Vantor
