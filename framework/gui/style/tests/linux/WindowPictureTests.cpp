// The renderers' clip and background on a real X server: a canvas over an X
// window whose clip is the GC's clip rectangle and whose unit square fills a
// rectangle, drawn by the style renderers and read back from the server.

#include "framework/gui/style/tests/RendererRecorder.h"
#include "framework/system/tests/PrivateServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <cmath>

namespace Vantor::GLX::Testing {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 100;

/// One 24-bit window of kWidth x kHeight and the GC everything is drawn with.
struct XWindow {
  XWindow() : display(XOpenDisplay(nullptr)) {
    if (!display) return;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
    gc = XCreateGC(display, window, 0, nullptr);
    XMapWindow(display, window);
    XSync(display, False);
  }
  ~XWindow() {
    if (!display) return;
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  XWindow(const XWindow&) = delete;
  XWindow& operator=(const XWindow&) = delete;

  /// The pixel's 24 colour bits as the server holds them.
  unsigned long PixelAt(int x, int y) const {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  Display* display;
  ::Window window = 0;
  GC gc = nullptr;
};

/// The window as the draw state's canvas: SetClip becomes the GC's clip.
class XCanvas final : public QuietCanvas {
 public:
  explicit XCanvas(XWindow& window) noexcept : QuietCanvas({kWidth, kHeight}), mWindow(window) {}
  void SetClip(int x, int y, int width, int height) override {
    XRectangle clip{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(width < 0 ? 0 : width),
                    static_cast<unsigned short>(height < 0 ? 0 : height)};
    XSetClipRectangles(mWindow.display, mWindow.gc, 0, 0, &clip, 1, Unsorted);
  }

 private:
  XWindow& mWindow;
};

/// The unit square filled on the window through the GC and its clip.
class XSquare final : public System::Graphic {
 public:
  explicit XSquare(XWindow& window) : mWindow(window) {}
  void Render(const System::Transform& transform, const System::Colour& colour) const override {
    const auto channel = [](float value, int shift) { return static_cast<unsigned long>(std::lround(value * 255)) << shift; };
    XSetForeground(mWindow.display, mWindow.gc, channel(colour.red, 16) | channel(colour.green, 8) | channel(colour.blue, 0));
    XFillRectangle(mWindow.display, mWindow.window, mWindow.gc, static_cast<int>(transform.offsetX),
                   static_cast<int>(transform.offsetY), static_cast<unsigned int>(transform.scaleX),
                   static_cast<unsigned int>(transform.scaleY));
  }

 private:
  XWindow& mWindow;
};

using WindowPictureTest = RendererTest;

TEST_F(WindowPictureTest, AClippedChildShowsOnlyInsideItsBox) {
  const System::Linux::PrivateServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server: Xvfb did not start";
  XWindow window;
  ASSERT_NE(window.display, nullptr) << "no X server on DISPLAY";
  XSquare xsquare(window);
  Detail::kSolidRectangle = &xsquare;
  Reference<Detail::CStyleImpl> red = MakeStyle({}, {});
  red->Edit().colour = {1, 0, 0, 1};
  Reference<Detail::CStyleImpl> blue = MakeStyle({}, {});
  blue->Edit().colour = {0, 0, 1, 1};
  Reference<GLX::Object> root = MakeObject("root");
  root->SetSize({kWidth, kHeight});
  root->EnableClip(true);
  GLX::Object& child = AddChild(*root, "child");
  child.SetRect({10, 10, 50, 30});
  child.EnableClip(true);
  child.SetRenderer(blue->CreateRenderer(child), 0);
  root->SetRenderer(red->CreateRenderer(*root), 0);

  Reference<XCanvas> canvas(new (Heap{}) XCanvas(window));
  Core::Matrix matrix;
  matrix.canvas = canvas.Get();
  matrix.clip[2] = kWidth;
  matrix.clip[3] = kHeight;
  root->GetRenderer().OnDraw(matrix, *root, true);
  XSync(window.display, False);
  Detail::kSolidRectangle = &square;

  EXPECT_EQ(window.PixelAt(20, 20), 0x0000FFu) << "inside the child";
  EXPECT_EQ(window.PixelAt(5, 5), 0xFF0000u) << "beside it";
  EXPECT_EQ(window.PixelAt(70, 50), 0xFF0000u) << "past its corner";
  EXPECT_EQ(window.PixelAt(59, 39), 0x0000FFu) << "its last pixel";
  EXPECT_EQ(window.PixelAt(60, 40), 0xFF0000u) << "the first past it";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
