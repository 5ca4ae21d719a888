#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/List.h"
#include "framework/core/WeakReference.h"

#include <cstdint>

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
  friend class Signal<Args...>;

  /// The null listener: connected to nothing, built at compile time.
  constexpr SignalListener() noexcept = default;

  /// The signal's count of connections when this one was made: a
  /// notification calls only those made before it began.
  std::uint64_t mConnection = 0;
};

/// A list of listeners, called in the order of the list (the order they
/// connected, unless moved).
///
/// A callback may disconnect or destroy itself or any other listener, or
/// connect new ones: destroyed and disconnected listeners are skipped, new
/// ones are first called by the next notification. Destroying the signal
/// disconnects its listeners, which stay alive. Not synchronised.
template <class... Args>
class Signal : public List<SignalListener<Args...>, ListPolicy<false, true>> {
 public:
  using Listener = SignalListener<Args...>;
  using ListenerList = List<Listener, ListPolicy<false, true>>;

  constexpr Signal() noexcept = default;

  /// Connects listener after the others (moving it from any list it is in).
  void Add(Listener& listener) noexcept {
    listener.mConnection = ++mConnections;
    ListenerList::Add(listener);
  }
  /// Connects listener right before at in the order of calls.
  void AddNext(Listener& listener, Listener& at) noexcept {
    listener.mConnection = ++mConnections;
    ListenerList::AddNext(listener, at);
  }
  /// Connects listener right after at in the order of calls.
  void AddPrevious(Listener& listener, Listener& at) noexcept {
    listener.mConnection = ++mConnections;
    ListenerList::AddPrevious(listener, at);
  }

  /// Calls every listener with the arguments. An exception from a callback
  /// ends the notification and goes on to the caller. Takes no heap block:
  /// it runs on every frame of the desktop clock.
  void Notify(const Args&... args) {
    const std::uint64_t newest = mConnections;
    for (Listener* listener = this->GetLast(); listener;) {
      if (listener->mConnection > newest) {
        listener = listener->GetPrevious();
        continue;
      }
      // Weak, so that the callback may destroy either: a dead listener shows
      // the null listener, which is in no list.
      const Detail::WeakReference<Listener> called(*listener);
      const Detail::WeakReference<Listener> following(listener->GetPrevious());
      const std::uint64_t connections[2] = {listener->mConnection, following->mConnection};
      const typename Listener::Callback& callback = *listener;
      callback(args...);
      listener = After(*called, *following, connections);
    }
  }

 private:
  bool Holds(const Listener& listener) const noexcept { return listener.GetList() == this; }

  /// The listener to call after called, where following came after it when
  /// the call began, with the connections both had then; either may have
  /// left or connected anew meanwhile.
  Listener* After(const Listener& called, Listener& following, const std::uint64_t (&connections)[2]) noexcept {
    if (Holds(called) && called.mConnection == connections[0]) return called.GetPrevious();
    if (Holds(following) && following.mConnection == connections[1]) return &following;
    // Both left: the first listener that connected after called did.
    // Rare: it takes a walk.
    for (Listener& listener : *this)
      if (listener.mConnection > connections[0]) return &listener;
    return nullptr;
  }

  /// Connections ever made; numbers each listener as it connects.
  std::uint64_t mConnections = 0;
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
