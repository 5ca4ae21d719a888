#include "framework/system/linux/Clipboard.h"

#include "framework/core/UTF8.h"
#include "framework/system/Library.h"
#include "framework/system/primitives/Clock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Vantor::System::Linux {

namespace {

/// The text of well-formed UTF-8; anything else decodes to nothing.
WString DecodeWellFormed(CStringView bytes) {
  WString text;
  DecodeUTF8(bytes, text);
  // Ill-formed parts become U+FFFD, so only well-formed text encodes back
  // to the same bytes.
  CString again;
  EncodeUTF8(text.GetView(), again);
  if (!(again == bytes)) text.Clear();
  return text;
}

/// Latin-1, what STRING holds: one character per byte.
WString DecodeLatin1(CStringView bytes) {
  WString text;
  for (const char byte : bytes) text.Append(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
  return text;
}

/// The Latin-1 form of UTF-8 text; false when a character has none.
bool EncodeLatin1(CStringView utf8, CString& latin1) {
  WString text;
  DecodeUTF8(utf8, text);
  for (const wchar_t character : text) {
    if (character < 0 || character > 0xFF) return false;
    latin1.Append(static_cast<char>(character));
  }
  return true;
}

struct PropertyMatch {
  ::Window window;
  Atom property;
};

Bool IsPropertyChange(Display*, XEvent* event, XPointer argument) {
  const PropertyMatch& match = *reinterpret_cast<const PropertyMatch*>(argument);
  return event->type == PropertyNotify && event->xproperty.window == match.window &&
         event->xproperty.atom == match.property;
}

}  // namespace

Clipboard::Clipboard() : mConnection(&Connection::Aquire()) {
  if (!mConnection->IsOpen()) return;
  Display* display = mConnection->GetDisplay();
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  mWindow = XCreateWindow(display, mConnection->GetRoot(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                          CWEventMask, &attributes);
  if (!mWindow) return;
  mSelection = mConnection->InternAtom("CLIPBOARD");
  mTimestampAtom = mConnection->InternAtom("TIMESTAMP");
  mTextAtom = mConnection->InternAtom("TEXT");
  mConnection->AddHandler(mWindow, *this);
}

Clipboard::~Clipboard() {
  mReleaseListener = nullptr;
  if (!mWindow) return;
  mConnection->RemoveHandler(mWindow);
  // The selection goes with its owner's window.
  XDestroyWindow(mConnection->GetDisplay(), mWindow);
  mConnection->Flush();
}

Clipboard& Clipboard::GetInstance() noexcept { return *Detail::StaticStorage<Clipboard>::Get(); }

unsigned long Clipboard::GetServerTime() const {
  // Appending nothing to a property still stamps the change with the
  // server's time; the selection's owner must use a time that is not older
  // than the previous owner's, which an old event's time may well be.
  Display* display = mConnection->GetDisplay();
  PropertyMatch match{mWindow, mTimestampAtom};
  XChangeProperty(display, mWindow, mTimestampAtom, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
  XEvent event;
  XIfEvent(display, &event, IsPropertyChange, reinterpret_cast<XPointer>(&match));
  return event.xproperty.time;
}

bool Clipboard::SetText(CStringView text) {
  if (!mWindow) return false;
  Display* display = mConnection->GetDisplay();
  const unsigned long time = GetServerTime();
  XSetSelectionOwner(display, mSelection, mWindow, time);
  if (XGetSelectionOwner(display, mSelection) != mWindow) return false;
  mText = text;
  mOwnedSince = time;
  mOwner = true;
  // A release that was due after losing the selection is off.
  mReleaseListener = nullptr;
  if (!mHeld) {
    mHeld = true;
    Retain();
  }
  return true;
}

WString Clipboard::GetText() {
  if (mOwner) return DecodeWellFormed(mText.GetView());
  // A request made while another is waiting (from an event handler that
  // runs during the wait) gets nothing rather than mixing the two.
  if (!mWindow || mTransfer != kIdle) return WString();
  if (XGetSelectionOwner(mConnection->GetDisplay(), mSelection) == None) return WString();
  WString text;
  if (Request(mConnection->GetAtom(Connection::kAtomUTF8String)) || Request(XA_STRING))
    text = mReceivedType == XA_STRING ? DecodeLatin1(mReceived.GetView()) : DecodeWellFormed(mReceived.GetView());
  mReceived.Clear();
  // Some owners end their text with a zero byte.
  while (text && text.GetLast() == 0) text.Pop();
  return text;
}

bool Clipboard::Request(unsigned long target) {
  Display* display = mConnection->GetDisplay();
  const Atom property = mConnection->GetAtom(Connection::kAtomTransfer);
  mReceived.Clear();
  mReceivedType = 0;
  mTransfer = kWaiting;
  XDeleteProperty(display, mWindow, property);
  XConvertSelection(display, mSelection, target, property, mWindow, CurrentTime);
  // Each piece of an incremental answer gets the full time again.
  double deadline = GetHighResTime() + kAnswerMilliseconds;
  while (mTransfer == kWaiting || mTransfer == kReceiving) {
    const double now = GetHighResTime();
    if (now >= deadline) break;
    const unsigned int before = mReceived.GetSize();
    const Transfer state = mTransfer;
    mConnection->WaitAndDispatch(static_cast<int>(deadline - now) + 1);
    if (mReceived.GetSize() != before || mTransfer != state) deadline = GetHighResTime() + kAnswerMilliseconds;
  }
  const bool done = mTransfer == kDone;
  mTransfer = kIdle;
  return done;
}

void Clipboard::OnEvent(XEvent& event) {
  switch (event.type) {
    case SelectionRequest:
      OnSelectionRequest(event);
      break;
    case SelectionClear:
      OnSelectionClear(event);
      break;
    case SelectionNotify:
      OnSelectionNotify(event);
      break;
    case PropertyNotify:
      if (mTransfer == kReceiving && event.xproperty.state == PropertyNewValue &&
          event.xproperty.atom == mConnection->GetAtom(Connection::kAtomTransfer))
        OnPiece();
      break;
    default:
      break;
  }
}

void Clipboard::OnSelectionNotify(const XEvent& event) {
  if (mTransfer != kWaiting || event.xselection.selection != mSelection) return;
  if (event.xselection.property == None) {
    mTransfer = kFailed;
    return;
  }
  Atom type = 0;
  if (!mConnection->TakeProperty(mWindow, event.xselection.property, type, mReceived)) {
    mTransfer = kFailed;
    return;
  }
  // Deleting the INCR property, as the read just did, starts the pieces.
  if (type == mConnection->GetAtom(Connection::kAtomIncremental)) {
    mReceived.Clear();
    mTransfer = kReceiving;
    return;
  }
  mReceivedType = type;
  mTransfer = kDone;
}

void Clipboard::OnPiece() {
  Atom type = 0;
  const unsigned int before = mReceived.GetSize();
  if (!mConnection->TakeProperty(mWindow, mConnection->GetAtom(Connection::kAtomTransfer), type, mReceived)) {
    mTransfer = kFailed;
    return;
  }
  if (mReceived.GetSize() != before) return;
  mReceivedType = type;
  mTransfer = kDone;
}

void Clipboard::OnSelectionRequest(const XEvent& event) const {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  // Old requestors leave the property out and mean the target's name.
  const Atom property = request.property ? request.property : request.target;
  // A request from before the program took the selection is for an owner
  // that is gone.
  const bool current = request.time == CurrentTime || request.time >= mOwnedSince;
  const bool answered =
      mOwner && request.selection == mSelection && current && Answer(request.requestor, property, request.target);
  mConnection->ReplySelection(event, answered ? property : None);
}

bool Clipboard::Answer(unsigned long requestor, unsigned long property, unsigned long target) const {
  Display* display = mConnection->GetDisplay();
  const Atom utf8 = mConnection->GetAtom(Connection::kAtomUTF8String);
  const Atom plainUTF8 = mConnection->GetAtom(Connection::kAtomTextPlainUTF8);
  const Atom targets = mConnection->GetAtom(Connection::kAtomTargets);
  if (target == targets) {
    const Atom offered[] = {targets, mTimestampAtom, utf8, plainUTF8, mTextAtom, XA_STRING};
    XChangeProperty(display, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), sizeof offered / sizeof offered[0]);
    return true;
  }
  if (target == mTimestampAtom) {
    const long time = static_cast<long>(mOwnedSince);
    XChangeProperty(display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
    return true;
  }
  CString latin1;
  const bool isUTF8 = target == utf8 || target == plainUTF8 || target == mTextAtom;
  if (!isUTF8 && !(target == XA_STRING && EncodeLatin1(mText.GetView(), latin1))) return false;
  const CString& bytes = isUTF8 ? mText : latin1;
  // The text goes in one piece, which the server's request size bounds.
  const unsigned long extended = XExtendedMaxRequestSize(display);
  const unsigned long room = (extended ? extended : XMaxRequestSize(display)) * 4 - 64;
  if (bytes.GetSize() > room) return false;
  XChangeProperty(display, requestor, property, target == mTextAtom ? utf8 : target, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bytes.GetData()), static_cast<int>(bytes.GetSize()));
  return true;
}

void Clipboard::OnSelectionClear(const XEvent& event) {
  if (event.xselectionclear.selection != mSelection || !mOwner) return;
  mOwner = false;
  mText.Clear();
  // Not released here: the last reference may take the connection along
  // while it is still handing out this event.
  if (mHeld && mReleaseListener == nullptr) mReleaseListener = CreateListener(kNotifyTick, this, OnReleaseTick);
}

void Clipboard::OnReleaseTick(void* user) {
  Clipboard& clipboard = *static_cast<Clipboard*>(user);
  clipboard.mReleaseListener = nullptr;
  if (clipboard.mOwner || !clipboard.mHeld) return;
  clipboard.mHeld = false;
  clipboard.Release();
}

}  // namespace Vantor::System::Linux
