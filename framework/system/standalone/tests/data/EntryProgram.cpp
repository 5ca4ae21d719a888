// The standalone application around the recording client, for the tests that
// run it as a process and end it with keys and signals. Its editor is a real
// window; the host plays the virtual device. It prints "ready <X window id>"
// once the editor shows, and at exit its call log, one call per line, with
// "notify 3" where the first menu command's listeners heard, and last
// "released" when the platform library is gone.

#include "framework/core/Reference.h"
#include "framework/system/Library.h"
#include "framework/system/linux/App.h"
#include "framework/system/linux/View.h"
#include "framework/system/standalone/ApplicationEntry.h"
#include "framework/system/standalone/linux/ALSA.h"
#include "framework/system/standalone/tests/RecordingClient.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace Vantor;
using namespace Vantor::System;

Window* gEditor = nullptr;
Reference<Common::Callback, false> gReadyListener;
Reference<Common::Callback, false> gCommandListener;

void OnTick(void*) {
  const Linux::View& view = *static_cast<Linux::View*>(gEditor->GetSystemWindow());
  if (!view.IsMapped()) return;
  std::printf("ready %lu\n", view.GetXWindow());
  std::fflush(stdout);
  gReadyListener = nullptr;
}

void OnMenuCommand(void*) { Testing::CallLog().push_back("notify 3"); }

/// Runs after the platform library's exit handler.
void PrintLog() {
  Testing::CallLog().push_back(Linux::App::IsAwake() ? "still held" : "released");
  for (const std::string& call : Testing::CallLog()) std::printf("%s\n", call.c_str());
  std::fflush(stdout);
}

void Prepare(AudioPlugin& host, Testing::RecordingClient& client) {
  client.editor = Window::Create(kWindowStyleTitled, false);
  gEditor = client.editor.Get();
  gEditor->SetTitle(L"Entry Program");
  gEditor->SetRect(200, 200, 320, 200);
  gEditor->SetDisplayMode(kWindowNormal);
  client.onInit = [&host] {
    host.SetAudioDevice(Linux::ALSA::kVirtualDeviceName);
    host.EnableAudioChannel(true, 0, true);
    host.EnableAudioChannel(true, 1, true);
    gReadyListener = CreateListener(kNotifyTick, nullptr, OnTick);
    gCommandListener = CreateListener(kNotifyMenuCommand0, nullptr, OnMenuCommand);
  };
  // The listeners go with the client, before the platform library.
  client.onRecord = [](const std::string& call) {
    if (call != "OnDeinit") return;
    gReadyListener = nullptr;
    gCommandListener = nullptr;
    gEditor = nullptr;
  };
}

}  // namespace

int main(int argc, char** argv) {
  // Built before the exit handlers are registered, so that it outlives them.
  Testing::CallLog();
  std::atexit(PrintLog);
  Testing::CreateHook() = Prepare;
  return ApplicationMain(argc, argv);
}
