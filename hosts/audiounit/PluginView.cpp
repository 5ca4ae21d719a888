/*
 * Shows a unit's editor inside a view record that the host holds and ends by releasing it. Create
 * detaches the unit's earlier view before it opens the new one. Detach closes the editor and cuts
 * the link to the unit, so either side can end first.
 */
#include "hosts/audiounit/PluginView.h"

#include "hosts/audiounit/AudioUnit.h"

#include <cstdlib>
#include <new>

namespace Vantor::System {

PluginView& PluginView::Create(AudioUnit& unit) {
  void* block = std::malloc(sizeof(PluginView));
  if (!block) throw std::bad_alloc();
  PluginView* view = nullptr;
  try {
    view = ::new (block) PluginView(unit);
  } catch (...) {
    std::free(block);
    throw;
  }
  // Two containers of one unit used to show two editors, and the older one
  // kept a unit that could end before it.
  if (PluginView* previous = unit.GetPluginView()) previous->Detach();
  unit.SetPluginView(view);
  view->Open();
  return *view;
}

PluginView::PluginView(AudioUnit& unit)
    : mRecord{{AudioUnitV2::CF::kTypeView, 1, &Destroy}, 0}, mInstance(&unit), mWindow(Detail::NullOf<Window>()) {
  CreateWindow();
}

PluginView::~PluginView() { DestroyWindow(); }

void PluginView::Destroy(AudioUnitV2::CF::Type* record) {
  // Detaching comes first because closing the editor still needs the unit and the window.
  PluginView& view = Of(*reinterpret_cast<AudioUnitV2::View*>(record));
  view.Detach();
  view.~PluginView();
  std::free(&view);
}

void PluginView::Open() {
  if (mEditorView || !mInstance) return;
  mInstance->ClearHostView();
  mWindow = mInstance->CreateEditor();
  mEditorView = Embed(*mWindow);
  if (!mEditorView) SetSize(0, 0);
}

void PluginView::Close() {
  if (!mEditorView) return;
  mWindow = Detail::NullOf<Window>();
  mInstance->ClearHostView();
  mInstance->GetClient().OnCloseEditor();
  Empty();
  mEditorView = 0;
}

void PluginView::Detach() {
  if (!mInstance) return;
  Close();
  // Only a view that is still the unit's current one clears the entry, so another view's
  // registration stays.
  if (mInstance->GetPluginView() == this) mInstance->SetPluginView(nullptr);
  mInstance = nullptr;
}

void PluginView::Resize(int width, int height) {
  // Negative sizes count as 0; a width of 400 at density 2 gives 800.
  SetSize(static_cast<unsigned int>(width > 0 ? width : 0) * static_cast<unsigned int>(mDensity),
          static_cast<unsigned int>(height > 0 ? height : 0) * static_cast<unsigned int>(mDensity));
}

}  // namespace Vantor::System
