#pragma once

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Singleton.h"
#include "framework/core/Tuple.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Library.h"
#include "framework/system/Listener.h"
#include "framework/system/Screen.h"

#include <cstdint>

struct pollfd;

namespace Vantor::System::Linux {

/// The platform library on Linux (System::AquireLibrary builds it): the system
/// folders, the machine identifier, the key table, the screens and the main
/// loop with its 25 ms timer and listener lists.
///
/// Build it on the main thread before any other thread starts: in the
/// standalone application it blocks SIGINT, SIGTERM and SIGHUP in the building
/// thread, which threads started later inherit, so that the signals end Run
/// instead of the process. Then call Run; it returns after Quit or one of
/// those signals. Inside a plug-in the host owns the process's signals and
/// its main loop: the App leaves the signals alone and the wrapper calls Poll
/// from the host's idle calls instead of Run.
class App final : public Singleton<App> {
  VANTOR_OBJECT_CLASS(App, Object, "System::Linux::App")
 public:
  using KeyEntry = Tuple<KeyCode, bool>;
  /// Fills screens with the current screens; screens arrives empty.
  using ScreenSource = void (*)(void* user, Array<Screen>& screens);

  static constexpr unsigned int kTickMilliseconds = 25;
  /// What one tick adds to the up-time, whatever the timer's interval.
  static constexpr double kSecondsPerTick = 0.025;
  /// Folder paths from the system keep at most this many characters.
  static constexpr unsigned int kMaxFolderLength = 252;
  /// Descriptors besides the loop's own that Run can watch (the X11 connection).
  static constexpr unsigned int kMaxWatches = 4;

  App();
  ~App() override;

  /// The App; valid while it exists.
  static App& GetInstance() noexcept;

  /// The 64-bit djb2 of an identifier as the system gives it: the first 39
  /// bytes of a zero-filled 40-byte buffer holding at most 39 of its
  /// characters, each byte taken as signed.
  static std::uint64_t HashSystemID(CStringView identifier) noexcept;

  // Main loop.

  /// Waits for timer ticks, watched descriptors, Quit and SIGINT or SIGTERM;
  /// returns after Quit or one of the signals. A Quit that came before Run
  /// ends the next Run at once.
  void Run();
  /// Ends Run; callable from any thread.
  void Quit() noexcept;
  /// Whether a Quit or one of the signals waits for Run to take it, without
  /// taking it: a poll of both descriptors that does not wait.
  bool IsQuitPending() const noexcept;
  /// One round of Run without waiting: a due tick and the watched
  /// descriptors that are ready. Quit and the signals are left to Run.
  void Poll();
  /// Calls function with user whenever fd is readable or fails, from Run. A
  /// descriptor that is closed while watched is reported once and then
  /// dropped. False when all kMaxWatches slots are in use. Main thread.
  bool AddWatch(int fd, void* user, Common::CallbackFunction function) noexcept;
  void RemoveWatch(int fd) noexcept;

  // Main timer.

  /// Restarts the main timer with the given interval; published as
  /// kSetRefreshRate. An interval of 0 is taken as 1 ms.
  static void SetRefreshRate(unsigned int milliseconds);
  /// Starts the repeating timer, or restarts it with the new interval; the
  /// first tick is due at once.
  void StartTimer(unsigned int milliseconds) noexcept;
  void StopTimer() noexcept;
  /// One tick: adds kSecondsPerTick to the up-time and notifies the tick
  /// listeners. Run calls it; a test may call it by hand.
  void OnTimer();

  // Screens.

  /// Takes the screens from the screen source (none without one) and works
  /// out the display scale factor and the tallest screen height. Notifies
  /// nobody.
  void OnScreenNotification();
  /// Installs the source of the screen list and takes the screens from it.
  void SetScreenSource(ScreenSource source, void* user);
  ScreenSource GetScreenSource() const noexcept { return mScreenSource; }
  const Array<Screen>& GetScreens() const noexcept { return mScreens; }
  /// The smallest whole scale factor of all screens, 1 or 2 (2 without screens).
  int GetDisplayScaleFactor() const noexcept { return mDisplayScaleFactor; }
  /// The largest whole screen height in points, 0 without screens.
  int GetTallestScreenHeight() const noexcept { return mTallestScreenHeight; }

  // Keys and state kept for the window layer.

  /// The key code of a character and whether the key produces text; a
  /// character without an entry gives (kKeyNone, true).
  KeyEntry TranslateKey(wchar_t character) const;
  unsigned char* GetKeyDownFlags() noexcept { return mKeyDown; }
  unsigned char* GetPressResults() noexcept { return mPressResults; }
  /// 1 Shift, 2 Control, 4 Alternate, 8 Command.
  unsigned char GetModifierKeys() const noexcept { return mModifierKeys; }
  void SetModifierKeys(unsigned char flags) noexcept { mModifierKeys = flags; }
  unsigned char GetButtonMask() const noexcept { return mButtonMask; }
  void SetButtonMask(unsigned char mask) noexcept { mButtonMask = mask; }

  // The rest.

  Common::Signal& GetSignal(Notification kind) noexcept { return mListeners[kind]; }
  const WString& GetPath(Path folder) const noexcept { return mFolders[folder]; }
  /// The machine identifier, 0 when the system gives none.
  std::uint64_t GetSystemID() const noexcept { return mSystemID; }
  double GetUpTime() const noexcept { return mUpTime; }

 private:
  struct Watch {
    int fd;
    void* user;
    Common::CallbackFunction function;
  };

  void InitPaths();
  void InitKeyCodes();
  void OpenMainLoop() noexcept;
  void CloseMainLoop() noexcept;
  /// Calls the watch of fd, if it is still watched; a closed one is dropped first.
  void OnWatchReady(int fd, bool closed);
  /// Fills fds with the watched descriptors; their count.
  unsigned int GetWatchDescriptors(::pollfd* fds) const noexcept;
  /// Runs the tick when timer is ready, then the ready watches of the count in watches.
  void OnReady(const ::pollfd& timer, const ::pollfd* watches, unsigned int count);

  Reference<Library, false> mCoreLibrary;
  WString mFolders[kFolderCount];
  std::uint64_t mSystemID = 0;
  Array<Screen> mScreens;
  ScreenSource mScreenSource = nullptr;
  void* mScreenSourceUser = nullptr;
  int mDisplayScaleFactor = 2;
  int mTallestScreenHeight = 0;
  unsigned char mKeyDown[kKeyCount] = {};
  unsigned char mPressResults[kKeyCount] = {};
  unsigned char mModifierKeys = 0;
  unsigned char mButtonMask = 0;
  int mTimerFD = -1;
  int mWakeFD = -1;
  int mSignalFD = -1;
  /// One bit per quit signal that was unblocked before the App blocked it,
  /// so the end unblocks only those.
  unsigned char mSignalsToUnblock = 0;
  Watch mWatches[kMaxWatches] = {};
  unsigned int mWatchCount = 0;
  Common::Signal mListeners[kNotificationCount];
  double mUpTime = 0;
  Sequence<wchar_t, KeyEntry, StandardCompare, true> mKeyTable;
};

}  // namespace Vantor::System::Linux
