// How the X events of a view become the calls of its window's client: the
// mouse with its click counts and capture between press and release, the
// wheel, keys and their text, modifiers, focus and drops.

#include "framework/core/UTF8.h"
#include "framework/system/linux/App.h"
#include "framework/system/linux/KeySymbol.h"
#include "framework/system/linux/View.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cmath>

namespace Vantor::System::Linux {

namespace {

constexpr unsigned char kLeftButton = 1;
constexpr unsigned char kRightButton = 2;
constexpr unsigned char kShift = 1;
constexpr unsigned char kCommand = 8;

/// The key's symbol with Shift (and Caps and Num Lock) applied but no other
/// modifier, which is how the key table knows keys: Control+A is "a",
/// Shift+1 is "!".
KeySym GetPlainKeySymbol(const XKeyEvent& key) {
  XKeyEvent plain = key;
  plain.state &= ~static_cast<unsigned int>(ControlMask | Mod1Mask | Mod4Mask | Mod5Mask);
  KeySym keysym = NoSymbol;
  char text[8];
  XLookupString(&plain, text, sizeof text, &keysym, nullptr);
  return keysym;
}

/// The first character the key types with all its modifiers, 0 for none.
wchar_t GetTypedCharacter(XKeyEvent& key, void* inputContext) {
  char text[64];
  int length = 0;
  KeySym keysym = NoSymbol;
  if (inputContext) {
    Status status = 0;
    length = Xutf8LookupString(static_cast<XIC>(inputContext), &key, text, sizeof text, &keysym, &status);
    if (status != XLookupChars && status != XLookupBoth) return 0;
  } else {
    // Without an input method the text is Latin-1, one byte a character.
    length = XLookupString(&key, text, sizeof text, &keysym, nullptr);
    return length > 0 ? static_cast<wchar_t>(static_cast<unsigned char>(text[0])) : 0;
  }
  if (length <= 0) return 0;
  WString wide;
  DecodeUTF8(CStringView(text, static_cast<unsigned int>(length)), wide);
  return wide.Empty() ? 0 : wide[0];
}

}  // namespace

// Mouse.

void View::OnButtonPress(XEvent& event) {
  const XButtonEvent& button = event.xbutton;
  // Buttons 4 to 7 are the wheel's steps: up, down, left, right.
  if (button.button >= 4 && button.button <= 7) {
    const float horizontal = button.button == 6 ? 1.0f : button.button == 7 ? -1.0f : 0.0f;
    const float vertical = button.button == 4 ? 1.0f : button.button == 5 ? -1.0f : 0.0f;
    const Reference<System::Window::Client> client(mClient);
    client->OnMouseWheel({horizontal, vertical});
    return;
  }
  if (button.button != Button1 && button.button != Button3) return;
  // A host does not hand its keyboard to an editor by itself.
  if (mPlugin && !mFocused) XSetInputFocus(GetDisplay(), mXWindow, RevertToParent, button.time);
  const unsigned int clicks = mClicks.OnPress(button.button, button.time, {button.x_root, button.y_root});
  if (!App::GetInstance().GetButtonMask()) {
    mPointer.Reset({button.x, button.y});
    ReportPointer(button.x, button.y);
  }
  // Control is Command here: a Control-click is a Command-click of the
  // primary button, so the client must know the modifiers at the press.
  SyncModifiers(GetModifiersOfState(button.state));
  OnPress(button.button == Button3, clicks);
}

void View::OnPress(bool right, unsigned int clicks) {
  App& app = App::GetInstance();
  // One press at a time: another button's press while one is held is ignored.
  if (app.GetButtonMask()) return;
  mMouseDownEvent = true;
  sCapturedView = this;
  app.SetButtonMask(right ? kRightButton : kLeftButton);
  const Reference<System::Window::Client> client(mClient);
  client->OnMouseDown(right, clicks > 1);
  ShowCursor();
}

void View::OnButtonRelease(XEvent& event) {
  if (event.xbutton.button == Button1) OnLeftRelease();
  if (event.xbutton.button == Button3) OnRightRelease();
}

void View::OnLeftRelease() {
  if (App::GetInstance().GetButtonMask() & kLeftButton) EndPress(false);
}

void View::OnRightRelease() {
  if (App::GetInstance().GetButtonMask() & kRightButton) EndPress(true);
}

void View::EndPress(bool right) {
  App::GetInstance().SetButtonMask(0);
  sCapturedView = nullptr;
  const Reference<System::Window::Client> client(mClient);
  client->OnMouseUp(right);
  ShowCursor();
  mMouseDownEvent = false;
}

void View::OnMotion(XEvent& event) {
  const XMotionEvent& motion = event.xmotion;
  Point<int> position{motion.x, motion.y};
  if (App::GetInstance().GetButtonMask()) {
    SyncModifiers(GetModifiersOfState(motion.state));
    // While a press is held the client may keep the pointer in place.
    if (!mPointer.OnMotion(motion.serial, position)) return;
  } else {
    mPointer.Reset(position);
  }
  ReportPointer(position.x, position.y);
}

void View::OnCrossing(XEvent& event) {
  const XCrossingEvent& crossing = event.xcrossing;
  // Moving into a child window (the renderer's) is still inside the view;
  // a grab's own crossing is not the pointer's.
  if (crossing.detail == NotifyInferior || crossing.mode == NotifyGrab) return;
  const bool held = App::GetInstance().GetButtonMask() != 0;
  const Reference<System::Window::Client> client(mClient);
  if (crossing.type == LeaveNotify) {
    if (held) {
      ShowCursor();
      return;
    }
    client->OnMouseLeave();
    // So that coming back to the same place is reported.
    mMousePos = {-1, -1};
    return;
  }
  if (held) return;
  client->OnMouseEnter();
  ShowCursor();
  mPointer.Reset({crossing.x, crossing.y});
  ReportPointer(crossing.x, crossing.y);
}

void View::ReportPointer(double x, double y) {
  const Point<double> position{x / mDpiFactor, y / mDpiFactor};
  if (position == mMousePos) return;
  mMousePos = position;
  const Reference<System::Window::Client> client(mClient);
  client->OnMouseMove(static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y)));
}

// Modifiers.

void View::SyncModifiers(unsigned char modifiers) {
  App& app = App::GetInstance();
  const unsigned char previous = app.GetModifierKeys();
  if (modifiers == previous) return;
  app.SetModifierKeys(modifiers);
  const Reference<System::Window::Client> client(mClient);
  // Shift, Control, Alternate, Command, in that order.
  for (unsigned char flag = kShift; flag <= kCommand; flag = static_cast<unsigned char>(flag << 1)) {
    if ((modifiers & flag) && !(previous & flag)) client->OnKeyPress(kKeyNone, false);
    if (!(modifiers & flag) && (previous & flag)) client->OnKeyRelease(kKeyNone);
  }
}

unsigned char View::QueryModifiers() const {
  Connection::Pointer pointer;
  if (!mGlobal->GetConnection().QueryPointer(mXWindow, pointer)) return App::GetInstance().GetModifierKeys();
  return GetModifiersOfState(pointer.mask);
}

// Keys.

void View::OnKeyDown(XEvent& event) {
  XKeyEvent& key = event.xkey;
  const KeySym keysym = GetPlainKeySymbol(key);
  // The state is the one before the event, so a modifier's own key adds it.
  if (const unsigned char modifier = GetModifierOfKey(keysym)) {
    SyncModifiers(GetModifiersOfState(key.state) | modifier);
    return;
  }
  if (keysym == XK_Escape && mDragSource.IsActive()) {
    mDragSource.Cancel();
    return;
  }
  const wchar_t character = GetKeyCharacter(keysym);
  if (!character) return;
  SyncModifiers(GetModifiersOfState(key.state));
  App& app = App::GetInstance();
  const App::KeyEntry entry = app.TranslateKey(character);
  const KeyCode code = entry.Get<0>();
  const bool text = entry.Get<1>();
  // Auto-repeat presses a key that is still down.
  const bool repeat = mPressedKeys[key.keycode] != 0;
  mPressedKeys[key.keycode] = static_cast<unsigned char>(code + 1);
  const bool command = (app.GetModifierKeys() & kCommand) != 0;
  app.GetKeyDownFlags()[code] = 1;
  const Reference<System::Window::Client> client(mClient);
  const bool taken = client->OnKeyPress(code, repeat);
  if (taken && text && !command)
    if (const wchar_t typed = GetTypedCharacter(key, mInputContext)) client->OnCharacter(typed);
  // In the application keys without Command are always used up and Command
  // shortcuts the client left go on to the menus; inside a host every key
  // the client left goes on to the host's window.
  const bool handled = taken || (!command && !mPlugin);
  app.GetPressResults()[code] = handled;
  if (handled) return;
  if (mPlugin)
    PassToHost(event);
  else if (sKeyEquivalentHandler)
    sKeyEquivalentHandler(sKeyEquivalentUser, character, app.GetModifierKeys());
}

void View::OnKeyUp(XEvent& event) {
  XKeyEvent& key = event.xkey;
  // Where the server cannot tell repeats, a repeat is a release followed at
  // once by a press of the same key at the same time.
  if (XEventsQueued(GetDisplay(), QueuedAfterReading)) {
    XEvent next;
    XPeekEvent(GetDisplay(), &next);
    if (next.type == KeyPress && next.xkey.keycode == key.keycode && next.xkey.time == key.time) return;
  }
  const KeySym keysym = GetPlainKeySymbol(key);
  if (const unsigned char modifier = GetModifierOfKey(keysym)) {
    SyncModifiers(GetModifiersOfState(key.state) & static_cast<unsigned char>(~modifier));
    return;
  }
  // The release goes to the key its press went to, whatever the modifiers
  // did meanwhile.
  KeyCode code = kKeyNone;
  if (mPressedKeys[key.keycode]) {
    code = static_cast<KeyCode>(mPressedKeys[key.keycode] - 1);
    mPressedKeys[key.keycode] = 0;
  } else if (const wchar_t character = GetKeyCharacter(keysym)) {
    code = App::GetInstance().TranslateKey(character).Get<0>();
  } else {
    return;
  }
  App& app = App::GetInstance();
  // The host that got the press gets its release.
  if (mPlugin && !app.GetPressResults()[code]) PassToHost(event);
  if (app.GetKeyDownFlags()[code]) {
    app.GetKeyDownFlags()[code] = 0;
    const Reference<System::Window::Client> client(mClient);
    client->OnKeyRelease(code);
  }
  app.GetPressResults()[code] = 0;
}

void View::PassToHost(XEvent& event) const {
  Display* display = GetDisplay();
  const long mask = event.type == KeyPress ? KeyPressMask : KeyReleaseMask;
  // The nearest window up from the editor's that some client takes keys
  // in: the host's own, past an Audio Unit's container, which takes none.
  ::Window target = mNativeWindow;
  while (target) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, target, &attributes) && (attributes.all_event_masks & mask)) break;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, target, &root, &parent, &children, &count)) return;
    if (children) XFree(children);
    target = parent == root ? 0 : parent;
  }
  if (!target) return;
  XEvent passed = event;
  passed.xkey.window = target;
  passed.xkey.subwindow = 0;
  XSendEvent(display, target, False, mask, &passed);
  mGlobal->GetConnection().Flush();
}

void View::ReleaseKeys() {
  App& app = App::GetInstance();
  unsigned char* down = app.GetKeyDownFlags();
  const Reference<System::Window::Client> client(mClient);
  for (unsigned int code = 0; code < kKeyCount; ++code) {
    if (!down[code]) continue;
    down[code] = 0;
    client->OnKeyRelease(static_cast<KeyCode>(code));
  }
  for (unsigned char& pressed : mPressedKeys) pressed = 0;
}

// Focus.

void View::OnFocusIn() {
  if (mFocused) return;
  mFocused = true;
  SyncModifiers(QueryModifiers());
  if (mInputContext) XSetICFocus(static_cast<XIC>(mInputContext));
  const Reference<System::Window::Client> client(mClient);
  client->OnSetFocus();
}

void View::OnFocusOut() {
  if (!mFocused) return;
  mFocused = false;
  // The keyboard and the pointer's buttons go elsewhere: what this window
  // saw pressed is released now, or it would stay down.
  if (sCapturedView == this) {
    OnLeftRelease();
    OnRightRelease();
  }
  ReleaseKeys();
  if (mInputContext) XUnsetICFocus(static_cast<XIC>(mInputContext));
  const Reference<System::Window::Client> client(mClient);
  client->OnLoseFocus();
}

// Drops.

void View::OnDropPosition(int rootX, int rootY) {
  if (!mXWindow) return;
  if (App::GetInstance().GetButtonMask()) SyncModifiers(QueryModifiers());
  Display* display = GetDisplay();
  int x = 0;
  int y = 0;
  ::Window child = 0;
  if (XTranslateCoordinates(display, mGlobal->GetConnection().GetRoot(), mXWindow, rootX, rootY, &x, &y, &child))
    ReportPointer(x, y);
}

void View::OnDropData(const Object& data) {
  const Reference<System::Window::Client> client(mClient);
  client->OnDrop(data);
}

void View::OnDropConcluded() {
  if (!mPlugin) Activate();
  App::GetInstance().SetButtonMask(0);
  if (sCapturedView == this) sCapturedView = nullptr;
  mMouseDownEvent = false;
}

}  // namespace Vantor::System::Linux
