#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/PropertySheetFormatImpl.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/library/GlobalPlayer.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/library/StyleSheetParser.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/Renderer.h"

namespace Vantor::GLX {

/// The GUI toolkit's process-wide library: it lives from the first editor
/// opening of the process to the end of the last editor closing (Detail::The
/// over it). While it lives it holds the desktop, and through it the system
/// renderer, the geometry's workspaces, the shared unit graphics and every
/// null instance the toolkit's groups registered under kLibraryKey, all made
/// inside one graphics access at start-up, and the reader of style sheets.
/// A renderer that did not start is reported to the user once per
/// construction; the library is built anyway and draws into the failed
/// renderer. Main thread.
class Library : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Library, Vantor::Object, "GLX::Library")
 public:
  /// The null object: the parent of every root, its own parent.
  class NullObject;
  /// The null window, the window of every object outside a real one: a
  /// top-level window of the widgets, which define it, over no platform
  /// window.
  class Window;
  /// The null compiled style: the defaults, never drawn through a texture,
  /// answering the null renderer.
  class NullCStyle;
  /// The null animation: finished, skipping does nothing.
  class NullScene;

  /// The desktop, built from pool and options unless it exists, with
  /// graphics access opened for start-up on its renderer (g_startupaccess);
  /// the caller closes it (Core::Context::Leave) and gets no retain.
  static Core::Desktop& InitDesktop(File::ResourcePool& pool, const System::Renderer::Configuration& options);

  Library(File::ResourcePool& pool, const System::Renderer::Configuration& options);
  ~Library() override;

  Core::Desktop& GetDesktop() const noexcept { return *mDesktop; }
  System::Renderer& GetRenderer() const noexcept { return *mRenderer; }
  /// The largest screen density factor when the library was made.
  unsigned int GetMaxDensity() const noexcept { return mMaxDensity; }
  float GetMaxDensityFactor() const noexcept { return mMaxDensityFactor; }
  /// The recycling allocator of the library's own objects.
  Vantor::Detail::Allocator& GetPrivateAllocator() const noexcept { return *mAllocator; }
  /// The shared alignment triangle (multisampled) in the unit square.
  System::Graphic& GetTriangle(Alignment alignment) const noexcept { return mPrimitives.GetTriangle(alignment); }

  /// The three points as one filled triangle of the renderer (option 0,
  /// line width 1), not retained.
  System::Graphic& CreateTriangle(Point a, Point b, Point c) const;

  /// The builders of style sheets: of the contents of style nodes, of every
  /// other block, and the property-sheet format that reads sheets with the
  /// first.
  const Detail::StyleSheetParser& GetStyleSheetParser() const noexcept { return mStyleSheetParser; }
  const Detail::ResourceParser& GetResourceParser() const noexcept { return mResourceParser; }
  const File::PropertySheet::FormatImpl& GetStyleSheetFormat() const noexcept { return *mStyleSheetFormat; }

  /// The compiled-style setters by (value type, property key).
  const Detail::CStyleImpl::Setters& GetSetters() const noexcept { return mSetters; }
  Detail::CStyleImpl::Setters& GetSetters() noexcept { return mSetters; }
  /// The layer kinds that were enabled when the library started, by name.
  const Detail::LayerFactory& GetLayerFactory() const noexcept { return mLayerFactory; }
  /// The player that clocks every playing animation.
  Detail::GlobalPlayer& GetPlayer() noexcept { return mPlayer; }
  /// The state cell of every layer that keeps no per-object state: it holds
  /// the shared empty object while the library lives.
  Reference<Vantor::Object>& GetNullState() noexcept { return mNullState; }

  /// The lookups of named styles and style values that found nothing since
  /// the library started (or a test cleared them).
  Detail::StyleMisses& GetStyleMisses() noexcept { return mStyleMisses; }

  /// Scratch storage of resource builders, kept as long as the library.
  struct Cache {
    /// The vector compiler once the first vector set made it; else the
    /// shared null object.
    Reference<Vantor::Object> vectorCompiler;
  };
  Cache& GetCache() noexcept { return mCache; }

  /// The objects marked "hover" by the current mouse enter: the entered
  /// object and its ancestors.
  using MouseEnterList = Array<Vantor::Detail::WeakReference<Core::Object>>;
  MouseEnterList& GetMouseEnterList() noexcept { return mMouseEnter; }

  /// The upper-cased text of the latest upper-casing text layer step, which
  /// measures or lays out from here. One buffer for every layer: those steps
  /// run one at a time on the main thread, each between its own upper-casing
  /// and its own use.
  WString caseBuffer;

  /// Living GLX::Objects.
  static unsigned int st_num_objects;
  /// The density an off-screen cache asks for, by render mode: auto, true
  /// (both the largest screen density once a library has started), x1, x2,
  /// x4, x8, x16, false. A library's end leaves it as it is.
  static unsigned char kRenderDensity[8];

 private:
  void ReportRendererFailure() const;
  void ReadRenderToTexture() const;
  static void ReportLeaks();
  void FlushResources() const;

  Reference<Vantor::Detail::Allocator> mAllocator;
  /// Before every member that can look a style up while it goes.
  Detail::StyleMisses mStyleMisses;
  Reference<Core::Desktop> mDesktop;
  System::Renderer* mRenderer;
  unsigned int mMaxDensity;
  float mMaxDensityFactor;
  Detail::SharedPrimitives mPrimitives;
  Reference<Vantor::Object, false> mNullObjects;
  Detail::StyleSheetParser mStyleSheetParser;
  Detail::ResourceParser mResourceParser;
  /// Made after the readers and let go before them.
  Reference<const File::PropertySheet::FormatImpl, false> mStyleSheetFormat;
  Detail::LayerFactory mLayerFactory;
  Detail::CStyleImpl::Setters mSetters;
  Detail::GlobalPlayer mPlayer;
  Cache mCache;
  MouseEnterList mMouseEnter;
  Reference<Vantor::Object> mNullState{Vantor::Detail::gNullObject};
};

/// Takes every message, so a walk past a root ends here: being its own
/// parent, a refusal would leave the walk without an end. It applies no
/// style and chooses no layout functions. Its input hooks do nothing: it is
/// shared, so it carries no state and accepts no drop.
class Library::NullObject final : public GLX::Object {
  VANTOR_OBJECT_CLASS(NullObject, GLX::Object, "GLX::Library::NullObject")
 public:
  bool OnMessage(GLX::Object&, Msg&) override { return true; }
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
  void OnSetStyle(const Style&) override {}
  void OnFocus() override {}
  void OnLoseFocus() override {}
  void OnMouseEnter() override {}
  void OnMouseLeave() override {}
  bool OnDragOver(Core::Object&) override { return false; }
  bool OnDropExternal(const Vantor::Object&) override { return false; }
};

class Library::NullScene final : public Animation {
 public:
  bool OnClock(float seconds) override;
  void OnSkip() override {}
};

class Library::NullCStyle final : public Detail::CStyle {
 public:
  NullCStyle() noexcept;
  Core::Renderer& CreateRenderer(GLX::Object& object) const override;
};

/// The library, built with pool and options when there is none (a later
/// call's arguments are not used); the caller retains it, and the last
/// release destroys it.
Library& AquireLibrary(File::ResourcePool& pool, const System::Renderer::Configuration& options);

/// The library; valid while it lives.
extern Library* library;

/// The renderer whose graphics access the library's start-up opened.
extern System::Renderer* g_startupaccess;
/// Whether the renderer draws into off-screen bitmaps: its configuration has
/// the render-to-texture option non-zero. Set by each library's start-up.
extern bool g_canrendertotexture;
/// ANDed into every renderer index: 255, or 127 without render to texture,
/// which clears the bit of the off-screen cached renderers. Set by each
/// library's start-up and left as it is by its end.
extern unsigned char kCreateRendererFlags;

namespace Detail {

/// The form of System::ShowMessageBox.
using MessageBoxFn = unsigned int (*)(unsigned int kind, WStringView text, ArrayViewOfType<const WString> buttons,
                                      unsigned int defaultButton);
/// How the library shows that the renderer did not start:
/// System::ShowMessageBox, unless a test puts a counter of its own here.
extern MessageBoxFn gShowMessageBox;

}  // namespace Detail

}  // namespace Vantor::GLX
