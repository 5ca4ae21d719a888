/*
 * Runs a drag against the window under test by trading client messages, selections and properties
 * with it. Drop sends the source's messages and waits, and OnPeerEvent meanwhile records the
 * replies and hands over the data. For drags out of the program, OnMessage and ReadDroppedList
 * accept, fetch and finish the drop instead. Options such as mPieceSize must be set before Drop,
 * and mStatus and mFinished are never cleared, so the waits hold for one Drop per test.
 */
#pragma once

#include "framework/system/tests/WindowFixture.h"
#include "framework/system/tests/XdndMessages.h"
#include "framework/testing/DisplayDragLock.h"

#include <X11/Xatom.h>

#include <cstring>

namespace Vantor::System::Linux {

/// The other program of a drag, played over the test's own connection: a
/// source that offers data of one type, or a target that takes uri-lists.
class XdndTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (!mPeer) return;
    mSelection = Intern("XdndSelection");
    mPeerWindow = XCreateSimpleWindow(mPeer, mRoot, 600, 400, 200, 150, 0, 0, 0);
  }
  void TearDown() override {
    if (mPeer && mPeerWindow) XDestroyWindow(mPeer, mPeerWindow);
    WindowTest::TearDown();
  }

  ::Atom Intern(const char* name) const { return XInternAtom(mPeer, name, False); }

  void Send(::Window to, const char* type, long l1, long l2, long l3, long l4) {
    Testing::SendXdnd(mPeer, mPeerWindow, to, type, l1, l2, l3, l4);
  }

  /// Offers data of type to the window and drops it at view point (x, y).
  void Drop(System::Window& window, const char* type, std::string data, int x, int y) {
    mOffered = std::move(data);
    mOfferedType = Intern(type);
    XSetSelectionOwner(mPeer, mSelection, mPeerWindow, CurrentTime);
    const ::Window target = GetXWindow(window);
    // The top byte carries protocol version 5. Bit 0 stays clear, which says the types are in the
    // message itself rather than in a longer list on the source window.
    Send(target, "XdndEnter", 5L << 24, static_cast<long>(mOfferedType), 0, 0);
    // Positions are root coordinates, x in the high 16 bits and y in the low. 50 and 60 are the
    // window's origin, so the tests must create it there: view point (20, 30) is sent as (70, 90).
    Send(target, "XdndPosition", 0, ((50L + x) << 16) | (60 + y), CurrentTime,
         static_cast<long>(Intern("XdndActionCopy")));
    ASSERT_TRUE(RunUntil([&] { return mStatus.type != 0; })) << "no status came back";
    // Sent even when the status refused the data, so that a test can also see how a refused drop
    // is finished.
    Send(target, "XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return mFinished.type != 0; })) << "the drop never finished";
  }

  void OnPeerEvent(XEvent& event) override {
    if (event.type == ClientMessage) {
      OnMessage(event);
    } else if (event.type == SelectionRequest) {
      Answer(event.xselectionrequest);
    } else if (event.type == SelectionNotify) {
      ReadDroppedList(event.xselection);
    } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete && mIncremental) {
      // Only deletions get here. The pieces written by this side raise PropertyNewValue on the
      // same window and would otherwise set off the next piece themselves.
      SendNextPiece(event.xproperty.window, event.xproperty.atom);
    }
  }

  void OnMessage(XEvent& event) {
    const ::Atom type = event.xclient.message_type;
    const auto source = static_cast<::Window>(event.xclient.data.l[0]);
    if (type == Intern("XdndStatus")) mStatus = event.xclient;
    if (type == Intern("XdndFinished")) mFinished = event.xclient;
    if (type == Intern("XdndEnter")) {
      mEnteredFrom = source;
      mEnteredType = static_cast<::Atom>(event.xclient.data.l[2]);
    }
    // Bit 0 accepts the drop, and bit 1 with an empty rectangle asks for further positions
    // wherever the pointer moves.
    if (type == Intern("XdndPosition"))
      Send(source, "XdndStatus", 1 | 2, 0, 0, static_cast<long>(Intern("XdndActionCopy")));
    if (type == Intern("XdndDrop")) {
      // Kept because the SelectionNotify that follows doesn't name the window XdndFinished must go
      // to.
      mDropSource = source;
      XConvertSelection(mPeer, mSelection, Intern("text/uri-list"), Intern("DROPPED"), mPeerWindow,
                        static_cast<Time>(event.xclient.data.l[2]));
      XFlush(mPeer);
    }
  }

  /// The source's part: the data whole, or in pieces when it is marked large.
  void Answer(const XSelectionRequestEvent& request) {
    // Sent ahead of the reply on the same connection, so the leave arrives before the data.
    if (mPointerLeavesBeforeAnswer) SendLeave(request.requestor);
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    if (request.target == mOfferedType) {
      reply.xselection.property = request.property;
      if (mPieceSize) {
        mIncremental = true;
        mSent = 0;
        // Selected before the transfer is announced, since each deletion by the requestor is the
        // cue for the next piece.
        XSelectInput(mPeer, request.requestor, PropertyChangeMask);
        const long size = static_cast<long>(mOffered.size());
        XChangeProperty(mPeer, request.requestor, request.property, Intern("INCR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
      } else {
        XChangeProperty(mPeer, request.requestor, request.property, mOfferedType, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(mOffered.data()), static_cast<int>(mOffered.size()));
      }
    }
    XSendEvent(mPeer, request.requestor, False, NoEventMask, &reply);
    XFlush(mPeer);
  }

  /// The pointer leaving the window, as when another program's window maps over it.
  void SendLeave(::Window to) {
    XEvent leave{};
    leave.xcrossing = {LeaveNotify, 0, True, mPeer, to, mRoot, None, CurrentTime, 0, 0, 0, 0, NotifyNormal,
                       NotifyAncestor, False, False, 0};
    XSendEvent(mPeer, to, False, LeaveWindowMask, &leave);
  }

  /// The requestor deleted the property: the next piece, an empty one last.
  void SendNextPiece(::Window requestor, ::Atom property) {
    // With 5000 bytes and pieces of 2048 the counts are 2048, 2048, 904 and 0. The empty write
    // ends the transfer and is counted in mPieces too.
    const std::size_t count = std::min(mPieceSize, mOffered.size() - mSent);
    XChangeProperty(mPeer, requestor, property, mOfferedType, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(mOffered.data() + mSent), static_cast<int>(count));
    mSent += count;
    ++mPieces;
    if (count == 0) {
      mIncremental = false;
      XSelectInput(mPeer, requestor, NoEventMask);
    }
    XFlush(mPeer);
  }

  /// The target's part: read what was dropped and say it is done.
  void ReadDroppedList(const XSelectionEvent& notice) {
    // None means the conversion was refused; mReceived then stays empty and no XdndFinished is
    // sent.
    if (notice.property == None) return;
    mReceived = Testing::TakeProperty(mPeer, mPeerWindow, notice.property);
    Send(mDropSource, "XdndFinished", 1, static_cast<long>(Intern("XdndActionCopy")), 0, 0);
  }

  // First: the test owns the display's drags before its windows exist.
  Vantor::Testing::DisplayDragLock mDragLock;
  ::Atom mSelection = 0;
  ::Window mPeerWindow = 0;
  std::string mOffered;
  ::Atom mOfferedType = 0;
  std::size_t mPieceSize = 0;
  bool mPointerLeavesBeforeAnswer = false;
  bool mIncremental = false;
  std::size_t mSent = 0;
  unsigned int mPieces = 0;
  XClientMessageEvent mStatus{};
  XClientMessageEvent mFinished{};
  ::Window mEnteredFrom = 0;
  ::Atom mEnteredType = 0;
  ::Window mDropSource = 0;
  std::string mReceived;
};

}  // namespace Vantor::System::Linux
