#include "framework/system/linux/View.h"

#include "framework/core/UTF8.h"
#include "framework/system/Renderer.h"
#include "framework/system/linux/App.h"
#include "framework/system/primitives/Thread.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace Vantor::System::Linux {

View* g_pluginview = nullptr;

namespace {

constexpr long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                            LeaveWindowMask | PointerMotionMask | FocusChangeMask | StructureNotifyMask |
                            PropertyChangeMask;

/// X window sizes and positions are 16-bit.
constexpr int kMaxPixels = 32767;
/// A window's _NET_WM_STATE holds a few atoms; more than this many are not read.
constexpr long kMaxStates = 64;

/// _MOTIF_WM_HINTS, the decorations and functions a window manager offers:
///
///   field        meaning
///   flags        2 decorations valid | 1 functions valid
///   functions    2 resize, 4 move, 8 minimise, 16 maximise, 32 close
///   decorations  2 border, 4 resize handles, 8 title, 16 menu, 32 minimise, 64 maximise
///   input mode   unused
///   status       unused
struct MotifHints {
  long flags;
  long functions;
  long decorations;
  long inputMode;
  long status;
};

MotifHints GetMotifHints(unsigned int style) {
  if (!(style & 7)) return {3, 4 | 32, 0, 0, 0};
  MotifHints hints{3, 4 | 32, 2 | 8 | 16, 0, 0};
  if (style & kWindowStyleMinimisable) {
    hints.functions |= 8;
    hints.decorations |= 32;
  }
  if (style & kWindowStyleResizable) {
    hints.functions |= 2 | 16;
    hints.decorations |= 4 | 64;
  }
  return hints;
}

int ToPixels(int points, int density, int low) {
  const long long pixels = static_cast<long long>(points) * density;
  if (pixels < low) return low;
  return pixels > kMaxPixels ? kMaxPixels : static_cast<int>(pixels);
}

/// One colour channel of a pixel as 8 bits, from its mask.
unsigned char Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const int shift = __builtin_ctzl(mask);
  const int bits = __builtin_popcountl(mask);
  const unsigned long value = (pixel & mask) >> shift;
  if (bits >= 8) return static_cast<unsigned char>(value >> (bits - 8));
  return static_cast<unsigned char>(value * 255 / ((1ul << bits) - 1));
}

/// A window's place in its parent, its size and its border, as the server says them.
struct WindowGeometry {
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
};

bool QueryGeometry(Display* display, ::Window window, WindowGeometry& geometry) {
  ::Window root = 0;
  unsigned int depth = 0;
  return XGetGeometry(display, window, &root, &geometry.x, &geometry.y, &geometry.width, &geometry.height,
                      &geometry.border, &depth) != 0;
}

/// The part of a and b that both cover; a width or height of 0 when none.
Rect<int> Intersect(const Rect<int>& a, const Rect<int>& b) noexcept {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

/// The part of window (width × height pixels) that its parents up to the
/// root, the screen, leave inside them, in the window's pixels. The server
/// gives the pixels of that part only.
Rect<int> ShownPart(Display* display, ::Window window, unsigned int width, unsigned int height) {
  Rect<int> part{0, 0, static_cast<int>(width), static_cast<int>(height)};
  // Where the window's first pixel lies in the current window's parent.
  Point<int> origin;
  for (::Window current = window;;) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, current, &root, &parent, &children, &count)) return {};
    if (children) XFree(children);
    if (!parent) return part;
    WindowGeometry inner;
    WindowGeometry outer;
    if (!QueryGeometry(display, current, inner) || !QueryGeometry(display, parent, outer)) return {};
    const int edge = static_cast<int>(inner.border);
    origin = {origin.x + inner.x + edge, origin.y + inner.y + edge};
    part = Intersect(part, {-origin.x, -origin.y, static_cast<int>(outer.width), static_cast<int>(outer.height)});
    if (part.width == 0 || part.height == 0) return part;
    current = parent;
  }
}

/// Copies image, the server's picture of the rectangle at place, into pixels,
/// rows of columns RGB pixels.
void CopyImage(const XImage& image, const Rect<int>& place, unsigned char* pixels, unsigned int columns) {
  // The common 24-bit layout is read directly; others pixel by pixel.
  const bool direct = image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xFF0000 &&
                      image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
  for (int row = 0; row < place.height; ++row) {
    const auto* line = reinterpret_cast<const unsigned char*>(image.data + row * image.bytes_per_line);
    unsigned char* out = pixels + (static_cast<std::size_t>(place.y + row) * columns + place.x) * 3;
    for (int column = 0; column < place.width; ++column, out += 3) {
      if (direct) {
        out[0] = line[column * 4 + 2];
        out[1] = line[column * 4 + 1];
        out[2] = line[column * 4];
        continue;
      }
      const unsigned long pixel = XGetPixel(const_cast<XImage*>(&image), column, row);
      out[0] = Channel(pixel, image.red_mask);
      out[1] = Channel(pixel, image.green_mask);
      out[2] = Channel(pixel, image.blue_mask);
    }
  }
}

void SetAtomProperty(Display* display, ::Window window, Atom property, const Atom* atoms, int count) {
  XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms), count);
}

}  // namespace

void View::SetKeyEquivalentHandler(KeyEquivalentHandler handler, void* user) noexcept {
  sKeyEquivalentHandler = handler;
  sKeyEquivalentUser = user;
}

// Creation and destruction.

View::View(Object& owner, unsigned int style, bool onTop, System::Window::Host* host)
    : mOwner(owner), mGlobal(&Global::Aquire()), mPlugin(host), mStyle(style) {
  mMouseCursor = mGlobal->GetCursor(kMouseCursorArrow);
  Connection& connection = mGlobal->GetConnection();
  if (!connection.IsOpen()) return;
  if (mPlugin)
    CreateChild();
  else
    CreateTopLevel(style, onTop);
  if (!mXWindow) return;
  Display* display = connection.GetDisplay();
  connection.AddHandler(mXWindow, *this);
  mDropTarget.Attach(connection, mXWindow, *this);
  if (XIM method = static_cast<XIM>(connection.GetInputMethod()))
    mInputContext = XCreateIC(method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, mXWindow,
                              XNFocusWindow, mXWindow, nullptr);
  XDefineCursor(display, mXWindow, mMouseCursor);
  OnMovedToWindow();
  connection.Flush();
}

void View::CreateTopLevel(unsigned int style, bool onTop) {
  Connection& connection = mGlobal->GetConnection();
  Display* display = connection.GetDisplay();
  XSetWindowAttributes attributes{};
  attributes.event_mask = kEventMask;
  attributes.background_pixel = BlackPixel(display, connection.GetScreen());
  mXWindow = XCreateWindow(display, connection.GetRoot(), 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWEventMask | CWBackPixel, &attributes);
  if (!mXWindow) return;
  SetWindowManagerHints(style, onTop);
}

void View::SetWindowManagerHints(unsigned int style, bool onTop) {
  const Connection& connection = mGlobal->GetConnection();
  Display* display = connection.GetDisplay();
  Atom protocols[1] = {connection.GetAtom(Connection::kAtomWMDeleteWindow)};
  XSetWMProtocols(display, mXWindow, protocols, 1);
  // Borderless windows take the keyboard too.
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(display, mXWindow, &hints);
  const MotifHints motif = GetMotifHints(style);
  XChangeProperty(display, mXWindow, connection.GetAtom(Connection::kAtomMotifWMHints),
                  connection.GetAtom(Connection::kAtomMotifWMHints), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&motif), 5);
  if (onTop) {
    const Atom above = connection.GetAtom(Connection::kAtomNetWMStateAbove);
    SetAtomProperty(display, mXWindow, connection.GetAtom(Connection::kAtomNetWMState), &above, 1);
  }
  SetSizeHints();
}

void View::SetSizeHints() {
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  // Static gravity: the position names the content's corner, not the frame's.
  hints->flags = USPosition | USSize | PWinGravity | PMinSize | PMaxSize;
  hints->win_gravity = StaticGravity;
  hints->x = ToPixels(mXYWH.x, mDpiFactor, -kMaxPixels);
  hints->y = ToPixels(mXYWH.y, mDpiFactor, -kMaxPixels);
  hints->width = ToPixels(mXYWH.width, mDpiFactor, 1);
  hints->height = ToPixels(mXYWH.height, mDpiFactor, 1);
  if (mStyle & kWindowStyleResizable) {
    hints->min_width = ToPixels(mMinimumSize.width, mDpiFactor, 1);
    hints->min_height = ToPixels(mMinimumSize.height, mDpiFactor, 1);
    // A maximum below the minimum would leave the manager no size at all.
    hints->max_width = std::max(ToPixels(mMaximumSize.width, mDpiFactor, 1), hints->min_width);
    hints->max_height = std::max(ToPixels(mMaximumSize.height, mDpiFactor, 1), hints->min_height);
  } else {
    hints->min_width = hints->max_width = hints->width;
    hints->min_height = hints->max_height = hints->height;
  }
  XSetWMNormalHints(mGlobal->GetConnection().GetDisplay(), mXWindow, hints);
  XFree(hints);
}

void View::CreateChild() {
  Connection& connection = mGlobal->GetConnection();
  Display* display = connection.GetDisplay();
  const auto parent = static_cast<::Window>(mPlugin->GetParentView());
  XSetWindowAttributes attributes{};
  attributes.event_mask = kEventMask;
  attributes.background_pixel = BlackPixel(display, connection.GetScreen());
  // Without a host window the view waits, unmapped, for a wrapper to place it.
  mXWindow = XCreateWindow(display, parent ? parent : connection.GetRoot(), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWEventMask | CWBackPixel, &attributes);
  if (!mXWindow) return;
  g_pluginview = this;
  if (parent) XMapWindow(display, mXWindow);
}

View::~View() {
  App& app = App::GetInstance();
  if (sCapturedView == this) {
    app.SetButtonMask(0);
    sCapturedView = nullptr;
  }
  if (g_pluginview == this) g_pluginview = nullptr;
  mDragSource.Cancel();
  Connection& connection = mGlobal->GetConnection();
  // Destroying the X window also ends its full screen and its children.
  if (mXWindow) {
    connection.RemoveHandler(mXWindow);
    if (mInputContext) XDestroyIC(static_cast<XIC>(mInputContext));
    XDestroyWindow(connection.GetDisplay(), mXWindow);
    connection.Flush();
  }
  mClient = nullptr;
}

_XDisplay* View::GetDisplay() const noexcept { return mGlobal->GetConnection().GetDisplay(); }

// Events.

void View::OnEvent(XEvent& event) {
  // A client may release the window from any call; it ends after this event.
  const Reference<Object> keep(mOwner);
  if (mDragSource.OnEvent(event) || mDropTarget.OnEvent(event)) return;
  switch (event.type) {
    case ButtonPress:
      OnButtonPress(event);
      break;
    case ButtonRelease:
      OnButtonRelease(event);
      break;
    case MotionNotify:
      OnMotion(event);
      break;
    case EnterNotify:
    case LeaveNotify:
      OnCrossing(event);
      break;
    case KeyPress:
      OnKeyDown(event);
      break;
    case KeyRelease:
      OnKeyUp(event);
      break;
    case FocusIn:
      // Focus moving between this window and its own children changes nothing.
      if (event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer) OnFocusIn();
      break;
    case FocusOut:
      if (event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer) OnFocusOut();
      break;
    case ConfigureNotify:
      OnConfigure(event);
      break;
    case MapNotify:
      OnMapChange(true);
      break;
    case UnmapNotify:
      OnMapChange(false);
      break;
    case PropertyNotify:
      if (event.xproperty.atom == mGlobal->GetConnection().GetAtom(Connection::kAtomNetWMState)) OnStateChange();
      break;
    case ClientMessage:
      OnClientMessage(event);
      break;
    case ReparentNotify:
      if (mPlugin) mNativeWindow = event.xreparent.parent;
      break;
    case DestroyNotify:
      // The host took its window away, and this one with it.
      if (event.xdestroywindow.window != mXWindow) break;
      mGlobal->GetConnection().RemoveHandler(mXWindow);
      mXWindow = mNativeWindow = 0;
      mMapped = false;
      if (mInputContext) XDestroyIC(static_cast<XIC>(mInputContext));
      mInputContext = nullptr;
      break;
    default:
      break;
  }
}

void View::OnClientMessage(XEvent& event) {
  const Connection& connection = mGlobal->GetConnection();
  if (event.xclient.message_type != connection.GetAtom(Connection::kAtomWMProtocols)) return;
  if (static_cast<Atom>(event.xclient.data.l[0]) != connection.GetAtom(Connection::kAtomWMDeleteWindow)) return;
  // The window stays: the client decides and destroys it.
  const Reference<System::Window::Client> client(mClient);
  client->OnRequestClose();
}

void View::OnConfigure(XEvent& event) {
  Display* display = GetDisplay();
  // Only the latest of a burst of configure events matters.
  while (XCheckTypedWindowEvent(display, mXWindow, ConfigureNotify, &event)) {
  }
  Rect<int> frame;
  if (ReadFrame(frame) && !(frame == mReportedFrame)) OnResize();
}

void View::OnMapChange(bool mapped) {
  mMapped = mapped;
  if (mPlugin) return;
  // A window manager unmaps a minimised window and maps it again on restore.
  const WindowDisplay mode = !mapped ? kWindowMinimised : mFullScreen ? kWindowFullScreen : kWindowNormal;
  if (mode == mDisplayMode) return;
  mDisplayMode = mode;
  OnResize();
}

void View::OnStateChange() {
  const Connection& connection = mGlobal->GetConnection();
  // Without a manager the window keeps its full screen itself.
  if (!connection.HasWindowManager()) return;
  Array<unsigned long> states;
  connection.ReadItems(mXWindow, connection.GetAtom(Connection::kAtomNetWMState), XA_ATOM, kMaxStates, states);
  bool full = false;
  for (unsigned long state : states)
    if (state == connection.GetAtom(Connection::kAtomNetWMStateFullScreen)) full = true;
  ApplyFullScreen(full);
}

// Geometry and modes.

bool View::ReadFrame(Rect<int>& frame) const {
  if (!mXWindow) return false;
  Display* display = GetDisplay();
  WindowGeometry geometry;
  if (!QueryGeometry(display, mXWindow, geometry)) return false;
  int x = 0;
  int y = 0;
  ::Window child = 0;
  // Through any frame a window manager put around the window.
  if (!mPlugin && !XTranslateCoordinates(display, mXWindow, mGlobal->GetConnection().GetRoot(), 0, 0, &x, &y, &child))
    return false;
  frame = {x / mDpiFactor, y / mDpiFactor, static_cast<int>(geometry.width) / mDpiFactor,
           static_cast<int>(geometry.height) / mDpiFactor};
  return true;
}

void View::OnResize() {
  Rect<int> frame;
  if (!ReadFrame(frame)) return;
  const Reference<System::Window::Client> client(mClient);
  if (!mPlugin || frame.width * frame.height != 0) {
    mXYWH = frame;
    mReportedFrame = frame;
    client->OnSetRect(mDisplayMode, mXYWH, mDpiFactor);
  }
  AlignSubViews(frame.width, frame.height);
  // The client learns where the pointer is in the new geometry.
  mMousePos = {-1, -1};
  Connection::Pointer pointer;
  if (!mGlobal->GetConnection().QueryPointer(mXWindow, pointer)) return;
  if (!App::GetInstance().GetButtonMask()) mPointer.Reset({pointer.x, pointer.y});
  ReportPointer(pointer.x, pointer.y);
}

void View::AlignSubViews(int width, int height) const {
  if (!mXWindow) return;
  Display* display = GetDisplay();
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, mXWindow, &root, &parent, &children, &count)) return;
  const int pixelWidth = ToPixels(width, mDpiFactor, 1);
  const int pixelHeight = ToPixels(height, mDpiFactor, 1);
  for (unsigned int i = 0; i < count; ++i) XMoveResizeWindow(display, children[i], 0, 0, pixelWidth, pixelHeight);
  if (children) XFree(children);
}

void View::OnMovedToWindow() {
  mNativeWindow = mPlugin ? static_cast<unsigned long>(mPlugin->GetParentView()) : mXWindow;
  if (!mNativeWindow) return;
  mDpiFactor = g_enableretina ? App::GetInstance().GetDisplayScaleFactor() : 1;
  if (mDpiFactor < 1) mDpiFactor = 1;
  if (mPlugin && mDisplayMode != kWindowNormal) {
    mDisplayMode = kWindowNormal;
    OnResize();
  }
}

void View::Attach(View& parent) {
  // A plug-in's view lies inside its host's window, which is no top-level to keep above.
  if (mPlugin || !mXWindow || !parent.mXWindow || parent.mPlugin) return;
  XSetTransientForHint(GetDisplay(), mXWindow, parent.mXWindow);
  // A window manager keeps it above from now on; without one it goes above
  // now, and a window not mapped yet is mapped there.
  XRaiseWindow(GetDisplay(), mXWindow);
  mGlobal->GetConnection().Flush();
}

void View::Detach() {
  if (mPlugin || !mXWindow) return;
  XDeleteProperty(GetDisplay(), mXWindow, XA_WM_TRANSIENT_FOR);
  mGlobal->GetConnection().Flush();
}

void View::SetTitle(WStringView title) {
  if (mPlugin || !mXWindow) return;
  const Connection& connection = mGlobal->GetConnection();
  CString text;
  EncodeUTF8(title, text);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.GetData());
  const int length = static_cast<int>(text.GetSize());
  const Atom utf8 = connection.GetAtom(Connection::kAtomUTF8String);
  XChangeProperty(GetDisplay(), mXWindow, connection.GetAtom(Connection::kAtomNetWMName), utf8, 8, PropModeReplace,
                  bytes, length);
  XChangeProperty(GetDisplay(), mXWindow, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, length);
  connection.Flush();
}

void View::SetDisplayMode(WindowDisplay mode) {
  if (mPlugin || !mXWindow) return;
  // Only a window made for it can go full screen.
  if (mode == kWindowFullScreen && (mStyle & kWindowStyleFullScreen) != kWindowStyleFullScreen) return;
  const Reference<System::Window::Client> client(mClient);
  mDisplayMode = mode;
  switch (mode) {
    case kWindowFullScreen:
      if (mFullScreen) break;
      ReleaseButtons();
      SetFullScreen(true);
      Show();
      Activate();
      break;
    case kWindowNormal:
      if (mFullScreen) {
        ReleaseButtons();
        Show();
        SetFullScreen(false);
        break;
      }
      Show();
      OnResize();
      Activate();
      break;
    case kWindowMinimised:
      // Without a window manager nobody keeps an icon: the window just goes.
      if (mGlobal->GetConnection().HasWindowManager())
        XIconifyWindow(GetDisplay(), mXWindow, mGlobal->GetConnection().GetScreen());
      else
        XUnmapWindow(GetDisplay(), mXWindow);
      break;
    default:
      break;
  }
  mGlobal->GetConnection().Flush();
}

void View::AskSizeLimits() {
  Size<int> minimum{0, 0};
  Size<int> maximum{kMaxPixels, kMaxPixels};
  const Reference<System::Window::Client> client(mClient);
  client->OnClipSize(minimum, maximum);
  mMinimumSize = minimum;
  mMaximumSize = maximum;
}

void View::Show() {
  // The limits the client sets for resizing apply from now on.
  AskSizeLimits();
  if (!mXWindow) return;
  SetSizeHints();
  XMapRaised(GetDisplay(), mXWindow);
}

void View::Activate() {
  if (!mXWindow) return;
  Connection& connection = mGlobal->GetConnection();
  Display* display = GetDisplay();
  XRaiseWindow(display, mXWindow);
  if (!connection.HasWindowManager()) {
    XSetInputFocus(display, mXWindow, RevertToParent, CurrentTime);
    return;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = mXWindow;
  event.xclient.message_type = connection.GetAtom(Connection::kAtomNetActiveWindow);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // from an application
  event.xclient.data.l[1] = static_cast<long>(connection.GetLastTime());
  XSendEvent(display, connection.GetRoot(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void View::SetFullScreen(bool on) {
  Connection& connection = mGlobal->GetConnection();
  Display* display = GetDisplay();
  const Atom state = connection.GetAtom(Connection::kAtomNetWMState);
  const Atom full = connection.GetAtom(Connection::kAtomNetWMStateFullScreen);
  if (!connection.HasWindowManager()) {
    // Nobody else covers the screen: the window takes it and gives it back.
    if (on) {
      mSavedFrame = mXYWH;
      XMoveResizeWindow(display, mXWindow, 0, 0,
                        static_cast<unsigned int>(DisplayWidth(display, connection.GetScreen())),
                        static_cast<unsigned int>(DisplayHeight(display, connection.GetScreen())));
      XRaiseWindow(display, mXWindow);
    } else {
      XMoveResizeWindow(display, mXWindow, ToPixels(mSavedFrame.x, mDpiFactor, -kMaxPixels),
                        ToPixels(mSavedFrame.y, mDpiFactor, -kMaxPixels),
                        static_cast<unsigned int>(ToPixels(mSavedFrame.width, mDpiFactor, 1)),
                        static_cast<unsigned int>(ToPixels(mSavedFrame.height, mDpiFactor, 1)));
    }
    ApplyFullScreen(on);
    return;
  }
  // The manager reads a window's state when it maps it...
  if (!mMapped) {
    WriteFullScreenState(on);
    ApplyFullScreen(on);
    return;
  }
  // ...and reports changes it makes later through the state property.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = mXWindow;
  event.xclient.message_type = state;
  event.xclient.format = 32;
  event.xclient.data.l[0] = on ? 1 : 0;
  event.xclient.data.l[1] = static_cast<long>(full);
  event.xclient.data.l[3] = 1;
  XSendEvent(display, connection.GetRoot(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void View::WriteFullScreenState(bool on) {
  const Connection& connection = mGlobal->GetConnection();
  const Atom property = connection.GetAtom(Connection::kAtomNetWMState);
  const Atom full = connection.GetAtom(Connection::kAtomNetWMStateFullScreen);
  Array<unsigned long> read;
  connection.ReadItems(mXWindow, property, XA_ATOM, kMaxStates, read);
  Array<Atom> states;
  for (unsigned long state : read)
    if (state != full) states.Append(state);
  if (on) states.Append(full);
  SetAtomProperty(GetDisplay(), mXWindow, property, states.GetData(), static_cast<int>(states.GetSize()));
}

void View::ApplyFullScreen(bool on) {
  if (on == mFullScreen) return;
  mFullScreen = on;
  mDisplayMode = on ? kWindowFullScreen : kWindowNormal;
  OnResize();
}

void View::SetRect(int x, int y, int width, int height) {
  if (mPlugin) {
    mXYWH = {0, 0, width, height};
    // The wrapper first, so that a container it keeps around the view grows
    // before the view does.
    mPlugin->OnSetSize({width, height});
    if (mXWindow)
      XResizeWindow(GetDisplay(), mXWindow, static_cast<unsigned int>(ToPixels(width, mDpiFactor, 1)),
                    static_cast<unsigned int>(ToPixels(height, mDpiFactor, 1)));
  } else {
    mXYWH = {x, y, width, height};
    if (!mXWindow) return;
    // A new size may come with new content, whose limits differ.
    AskSizeLimits();
    SetSizeHints();
    XMoveResizeWindow(GetDisplay(), mXWindow, ToPixels(x, mDpiFactor, -kMaxPixels),
                      ToPixels(y, mDpiFactor, -kMaxPixels), static_cast<unsigned int>(ToPixels(width, mDpiFactor, 1)),
                      static_cast<unsigned int>(ToPixels(height, mDpiFactor, 1)));
  }
  mGlobal->GetConnection().Flush();
}

void View::SendTop() {
  if (!mXWindow) return;
  if (!mPlugin) {
    Activate();
  } else if (mMapped) {
    XSetInputFocus(GetDisplay(), mXWindow, RevertToParent, CurrentTime);
  }
  mGlobal->GetConnection().Flush();
}

void View::ReleaseButtons() {
  App& app = App::GetInstance();
  const unsigned char mask = app.GetButtonMask();
  const Reference<System::Window::Client> client(mClient);
  if (mask & 1) client->OnMouseUp(false);
  if (mask & 2) client->OnMouseUp(true);
  app.SetButtonMask(0);
  if (sCapturedView == this) sCapturedView = nullptr;
  mMouseDownEvent = false;
}

// Cursors and the pointer.

void View::SetMouseCursor(MouseCursor cursor) {
  if (cursor >= kMouseCursorCount) return;
  mMouseCursor = mGlobal->GetCursor(cursor);
  ShowCursor();
  mGlobal->GetConnection().Flush();
}

MouseCursor View::GetMouseCursor() const noexcept { return mGlobal->FindCursor(mMouseCursor); }

void View::ShowCursor() const {
  if (mXWindow) XDefineCursor(GetDisplay(), mXWindow, mMouseCursor);
}

void View::SetMousePosition(const Point<int>& position) {
  if (!mXWindow) return;
  Display* display = GetDisplay();
  Point<int> target{ToPixels(position.x, mDpiFactor, -kMaxPixels), ToPixels(position.y, mDpiFactor, -kMaxPixels)};
  if (!mPlugin) {
    // The server keeps the pointer on the screen; the tracker must know
    // where it really lands.
    const int screen = mGlobal->GetConnection().GetScreen();
    const int left = ToPixels(mXYWH.x, mDpiFactor, -kMaxPixels);
    const int top = ToPixels(mXYWH.y, mDpiFactor, -kMaxPixels);
    const int right = DisplayWidth(display, screen) - 1 - left;
    const int bottom = DisplayHeight(display, screen) - 1 - top;
    target = {target.x < -left   ? -left
              : target.x > right ? right
                                 : target.x,
              target.y < -top     ? -top
              : target.y > bottom ? bottom
                                  : target.y};
  }
  mPointer.OnWarp(NextRequest(display), target);
  XWarpPointer(display, None, mXWindow, 0, 0, 0, 0, target.x, target.y);
  // The client knows where the pointer is now. Were it to hear of the place
  // it left instead, the next equal step would look like no movement.
  mMousePos = {static_cast<double>(target.x) / mDpiFactor, static_cast<double>(target.y) / mDpiFactor};
  mGlobal->GetConnection().Flush();
}

void View::DragFiles(const Array<WString>& paths) {
  if (!mMouseDownEvent || paths.Empty() || !mXWindow) return;
  mDragSource.Start(mGlobal->GetConnection(), mXWindow, paths, mGlobal->GetCursor(kMouseCursorDrag));
}

void View::SynthesizeClick() {
  if (!mXWindow) return;
  SuspendThread(100);
  Connection& connection = mGlobal->GetConnection();
  Display* display = GetDisplay();
  Connection::Pointer pointer;
  if (!connection.QueryPointer(connection.GetRoot(), pointer)) return;
  const ::Window root = pointer.root;
  ::Window target = root;
  ::Window child = pointer.child;
  const int rootX = pointer.rootX;
  const int rootY = pointer.rootY;
  const unsigned int mask = pointer.mask;
  int x = pointer.x;
  int y = pointer.y;
  // Down to the innermost window under the pointer, which the click is for.
  while (child) {
    target = child;
    if (!XTranslateCoordinates(display, root, target, rootX, rootY, &x, &y, &child)) return;
  }
  XEvent event{};
  event.xbutton.display = display;
  event.xbutton.window = target;
  event.xbutton.root = root;
  event.xbutton.time = connection.GetLastTime();
  event.xbutton.x = x;
  event.xbutton.y = y;
  event.xbutton.x_root = rootX;
  event.xbutton.y_root = rootY;
  event.xbutton.button = Button1;
  event.xbutton.same_screen = True;
  event.xbutton.type = ButtonPress;
  event.xbutton.state = mask;
  XSendEvent(display, target, True, ButtonPressMask, &event);
  event.xbutton.type = ButtonRelease;
  event.xbutton.state = mask | Button1Mask;
  XSendEvent(display, target, True, ButtonReleaseMask, &event);
  connection.Flush();
}

// Capture.

void View::SetFrameSource(FrameSource* source) noexcept {
  if (source == mFrameSource) return;
  if (mFrameSource && mCapturing) mFrameSource->SetCapturing(false);
  mFrameSource = source;
  if (mFrameSource && mCapturing) mFrameSource->SetCapturing(true);
}

void View::SetCapturing(bool capturing) noexcept {
  mCapturing = capturing;
  if (mFrameSource) mFrameSource->SetCapturing(capturing);
}

// The source's frame is read whole: the server has no pixels for the parts of
// a window past the screen, and XGetImage refuses a rectangle that reaches
// there.
void View::ExportBitmap(ExportedBitmap& bitmap) const {
  bitmap.Get<0>().format = 0;
  if (mXWindow && mMapped && mFrameSource && mFrameSource->ReadFrame(bitmap)) return;
  ExportShownPart(bitmap);
}

void View::ExportShownPart(ExportedBitmap& bitmap) const {
  BitmapInfo& info = bitmap.Get<0>();
  Array<unsigned char>& data = bitmap.Get<1>();
  auto empty = [&] {
    info.width = info.height = 0;
    info.density = 1;
    data.SetSize(0);
  };
  Display* display = GetDisplay();
  WindowGeometry geometry;
  if (!mXWindow || !mMapped || !QueryGeometry(display, mXWindow, geometry)) return empty();
  const int density = mDpiFactor;
  const unsigned int columns = geometry.width / static_cast<unsigned int>(density) * static_cast<unsigned int>(density);
  const unsigned int rows = geometry.height / static_cast<unsigned int>(density) * static_cast<unsigned int>(density);
  const std::uint64_t bytes = std::uint64_t{columns} * rows * 3;
  if (bytes == 0 || bytes > Detail::ArrayCore::kMaxSize) return empty();
  info.width = static_cast<int>(columns) / density;
  info.height = static_cast<int>(rows) / density;
  info.density = density;
  data.SetSizeForOverwrite(static_cast<unsigned int>(bytes));
  // What the screen does not show is the window's background.
  std::fill(data.begin(), data.end(), static_cast<unsigned char>(0));
  const Rect<int> shown = ShownPart(display, mXWindow, columns, rows);
  if (shown.width == 0 || shown.height == 0) return;
  XImage* image = XGetImage(display, mXWindow, shown.x, shown.y, static_cast<unsigned int>(shown.width),
                            static_cast<unsigned int>(shown.height), AllPlanes, ZPixmap);
  if (!image) return;
  CopyImage(*image, shown, data.GetData(), columns);
  XDestroyImage(image);
}

}  // namespace Vantor::System::Linux
