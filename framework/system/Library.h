#pragma once

#include "framework/core/Array.h"
#include "framework/system/Listener.h"

#include <cstdint>

// The platform library: one process-wide object that keeps what the platform
// layer fixes once per process (the system folders, the machine identifier,
// the screens) and runs the main loop whose timer ticks drive every
// main-thread listener. Acquire it first, on the main thread, before other
// threads start; retain it while you use it.

namespace Vantor::System {

/// The system folders of GetPath.
enum Path : unsigned int {
  kFolderCaches = 0,       ///< the user's caches
  kFolderDesktop = 1,      ///< the user's desktop
  kFolderApplication = 2,  ///< where the running program lies; the only one without a trailing "/"
  kFolderSharedData = 3,   ///< data shared by all users
  kFolderUserData = 4,     ///< the user's application data; per-product folders go below it
  kFolderDocuments = 5,    ///< the user's documents
  kFolderCount = 6
};

/// The platform library, built by the first call (and the first after its
/// last release); the argument is ignored. The caller gets no retain.
Object& AquireLibrary(void* unused = nullptr);

/// The platform library without building it: valid after AquireLibrary.
Object& GetLibrary() noexcept;

/// Runs what is due on the main thread without waiting: a due timer tick and
/// the platform's input that has arrived. For plug-ins, whose host owns the
/// main loop and calls them now and then on its main thread; valid after
/// AquireLibrary.
void PollMainLoop();

/// One tick of the main timer at once, due or not: runs every tick listener
/// (the network's refresh, queued hand-overs). For a plug-in handed work
/// outside any idle call, as a host restoring a state without an editor
/// does, so the work is done before the host's next block. Main thread;
/// valid after AquireLibrary.
void TickMainTimer();

/// A new callback for the application's notifications of kind, appended
/// behind those of the same kind; releasing its last reference unregisters
/// it. A kind past the last one yields a callback that is never called.
/// Main thread only.
[[nodiscard]] Common::Callback* CreateListener(Notification kind, void* user, Common::CallbackFunction function);

/// One of the system folders; folders end in "/" except kFolderApplication.
/// A value past the last folder gives the empty string.
const WString& GetPath(Path folder) noexcept;

/// The user's home folder, ending in "/": $HOME when it is absolute, else
/// the user's entry in the password database, else "/".
WString GetHomeFolder();

/// Whole seconds the main timer has counted (25 ms per tick). Main thread.
std::int64_t GetUpTime() noexcept;

/// Changes the main timer's interval, for code that cannot reach the
/// platform library itself; null while no platform library exists.
extern void (*kSetRefreshRate)(unsigned int milliseconds);

}  // namespace Vantor::System
