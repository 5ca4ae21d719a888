#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/standalone/linux/ALSA.h"

namespace Vantor::System::Linux {

class App;

/// The standalone application's delegate: OnLaunch builds the audio host and
/// the product's client, starts audio, opens the editor and installs the
/// menu; OnTerminate takes them down in the opposite order. ApplicationMain
/// runs one around the main loop; tests drive their own.
///
/// X11 has no application menu bar, so the menu lives on as its key
/// equivalents, taken with Control from the shortcuts the editor's client
/// leaves: the Configuration's entries ("Preferences", Control+,), "Hide"
/// (Control+H) and "Quit" (Control+Q). Main thread only.
class AppDelegate {
 public:
  enum Command : unsigned char { kCommandEntry, kCommandSeparator, kCommandHide, kCommandQuit };

  /// One item of the application menu, in menu order.
  struct MenuItem {
    WString title;
    /// The key equivalent, pressed with Control; 0 for none.
    wchar_t key;
    Command command;
    /// The Configuration entry a kCommandEntry item runs.
    unsigned int entry;
  };

  /// The Control key's modifier flag (the platform's Command).
  static constexpr unsigned char kControl = 8;
  static constexpr unsigned char kShift = 1;

  AppDelegate() = default;
  /// Terminates first when launched and not terminated.
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  /// Start-up: takes a reference on the platform library (Exit drops it),
  /// builds the host, lets the product configure itself and create its
  /// client, runs the client's OnInit while the host is still paused, starts
  /// the host, opens the editor, installs the menu and, when the product
  /// asks, brings the editor to the front. Once only.
  void OnLaunch();
  /// Termination: the menu goes, the editor closes, audio stops, the client
  /// is deinitialised and released, and the host leaves the instance list and
  /// dies. Does nothing unless launched.
  void OnTerminate();

  /// Takes the Configuration's menu entries and its has-editor and
  /// activate-on-launch flags, builds the menu from them and starts taking
  /// their key equivalents.
  void InstallMenu(AudioPlugin::Configuration& configuration);
  const Array<MenuItem>& GetMenu() const noexcept { return mMenu; }
  /// The menu entries and flags InstallMenu took.
  const AudioPlugin::Configuration& GetConfiguration() const noexcept { return mConfig; }

  /// Menu command index: tells the listeners of its notification, then runs
  /// the entry's action. Only the first two entries have listeners.
  void MenuAction(unsigned int index);
  /// Runs the menu item whose key equivalent this is; false when none is.
  bool OnKeyEquivalent(wchar_t character, unsigned char modifiers);
  /// Minimises the editor window.
  void Hide();

  /// The host while launched, else null.
  ALSA* GetHost() const noexcept { return mHost.Get(); }

  /// The exit handler: drops the references on the platform library that
  /// launches took. ApplicationMain registers it to run at process exit.
  static void Exit() noexcept;

 private:
  static bool TakeKeyEquivalent(void* self, wchar_t character, unsigned char modifiers) {
    return static_cast<AppDelegate*>(self)->OnKeyEquivalent(character, modifiers);
  }

  void Perform(Command command, unsigned int entry);
  /// Destroys the menu entries from the last to the first.
  void RemoveMenu();

  App* mApp = nullptr;
  Reference<ALSA, false> mHost;
  /// Menu entries and the two flags, kept from launch to termination so that
  /// menu commands find their actions.
  AudioPlugin::Configuration mConfig;
  Array<MenuItem> mMenu;
};

}  // namespace Vantor::System::Linux
