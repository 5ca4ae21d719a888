#include "framework/system/linux/Connection.h"

#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"
#include "framework/system/linux/App.h"
#include "framework/system/linux/Screens.h"
#include "framework/system/primitives/Clock.h"
#include "framework/system/primitives/Thread.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <langinfo.h>
#include <poll.h>

#include <cerrno>
#include <clocale>
#include <cstring>

namespace Vantor::System::Linux {

namespace {

/// Spelled as the server knows them, in the order of Connection::KnownAtom.
constexpr const char* kAtomNames[Connection::kKnownAtomCount] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_STATE",
    "UTF8_STRING",
    "_NET_WM_NAME",
    "_NET_WM_STATE",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_ABOVE",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTING_WM_CHECK",
    "_MOTIF_WM_HINTS",
    "INCR",
    "TARGETS",
    "VANTOR_TRANSFER",
    "XdndAware",
    "XdndEnter",
    "XdndPosition",
    "XdndStatus",
    "XdndLeave",
    "XdndDrop",
    "XdndFinished",
    "XdndSelection",
    "XdndTypeList",
    "XdndActionCopy",
    "text/uri-list",
    "text/plain;charset=utf-8",
    "text/plain",
};

/// Errors since the connection opened; there is one connection at a time.
unsigned int gErrorCount = 0;
XErrorHandler gPreviousErrorHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  ++gErrorCount;
  char text[128] = {};
  XGetErrorText(display, error->error_code, text, sizeof text - 1);
  Debug::Detail::Print(System::log, Debug::kLogFailure, "X error:", static_cast<const char*>(text), "request",
                       static_cast<unsigned int>(error->request_code), "resource",
                       static_cast<unsigned long long>(error->resourceid));
  return 0;
}

/// A server that is starting over (its last client just left) turns
/// connections away for a moment; one that is not there fails at once.
Display* OpenDisplay() {
  constexpr int kAttempts = 10;
  for (int attempt = 1;; ++attempt) {
    errno = 0;
    if (Display* display = XOpenDisplay(nullptr)) return display;
    if ((errno != EAGAIN && errno != ECONNRESET) || attempt == kAttempts) return nullptr;
    SuspendThread(20);
  }
}

bool IsUTF8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

Connection::Connection() : mApp(&App::Aquire()) {
  mDisplay = OpenDisplay();
  if (!mDisplay) {
    Debug::Detail::Print(System::log, Debug::kLogFailure, kNoDisplayFailure);
    return;
  }
  gErrorCount = 0;
  gPreviousErrorHandler = XSetErrorHandler(OnXError);
  mScreen = DefaultScreen(mDisplay);
  mRoot = RootWindow(mDisplay, mScreen);
  mDescriptor = ConnectionNumber(mDisplay);
  XInternAtoms(mDisplay, const_cast<char**>(kAtomNames), kKnownAtomCount, False, mAtoms);
  // Auto-repeat then sends presses only, so a repeat is a press of a key
  // that is already down.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(mDisplay, True, &detectable);
  OpenInputMethod();
  mApp->AddWatch(mDescriptor, this, OnReadable);
  mTickListener = CreateListener(kNotifyTick, this, OnReadable);
  WatchScreens(*this);
}

Connection::~Connection() {
  if (!mDisplay) return;
  mTickListener = nullptr;
  mApp->RemoveWatch(mDescriptor);
  if (mInputMethod) XCloseIM(static_cast<XIM>(mInputMethod));
  XCloseDisplay(mDisplay);
  XSetErrorHandler(gPreviousErrorHandler);
}

Connection& Connection::GetInstance() noexcept { return *Detail::StaticStorage<Connection>::Get(); }

void Connection::OpenInputMethod() {
  // The input method converts to UTF-8 from the locale it was opened in, so
  // it is opened in a UTF-8 locale; the program's own locale is left as it was.
  char saved[256] = {};
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (current) std::strncpy(saved, current, sizeof saved - 1);
  const bool switched = !IsUTF8Locale() && std::setlocale(LC_CTYPE, "C.UTF-8");
  if (XSupportsLocale()) {
    XSetLocaleModifiers("");
    mInputMethod = XOpenIM(mDisplay, nullptr, nullptr, nullptr);
  }
  if (switched) std::setlocale(LC_CTYPE, saved);
}

Connection::XID Connection::InternAtom(const char* name) const {
  return mDisplay ? XInternAtom(mDisplay, name, False) : 0;
}

void Connection::AddHandler(XID window, Handler& handler) { mHandlers.Retrieve(window) = &handler; }

void Connection::RemoveHandler(XID window) noexcept {
  const unsigned int position = mHandlers.Search(window);
  if (position != mHandlers.kNotFound) mHandlers.Remove(position);
}

void Connection::OnReadable(void* user) { static_cast<Connection*>(user)->Dispatch(); }

namespace {

constexpr unsigned long kServerTimeRange = 1ul << 32;

/// The server time of event; 0 for events that carry none.
unsigned long EventTime(const XEvent& event) noexcept {
  switch (event.type) {
    case KeyPress:
    case KeyRelease:
      return event.xkey.time;
    case ButtonPress:
    case ButtonRelease:
      return event.xbutton.time;
    case MotionNotify:
      return event.xmotion.time;
    case EnterNotify:
    case LeaveNotify:
      return event.xcrossing.time;
    case PropertyNotify:
      return event.xproperty.time;
    default:
      return 0;
  }
}

}  // namespace

bool Connection::NoteTime(const XEvent& event) noexcept {
  const unsigned long time = EventTime(event);
  if (!time) return false;
  // The server's 32-bit milliseconds start again from 0 every 49.7 days.
  if (time + kServerTimeRange / 2 < mLastTime) mGapKnown = false;
  mLastTime = time;
  // Another program's events carry the time it chose.
  if (event.xany.send_event) return false;
  const double gap = GetHighResTime() - static_cast<double>(time);
  if (!mGapKnown || gap < mClockGap) mClockGap = gap;
  mGapKnown = true;
  return true;
}

void Connection::Dispatch() {
  if (!mDisplay) return;
  // XPending sends the output buffer and reads what the socket holds.
  while (XPending(mDisplay)) {
    XEvent event;
    XNextEvent(mDisplay, &event);
    const bool timed = NoteTime(event);
    if (XFilterEvent(&event, 0)) continue;
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      continue;
    }
    // Looked up per event: a handler may end its window meanwhile.
    Handler* const* handler = mHandlers.SearchValue(event.xany.window, nullptr);
    if (!handler) continue;
    // A handler may dispatch events of its own while it waits for one.
    const double outer = mHandledEventTime;
    mHandledEventTime = timed ? static_cast<double>(mLastTime) + mClockGap : 0.0;
    (*handler)->OnEvent(event);
    mHandledEventTime = outer;
  }
}

bool Connection::WaitAndDispatch(int milliseconds) {
  if (!mDisplay) return false;
  XFlush(mDisplay);
  if (!XPending(mDisplay)) {
    pollfd ready = {mDescriptor, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) return false;
  }
  Dispatch();
  return true;
}

bool Connection::QueryPointer(XID window, Pointer& pointer) const {
  if (!window) return false;
  ::Window root = 0;
  ::Window child = 0;
  const bool found = XQueryPointer(mDisplay, window, &root, &child, &pointer.rootX, &pointer.rootY, &pointer.x,
                                   &pointer.y, &pointer.mask);
  pointer.root = root;
  pointer.child = child;
  return found;
}

namespace {

/// One XGetWindowProperty: hands the property's type, format, item count and
/// items to use, then frees the items. False when the read fails.
template <class Use>
bool ReadWindowProperty(Display* display, XID window, XID property, long length, bool remove, XID type, Use&& use) {
  Atom received = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* items = nullptr;
  if (XGetWindowProperty(display, window, property, 0, length, remove ? True : False, type, &received, &format, &count,
                         &left, &items) != Success)
    return false;
  use(received, format, count, items);
  if (items) XFree(items);
  return true;
}

bool AppendProperty(Display* display, XID window, XID property, bool remove, XID& type, CString& data) {
  return ReadWindowProperty(display, window, property, Connection::kWholeProperty, remove, AnyPropertyType,
                            [&](Atom received, int format, unsigned long count, const unsigned char* bytes) {
                              type = received;
                              // 32-bit properties come as longs, one per item.
                              const unsigned long itemSize =
                                  format == 32 ? sizeof(long) : static_cast<unsigned long>(format / 8);
                              if (bytes && count)
                                data.Append(CStringView(reinterpret_cast<const char*>(bytes), count * itemSize));
                            });
}

}  // namespace

bool Connection::ReadProperty(XID window, XID property, XID& type, CString& data) const {
  return AppendProperty(mDisplay, window, property, false, type, data);
}

bool Connection::TakeProperty(XID window, XID property, XID& type, CString& data) const {
  return AppendProperty(mDisplay, window, property, true, type, data);
}

void Connection::ReplySelection(const XEvent& event, XID property) const {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = mDisplay;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = property;
  reply.xselection.time = request.time;
  XSendEvent(mDisplay, request.requestor, False, NoEventMask, &reply);
  Flush();
}

bool Connection::ReadItems(XID window, XID property, XID type, long maxItems, Array<unsigned long>& items) const {
  bool found = false;
  ReadWindowProperty(mDisplay, window, property, maxItems, false, type,
                     [&](Atom received, int format, unsigned long count, const unsigned char* data) {
                       if (received != type || format != 32) return;
                       found = true;
                       items.Append(ArrayViewOfType<const unsigned long>(reinterpret_cast<const unsigned long*>(data),
                                                                         static_cast<unsigned int>(count)));
                     });
  return found;
}

void Connection::Flush() const {
  if (mDisplay) XFlush(mDisplay);
}

unsigned int Connection::GetErrorCount() const noexcept { return gErrorCount; }

bool Connection::HasWindowManager() const {
  if (!mDisplay) return false;
  // A running manager keeps a window of its own whose check property points
  // at itself; a stale property of one that ended points at nothing.
  auto readCheck = [this](XID window, XID& found) {
    Array<unsigned long> items;
    if (!ReadItems(window, mAtoms[kAtomNetSupportingWMCheck], XA_WINDOW, 1, items) || items.GetSize() != 1) return false;
    found = items[0];
    return true;
  };
  XID manager = 0;
  XID confirmed = 0;
  return readCheck(mRoot, manager) && readCheck(manager, confirmed) && confirmed == manager;
}

}  // namespace Vantor::System::Linux
