#pragma once

#include "framework/core/List.h"

// Main-thread callbacks of the platform layer. Listeners of the application's
// notifications are registered with System::CreateListener (Library.h); a
// Common::Signal is the plain list behind each kind and serves any owner that
// wants the same calling rules.

namespace Vantor::System {

/// What a listener of the application hears. The menu commands are sent
/// before the command's own action.
enum Notification : unsigned int {
  kNotifyTick = 0,             ///< every tick of the main timer
  kNotifyDisplaysChanged = 1,  ///< the screens changed
  kNotifyDevicesChanged = 2,   ///< audio or MIDI devices changed
  kNotifyMenuCommand0 = 3,     ///< first application menu command
  kNotifyMenuCommand1 = 4,     ///< second application menu command
  kNotificationCount = 5
};

namespace Common {

class Signal;

using CallbackFunction = void (*)(void* user);

/// One registered function with its user pointer. It stays in its signal from
/// construction until it is destroyed: a heap callback (Signal::Create) goes
/// with its last release, a member or stack callback with its scope. A
/// callback whose signal ends first is left detached and is never called.
class Callback final : public Item<Callback, ListPolicy<false, true>> {
  VANTOR_OBJECT_CLASS(Callback, Object, "System::Common::Callback")
 public:
  /// Appends the callback to signal, behind the callbacks already there.
  Callback(Signal& signal, void* user, CallbackFunction function) noexcept;
  /// A callback in no signal; it is never called.
  Callback(void* user, CallbackFunction function) noexcept : mUser(user), mFunction(function) {}
  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;
  /// Leaves its signal, moving on a notification that was to call it next.
  ~Callback() override;

  /// The signal the callback is in, or null once it is detached.
  Signal* GetSignal() const noexcept;
  void* GetUser() const noexcept { return mUser; }
  void Call() const { mFunction(mUser); }

 private:
  void* mUser;
  CallbackFunction mFunction;
};

/// The callbacks of one notification, called in the order they were added.
/// Not an Object: a plain member of its owner. Destroying it detaches the
/// callbacks still in it; they stay alive with their holders. No lock: add,
/// notify and release on one thread (the main thread for the application's).
class Signal : private List<Callback, ListPolicy<false, true>> {
 public:
  constexpr Signal() noexcept = default;

  /// A new heap callback on the standard allocator, appended; it starts
  /// unretained and belongs to whoever retains it first.
  [[nodiscard]] Callback* Create(void* user, CallbackFunction function);

  /// Calls every callback in order. A callback may release or destroy
  /// itself or any other (a member one with its owner): every callback there
  /// when the pass began and still there when its turn comes is called once,
  /// and one added meanwhile is called in this same pass.
  void Notify() const;

  unsigned int GetCount() const noexcept { return List::GetCount(); }
  bool IsEmpty() const noexcept { return List::IsEmpty(); }

 private:
  friend class Callback;

  /// Where one running pass stands: the callback it called last that is
  /// still here (null: none), whose successor it calls next. Passes run
  /// inside callbacks chain to the pass they interrupted.
  struct Cursor {
    Callback* called;
    Cursor* outer;
  };

  /// A callback is going: a pass that stood on it stands on the one before.
  void Leave(const Callback& callback) const noexcept;

  mutable Cursor* mCursors = nullptr;
};

}  // namespace Common

}  // namespace Vantor::System
