#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/ClockListener.h"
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
//
// The undocked panel's window rectangle, under the key of
// "IDE/Console/Undocked": 16 bytes, x, y, width, height (floats), read on the
// same terms.

namespace Vantor::IDE {

/// The IDE's debug console, the second top-level window that the shell opens
/// beside the instrument's editor while the IDE is on: one tab per
/// registered panel (ConsolePanel.h), styled by the IDE style sheet. One
/// exists per process while someone holds it (AquireDebugConsole); it keeps
/// the IDE on for as long as it lives and stores its rectangle, selected
/// tab and undocked panel when it goes. Main thread only.
class Console : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Console, Vantor::Object, "IDE::Console")
 public:
  class Delegate;
  class UndockedPanel;

  /// The user closed the console: runs the close callback, which must not be empty.
  void OnClose() const;

  Data::Dynamic& GetSettings() const noexcept { return *mSettings; }
  Vantor::Object& GetOwner() const noexcept { return *mOwner; }
  Delegate& GetWindow() const noexcept { return *mDelegate; }
  /// The console while it exists, else null.
  static Console* GetRunning() noexcept { return sRunning; }
  /// The key of the undocked panel; the empty key when none is.
  Key32 GetUndocked() const noexcept { return mUndocked; }
  void SetUndocked(Key32 key) noexcept { mUndocked = key; }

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
  /// Docks the undocked panel first.
  ~Delegate() override;

  /// Runs the close callback.
  void OnClose() override { mOnClose(); }

  GLX::TabGroup& GetTabs() const noexcept { return *mTabs; }
  const Array<Detail::ConsolePanel>& GetPanels() const noexcept { return mPanels; }
  /// The key of the shown panel's page; the empty key before any.
  Key32 GetSelected() const noexcept { return mSelected; }
  /// The undocked panel, or null.
  UndockedPanel* GetUndockedPanel() const;

  /// Moves the panel of key into a window of its own, docking the one
  /// undocked before; nothing for a key of no tab.
  void Undock(Key32 key);
  /// Puts the undocked panel back under its tab; nothing when none is out.
  void Dock();
  /// Dock at the next frame: for a call from inside the panel's window.
  void DockLater() { mDockNext.Join(); }
  /// The context menu of a right press on a tab: "Undock" for its panel.
  /// True for a right press, which goes no further; false for others.
  bool OnTabPress(GLX::Object& tab, GLX::Msg& press);
  /// The editor's window has come up at rect (its content, in screen
  /// points). A console in its first, default place moves beside it where
  /// screen 0 has room (Detail::PlaceBeside); one that still lies over the
  /// editor, there or where the user put it, is kept above it, so that the
  /// editor never hides its tabs. An editor not sized yet (a point across)
  /// changes nothing.
  void ShowBeside(System::Window& editor, const GLX::Rect& rect);

 private:
  Console& mConsole;
  Reference<GLX::StyleSheet> mSheet;
  FnOfType<void()> mOnClose;
  /// On the heap: the window's container holds it past the delegate's members.
  Reference<GLX::TabGroup> mTabs;
  Array<Detail::ConsolePanel> mPanels;
  Key32 mSelected;
  /// No stored rectangle placed the window, nor has an editor since.
  bool mDefaultPlace = false;
  Vantor::GLX::Detail::ClockListener mDockNext;
};

/// A panel out of the console in a window of its own while its tab button
/// stays hidden: the page at (64, 64) in its current size, or where the
/// window was last time, grown to what the page needs. Going, it stores its
/// rectangle, lets the page go back to the selector and shows the button.
/// The console's tab group holds it in its bag, one at a time.
class Console::UndockedPanel final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(UndockedPanel, Vantor::Object, "IDE::Console::UndockedPanel")
 public:
  /// Undocks the page at position of the console window's tab group.
  UndockedPanel(Console& console, Delegate& window, unsigned int position);
  ~UndockedPanel() override;

  GLX::Window& GetWindow() const noexcept { return *mWindow; }
  GLX::Object& GetPage() const noexcept { return *mPage; }
  GLX::Object& GetTab() const noexcept { return *mTab; }

 private:
  Reference<Data::Dynamic> mSettings;
  Reference<System::Window> mPlatform;
  Reference<GLX::Window> mWindow;
  Reference<GLX::Object> mTab;
  Reference<GLX::Object> mPage;
  /// The tab group whose bag holds the panel, and whose selector the page goes back to.
  GLX::TabGroup* mGroup;
};

/// The console, built by the first call from the settings store, the owner
/// and the close callback, inside a graphics access (the GUI library must
/// live); while it exists, later calls return it and ignore their arguments.
/// The caller gets no retain: it retains the console, whose last release
/// destroys it.
Console& AquireDebugConsole(Data::Dynamic& settings, Vantor::Object& owner, const FnOfType<void()>& onClose);

namespace Detail {

/// The console's state entry as stored (see the table above).
struct ConsoleState {
  float rect[4];
  unsigned int selected;
  unsigned int undocked;
};

/// The state in bytes; false for bytes cut short or a rectangle not finite,
/// which leave the defaults in place. Bytes past the entry are not read.
bool DecodeConsoleState(ArrayViewOfType<const unsigned char> bytes, ConsoleState& state) noexcept;
/// The undocked window's rectangle in bytes, on the same terms.
bool DecodeUndockedRect(ArrayViewOfType<const unsigned char> bytes, GLX::Rect& rect) noexcept;

/// The console's default rectangle on screen beside an editor at editor:
/// 448 wide, 96 shorter than the screen and centred on it, at the screen's
/// right edge when the editor leaves that much room right of it, else at
/// its left edge when the editor leaves the room there, else at the right
/// edge over the editor.
GLX::Rect PlaceBeside(const System::Rect<int>& screen, const GLX::Rect& editor);
/// Whether the rectangles share any area.
bool Overlap(const GLX::Rect& a, const GLX::Rect& b) noexcept;

/// The IDE style sheet, "vantor-styles.txt" from the desktop's pool at scale
/// 1, cached there and never watched by the IDE.
Reference<GLX::StyleSheet> AquireStylesheet();

/// Calls visit with each panel page of the console in tab order; nothing
/// while no console exists.
void EnumuratePanels(const FnOfType<void(GLX::Object& page)>& visit);

}  // namespace Detail

}  // namespace Vantor::IDE
