#include "framework/gui/library/Library.h"

#include "framework/core/AutoNull.h"
#include "framework/core/Singleton.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/PropertySheetCustomFormat.h"
#include "framework/gui/library/EditableTextState.h"
#include "framework/gui/library/ImageSetBuilder.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPortView.h"
#include "framework/gui/render/FontTable.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Log.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/tree/Window.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Services.h"

namespace Vantor::GLX {

namespace {

using NullObjects = Vantor::Detail::AutoLibrary<kLibraryKey>;

// The null object is the library's: it serves the tree's slot and the
// styled object's.
Vantor::Detail::AutoNullInPlace<kLibraryKey, Library::NullObject, Object, Core::Object> gNullObject(kNullRankObject);

/// The null window of a program without the widgets, which register the
/// top-level one: an object outside every window still has a window to ask
/// for the mouse position.
class FallbackWindow final : public Core::Window {
 public:
  void OnRefresh() override {}
  void OnClose() override {}
};

/// Claims the null window's slot at program start when no group's item did,
/// as the in-place items do, so the null object, made first, already holds
/// the window that follows; makes the fallback only where it claimed it.
class FallbackNullWindow final : public Vantor::Detail::AutoNull<kLibraryKey> {
 public:
  FallbackNullWindow() noexcept : AutoNull(kNullRankWindow) {
    // A group's in-place item made later takes the slot back.
    if (!Slot()) Slot() = Get();
  }

  void OnInit() override {
    if (Slot() == Get()) ::new (static_cast<void*>(mStorage)) FallbackWindow();
  }
  void OnDeinit() override {
    if (Slot() == Get()) Get()->~FallbackWindow();
  }

 private:
  static Core::Window*& Slot() noexcept { return Vantor::Detail::NullInstance<Core::Window>::instance; }
  FallbackWindow* Get() noexcept { return std::launder(reinterpret_cast<FallbackWindow*>(mStorage)); }

  alignas(FallbackWindow) unsigned char mStorage[sizeof(FallbackWindow)];
};

FallbackNullWindow gFallbackNullWindow;

/// The null colour, plain and boxed: white. A bound colour nobody stored
/// reads as this.
struct NullColour : ObjectOf<Colour> {
  NullColour() noexcept : ObjectOf<Colour>(kWhite) {}
};

Vantor::Detail::AutoNullInPlace<kLibraryKey, NullColour, ObjectOf<Colour>, Colour> gNullColour(kNullRankRenderer);

/// The null text: an empty multi-line text, shared by every holder, so
/// nothing may change it.
class NullText final : public MultiLineText {
 public:
  void SetValue(const WString&) override {}
  void SetValue(WString&&) override {}
};

Vantor::Detail::AutoNullInPlace<kLibraryKey, NullText, MultiLineText, Text> gNullText(kNullRankRenderer);
// Over the null text, which is made first.
Vantor::Detail::AutoNullInPlace<kLibraryKey, EditableTextState> gNullEditableTextState(kNullRankObject);

/// The view of an object outside any view port: unbounded, at the origin,
/// one pixel a unit; it ignores every change.
class NullCoordinates final : public ViewPortView {
 public:
  void SetMinRange(const Size&) override {}
  const Size& GetMinRange() const override { return kNormal; }
  const Size& GetMaxRange() override { return kLarge; }
  void SetView(const Point&, const Size&) override {}
  void SetOffset(const Point&) override {}
  const Point& GetOffset() const override { return kOrigin; }
  void SetViewRange(const Size&) override {}
  const Size& GetViewRange() const override { return kLarge; }
  void SetViewSize(const Size&) override {}
  const Size& GetViewSize() const override { return kLarge; }
  const Inversion& GetInversion() const override { return mInversion; }
  const Size& GetPixelScale() const override { return kNormal; }
  const Size& GetPixelSize() const override { return kNormal; }
  void SetOrigin(const Point&) override {}
  const Point& GetOrigin() const override { return kOrigin; }

 private:
  Inversion mInversion;
};

Vantor::Detail::AutoNullInPlace<kLibraryKey, NullCoordinates, ViewPortView> gNullCoordinates(kNullRankRenderer);

/// A style's "@Font" block: the font its rule describes, under its key.
File::PropertySheet::Item BuildFont(Detail::PreCompiledResource& rule, Key32) {
  return {Reference<Vantor::Object>(Detail::Font::Retrieve(rule)), RunTimeTypeIndex<Detail::Font>::value};
}

Detail::ResourceBuilder gFontBuilder(Key32("Font"), &BuildFont);

// Before the null object, whose layout data holds it.
Vantor::Detail::AutoNullInPlace<kLibraryKey, Library::NullCStyle, Detail::CStyle> gNullCStyle(kNullRankRenderer);

/// The report of a renderer that did not start: a title and two lines.
constexpr const wchar_t* kRendererFailure[3] = {
    L"Could not start OpenGL 2.1", L"Please ensure your graphics drivers are up-to-date.",
    L"The latest drivers can be downloaded from your GPU manufacturer's website."};

WString RendererFailureText() {
  WString text(kRendererFailure[0]);
  for (unsigned int i = 1; i < 3; ++i) {
    text.Append(L'\n');
    text.Append(WStringView(kRendererFailure[i]));
  }
  return text;
}

}  // namespace

unsigned int Library::st_num_objects = 0;
unsigned char Library::kRenderDensity[8] = {0xFF, 0xFF, 1, 2, 4, 8, 16, 0};

Library* library = nullptr;
System::Renderer* g_startupaccess = nullptr;
bool g_canrendertotexture = false;
unsigned char kCreateRendererFlags = 127;

Detail::MessageBoxFn Detail::gShowMessageBox = &System::ShowMessageBox;

Core::Desktop& Library::InitDesktop(File::ResourcePool& pool, const System::Renderer::Configuration& options) {
  Core::Desktop& desktop = Core::Desktop::Aquire(pool, options);
  g_startupaccess = &desktop.GetRenderer();
  Core::Context::Enter();
  return desktop;
}

// The steps run in a fixed order, all graphics inside the one access that
// InitDesktop opens; the layer factory and the compiled-style setters are
// built after it, and the animation player last.
Library::Library(File::ResourcePool& pool, const System::Renderer::Configuration& options)
    : mAllocator(Vantor::Detail::CreateAllocator(Vantor::Detail::kRecycleAllocatorKind)),
      mDesktop(InitDesktop(pool, options)),
      mRenderer(&mDesktop->GetRenderer()),
      mMaxDensity(System::GetMaxDpiFactor()),
      mMaxDensityFactor(static_cast<float>(mMaxDensity)) {
  library = this;
  Detail::InitGeometry(*mRenderer, mMaxDensity);
  Detail::CreateWorkspaces();
  mPrimitives.Build();
  mNullObjects = &Vantor::Detail::The<NullObjects>::Aquire();
  // Style sheets keep everything they read: resetting one removes nothing.
  mStyleSheetFormat = &File::PropertySheet::CreateFormat(mStyleSheetParser, {});
  Detail::CreateFonts(mDesktop->GetResourcePool());
  kResourceRTTIDs[0] = RunTimeTypeIndex<Detail::Font>::value;
  Detail::MarkImageSetsAsResources();
  if (!mRenderer->Status()) ReportRendererFailure();
  mPrimitives.BuildTriangles();
  kRenderDensity[0] = kRenderDensity[1] = static_cast<unsigned char>(mMaxDensity);
  mPrimitives.Publish();
  ReadRenderToTexture();
  Core::Context::Leave();
  Detail::BuildLayerFactory(mLayerFactory);
  Detail::CStyleImpl::InitaliseSetters(mSetters);
}

// The animations go first, then the fonts, then what the pool holds and nobody else (style
// sheets keep fonts and null instances, font files are kept by fonts), then
// the null instances, so that the leak report names only the objects
// someone kept beyond the library; the graphics are let go inside an access
// of their own.
Library::~Library() {
  mPlayer.ReleaseAll();
  Core::Context::Enter();
  Detail::ReleaseFonts();
  FlushResources();
  mNullObjects = nullptr;
  ReportLeaks();
  mPrimitives.Release();
  Core::Context::Leave();
  Detail::DestroyWorkspaces();
}

Library::NullCStyle::NullCStyle() noexcept {
  mBlock.present |= kPresentRender;
  mBlock.render = kRenderFalse;
  mBlock.renderPad = {};
  mBlock.renderPending = 1;
}

Core::Renderer& Library::NullCStyle::CreateRenderer(GLX::Object&) const {
  return *Vantor::Detail::NullInstance<Core::Renderer>::instance;
}

System::Graphic& Library::CreateTriangle(Point a, Point b, Point c) const {
  const Point points[3] = {a, b, c};
  return mRenderer->CreatePrimitives(System::kPrimitiveTriangles, {points, 3}, 0, 1.0f);
}

void Library::ReportRendererFailure() const {
  Debug::Detail::Print(log, Debug::kLogFailure, kRendererFailure[0], kRendererFailure[1], kRendererFailure[2]);
  const WString text = RendererFailureText();
  Detail::gShowMessageBox(System::kMessageWarning, text.GetView(), {}, 0);
}

void Library::ReadRenderToTexture() const {
  const System::Renderer::Configuration configuration = mRenderer->GetConfiguration();
  const unsigned int off = 0;
  g_canrendertotexture = *configuration.SearchValue(System::kRenderToTextureOption, &off) != 0;
  kCreateRendererFlags = g_canrendertotexture ? 255 : 127;
}

void Library::ReportLeaks() {
  if (st_num_objects == 0) return;
  for (const GLX::Object::Token& token : GLX::Object::st_tokens)
    Debug::Detail::Print(log, Debug::kLogFailure, Debug::GetTypeName(token.GetOwner()));
}

void Library::FlushResources() const {
  File::ResourcePool& pool = mDesktop->GetResourcePool();
  const File::FileSystem::Lock lock(pool.GetFileSystem());
  pool.Flush(lock);
}

Library& AquireLibrary(File::ResourcePool& pool, const System::Renderer::Configuration& options) {
  return Vantor::Detail::The<Library>::Aquire(pool, options);
}

}  // namespace Vantor::GLX
