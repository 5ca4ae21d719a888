/*
 * Runs both ends of an XDND drag as state machines fed by the window's X events through the two
 * OnEvent methods. DropTarget goes from an offer through conversion, and through pieces if the
 * data is large, and reports every refused or completed drop through Finish. DragSource follows
 * the pointer, keeps at most one position unanswered, and after the button goes up either drops or
 * cancels. A set mConnection marks it active, and End clears that together with the flags, so the
 * next Start begins from a clean state. The data itself travels through the XdndSelection
 * selection, not in the messages.
 */
#include "framework/system/linux/Xdnd.h"

#include "framework/core/Conversions.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/UTF8.h"
#include "framework/system/Library.h"
#include "framework/system/linux/Connection.h"
#include "framework/system/linux/UriList.h"
#include "framework/system/primitives/Clock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <utility>

namespace Vantor::System::Linux {

namespace {

// Xlib takes format 32 data as longs, even where a long has 64 bits. With NoEventMask the event
// goes to the client that created the window, whatever events it selected.
void SendClientMessage(Display* display, unsigned long to, unsigned long type, const long (&values)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = to;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = values[i];
  XSendEvent(display, to, False, NoEventMask, &event);
}

}  // namespace

// Drop target.

void DropTarget::Attach(Connection& connection, unsigned long window, Delegate& delegate) {
  // Until these are set, OnEvent returns false for everything, so a window that was never attached
  // takes no drops.
  mConnection = &connection;
  mWindow = window;
  mDelegate = &delegate;
  // A long, because Xlib reads the items of a format 32 property as longs.
  const long version = kVersion;
  XChangeProperty(connection.GetDisplay(), window, connection.GetAtom(Connection::kAtomXdndAware), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
}

bool DropTarget::OnEvent(XEvent& event) {
  if (!mConnection) return false;
  const Connection& connection = *mConnection;
  if (event.type == ClientMessage) {
    const Atom type = event.xclient.message_type;
    if (type == connection.GetAtom(Connection::kAtomXdndEnter)) {
      OnEnter(event);
    } else if (type == connection.GetAtom(Connection::kAtomXdndPosition)) {
      OnPosition(event);
    } else if (type == connection.GetAtom(Connection::kAtomXdndLeave)) {
      // A leave counts only before the drop. Once the data is being converted or received, the
      // transfer runs on to Finish.
      if (mState == kOffered) mState = kIdle;
    } else if (type == connection.GetAtom(Connection::kAtomXdndDrop)) {
      OnDrop(event);
    } else {
      return false;
    }
    return true;
  }
  // The answer to the XConvertSelection in OnDrop. Notices for other selections fall through to
  // the window.
  if (event.type == SelectionNotify &&
      event.xselection.selection == connection.GetAtom(Connection::kAtomXdndSelection)) {
    OnSelectionNotify(event);
    return true;
  }
  if (event.type == PropertyNotify && event.xproperty.atom == connection.GetAtom(Connection::kAtomTransfer) &&
      mState == kReceiving) {
    // Only a new value carries a piece. The notice of a deletion is swallowed without being read
    // as one, since an empty read would end the transfer.
    if (event.xproperty.state == PropertyNewValue) OnChunk();
    return true;
  }
  return false;
}

void DropTarget::OnEnter(const XEvent& event) {
  const long* values = event.xclient.data.l;
  mSource = static_cast<unsigned long>(values[0]);
  mData.Clear();
  mState = kOffered;
  // Files dragged out of this window and let go over it again would come back
  // as a drop and replace what they were made from: such a drag is refused.
  if (mSource == mWindow) {
    // The state stays kOffered without a type, so positions still get a status, a refusing one,
    // and a drop still gets its XdndFinished.
    mType = 0;
    return;
  }
  Array<unsigned long> types;
  // Bit 0 says that the source has more types than the three slots of the message hold, and the
  // full list is then in a property on its window. Otherwise the slots are read and the zero ones
  // skipped.
  if (values[1] & 1) {
    ReadTypeList(mSource, types);
  } else {
    for (int i = 2; i < 5; ++i)
      if (values[i]) types.Append(static_cast<unsigned long>(values[i]));
  }
  mType = ChooseType(types.GetData(), types.GetSize());
}

void DropTarget::ReadTypeList(unsigned long source, Array<unsigned long>& types) const {
  mConnection->ReadItems(source, mConnection->GetAtom(Connection::kAtomXdndTypeList), XA_ATOM,
                         Connection::kWholeProperty, types);
}

unsigned long DropTarget::ChooseType(const unsigned long* types, unsigned long count) const {
  // Files first, then text in the encodings that keep every character.
  static constexpr Connection::KnownAtom kWanted[] = {Connection::kAtomTextUriList, Connection::kAtomUTF8String,
                                                      Connection::kAtomTextPlainUTF8, Connection::kAtomTextPlain};
  // The outer loop runs over the wanted types, so this order decides and not the source's: an
  // offer of text/plain followed by text/uri-list gives text/uri-list.
  for (const Connection::KnownAtom wanted : kWanted)
    for (unsigned long i = 0; i < count; ++i)
      if (types[i] == mConnection->GetAtom(wanted)) return types[i];
  return 0;
}

void DropTarget::OnPosition(const XEvent& event) {
  const long* values = event.xclient.data.l;
  // Positions from a source other than the last one to enter, or arriving after the drop, get no
  // answer and leave the drop point alone.
  if (static_cast<unsigned long>(values[0]) != mSource || mState != kOffered) return;
  // The root position is packed with x in the upper 16 bits and y in the lower: 19661000 is 300 *
  // 65536 + 200, so x is 300 and y is 200.
  mRootX = static_cast<int>((values[2] >> 16) & 0xFFFF);
  mRootY = static_cast<int>(values[2] & 0xFFFF);
  const bool accepted = mType != 0;
  // Bit 1 asks for positions all along, so no rectangle is needed.
  const long action = accepted ? static_cast<long>(mConnection->GetAtom(Connection::kAtomXdndActionCopy)) : 0;
  // The flags are 3 when accepted and 2 when refused. The source reads acceptance from bit 0.
  SendToSource(mConnection->GetAtom(Connection::kAtomXdndStatus), (accepted ? 1 : 0) | 2, 0, 0, action);
}

void DropTarget::OnDrop(const XEvent& event) {
  const long* values = event.xclient.data.l;
  if (static_cast<unsigned long>(values[0]) != mSource) return;
  // A drop that cannot be taken is still answered, as the source waits for XdndFinished before it
  // ends its drag.
  if (mState != kOffered || !mType) {
    Finish(false);
    return;
  }
  mDelegate->OnDropPosition(mRootX, mRootY);
  mState = kConverting;
  // Asks the source for the data as mType, to be put in the transfer property of this window. The
  // answer comes later as a SelectionNotify, so the state is set first and nothing waits here. The
  // time is the one the drop message carries.
  XConvertSelection(mConnection->GetDisplay(), mConnection->GetAtom(Connection::kAtomXdndSelection), mType,
                    mConnection->GetAtom(Connection::kAtomTransfer), mWindow, static_cast<Time>(values[2]));
  mConnection->Flush();
}

void DropTarget::OnSelectionNotify(const XEvent& event) {
  // A notice that comes when no conversion is pending must not replace data or end a transfer in
  // pieces.
  if (mState != kConverting) return;
  // No property means that the source could not convert the data.
  if (event.xselection.property == None) {
    Finish(false);
    return;
  }
  Atom type = 0;
  mData.Clear();
  if (!mConnection->TakeProperty(mWindow, event.xselection.property, type, mData)) {
    Finish(false);
    return;
  }
  // A large answer comes in pieces, each announced by a new property value.
  if (type == mConnection->GetAtom(Connection::kAtomIncremental)) {
    // What came with this type is a size hint and not data, so it must not stay in front of the
    // pieces that OnChunk gathers.
    mData.Clear();
    mState = kReceiving;
    return;
  }
  Deliver();
}

void DropTarget::OnChunk() {
  Atom type = 0;
  // The pieces pile up in mData, so an unchanged size after the read shows that the piece was
  // empty.
  const unsigned int before = mData.GetSize();
  if (!mConnection->TakeProperty(mWindow, mConnection->GetAtom(Connection::kAtomTransfer), type, mData)) {
    Finish(false);
    return;
  }
  // An empty piece ends the transfer.
  if (mData.GetSize() == before) Deliver();
}

void DropTarget::Deliver() {
  // The pointer may have moved or left the window (another window mapped over it) while the data
  // came: the drop lands where the source dropped it.
  mDelegate->OnDropPosition(mRootX, mRootY);
  bool taken = false;
  // The type chosen at the enter decides how the bytes are read: paths for a URI list, UTF-8 text
  // for the other three.
  if (mType == mConnection->GetAtom(Connection::kAtomTextUriList)) {
    Array<WString> paths = ParseUriList(mData);
    // A list without a usable path is not passed on, and the source hears that the drop was not
    // taken.
    if (paths) {
      const ObjectOf<Array<WString>> files(std::move(paths));
      mDelegate->OnDropData(files);
      taken = true;
    }
  } else {
    WString wide;
    DecodeUTF8(mData, wide);
    const ObjectOf<CString> text(ToCString(wide));
    mDelegate->OnDropData(text);
    taken = true;
  }
  mData.Clear();
  Finish(taken);
}

// The common end of each drop. The state is idle before the delegate is called, and
// OnDropConcluded also comes for a drop refused at once, without OnDropPosition or OnDropData
// before it.
void DropTarget::Finish(bool taken) {
  mState = kIdle;
  const long action = taken ? static_cast<long>(mConnection->GetAtom(Connection::kAtomXdndActionCopy)) : 0;
  SendToSource(mConnection->GetAtom(Connection::kAtomXdndFinished), taken ? 1 : 0, action, 0, 0);
  mConnection->Flush();
  mDelegate->OnDropConcluded();
}

void DropTarget::SendToSource(unsigned long type, long l1, long l2, long l3, long l4) const {
  SendClientMessage(mConnection->GetDisplay(), mSource, type, {static_cast<long>(mWindow), l1, l2, l3, l4});
}

// Drag source.

void DragSource::Start(Connection& connection, unsigned long window, const Array<WString>& paths,
                       unsigned long cursor) {
  // Ends a drag that still runs, which also resets the flags this one relies on.
  Cancel();
  Display* display = connection.GetDisplay();
  mConnection = &connection;
  mWindow = window;
  mUriList = MakeUriList(paths);
  const Atom uriList = connection.GetAtom(Connection::kAtomTextUriList);
  // The same single type goes into the XdndEnter message. The property serves targets that read
  // the list from the window.
  XChangeProperty(display, window, connection.GetAtom(Connection::kAtomXdndTypeList), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&uriList), 1);
  // The target fetches the files by converting this selection, so the window must own it before a
  // drop can happen.
  XSetSelectionOwner(display, connection.GetAtom(Connection::kAtomXdndSelection), window, connection.GetLastTime());
  // With owner events off, pointer events are reported to this window wherever the pointer is,
  // which lets the drag follow it over other programs.
  XGrabPointer(display, window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
               GrabModeAsync, None, cursor, CurrentTime);
  // The tick watches the deadline set in Release, so a target that never answers cannot keep the
  // drag active.
  mTick = CreateListener(kNotifyTick, this, OnTick);
  Connection::Pointer pointer;
  // Offers the files where the pointer already is, so a target there hears of them without waiting
  // for a motion.
  if (connection.QueryPointer(window, pointer)) MoveTo(pointer.rootX, pointer.rootY, connection.GetLastTime());
  connection.Flush();
}

bool DragSource::OnEvent(XEvent& event) {
  if (!IsActive()) return false;
  switch (event.type) {
    case MotionNotify:
      // After the release the target is fixed, and later motion is swallowed without effect.
      if (!mReleased) MoveTo(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.time);
      return true;
    case ButtonRelease:
      // The window still ends its press.
      Release(event.xbutton.time);
      return false;
    case SelectionRequest:
      if (event.xselectionrequest.selection != mConnection->GetAtom(Connection::kAtomXdndSelection)) return false;
      OnSelectionRequest(event);
      return true;
    case ClientMessage:
      if (event.xclient.message_type == mConnection->GetAtom(Connection::kAtomXdndStatus)) {
        OnStatus(event);
        return true;
      }
      if (event.xclient.message_type == mConnection->GetAtom(Connection::kAtomXdndFinished)) {
        End();
        return true;
      }
      return false;
    default:
      return false;
  }
}

void DragSource::Cancel() {
  if (!IsActive()) return;
  // A leave is sent only to a target that has not been sent the drop. After the drop the drag just
  // ends on this side.
  if (mTarget && !mDropped) Send(mConnection->GetAtom(Connection::kAtomXdndLeave), 0, 0, 0, 0);
  End();
}

void DragSource::MoveTo(int rootX, int rootY, unsigned long time) {
  mRootX = rootX;
  mRootY = rootY;
  mTime = time;
  long version = 0;
  const unsigned long target = FindTarget(rootX, rootY, version);
  if (target != mTarget) {
    // The old target hears the leave before mTarget changes, because Send addresses whatever
    // mTarget holds.
    if (mTarget) Send(mConnection->GetAtom(Connection::kAtomXdndLeave), 0, 0, 0, 0);
    mTarget = target;
    // Both sides speak the lower of the two versions: a target at 4 gets 4, one at 6 gets 5. It
    // goes in the top byte of the enter's flags, and bit 0 stays clear because the one type fits
    // in the message.
    mTargetVersion = version < DropTarget::kVersion ? version : DropTarget::kVersion;
    mAccepted = false;
    // The new target owes no status yet, so its first position goes out at once below.
    mAwaitingStatus = false;
    if (mTarget)
      Send(mConnection->GetAtom(Connection::kAtomXdndEnter), mTargetVersion << 24,
           static_cast<long>(mConnection->GetAtom(Connection::kAtomTextUriList)), 0, 0);
  }
  if (!mTarget) return;
  // One position at a time: the next waits for the target's status.
  if (mAwaitingStatus)
    mMovedMeanwhile = true;
  else
    SendPosition();
}

void DragSource::SendPosition() {
  // The packing that OnPosition undoes: x 300 and y 200 give 300 * 65536 + 200 = 19661000.
  const long where = (static_cast<long>(mRootX & 0xFFFF) << 16) | (mRootY & 0xFFFF);
  Send(mConnection->GetAtom(Connection::kAtomXdndPosition), 0, where, static_cast<long>(mTime),
       static_cast<long>(mConnection->GetAtom(Connection::kAtomXdndActionCopy)));
  mAwaitingStatus = true;
  mMovedMeanwhile = false;
}

void DragSource::OnStatus(const XEvent& event) {
  // A late status from a target the pointer has left must not count for the present one.
  if (static_cast<unsigned long>(event.xclient.data.l[0]) != mTarget) return;
  mAwaitingStatus = false;
  mAccepted = event.xclient.data.l[1] & 1;
  if (!mReleased) {
    // Sends just the latest position, however many moves came while the status was awaited.
    if (mMovedMeanwhile) SendPosition();
    return;
  }
  if (mAccepted) {
    Drop();
    return;
  }
  // Released over a target that refuses: Cancel sends it the leave, since no drop went out.
  Cancel();
}

void DragSource::Release(unsigned long time) {
  mReleased = true;
  mTime = time;
  // One deadline covers both a status still awaited and the XdndFinished after the drop.
  mDeadline = GetHighResTime() + kFinishTimeout;
  XUngrabPointer(mConnection->GetDisplay(), time);
  mConnection->Flush();
  // With a status still to come, OnStatus decides.
  if (mAwaitingStatus) return;
  if (mTarget && mAccepted)
    Drop();
  else
    Cancel();
}

void DragSource::Drop() {
  // Set before the message goes, so that a later Cancel, from the deadline for instance, sends no
  // leave after the drop.
  mDropped = true;
  Send(mConnection->GetAtom(Connection::kAtomXdndDrop), 0, static_cast<long>(mTime), 0, 0);
}

void DragSource::OnSelectionRequest(const XEvent& event) const {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  Display* display = mConnection->GetDisplay();
  const Atom uriList = mConnection->GetAtom(Connection::kAtomTextUriList);
  const Atom targets = mConnection->GetAtom(Connection::kAtomTargets);
  // Old requestors leave the property out and mean the target's name.
  const Atom property = request.property ? request.property : request.target;
  // The list goes in one piece, which the server's request size bounds.
  const unsigned long room = XMaxRequestSize(display) * 4 - 64;
  bool answered = false;
  if (request.target == uriList && mUriList.GetSize() <= room) {
    XChangeProperty(display, request.requestor, property, uriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(mUriList.GetData()), static_cast<int>(mUriList.GetSize()));
    answered = true;
  } else if (request.target == targets) {
    const Atom offered[2] = {targets, uriList};
    XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), 2);
    answered = true;
  }
  // Replying with None tells the requestor that the conversion failed, so it does not wait for
  // data.
  mConnection->ReplySelection(event, answered ? property : None);
}

long DragSource::ReadAwareVersion(unsigned long window) const {
  Array<unsigned long> items;
  // A missing or unreadable property gives 0, which FindTarget treats like a version too old and
  // searches further down.
  if (!mConnection->ReadItems(window, mConnection->GetAtom(Connection::kAtomXdndAware), XA_ATOM, 1, items) ||
      items.GetSize() != 1)
    return 0;
  return static_cast<long>(items[0]);
}

unsigned long DragSource::FindTarget(int rootX, int rootY, long& version) const {
  // Down the stack of windows under the pointer to the first that takes
  // drops: the client's window, below any frame a window manager added.
  Display* display = mConnection->GetDisplay();
  const ::Window root = mConnection->GetRoot();
  ::Window window = root;
  for (;;) {
    int x = 0;
    int y = 0;
    ::Window child = None;
    // Each round finds the child of window that holds the point. None means the bottom was reached
    // without a window that takes drops.
    if (!XTranslateCoordinates(display, root, window, rootX, rootY, &x, &y, &child) || child == None) return 0;
    version = ReadAwareVersion(child);
    // Versions below 3 predate the messages used here.
    if (version >= 3) return child;
    window = child;
  }
}

void DragSource::Send(unsigned long type, long l1, long l2, long l3, long l4) const {
  SendClientMessage(mConnection->GetDisplay(), mTarget, type, {static_cast<long>(mWindow), l1, l2, l3, l4});
  mConnection->Flush();
}

void DragSource::End() {
  // Release has already let the pointer go, so only a drag ended while the button is down ungrabs
  // it here.
  if (!mReleased) XUngrabPointer(mConnection->GetDisplay(), CurrentTime);
  mConnection->Flush();
  mConnection = nullptr;
  mTick = nullptr;
  mTarget = 0;
  mAwaitingStatus = mMovedMeanwhile = mAccepted = mReleased = mDropped = false;
}

void DragSource::OnTick(void* user) {
  auto& source = *static_cast<DragSource*>(user);
  // Before the release there is no deadline, and a drag may last as long as the button is held.
  if (source.mReleased && GetHighResTime() > source.mDeadline) source.Cancel();
}

}  // namespace Vantor::System::Linux
