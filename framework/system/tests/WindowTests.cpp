// Before the fixture brings in Xlib, whose Status macro would clash.
#include "framework/system/Renderer.h"

#include "framework/system/tests/WindowFixture.h"

#include "framework/core/WeakReference.h"
#include "framework/system/linux/Window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

namespace Vantor::System::Linux {
namespace {

constexpr unsigned int kTitledResizable = kWindowStyleTitled | kWindowStyleResizable;

// Viewable means that the window and all windows above it in the tree are mapped, so an editor
// inside a host counts only while the host's window is shown as well. A window the server does not
// know gives false.
bool IsShownOnServer(Display* display, ::Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Measures in the server's pixels, which on a screen of density 2 are twice the points the client
// is told.
Size<int> GetPixelSize(Display* display, ::Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  return {attributes.width, attributes.height};
}

bool IsChildOf(Display* display, ::Window window, ::Window parent) {
  ::Window root = 0;
  ::Window found = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  // The query answers with the direct parent only, so a window further down the tree does not
  // count. The list of children that comes along belongs to the caller and has to be freed.
  if (!XQueryTree(display, window, &root, &found, &children, &count)) return false;
  if (children) XFree(children);
  return found == parent;
}

bool IsOnScreen(Display* display, ::Window root, ::Window window) {
  ::Window ignored = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  // Looks only through the root's direct children and does not ask whether they are mapped: a
  // hidden window is found as well, and only a destroyed or reparented one is not.
  XQueryTree(display, root, &ignored, &ignored, &children, &count);
  const bool found = std::find(children, children + count, window) != children + count;
  if (children) XFree(children);
  return found;
}

/// Where window lies among the root's children, from the bottom; -1 when it is none of them.
long StackPlace(Display* display, ::Window root, ::Window window) {
  ::Window ignored = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, root, &ignored, &ignored, &children, &count);
  // XQueryTree lists the children from the bottom of the stack to the top, so a higher index lies
  // above. A window not found gives the index past the end, for example 3 among three children,
  // which the last line turns into -1.
  const long place = std::find(children, children + count, window) - children;
  if (children) XFree(children);
  return place < static_cast<long>(count) ? place : -1;
}

/// A property's bytes as the server holds them.
std::string ReadProperty(Display* display, ::Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  // The length is counted in units of four bytes, so at most 4096 bytes are read.
  XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                     &format, &count, &left, &data);
  // A property that is missing, or that does not hold single bytes, gives an empty string. Callers
  // can therefore compare with "" to show that nothing was set.
  std::string bytes = data && format == 8 ? std::string(reinterpret_cast<char*>(data), count) : std::string();
  if (data) XFree(data);
  return bytes;
}

using WindowLifeTest = WindowTest;

TEST_F(WindowLifeTest, WindowOpensMapsResizesAndStaysWhenAskedToClose) {
  System::Window& window = MakeWindow(kTitledResizable, {40, 30, 320, 200});
  // The number is kept apart from the window object, since it is still needed after the object is
  // gone.
  const ::Window id = GetXWindow(window);
  EXPECT_TRUE(IsShownOnServer(mPeer, id));
  EXPECT_TRUE(mClient.Has("rect 1 40 30 320 200 1")) << "showing reports the window's frame";
  EXPECT_EQ(GetPixelSize(mPeer, id), (Size<int>{320, 200}));

  window.SetRect(40, 30, 400, 250);
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("rect 1 40 30 400 250 1"); }));
  EXPECT_EQ(GetPixelSize(mPeer, id), (Size<int>{400, 250}));

  // What a window manager sends when the user clicks the close button.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = id;
  close.xclient.message_type = XInternAtom(mPeer, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(mPeer, "WM_DELETE_WINDOW", False));
  // With no event mask the server delivers the message to the client that created the window,
  // whatever events that client selected.
  XSendEvent(mPeer, id, False, NoEventMask, &close);
  XFlush(mPeer);
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("close"); }));
  EXPECT_TRUE(IsShownOnServer(mPeer, id)) << "only the client closes the window";

  // Drops the fixture's reference, the last one to this window.
  mWindows.clear();
  EXPECT_TRUE(RunUntil([&] { return !IsOnScreen(mPeer, mRoot, id); })) << "releasing the window destroys it";
}

TEST_F(WindowLifeTest, ShowingAsksTheClientForItsMinimumSize) {
  // The limits are set before the window is made, because MakeWindow shows it and the client is
  // asked at that moment.
  mClient.minimum = {120, 80};
  System::Window& window = MakeWindow(kTitledResizable, {10, 10, 300, 200});
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(mPeer, GetXWindow(window), &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 120);
  EXPECT_EQ(hints.min_height, 80);
}

// Asked only when the window showed, the limits stayed those of the first
// content, and a resizable window's maximum never reached the manager.
TEST_F(WindowLifeTest, EverySetRectAsksTheClientAgainAndTellsBothLimits) {
  System::Window& window = MakeWindow(kTitledResizable, {10, 10, 300, 200});
  mClient.minimum = {301, 200};
  mClient.maximum = {32767, 200};
  // Showing the window has asked already, so the count is taken as a starting point and SetRect
  // must add exactly one.
  const std::size_t asked = mClient.Count("clip");
  window.SetRect(10, 10, 301, 200);
  EXPECT_EQ(mClient.Count("clip"), asked + 1);
  // The hints are written over the application's connection and read over the test's. Without this
  // the read could overtake the write.
  SyncServer();
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(mPeer, GetXWindow(window), &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_TRUE(hints.flags & PMaxSize);
  EXPECT_EQ((Size<int>{hints.min_width, hints.min_height}), (Size<int>{301, 200}));
  // Only the height is held to 200. The width keeps the client's 32767 and is still passed on, as
  // the hint carries both numbers together.
  EXPECT_EQ((Size<int>{hints.max_width, hints.max_height}), (Size<int>{32767, 200}));
}

TEST_F(WindowLifeTest, AFixedWindowsLimitsAreItsSize) {
  // A minimum smaller than the window, so that taking the client's answer for a window of fixed
  // size would show as 120 by 80.
  mClient.minimum = {120, 80};
  System::Window& window = MakeWindow(kWindowStyleTitled, {10, 10, 300, 200});
  SyncServer();
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(mPeer, GetXWindow(window), &hints, &supplied));
  EXPECT_EQ((Size<int>{hints.min_width, hints.min_height}), (Size<int>{300, 200}));
  EXPECT_EQ((Size<int>{hints.max_width, hints.max_height}), (Size<int>{300, 200}));
}

TEST_F(WindowLifeTest, TitleIsStoredAsUTF8) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {10, 10, 100, 100}, false);
  window.SetTitle(L"Kerf \u00e9\u4e2d");
  SyncServer();
  // The two characters outside ASCII take two and three bytes, and ReadProperty returns the bytes
  // as stored.
  EXPECT_EQ(ReadProperty(mPeer, GetXWindow(window), "_NET_WM_NAME"), "Kerf \xc3\xa9\xe4\xb8\xad");
}

TEST_F(WindowLifeTest, AttachKeepsTheWindowAboveItsParentUntilDetached) {
  System::Window& parent = MakeWindow(kWindowStyleTitled, {10, 10, 100, 100}, false);
  System::Window& child = MakeWindow(kWindowStyleTitled, {20, 20, 50, 50}, false);
  child.Attach(parent);
  SyncServer();
  ::Window transientFor = 0;
  // The call succeeds only while the hint is set, so the same call failing after Detach shows that
  // the hint was removed and not just changed.
  ASSERT_TRUE(XGetTransientForHint(mPeer, GetXWindow(child), &transientFor));
  EXPECT_EQ(transientFor, GetXWindow(parent));
  child.Detach();
  SyncServer();
  EXPECT_FALSE(XGetTransientForHint(mPeer, GetXWindow(child), &transientFor));
}

// The IDE's console, shown before the editor it lay over, stayed under it:
// without a window manager nothing kept a transient window above.
TEST_F(WindowLifeTest, AttachingAShownWindowRaisesItAboveItsParent) {
  // The child is shown first on purpose, which puts the parent on top of it. The assertion below
  // makes sure of that order, so that the final comparison can be credited to Attach.
  System::Window& child = MakeWindow(kWindowStyleTitled, {20, 20, 50, 50});
  System::Window& parent = MakeWindow(kWindowStyleTitled, {10, 10, 100, 100});
  const ::Window root = DefaultRootWindow(mPeer);
  SyncServer();
  ASSERT_GT(StackPlace(mPeer, root, GetXWindow(parent)), StackPlace(mPeer, root, GetXWindow(child)))
      << "the one shown last is on top";
  child.Attach(parent);
  SyncServer();
  EXPECT_GT(StackPlace(mPeer, root, GetXWindow(child)), StackPlace(mPeer, root, GetXWindow(parent)));
}

TEST_F(WindowLifeTest, UserMinimisingAndRestoringReportsTheModes) {
  System::Window& window = MakeWindow(kTitledResizable, {10, 10, 200, 100});
  // A window manager unmaps a window it minimises and maps it to restore it.
  XUnmapWindow(mPeer, GetXWindow(window));
  XFlush(mPeer);
  // The first number is the mode, 0 for minimised. The frame is still the one from before, so the
  // client can keep its layout.
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("rect 0 10 10 200 100 1"); }));
  XMapWindow(mPeer, GetXWindow(window));
  XFlush(mPeer);
  // The first of the two lines dates from MakeWindow, so only a second one proves that the
  // restoring was reported.
  EXPECT_TRUE(RunUntil([&] { return mClient.Count("rect 1 10 10 200 100 1") == 2; }));
}

TEST_F(WindowLifeTest, FullScreenTakesTheScreenAndGivesItBack) {
  System::Window& window = MakeWindow(kWindowStyleFullScreen, {30, 40, 200, 100});
  const int width = DisplayWidth(mPeer, 0);
  const int height = DisplayHeight(mPeer, 0);
  window.SetDisplayMode(kWindowFullScreen);
  EXPECT_TRUE(RunUntil([&] {
    return mClient.lastMode == kWindowFullScreen && mClient.lastRect == Rect<int>{0, 0, width, height};
  }));
  // The frame to return to is not passed again: the window has to remember (30, 40, 200, 100) from
  // before it filled the screen.
  window.SetDisplayMode(kWindowNormal);
  EXPECT_TRUE(RunUntil([&] {
    return mClient.lastMode == kWindowNormal && mClient.lastRect == Rect<int>{30, 40, 200, 100};
  }));
}

TEST_F(WindowLifeTest, OnlyAFullScreenStyleGoesFullScreen) {
  System::Window& window = MakeWindow(kTitledResizable, {30, 40, 200, 100});
  window.SetDisplayMode(kWindowFullScreen);
  // The request should have no effect, so there is nothing to wait for and the loop simply runs
  // for a while. A line starting with "rect 2" would be the full-screen report.
  RunFor(100);
  EXPECT_EQ(mClient.Count("rect 2"), 0u);
  EXPECT_EQ(GetPixelSize(mPeer, GetXWindow(window)), (Size<int>{200, 100}));
}

TEST_F(WindowLifeTest, SetMousePositionCountsFromTheContentsTopLeftCorner) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {50, 60, 200, 100});
  window.SetMousePosition({30, 40});
  SyncServer();
  // The window's corner (50, 60) plus (30, 40).
  EXPECT_EQ(QueryPointer(), (Point<int>{80, 100}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("enter"); }));
  // Moves one pixel further to get a reported move. Once it has arrived, a report of the window's
  // own warp to (30, 40) would have been recorded before it.
  ASSERT_TRUE(XDoTool({"mousemove", "--window", std::to_string(GetXWindow(window)), "31", "40"}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("move 31 40"); }));
  EXPECT_EQ(mClient.Count("move 30 40"), 0u) << "the client knows where it put the pointer";
}

TEST_F(WindowLifeTest, CursorsReadBackByTheLowestValueOfTheirShape) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {10, 10, 100, 100}, false);
  // Wait and deny show the arrow and so read back as the arrow.
  struct Case {
    MouseCursor set;
    MouseCursor read;
  };
  constexpr Case kCases[] = {
      {kMouseCursorNone, kMouseCursorNone},
      {kMouseCursorArrow, kMouseCursorArrow},
      {kMouseCursorWait, kMouseCursorArrow},
      {kMouseCursorMove, kMouseCursorMove},
      {kMouseCursorResizeLeftRight, kMouseCursorResizeLeftRight},
      {kMouseCursorResizeTopBottom, kMouseCursorResizeTopBottom},
      {kMouseCursorResizeTopLeftBottomRight, kMouseCursorResizeTopLeftBottomRight},
      {kMouseCursorResizeBottomLeftTopRight, kMouseCursorResizeBottomLeftTopRight},
      {kMouseCursorPointer, kMouseCursorPointer},
      {kMouseCursorDrag, kMouseCursorDrag},
      {kMouseCursorText, kMouseCursorText},
      {kMouseCursorDeny, kMouseCursorArrow},
      {kMouseCursorZoom, kMouseCursorZoom},
  };
  for (const Case& test : kCases) {
    window.SetMouseCursor(test.set);
    EXPECT_EQ(window.GetMouseCursor(), test.read) << "cursor " << int{test.set};
  }
  SyncServer();
  // X errors come back later than the requests that cause them, so the count is read after a round
  // trip. Zero means that the server accepted every cursor set above.
  EXPECT_EQ(Connection::GetInstance().GetErrorCount(), 0u);
}

/// A capture of window once painted 0x3366CC from outside, as another program's drawing would.
Reference<ObjectOf<ExportedBitmap>> CapturePainted(Display* peer, System::Window& window) {
  const ::Window id = static_cast<View*>(window.GetSystemWindow())->GetXWindow();
  // A new background shows only once the window is cleared. The server then paints the pixels
  // itself, without the view drawing anything.
  XSetWindowBackground(peer, id, 0x3366CC);
  XClearWindow(peer, id);
  // The painting goes over the test's connection and the capture over the application's, so the
  // painting must be finished first.
  XSync(peer, False);
  Reference<ObjectOf<ExportedBitmap>> buffer(&window.CreateExportBitmapBuffer(0));
  window.ExportBitmap(*buffer);
  return buffer;
}

TEST_F(WindowLifeTest, CaptureOfAWindowInOneColourGivesItsRedGreenBlueBytes) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {0, 0, 64, 48});
  const Reference<ObjectOf<ExportedBitmap>> buffer = CapturePainted(mPeer, window);
  const BitmapInfo& info = buffer->Get<0>();
  const Array<unsigned char>& bytes = buffer->Get<1>();
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);
  EXPECT_EQ(info.format, 0);
  EXPECT_EQ(info.density, 1);
  // Three bytes a pixel with no padding between the rows: 64 * 48 * 3 = 9216.
  ASSERT_EQ(bytes.GetSize(), 64u * 48u * 3u);
  // Counting the wrong pixels gives one failure with a number instead of thousands of messages.
  unsigned int wrong = 0;
  for (unsigned int i = 0; i < bytes.GetSize(); i += 3)
    wrong += bytes[i] != 0x33 || bytes[i + 1] != 0x66 || bytes[i + 2] != 0xCC;
  EXPECT_EQ(wrong, 0u);
}

// The server refuses a capture of a rectangle that reaches past the screen:
// a window partly off it used to be captured as nothing at all.
TEST_F(WindowLifeTest, CaptureOfAWindowPastTheScreenEdgeGivesWhatTheScreenShowsAndBlackElsewhere) {
  struct Case {
    Rect<int> rect;
    // The part of the window that lies on the screen. At (1200, 760) there are 1280 - 1200 = 80
    // columns and 800 - 760 = 40 rows left; at (-30, -20) the window loses 30 columns and 20 rows
    // and keeps 90 by 40; at x = 1300 nothing is left.
    Size<int> shown;
  };
  // The screen is 1280 x 800.
  const Case cases[] = {
      {{1200, 760, 120, 60}, {80, 40}}, {{-30, -20, 120, 60}, {90, 40}}, {{1300, 0, 120, 60}, {0, 0}}};
  for (const Case& c : cases) {
    const Reference<ObjectOf<ExportedBitmap>> buffer = CapturePainted(mPeer, MakeWindow(kWindowStyleTitled, c.rect));
    const BitmapInfo& info = buffer->Get<0>();
    EXPECT_EQ((std::vector<int>{info.width, info.height, info.format, info.density}), (std::vector<int>{120, 60, 0, 1}))
        << c.rect.x;
    const Array<unsigned char>& bytes = buffer->Get<1>();
    ASSERT_EQ(bytes.GetSize(), 120u * 60u * 3u) << c.rect.x;
    // A window that starts left of the screen or above it shows its far part, so the painted area
    // begins that many pixels into the picture. At (-30, -20) the pixel (29, 20) must be black and
    // (30, 20) painted.
    const int left = c.rect.x < 0 ? -c.rect.x : 0;
    const int top = c.rect.y < 0 ? -c.rect.y : 0;
    unsigned int wrong = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x) {
        const bool shown = x >= left && x < left + c.shown.width && y >= top && y < top + c.shown.height;
        // The picture keeps the window's full 120 by 60 even where it is cut off, so the offset
        // always counts in rows of 120 pixels.
        const unsigned char* pixel = bytes.GetData() + (y * 120 + x) * 3;
        const std::vector<unsigned char> expected =
            shown ? std::vector<unsigned char>{0x33, 0x66, 0xCC} : std::vector<unsigned char>{0, 0, 0};
        wrong += std::vector<unsigned char>(pixel, pixel + 3) != expected;
      }
    EXPECT_EQ(wrong, 0u) << c.rect.x << ", " << c.rect.y;
    SyncServer();
    EXPECT_EQ(Connection::GetInstance().GetErrorCount(), 0u) << "no capture the server refused";
    // Ends this round's window, so that it cannot lie over the next one when that is captured.
    mWindows.clear();
  }
}

TEST_F(WindowLifeTest, CaptureOfAHiddenWindowIsEmpty) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {0, 0, 64, 48}, false);
  Reference<ObjectOf<ExportedBitmap>> buffer(&window.CreateExportBitmapBuffer(0));
  const BitmapInfo& fresh = buffer->Get<0>();
  EXPECT_EQ(fresh.width + fresh.height + fresh.format + fresh.density, 0) << "a new buffer is all zero";
  // Gives the buffer some data, so that the size of zero below shows the capture emptied it.
  buffer->Get<1>().SetSize(10);
  window.ExportBitmap(*buffer);
  const BitmapInfo& info = buffer->Get<0>();
  EXPECT_EQ(info.width, 0);
  EXPECT_EQ(info.height, 0);
  EXPECT_EQ(info.format, 0);
  // A new buffer has density 0, so the 1 proves that ExportBitmap did write its answer for a
  // hidden window.
  EXPECT_EQ(info.density, 1);
  EXPECT_EQ(buffer->Get<1>().GetSize(), 0u);
}

TEST_F(WindowLifeTest, SynthesizeClickClicksWhereThePointerIs) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {20, 20, 100, 100});
  window.SetMousePosition({50, 50});
  // The value plays no part: setting the property to false clicks all the same.
  const bool anything = false;
  window.OnSetProperty2(Address::Of<bool>(Key32("SynthesizeClick")), &anything);
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("up 0"); }));
  EXPECT_EQ(mClient.Count("down 0 0"), 1u);
  window.OnSetProperty2(Address::Of<bool>(Key32("SomethingElse")), &anything);
  // Long enough for an unwanted click to arrive, as the absence of one cannot be waited for.
  RunFor(150);
  EXPECT_EQ(mClient.Count("down"), 1u) << "other properties are ignored";
}

TEST_F(WindowLifeTest, WeakReferencesToADestroyedWindowYieldTheNullWindow) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {0, 0, 10, 10}, false);
  Detail::WeakReference<System::Window> weak(window);
  EXPECT_EQ(weak.Get(), &window);
  mWindows.clear();
  // The weak reference falls back to the null instance and not to a null pointer, which is why the
  // call through it on the next line is allowed.
  EXPECT_EQ(weak.Get(), Detail::NullInstance<System::Window>::instance);
  EXPECT_EQ(weak->GetSystemWindow(), nullptr);
}

/// A plug-in host that offers its own X window to the editor.
class TestHost final : public System::Window::Host {
 public:
  explicit TestHost(::Window parent) : mParent(parent) {}
  std::uintptr_t GetParentView() const override { return mParent; }
  // Only writes down the size asked for. The host's X window keeps its 400 by 300, so what the
  // tests see of the editor's size is the editor's own doing.
  void OnSetSize(const Size<int>& size) override { sizes.push_back(size); }

  std::vector<Size<int>> sizes;

 private:
  ::Window mParent;
};

// Adds a mapped X window on the test's own connection to play the host's, with editors placed
// inside it. The editors must go before it, because the server destroys a window's children
// together with the window.
class ChildWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A skip in the base class returns only from the base class's SetUp, so this one has to stop
    // by itself when there is no connection.
    if (!mPeer) return;
    mParent = XCreateSimpleWindow(mPeer, mRoot, 100, 100, 400, 300, 0, 0, 0);
    XMapWindow(mPeer, mParent);
    XSync(mPeer, False);
  }
  void TearDown() override {
    mWindows.clear();
    // A test that destroys the parent itself sets mParent to 0, which keeps it from being
    // destroyed a second time.
    if (mPeer && mParent) XDestroyWindow(mPeer, mParent);
    WindowTest::TearDown();
  }

  System::Window& MakeEditor(TestHost& host) {
    // The host is lent to the next window created and is not an argument of Create, so the two
    // calls belong directly together.
    System::Window::SetHost(&host);
    mWindows.push_back(System::Window::Create(kWindowStyleTitled, false));
    System::Window& window = *mWindows.back();
    window.SetClient(mClient);
    return window;
  }

  ::Window mParent = 0;
};

TEST_F(ChildWindowTest, EditorWindowLivesInsideTheHostsWindow) {
  TestHost host(mParent);
  System::Window& window = MakeEditor(host);
  EXPECT_EQ(System::Window::TakeHost(), nullptr) << "creating takes the lent host";
  View& view = GetView(window);
  EXPECT_TRUE(view.IsPlugin());
  EXPECT_EQ(view.GetNativeWindow(), mParent);
  // Nobody has called SetDisplayMode: a window inside a host is shown from its creation on.
  EXPECT_EQ(view.GetDisplayMode(), kWindowNormal);
  SyncServer();
  EXPECT_TRUE(IsChildOf(mPeer, view.GetXWindow(), mParent));
  EXPECT_TRUE(IsShownOnServer(mPeer, view.GetXWindow()));
  EXPECT_EQ(g_pluginview, &view);

  // The position (500, 500) is dropped and only the size counts. The host is told of it during the
  // call, so its record can be checked without running the loop.
  window.SetRect(500, 500, 240, 160);
  ASSERT_EQ(host.sizes.size(), 1u);
  EXPECT_EQ(host.sizes[0], (Size<int>{240, 160}));
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("rect 1 0 0 240 160 1"); })) << "a child sits at the parent's corner";
  EXPECT_EQ(GetPixelSize(mPeer, view.GetXWindow()), (Size<int>{240, 160}));

  // Full screen, titles and minimising belong to the host's window.
  window.SetTitle(L"ignored");
  window.SetDisplayMode(kWindowMinimised);
  SyncServer();
  EXPECT_TRUE(IsShownOnServer(mPeer, view.GetXWindow()));
  EXPECT_EQ(ReadProperty(mPeer, view.GetXWindow(), "_NET_WM_NAME"), "");
}

TEST_F(ChildWindowTest, HostDestroyingItsWindowFirstLeavesTheEditorHarmless) {
  TestHost host(mParent);
  System::Window& window = MakeEditor(host);
  XDestroyWindow(mPeer, mParent);
  mParent = 0;
  XFlush(mPeer);
  // Destroying the parent takes the editor's X window along on the server. The view learns of this
  // by an event, and from then on its window number is 0.
  EXPECT_TRUE(RunUntil([&] { return GetView(window).GetXWindow() == 0; }));
  // The count is taken only now, so that errors from the time before the view knew do not disturb
  // the comparison.
  const unsigned int errors = Connection::GetInstance().GetErrorCount();
  window.SetRect(0, 0, 50, 50);
  window.SetMousePosition({1, 1});
  window.SetMouseCursor(kMouseCursorText);
  SyncServer();
  RunFor(50);
  EXPECT_EQ(Connection::GetInstance().GetErrorCount(), errors) << "nothing is asked of the dead window";
}

TEST_F(WindowLifeTest, StyleBitsChooseTheDecorationsAndFunctionsOffered) {
  // _MOTIF_WM_HINTS: functions 2 resize, 8 minimise, 16 maximise, 32 close;
  // decorations 8 title, 32 minimise button, 4 resize handles.
  struct Case {
    unsigned int style;
    long functions;
    long decorations;
  };
  // Function 4 and decoration 2 appear wherever a window can be moved and has a border. The
  // minimisable case adds 8 to the functions, 4 + 8 + 32 = 44, and gets a title bar although its
  // style does not ask for one.
  constexpr Case kCases[] = {
      {0, 4 | 32, 0},
      {kWindowStyleTitled, 4 | 32, 2 | 8 | 16},
      {kWindowStyleMinimisable, 4 | 8 | 32, 2 | 8 | 16 | 32},
      {kWindowStyleResizable, 2 | 4 | 16 | 32, 2 | 4 | 8 | 16 | 64},
  };
  for (const Case& test : kCases) {
    System::Window& window = MakeWindow(test.style, {10, 10, 100, 100}, false);
    SyncServer();
    const Atom hintsAtom = XInternAtom(mPeer, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(mPeer, GetXWindow(window), hintsAtom, 0, 5, False, hintsAtom, &type, &format, &count,
                                 &left, &data),
              Success);
    ASSERT_EQ(count, 5u);
    // Xlib hands out a property of format 32 as an array of long, also where long has 64 bits.
    // Element 0 holds the flags, 1 the functions and 2 the decorations.
    const auto* hints = reinterpret_cast<const long*>(data);
    EXPECT_EQ(hints[1], test.functions) << test.style;
    EXPECT_EQ(hints[2], test.decorations) << test.style;
    XFree(data);
  }
}

TEST_F(WindowLifeTest, WindowOnTopAsksToStayAbove) {
  // Created directly, because MakeWindow always passes false for the argument that keeps a window
  // on top.
  mWindows.push_back(System::Window::Create(kWindowStyleTitled, true));
  SyncServer();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(mPeer, GetXWindow(*mWindows.back()), XInternAtom(mPeer, "_NET_WM_STATE", False), 0, 8, False,
                     XA_ATOM, &type, &format, &count, &left, &data);
  // Exactly one state is expected, so the first atom is the whole list.
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(*reinterpret_cast<const Atom*>(data), XInternAtom(mPeer, "_NET_WM_STATE_ABOVE", False));
  XFree(data);
}

// Reports one screen of 640 by 400 points at density 2, which covers the 1280 by 800 pixels of the
// test's server.
void DenseScreen(void*, Array<Screen>& screens) { screens.Append(Screen{0, 0, 640, 400, 2}); }

TEST_F(WindowLifeTest, DenseScreenMakesEveryPointTwoPixels) {
  mApp->SetScreenSource(DenseScreen, nullptr);
  g_enableretina = true;
  System::Window& window = MakeWindow(kWindowStyleTitled, {10, 20, 100, 50});
  // The switch is global and is needed only while the window is made and shown. It goes back at
  // once so that later tests start without it, and the window keeps its density of 2.
  g_enableretina = false;
  const ::Window id = GetXWindow(window);
  EXPECT_TRUE(mClient.Has("rect 1 10 20 100 50 2"));
  EXPECT_EQ(GetPixelSize(mPeer, id), (Size<int>{200, 100}));
  ASSERT_TRUE(XDoTool({"mousemove", "--window", std::to_string(id), "51", "31"}));
  // 51 / 2 = 25.5 becomes 26 and 31 / 2 = 15.5 becomes 16.
  EXPECT_TRUE(RunUntil([&] { return mClient.Has("move 26 16"); })) << "pixels are halved, rounding to nearest";
  window.SetMousePosition({40, 10});
  SyncServer();
  // The window's corner (10, 20) lies at pixel (20, 40), and the position (40, 10) adds (80, 20)
  // pixels, which gives (100, 60).
  EXPECT_EQ(QueryPointer(), (Point<int>{20 + 80, 40 + 20}));
  XSetWindowBackground(mPeer, id, 0x102030);
  XClearWindow(mPeer, id);
  XSync(mPeer, False);
  Reference<ObjectOf<ExportedBitmap>> buffer(&window.CreateExportBitmapBuffer(0));
  window.ExportBitmap(*buffer);
  // Width and height stay in points while the data holds every pixel: 200 by 100 pixels of three
  // bytes make 60000 bytes.
  EXPECT_EQ(buffer->Get<0>().width, 100);
  EXPECT_EQ(buffer->Get<0>().height, 50);
  EXPECT_EQ(buffer->Get<0>().density, 2);
  EXPECT_EQ(buffer->Get<1>().GetSize(), 2u * 2u * 100u * 50u * 3u);
}

using WindowWithoutServerTest = AppTest;

TEST_F(WindowWithoutServerTest, WindowExistsAndDoesNothing) {
  const char* display = std::getenv("DISPLAY");
  // Copies the value, because the pointer from getenv may no longer be good once setenv has
  // changed the variable.
  const std::string saved = display ? display : "";
  setenv("DISPLAY", ":32000", 1);
  RecordingClient client;
  {
    // The inner block ends the window while DISPLAY still names the unreachable server, so its
    // destruction is tried without a connection too.
    Reference<System::Window> window = System::Window::Create(kWindowStyleFullScreen, false);
    window->SetClient(client);
    window->SetRect(0, 0, 100, 100);
    window->SetDisplayMode(kWindowNormal);
    window->SetTitle(L"nobody sees this");
    window->SetMousePosition({1, 1});
    EXPECT_EQ(static_cast<View*>(window->GetSystemWindow())->GetXWindow(), 0u);
    Reference<ObjectOf<ExportedBitmap>> buffer(&window->CreateExportBitmapBuffer(0));
    window->ExportBitmap(*buffer);
    EXPECT_EQ(buffer->Get<0>().width, 0);
    EXPECT_EQ(buffer->Get<0>().density, 1);
  }
  // An empty DISPLAY is not the same as none, so a variable that was not set before is removed
  // again.
  if (display)
    setenv("DISPLAY", saved.c_str(), 1);
  else
    unsetenv("DISPLAY");
  EXPECT_EQ(client.Count("rect"), 0u);
  EXPECT_FALSE(Connection::IsAwake());
}

TEST(NullWindowTest, AnswersLikeAWindowWithoutPicture) {
  System::Window& window = *Detail::NullInstance<System::Window>::instance;
  EXPECT_EQ(window.GetMouseCursor(), kMouseCursorArrow);
  EXPECT_EQ(window.GetSystemWindow(), nullptr);
  EXPECT_EQ(&window.GetClient(), Detail::NullInstance<System::Window::Client>::instance);
  EXPECT_FALSE(window.GetClient().OnKeyPress(kKeyA, false));
  Reference<ObjectOf<ExportedBitmap>> buffer(&window.CreateExportBitmapBuffer(0));
  // A real window's capture has format 0. The null window's buffer says 2 from the start and still
  // does after the export.
  EXPECT_EQ(buffer->Get<0>().format, 2);
  EXPECT_EQ(buffer->Get<0>().density, 1);
  // Values that differ from the expected answer in every field, so that each one must have been
  // written by ExportBitmap.
  buffer->Get<0>() = {5, 6, 0, 3};
  buffer->Get<1>().SetSize(7);
  window.ExportBitmap(*buffer);
  EXPECT_EQ(buffer->Get<0>().width, 0);
  EXPECT_EQ(buffer->Get<0>().height, 0);
  EXPECT_EQ(buffer->Get<0>().format, 2);
  EXPECT_EQ(buffer->Get<0>().density, 1);
  // Unlike the capture of a hidden window, which empties the data, this one resets only the
  // description.
  EXPECT_EQ(buffer->Get<1>().GetSize(), 7u) << "the data is left alone";
  { Reference<System::Window> last(&window); }
  EXPECT_EQ(window.GetMouseCursor(), kMouseCursorArrow) << "dropping a reference never ends the null window";
}

}  // namespace
}  // namespace Vantor::System::Linux
