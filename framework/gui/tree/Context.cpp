#include "framework/gui/tree/Context.h"

#include "framework/gui/tree/Desktop.h"

namespace Vantor::GLX::Core {

namespace {

/// The renderer the outermost scope opened, closed by its end.
System::Renderer* gAccessed = nullptr;

}  // namespace

unsigned int Context::st_count = 0;

void Context::Enter() {
  if (st_count++ != 0) return;
  gAccessed = &desktop->GetRenderer();
  gAccessed->Retain();
  gAccessed->BeginAccess();
}

void Context::Leave() {
  if (--st_count != 0) return;
  System::Renderer* renderer = gAccessed;
  gAccessed = nullptr;
  renderer->EndAccess();
  renderer->Release();
}

}  // namespace Vantor::GLX::Core
