#include "hosts/common/AudioPluginImplementation.h"

#include "framework/system/Library.h"
#include "hosts/common/HostMainLoop.h"

namespace Vantor::System::Common {

AudioPluginImplementation* AudioPluginImplementation::st_plugin = nullptr;

AudioPluginImplementation::~AudioPluginImplementation() {
  mPendingDisplayUpdate = nullptr;
  SetHostView(0);
}

void AudioPluginImplementation::SetHostView(std::uintptr_t view) noexcept {
  if (view && !mHostView) HostMainLoop::OnEditorShown();
  if (!view && mHostView) HostMainLoop::OnEditorHidden();
  mHostView = view;
}

void AudioPluginImplementation::ReportParametersChanged() {
  if (IsDisplayUpdatePending()) return;
  mPendingDisplayUpdate = CreateListener(kNotifyTick, this, &OnDisplayTick);
}

void AudioPluginImplementation::OnDisplayTick(void* context) {
  auto& plugin = *static_cast<AudioPluginImplementation*>(context);
  plugin.OnUpdateDisplay();
  // The timer holds the listener during this call, so dropping it here is safe.
  plugin.mPendingDisplayUpdate = nullptr;
}

void AudioPluginImplementation::RestoreState(ArrayViewOfType<const unsigned char> chunk) {
  mClient->OnSetPluginChunk(chunk);
  HostMainLoop::Tick();
}

Reference<Window> AudioPluginImplementation::CreateEditorWindow() {
  st_plugin = this;
  Window::SetHost(&mWindowHost);
  Reference<Window> window = mClient->OnOpenEditor();
  // A client that made no window leaves the host lent; nobody may find it later.
  Window::TakeHost();
  st_plugin = nullptr;
  return window;
}

}  // namespace Vantor::System::Common
