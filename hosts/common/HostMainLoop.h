#pragma once

#include "framework/system/primitives/Thread.h"
#include "hosts/common/HostGLContext.h"

#include <mutex>

namespace Vantor::System::Common {

/// The main loop's work (timer ticks, X events, layout, drawing) inside a
/// host, where no loop of ours runs and the host's calls must run it. A
/// Linux host serves a plug-in's windows from a thread of its choosing,
/// often not the one that loaded the plug-in (Ardour's LXVSTEventLoop), and
/// its editor calls come from there: the loop runs on whatever thread the
/// host opens and idles the editor from. That thread drives the loop while
/// a host shows an editor of ours; before that and once the last editor is
/// gone, the loader's thread does.
///
/// Every host call that touches the editor, the client's state or the loop
/// holds Hold, so that calls from different threads run one at a time, and
/// the host's GL context is current again when the call returns. It is
/// recursive: the product may close or open its editor from inside the
/// loop's round, which re-enters the wrapper.
class HostMainLoop {
 public:
  class Hold {
   public:
    Hold() : mLock(GetMutex()) {}

   private:
    std::lock_guard<std::recursive_mutex> mLock;
    /// After the lock, so that it is given back before another thread runs.
    HostGLContext mContext;
  };

  /// One round of the loop on the calling thread, which drives it from now.
  static void Poll();
  /// One tick of the main timer, only on the thread that drives the loop:
  /// the editors' drawing contexts are current on that thread, and its next
  /// round ticks anyway.
  static void Tick();
  /// A host gave an editor a window of its own (on the calling thread,
  /// which drives the loop from now), or took it back: when the last one
  /// goes, the loader's thread drives the loop again.
  static void OnEditorShown() noexcept;
  static void OnEditorHidden() noexcept;
  /// Whether the calling thread drives the loop.
  static bool IsDriving() noexcept;

 private:
  static std::recursive_mutex& GetMutex() noexcept;
};

}  // namespace Vantor::System::Common
