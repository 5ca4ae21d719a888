#include "framework/gui/library/Library.h"

#include "framework/core/AutoNull.h"
#include "framework/core/Singleton.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/PropertySheetCustomFormat.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Log.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Services.h"

namespace Vantor::GLX {

namespace {

using NullObjects = Vantor::Detail::AutoLibrary<kLibraryKey>;

// The null object is the library's: it serves the tree's slot and the
// styled object's.
Vantor::Detail::AutoNullInPlace<kLibraryKey, Library::NullObject, Object, Core::Object> gNullObject(kNullRankObject);

/// The null colour: white.
struct NullColour : Colour {
  NullColour() noexcept : Colour(kWhite) {}
};

Vantor::Detail::AutoNullInPlace<kLibraryKey, NullColour, Colour> gNullColour(kNullRankRenderer);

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
// InitDesktop opens. The setter table and the layer factory, the font table
// and the animation player come in their places with the compiled styles,
// layers, fonts and animations, and so do the null instances of those types.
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
  if (!mRenderer->Status()) ReportRendererFailure();
  mPrimitives.BuildTriangles();
  kRenderDensity[0] = kRenderDensity[1] = static_cast<unsigned char>(mMaxDensity);
  mPrimitives.Publish();
  ReadRenderToTexture();
  Core::Context::Leave();
}

// The null instances go first, so that the leak report names only the
// objects someone kept beyond the library; the graphics are let go inside
// an access of their own.
Library::~Library() {
  Core::Context::Enter();
  mNullObjects = nullptr;
  ReportLeaks();
  FlushResources();
  mPrimitives.Release();
  Core::Context::Leave();
  Detail::DestroyWorkspaces();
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
