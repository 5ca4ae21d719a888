#include "shell/Instance.h"

#include "framework/core/Conversions.h"
#include "framework/core/file/FileSystem.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Log.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Platform.h"
#include "framework/system/Profiler.h"
#include "shell/GlobalSettings.h"
#include "shell/Window.h"

namespace ORV {

using namespace Vantor;

namespace {

/// Titled, closable and minimisable; resizable only where the view allows it.
constexpr unsigned int kEditorStyle = System::kWindowStyleTitled | System::kWindowStyleMinimisable;
/// The decimals of the opening's time in the log.
constexpr unsigned int kTimeDecimals = 3;

}  // namespace

Reference<System::Window> Instance::OnOpenEditor() {
  if (!mHasEditor) return Reference<System::Window>();
  const double start = Debug::Detail::GetHighResTime();
  mEditorLibrary = &GLX::AquireLibrary(mLibrary->GetResourcePool(), mLibrary->GetGraphicsConfiguration());
  Reference<System::Window> platform;
  {
    const GLX::Core::Context scope;
    Reference<GLX::Object> view;
    {
      const GLX::AnimationScope still;
      view = OnCreateEditor();
    }
    GLX::Core::Window::EnableIncrementalMouse(ReadBoolSetting(mLibrary->GetSettings(), kRelativeMouse, true));
    const bool resizable =
        System::kApplicationType == System::kApplicationStandalone && GLX::GetFlag(*view, GLX::kResizeX, false);
    platform = System::Window::Create(
        kEditorStyle | (resizable ? static_cast<unsigned int>(System::kWindowStyleResizable) : 0u), false);
    // The platform window holds its client from here on.
    Reference<Window> window(new (Heap{}) Window(*platform, *mEditorLibrary, *this, *view));
    window->Show(*view, resizable);
    if (Window::st_editors++ == 0) mLibrary->SetTick(this, true);
  }
  Debug::Detail::Print(GLX::log, Debug::kLogTrace, "Create UI",
                       ToCString(Debug::Detail::GetHighResTime() - start, kTimeDecimals));
  return platform;
}

void Instance::OnCloseEditor() {
  // The count of open editors must not fall below them.
  if (!mEditorLibrary.Get()) return;
  {
    const GLX::Core::Context scope;
    File::ResourcePool& pool = mLibrary->GetResourcePool();
    // Background file work of other parts stays out of the flush.
    const File::FileSystem::Lock lock(pool.GetFileSystem());
    // Released while graphics can still be freed.
    pool.Flush(lock);
    if (--Window::st_editors == 0) mLibrary->SetTick(this, false);
    mLibrary->ReleaseStyleSheets();
  }
  // With the last editor the GUI library goes, after the graphics access.
  mEditorLibrary = nullptr;
}

}  // namespace ORV
