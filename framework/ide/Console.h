#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/widgets/TabGroup.h"
#include "framework/gui/widgets/Window.h"
#include "framework/ide/ConsolePanel.h"
#include "framework/ide/client/Global.h"
#include "framework/system/Window.h"

// The console's state in the shell's settings, a byte array under the key of
// "IDE/Console", native byte order; an entry cut short or with a rectangle
// that is not finite is not used:
//
//   offset  size  field
//   ------  ----  ------------------------------------------------
//   0       16    the window's rectangle: x, y, width, height (floats)
//   16      4     the selected panel's key
//   20      4     the undocked panel's key (5381: none)

namespace Vantor::IDE {

/// The IDE's debug console, the second top-level window that the shell opens
/// beside the instrument's editor while the IDE is on: one tab per
/// registered panel (ConsolePanel.h), styled by the IDE style sheet. One
/// exists per process while someone holds it (AquireDebugConsole); it keeps
/// the IDE on for as long as it lives and stores its rectangle and selected
/// tab when it goes. Main thread only.
class Console : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Console, Vantor::Object, "IDE::Console")
 public:
  class Delegate;

  /// The user closed the console: runs the close callback, which must not be empty.
  void OnClose() const;

  Data::Dynamic& GetSettings() const noexcept { return *mSettings; }
  Vantor::Object& GetOwner() const noexcept { return *mOwner; }
  Delegate& GetWindow() const noexcept { return *mDelegate; }
  /// The console while it exists, else null.
  static Console* GetRunning() noexcept { return sRunning; }

 protected:
  /// Retains the IDE's Global while the IDE is on, and opens the window.
  Console(Data::Dynamic& settings, Vantor::Object& owner, FnOfType<void()> onClose);
  /// Stores the state, inside a graphics access.
  ~Console() override;

 private:
  static inline Console* sRunning = nullptr;

  Reference<Data::Dynamic> mSettings;
  Reference<Global, false> mGlobal;
  /// The object the console's windows are made for.
  Reference<Vantor::Object> mOwner;
  Reference<System::Window> mPlatform;
  /// The empty key: no panel is undocked.
  Key32 mUndocked;
  Reference<Delegate, false> mDelegate;
};

/// The console's window: the tab group of the panels as its content.
class Console::Delegate final : public GLX::Window {
  VANTOR_OBJECT_CLASS(Delegate, GLX::Window, "IDE::Console::Delegate")
 public:
  Delegate(Console& console, System::Window& platform, FnOfType<void()> onClose);

  /// Runs the close callback.
  void OnClose() override { mOnClose(); }

  GLX::TabGroup& GetTabs() const noexcept { return *mTabs; }
  const Array<Detail::ConsolePanel>& GetPanels() const noexcept { return mPanels; }
  /// The key of the shown panel's page; the empty key before any.
  Key32 GetSelected() const noexcept { return mSelected; }

 private:
  Reference<GLX::StyleSheet> mSheet;
  FnOfType<void()> mOnClose;
  /// On the heap: the window's container holds it past the delegate's members.
  Reference<GLX::TabGroup> mTabs;
  Array<Detail::ConsolePanel> mPanels;
  Key32 mSelected;
};

/// The console, built by the first call from the settings store, the owner
/// and the close callback, inside a graphics access (the GUI library must
/// live); while it exists, later calls return it and ignore their arguments.
/// The caller gets no retain: it retains the console, whose last release
/// destroys it.
Console& AquireDebugConsole(Data::Dynamic& settings, Vantor::Object& owner, const FnOfType<void()>& onClose);

namespace Detail {

/// The IDE style sheet, "vantor-styles.txt" from the desktop's pool at scale
/// 1, cached there and never watched by the IDE.
Reference<GLX::StyleSheet> AquireStylesheet();

/// Calls visit with each panel page of the console in tab order; nothing
/// while no console exists.
void EnumuratePanels(const FnOfType<void(GLX::Object& page)>& visit);

}  // namespace Detail

}  // namespace Vantor::IDE
