#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/ide/client/Global.h"

namespace Vantor::IDE {

/// The IDE's debug console, the second top-level window that the shell opens
/// beside the instrument's editor while the IDE is on. One exists per process
/// while someone holds it (AquireDebugConsole); it keeps the IDE on for as
/// long as it lives. So far it holds what it was built with, the settings,
/// the IDE, its owner and the close callback; its window and its panels come
/// with the console's own pages. Main thread only.
class Console : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Console, Vantor::Object, "IDE::Console")
 public:
  /// The user closed the console: runs the close callback, which must not be empty.
  void OnClose() const { mOnClose(); }

  Data::Dynamic& GetSettings() const noexcept { return *mSettings; }
  Vantor::Object& GetOwner() const noexcept { return *mOwner; }

 protected:
  /// Retains the IDE's Global while the IDE is on.
  Console(Data::Dynamic& settings, Vantor::Object& owner, FnOfType<void()> onClose);

 private:
  Reference<Data::Dynamic> mSettings;
  Reference<Global, false> mGlobal;
  /// The object the console's windows are made for.
  Reference<Vantor::Object> mOwner;
  FnOfType<void()> mOnClose;
};

/// The console, built by the first call from the settings store, the owner
/// and the close callback, inside a graphics access (the GUI library must
/// live); while it exists, later calls return it and ignore their arguments.
/// The caller gets no retain: it retains the console, whose last release
/// destroys it.
Console& AquireDebugConsole(Data::Dynamic& settings, Vantor::Object& owner, const FnOfType<void()>& onClose);

}  // namespace Vantor::IDE
