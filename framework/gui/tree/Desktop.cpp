/*
 * Builds the single desktop in static storage, destroys it in place and moves the keyboard focus
 * between nodes. The constructor sets gExists together with the desktop pointer, the destructor
 * clears it, and both Aquire overloads return early on it. The focus is a weak reference that
 * points at the null object when no node holds it, so the code reads through it without a check.
 */
#include "framework/gui/tree/Desktop.h"

#include "framework/core/Singleton.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/system/Library.h"

#include <new>

namespace Vantor::GLX::Core {

namespace {

using Storage = Vantor::Detail::StaticStorage<Desktop>;

bool gExists = false;

}  // namespace

Desktop* desktop = nullptr;

Desktop::WindowList Desktop::st_windows;
unsigned int Desktop::st_onupdatecount = 0;
unsigned int Desktop::st_onsetlayoutcount = 0;
unsigned int Desktop::st_onaccommodatecount = 0;
unsigned int Desktop::st_onaligncount = 0;

Desktop& Desktop::Aquire(File::ResourcePool& pool, const System::Renderer::Configuration& options) {
  // With a desktop alive both arguments are ignored and no renderer is created.
  if (gExists) return *desktop;
  return Aquire(pool, System::Renderer::Create(options));
}

Desktop& Desktop::Aquire(File::ResourcePool& pool, System::Renderer& renderer) {
  if (gExists) return *desktop;
  Desktop* made = ::new (static_cast<void*>(Storage::bytes)) Desktop(pool, renderer);
  made->SetOnHeap(Vantor::Detail::GetGlobalAllocator());
  return *made;
}

bool Desktop::Exists() noexcept { return gExists; }

Desktop::Desktop(File::ResourcePool& pool, System::Renderer& renderer)
    : mPlatform(&System::AquireLibrary()),
      mPool(pool),
      mRenderer(renderer),
      mClockListener(System::CreateListener(System::kNotifyTick, nullptr, &Desktop::OnClock)),
      mDisplayListener(System::CreateListener(System::kNotifyDisplaysChanged, nullptr, &Desktop::OnChangeDisplays)),
      mSeenChange(GetChangeCount() - 1),
      mDragHold(Vantor::Detail::gNullObject) {
  desktop = this;
  gExists = true;
  Window::EnableIncrementalMouse(true);
}

Desktop::~Desktop() {
  // The null object is made anew with the next library, its bits clear.
  mFocus = nullptr;
  mMouseOver = nullptr;
  mKeyMap.Clear();
  gExists = false;
}

void Desktop::OnDelete() const { const_cast<Desktop*>(this)->~Desktop(); }

void Desktop::SetFocus(Core::Object& object) {
  if (&object == &*mFocus) return;
  // The old focus may die in the calls below.
  const Vantor::Detail::WeakReference<Core::Object> old(*mFocus);
  // Moved before the handlers run, so OnLoseFocus already sees the new focus.
  mFocus = &object;
  Core::Object::Internal::SetEnable(*old, Core::Object::kEnableFocus, false);
  old->OnLoseFocus();
  // Read again, because OnLoseFocus may have moved the focus; the bit and the call go to the node
  // that holds it now.
  Core::Object& focus = *mFocus;
  Core::Object::Internal::SetEnable(focus, Core::Object::kEnableFocus, true);
  focus.OnFocus();
  mOnFocus.Notify(*mFocus);
}

void Desktop::ResetFocus() noexcept { mFocus = nullptr; }

void Desktop::OnChangeDisplays(void*) { Window::EnableIncrementalMouse(Window::IncrementalMouseEnabled()); }

Window& Desktop::GetWindow(unsigned int index) noexcept {
  // The list runs newest first, so index 0 is its last item and each step back reaches a newer
  // window: of three windows, index 2 is the newest.
  Window::WindowRef* item = st_windows.GetLast();
  while (index-- > 0) item = item->GetPrevious();
  return item->GetWindow();
}

}  // namespace Vantor::GLX::Core
