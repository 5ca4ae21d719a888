#include "hosts/common/AudioPluginImplementation.h"

#include "framework/system/Library.h"
#include "hosts/common/HostMainLoop.h"

#include <cstdio>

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

bool AudioPluginImplementation::RestoreState(ArrayViewOfType<const unsigned char> chunk) {
  const bool accepted = mClient->OnSetPluginChunk(chunk);
  // The client said why; a host shows the user no log of ours.
  if (!accepted) std::fprintf(stderr, "kerf: the host's state was refused; the plug-in keeps the state it had\n");
  HostMainLoop::Tick();
  return accepted;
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
