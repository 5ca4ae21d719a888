// Drawing one frame of a cached object with 1,000 children, each filled in its background colour by a shared
// standard renderer, through the OpenGL renderer on the shader path on the display DISPLAY names: with the
// redraw flag (the cache cleared, filled again and flushed into its mipmapped texture) and without it (the
// steady frame, one textured rectangle). Every frame ends with the window canvas's Flush, so the GL has done
// the frame's work when it is timed. "tick_share" is the share of the 25 ms main-thread tick the frame takes
// in real time; "heap_calls" counts the program's own heap calls of one frame (operator new and the framework's
// allocator; the GL's mallocs are not seen).

#include "framework/core/Library.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/style/CachedRenderer.h"
#include "framework/gui/style/StyleTables.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kChildren = 1000;
/// Visible, background colour and both layer lists, drawn through a cache.
constexpr unsigned int kCachedIndex = 0xB9;
/// Just the object: presenting a larger window would dwarf the steady frame.
constexpr System::Size<int> kWindow{1000, 40};

/// A styled object whose layout applies no style: it keeps what it was given.
class Leaf final : public GLX::Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
};

/// A compiled style with a background colour; through a cache at opacity 0.5 when cached.
Reference<Detail::CStyleImpl> MakeStyle(bool cached) {
  Reference<Detail::CStyleImpl> style(new (Heap{}) Detail::CStyleImpl());
  Detail::CStyle::Block& block = style->Edit();
  block.hasColour = 1;
  block.colour = cached ? Colour{1, 1, 1, 1} : Colour{0.2f, 0.4f, 0.6f, 1};
  block.rendererFlags = Detail::CStyle::kRendererColour;
  if (!cached) return style;
  block.opacity = 0.5f;
  block.rendererFlags |= Detail::CStyle::kRendererBackground | Detail::CStyle::kRendererForeground |
                         Detail::CStyle::kRendererTexture;
  return style;
}

/// The GUI library on a desktop that draws through the OpenGL renderer, and a window canvas to draw into.
class OpenGLLibrary {
 public:
  OpenGLLibrary() {
    if (!mDrawing.Started()) return;
    Core::Desktop::Aquire(*mPool, mDrawing.Get());
    mLibrary = &AquireLibrary(*mPool, System::Renderer::Configuration());
    mWindow = &mDrawing.Get().CreateCanvas(nullptr);
    mWindow->SetSize(kWindow, 1);
  }
  ~OpenGLLibrary() {
    mWindow = nullptr;
    mLibrary = nullptr;
  }
  OpenGLLibrary(const OpenGLLibrary&) = delete;
  OpenGLLibrary& operator=(const OpenGLLibrary&) = delete;

  bool Started() const noexcept { return mDrawing.Started(); }
  System::Canvas& GetWindow() noexcept { return *mWindow; }

 private:
  Reference<Vantor::Object, false> mCore{&Vantor::AquireLibrary()};
  Reference<Vantor::Object, false> mFiles{&File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<File::ResourcePool> mPool{File::ResourcePool::Create("Cached", *File::FileSystem::Create(true))};
  /// Outlives the desktop and the library.
  System::Common::Testing::PictureRenderer mDrawing{true};
  Reference<Library, false> mLibrary;
  Reference<System::Canvas> mWindow;
};

/// The cached root over its children, aligned and drawn once.
class Scene {
 public:
  explicit Scene(System::Canvas& window) : mWindow(window) {
    mRoot->SetRect({0, 0, 1000, 40});
    mRoot->SetRenderer(Detail::kCreateRendererTable[kCachedIndex](*mCachedStyle, *mRoot), 0);
    for (unsigned int i = 0; i < kChildren; ++i) {
      GLX::Object& child = *new (Heap{}) Leaf();
      child.SetParent(*mRoot);
      child.SetRect({static_cast<float>(i), static_cast<float>(i % 40), 1, 1});
      child.SetRenderer(mChildStyle->CreateRenderer(child), 0);
    }
    mRoot->GetRenderer().OnAlign(*mRoot, mRoot->GetLayoutData());
    mMatrix.canvas = &window;
    mMatrix.clip[2] = kWindow.width;
    mMatrix.clip[3] = kWindow.height;
    Draw(true);
  }

  bool IsCached() const { return mRoot->GetRenderer().IsA<Detail::CachedRenderer>(); }

  /// One frame: the window current, the root drawn, the frame flushed.
  void Draw(bool redraw) {
    mWindow.SetCurrent();
    mRoot->GetRenderer().OnDraw(mMatrix, *mRoot, redraw);
    mWindow.Flush();
  }

 private:
  System::Canvas& mWindow;
  Reference<Detail::CStyleImpl> mCachedStyle = MakeStyle(true);
  Reference<Detail::CStyleImpl> mChildStyle = MakeStyle(false);
  Reference<GLX::Object> mRoot{new (Heap{}) Leaf()};
  Core::Matrix mMatrix;
};

void CachedFrame(benchmark::State& state) {
  const bool redraw = state.range(0) != 0;
  OpenGLLibrary library;
  if (!library.Started()) return state.SkipWithError("no OpenGL renderer on the shader path (is DISPLAY set?)");
  {
    Scene scene(library.GetWindow());
    if (!scene.IsCached()) return state.SkipWithError("the renderer cannot render to a texture");
    for (auto _ : state) scene.Draw(redraw);
    Vantor::Testing::AudioThreadCounter counter;
    scene.Draw(redraw);
    counter.Stop();
    state.counters["heap_calls"] = counter.GetHeapCalls();
  }
  Vantor::Testing::SetTickShare(state);
}

// In real time: llvmpipe rasterises on threads of its own.
BENCHMARK(CachedFrame)->ArgName("redraw")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
