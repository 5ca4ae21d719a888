#include "framework/core/Dynamic.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/tree/Desktop.h"
#include "instrument/ui/Editor.h"
#include "instrument/ui/EditorPrivate.h"
#include "instrument/ui/EditorStyles.h"
#include "services/quarry/Request.h"
#include "shell/DialogTexts.h"
#include "shell/Progress.h"

// The busy overlay while the module's content is preloaded: shown by the
// update pass that finds the request, closed by the first frame after it.

namespace Plexa {

namespace {

using ClockListener = Vantor::SignalListener<float>;
using ListenerSetter = Vantor::Data::Detail::Setter<ClockListener, true>;

/// A signal to build the clock listener on before it joins the desktop's clock.
Vantor::Signal<float>& Unjoined() {
  static Vantor::Signal<float> signal;
  return signal;
}

}  // namespace

bool Editor::Private::IsPreloading(Engine::Module& module) {
  const Quarry::Request* request = Vantor::Data::Detail::Setter<Quarry::Request, true>::Get(module, kPreload);
  return request && request->IsPending();
}

void Editor::Private::ShowDownloading(Editor& editor) {
  // Weak: the listener lives in the editor's own bag and must not hold it.
  const Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> weak(editor);
  Vantor::Reference<ClockListener> listener(new (Vantor::Heap{}) ClockListener(Unjoined(), [weak](float) {
    Vantor::GLX::Core::Object& object = *weak;
    if (object.IsA<Editor>()) Downloading(static_cast<Editor&>(object));
  }));
  Unjoined().Remove(*listener);
  ListenerSetter::Set(editor, Vantor::Key32(), *listener);
  Vantor::GLX::Core::desktop->ConnectOnClock(*listener);
  ORV::ShowProgressOverlay(editor, L"Downloading", Detail::GetDownloadOverlayStyle(), ORV::kOverlayID);
}

void Editor::Private::Downloading(Editor& editor) {
  if (!IsPreloading(*editor.mModule)) Vantor::GLX::DiscardOverlay(editor, ORV::kOverlayID);
}

}  // namespace Plexa
