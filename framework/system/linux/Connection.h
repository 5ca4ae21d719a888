#pragma once

#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Singleton.h"
#include "framework/system/Listener.h"

// Xlib's own names (Display, Window, Atom, Status...) clash with the
// framework's, so headers name its types by their tags only.
struct _XDisplay;
union _XEvent;

namespace Vantor::System::Linux {

class App;

/// The process's one connection to the X server, shared by the windows, the
/// clipboard and the screen list. Take it with Aquire and hold a reference
/// while you use it; it closes with the last reference. When no server can be
/// reached it still exists and IsOpen is false.
///
/// Its events are handled in the App's main loop: the App watches the
/// connection's descriptor, and a tick listener handles events that Xlib read
/// off the socket during a round trip, which poll no longer sees. Each X
/// window's events go to the one Handler registered for it. Main thread only.
class Connection final : public Singleton<Connection> {
  VANTOR_OBJECT_CLASS(Connection, Object, "System::Linux::Connection")
 public:
  using XID = unsigned long;

  /// Receives the events of the X windows it is registered for.
  class Handler {
   public:
    virtual void OnEvent(_XEvent& event) = 0;

   protected:
    ~Handler() = default;
  };

  /// The atoms interned when the connection opens, by index.
  enum KnownAtom : unsigned int {
    kAtomWMProtocols,
    kAtomWMDeleteWindow,
    kAtomWMState,
    kAtomUTF8String,
    kAtomNetWMName,
    kAtomNetWMState,
    kAtomNetWMStateFullScreen,
    kAtomNetWMStateAbove,
    kAtomNetActiveWindow,
    kAtomNetSupportingWMCheck,
    kAtomMotifWMHints,
    kAtomIncremental,
    kAtomTargets,
    kAtomTransfer,
    kAtomXdndAware,
    kAtomXdndEnter,
    kAtomXdndPosition,
    kAtomXdndStatus,
    kAtomXdndLeave,
    kAtomXdndDrop,
    kAtomXdndFinished,
    kAtomXdndSelection,
    kAtomXdndTypeList,
    kAtomXdndActionCopy,
    kAtomTextUriList,
    kAtomTextPlainUTF8,
    kAtomTextPlain,
    kKnownAtomCount
  };

  Connection();
  ~Connection() override;

  /// The connection; valid while it exists.
  static Connection& GetInstance() noexcept;

  bool IsOpen() const noexcept { return mDisplay != nullptr; }
  _XDisplay* GetDisplay() const noexcept { return mDisplay; }
  int GetScreen() const noexcept { return mScreen; }
  XID GetRoot() const noexcept { return mRoot; }
  XID GetAtom(KnownAtom atom) const noexcept { return mAtoms[atom]; }
  XID InternAtom(const char* name) const;
  /// The input method (an XIM), or null when none opened; it turns key
  /// events into UTF-8 text.
  void* GetInputMethod() const noexcept { return mInputMethod; }

  /// Events of window go to handler until RemoveHandler; a later handler for
  /// the same window replaces the earlier one.
  void AddHandler(XID window, Handler& handler);
  void RemoveHandler(XID window) noexcept;

  /// Handles every event that has arrived, read or not; sends what Xlib
  /// buffered first.
  void Dispatch();
  /// Waits up to milliseconds for an event, then handles what arrived; false
  /// when none came. For code that waits outside the main loop.
  bool WaitAndDispatch(int milliseconds);
  /// Sends what Xlib buffered, without waiting.
  void Flush() const;

  /// Where the pointer is, as the server answers a pointer query.
  struct Pointer {
    XID root = 0;
    /// The child of the queried window that holds the pointer, or 0.
    XID child = 0;
    int rootX = 0;
    int rootY = 0;
    /// Relative to the queried window.
    int x = 0;
    int y = 0;
    /// Button and modifier state.
    unsigned int mask = 0;
  };
  /// Asks the server where the pointer is relative to window; false when the
  /// window is 0 or the pointer is on another screen.
  bool QueryPointer(XID window, Pointer& pointer) const;

  /// Longest property read, in 32-bit units: every property is read whole.
  static constexpr long kWholeProperty = 0x1FFFFFFF;
  /// Reads a whole property of window and appends its bytes to data,
  /// storing its type; false when it cannot be read.
  bool ReadProperty(XID window, XID property, XID& type, CString& data) const;
  /// ReadProperty, then deletes the property: how a requestor asks for the
  /// next piece of an incremental transfer.
  bool TakeProperty(XID window, XID property, XID& type, CString& data) const;
  /// Appends the items of a 32-bit property of the given type, at most
  /// maxItems of them, as the longs Xlib hands them over in; false when the
  /// window has no such property.
  bool ReadItems(XID window, XID property, XID type, long maxItems, Array<unsigned long>& items) const;

  /// Tells the requestor of the selection request event request where its
  /// answer is: property, or 0 for a refusal, which the requestor reads as
  /// None. Sent at once.
  void ReplySelection(const _XEvent& request, XID property) const;

  /// The server time of the latest event that carried one, for requests
  /// that need a timestamp (selections, focus).
  unsigned long GetLastTime() const noexcept { return mLastTime; }
  /// While a handler handles an event that carries a server time: when it
  /// happened, on GetHighResTime's clock. Otherwise 0. The server's clock is
  /// moved onto ours by the smallest gap between them seen so far, which is
  /// an event's read at once: a program busy when the event came still gets
  /// its own time.
  double GetHandledEventTime() const noexcept { return mHandledEventTime; }
  /// Whether an EWMH window manager runs now; asked of the server each time,
  /// as one may start or stop.
  bool HasWindowManager() const;
  /// X errors seen since the connection opened; they are logged and
  /// otherwise ignored, so a dead foreign window cannot end the process.
  unsigned int GetErrorCount() const noexcept;

 private:
  static void OnReadable(void* user);
  void OpenInputMethod();
  /// Notes the server time of event, if it carries one; whether the server
  /// stamped it.
  bool NoteTime(const _XEvent& event) noexcept;

  Reference<App, false> mApp;
  _XDisplay* mDisplay = nullptr;
  int mScreen = 0;
  XID mRoot = 0;
  int mDescriptor = -1;
  void* mInputMethod = nullptr;
  unsigned long mLastTime = 0;
  /// The smallest GetHighResTime less the server time of an event read; with
  /// mGapKnown false before the first.
  double mClockGap = 0.0;
  bool mGapKnown = false;
  double mHandledEventTime = 0.0;
  XID mAtoms[kKnownAtomCount] = {};
  Sequence<XID, Handler*, StandardCompare, true> mHandlers;
  Reference<Common::Callback, false> mTickListener;
};

}  // namespace Vantor::System::Linux
