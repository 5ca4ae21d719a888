/*
 * Checks how Connection hands X events to handlers by window, waits for them, counts errors and
 * answers selection requests. Two clients of the same server take part: the fixture's mPeer plays
 * the other program, and mConnection is the one under test. Messages go from one to the other
 * through the server, so the tests sync where one client depends on what the other did, and run
 * the main loop until the result arrives.
 */
#include "framework/system/tests/WindowFixture.h"

#include <X11/Xatom.h>

#include <vector>

namespace Vantor::System::Linux {
namespace {

/// Counts the client messages its window gets.
struct CountingHandler final : Connection::Handler {
  void OnEvent(XEvent& event) override { count += event.type == ClientMessage; }
  int count = 0;
};

class ConnectionTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Without a peer display the reference stays null.
    if (mPeer) mConnection = &Connection::Aquire();
  }
  void TearDown() override {
    // Released before the base class tears down, so the fixture does not outlive its hold on the
    // connection.
    mConnection = nullptr;
    WindowTest::TearDown();
  }

  /// A window of the connection's own, which the test's connection can write to.
  ::Window MakeWindowOfConnection() {
    Display* display = mConnection->GetDisplay();
    const ::Window window = XCreateSimpleWindow(display, mConnection->GetRoot(), 0, 0, 10, 10, 0, 0, 0);
    // The server does not order requests of different clients. The sync makes sure the window
    // exists before mPeer sends to it.
    XSync(display, False);
    return window;
  }

  // Sends the window a client message from the peer. With an empty event mask the server delivers
  // it to the client that created the window, whatever events that client selected. The flush only
  // pushes the request out; it does not wait for delivery.
  void Poke(::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(mPeer, "VANTOR_TEST", False);
    event.xclient.format = 32;
    XSendEvent(mPeer, window, False, NoEventMask, &event);
    XFlush(mPeer);
  }

  /// The selection replies the test's connection gets.
  void OnPeerEvent(XEvent& event) override {
    if (event.type == SelectionNotify) mReplies.push_back(event.xselection);
  }

  Reference<Connection, false> mConnection;
  std::vector<XSelectionEvent> mReplies;
};

TEST_F(ConnectionTest, EventsGoToTheHandlerOfTheirWindowOnly) {
  ASSERT_TRUE(mConnection->IsOpen());
  const ::Window first = MakeWindowOfConnection();
  const ::Window second = MakeWindowOfConnection();
  CountingHandler handler;
  mConnection->AddHandler(first, handler);
  Poke(first);
  Poke(second);
  EXPECT_TRUE(RunUntil([&] { return handler.count == 1; }));
  // Gives the message for the second window time to arrive, so that a wrong delivery would show in
  // the count.
  RunFor(30);
  EXPECT_EQ(handler.count, 1);
  mConnection->RemoveHandler(first);
  Poke(first);
  RunFor(50);
  EXPECT_EQ(handler.count, 1) << "a removed handler hears nothing";
  XDestroyWindow(mConnection->GetDisplay(), first);
  XDestroyWindow(mConnection->GetDisplay(), second);
}

TEST_F(ConnectionTest, WaitAndDispatchHandlesWhatArrivesOrTimesOut) {
  const ::Window window = MakeWindowOfConnection();
  CountingHandler handler;
  mConnection->AddHandler(window, handler);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(mConnection->WaitAndDispatch(40));
  // The bound is a little under the 40 asked for, to leave room for rounding in the timer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(35));
  Poke(window);
  EXPECT_TRUE(mConnection->WaitAndDispatch(2000));
  EXPECT_EQ(handler.count, 1);
  mConnection->RemoveHandler(window);
  XDestroyWindow(mConnection->GetDisplay(), window);
}

TEST_F(ConnectionTest, EventsQueuedByARoundTripAreHandledWithinATick) {
  const ::Window window = MakeWindowOfConnection();
  CountingHandler handler;
  mConnection->AddHandler(window, handler);
  Poke(window);
  // Makes the server handle the send first, so the message is already on its way when the
  // connection makes its own round trip.
  XSync(mPeer, False);
  // A round trip reads the message off the socket, where poll no longer sees it.
  XSync(mConnection->GetDisplay(), False);
  // Proves that the message sits in Xlib's queue; otherwise the test could pass through the
  // ordinary socket wake-up.
  ASSERT_GT(XQLength(mConnection->GetDisplay()), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunUntil([&] { return handler.count == 1; }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  mConnection->RemoveHandler(window);
  XDestroyWindow(mConnection->GetDisplay(), window);
}

TEST_F(ConnectionTest, ErrorsAboutDeadWindowsAreCountedNotFatal) {
  const unsigned int before = mConnection->GetErrorCount();
  // Mapping an id without a window makes the server report an error, and Xlib's default handler
  // would end the process on it. The sync brings the error in before the count is read.
  XMapWindow(mConnection->GetDisplay(), 0x7FFFFFF0);
  XSync(mConnection->GetDisplay(), False);
  EXPECT_EQ(mConnection->GetErrorCount(), before + 1);
}

// The clipboard and the drag source answer requests with this one reply: the requestor matches it to its request
// by selection, target and time, and reads the answer from the property.
TEST_F(ConnectionTest, ASelectionReplyTellsTheRequestorOfItsRequestWhereTheAnswerIs) {
  const ::Window requestor = XCreateSimpleWindow(mPeer, DefaultRootWindow(mPeer), 0, 0, 10, 10, 0, 0, 0);
  XSync(mPeer, False);
  const Atom answer = XInternAtom(mPeer, "VANTOR_ANSWER", False);
  const struct {
    const char* name;
    Atom property;
  } kCases[] = {{"answered", answer}, {"refused", None}};
  // Raised before each request, to 1001 and then 1002, so a reply carrying the time of another
  // request fails.
  unsigned long time = 1000;
  for (const auto& reply : kCases) {
    SCOPED_TRACE(reply.name);
    XEvent request{};
    request.xselectionrequest.type = SelectionRequest;
    request.xselectionrequest.requestor = requestor;
    request.xselectionrequest.selection = XA_PRIMARY;
    request.xselectionrequest.target = XA_STRING;
    request.xselectionrequest.property = answer;
    request.xselectionrequest.time = ++time;
    mReplies.clear();
    mConnection->ReplySelection(request, reply.property);
    ASSERT_TRUE(RunUntil([&] { return !mReplies.empty(); }));
    const XSelectionEvent& event = mReplies.front();
    EXPECT_EQ(event.requestor, requestor);
    EXPECT_EQ(event.selection, XA_PRIMARY);
    EXPECT_EQ(event.target, XA_STRING);
    EXPECT_EQ(event.property, reply.property);
    EXPECT_EQ(event.time, time);
    // Set by the server on events that a client sent with XSendEvent.
    EXPECT_TRUE(event.send_event);
  }
  XDestroyWindow(mPeer, requestor);
}

}  // namespace
}  // namespace Vantor::System::Linux
