#include "framework/system/standalone/linux/AppDelegate.h"

#include "framework/core/Allocator.h"
#include "framework/system/linux/App.h"
#include "framework/system/linux/View.h"
#include "framework/system/standalone/ApplicationEntry.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace Vantor::System {

namespace {

/// The loop Quit ends: the launched application's, null where none runs.
/// The lock keeps a Quit from another thread off an App that terminates.
std::mutex gQuitLock;
Linux::App* gQuitTarget = nullptr;

/// System::Quit in the launched application.
void QuitLoop() noexcept {
  const std::lock_guard<std::mutex> lock(gQuitLock);
  if (gQuitTarget) gQuitTarget->Quit();
}

/// System::IsQuitPending in the launched application, on its main thread:
/// the thread that sets and clears the target.
bool IsLoopQuitting() noexcept { return gQuitTarget && gQuitTarget->IsQuitPending(); }

void SetQuitTarget(Linux::App* app) {
  const std::lock_guard<std::mutex> lock(gQuitLock);
  gQuitTarget = app;
  gQuitFunction = &QuitLoop;
  gQuitPendingFunction = &IsLoopQuitting;
}

/// References on the platform library taken by launches and not yet dropped.
unsigned int gLaunchReferences = 0;

}  // namespace

int ApplicationMain(int /*argc*/, char** /*argv*/) {
  // The platform library outlives the delegate: it goes at process exit.
  std::atexit(Linux::AppDelegate::Exit);
  Linux::AppDelegate delegate;
  delegate.OnLaunch();
  // SIGINT, SIGTERM and SIGHUP end the loop like Quit, so termination always runs.
  Linux::App::GetInstance().Run();
  delegate.OnTerminate();
  return EXIT_SUCCESS;
}

namespace Linux {

AppDelegate::~AppDelegate() {
  OnTerminate();
  // A menu installed without a launch still holds the key equivalents.
  RemoveMenu();
}

void AppDelegate::OnLaunch() {
  if (mApp) return;
  mApp = &App::Aquire();
  mApp->Retain();
  ++gLaunchReferences;
  // A Quit during start-up ends the loop as soon as it runs.
  SetQuitTarget(mApp);
  mHost = new (Heap{}) ALSA(*mApp);

  AudioPlugin::Configuration configuration;
  AudioPlugin::OnConfigure(configuration);
  mHost->SetClient(*AudioPlugin::OnCreate(*mHost, configuration));
  // The host is still paused: the client restores its device, buffer size,
  // rate and channels before anything plays.
  mHost->GetClient().OnInit();
  mHost->OnStart();
  // A quit asked while the client started (a script's loop stopped by it)
  // ends the loop at once: the editor's window would only delay that.
  if (App::GetInstance().IsQuitPending()) return;
  mHost->OpenEditor();
  InstallMenu(configuration);
  // Coming to the front ignoring other applications is what a window's
  // activation does on X11; without the flag the window manager decides.
  if (mConfig.activateOnLaunch) mHost->GetEditor().SendTop();
}

void AppDelegate::OnTerminate() {
  if (!mHost.Get()) return;
  SetQuitTarget(nullptr);
  RemoveMenu();
  mHost->CloseEditor();
  mHost->OnStop();
  if (&mHost->GetClient() != Detail::NullOf<AudioPlugin::Client>()) {
    mHost->GetClient().OnDeinit();
    mHost->ReleaseClient();
  }
  Instance::GetList().Remove(*mHost);
  mHost = nullptr;
}

void AppDelegate::Exit() noexcept {
  for (; gLaunchReferences; --gLaunchReferences) App::GetInstance().Release();
}

// Menu.

void AppDelegate::InstallMenu(AudioPlugin::Configuration& configuration) {
  RemoveMenu();
  mConfig.menu = std::move(configuration.menu);
  mConfig.hasEditor = configuration.hasEditor;
  mConfig.activateOnLaunch = configuration.activateOnLaunch;
  for (unsigned int i = 0; i < mConfig.menu.GetSize(); ++i) {
    const AudioPlugin::Configuration::MenuEntry& entry = mConfig.menu[i];
    mMenu.Append(MenuItem{entry.Get<0>(), entry.Get<2>(), kCommandEntry, i});
  }
  if (!mConfig.menu.Empty()) mMenu.Append(MenuItem{WString(), 0, kCommandSeparator, 0});
  mMenu.Append(MenuItem{WString(L"Hide"), L'h', kCommandHide, 0});
  mMenu.Append(MenuItem{WString(), 0, kCommandSeparator, 0});
  mMenu.Append(MenuItem{WString(L"Quit"), L'q', kCommandQuit, 0});
  View::SetKeyEquivalentHandler(TakeKeyEquivalent, this);
}

void AppDelegate::RemoveMenu() {
  View::SetKeyEquivalentHandler(nullptr, nullptr);
  mMenu.Clear();
  // Each entry ends its action before its title.
  while (mConfig.menu.Pop()) {
  }
  mConfig.menu = Array<AudioPlugin::Configuration::MenuEntry>();
}

void AppDelegate::MenuAction(unsigned int index) {
  if (index >= mConfig.menu.GetSize()) return;
  // Only two menu commands have listener lists; later entries tell nobody.
  if (index < kNotificationCount - kNotifyMenuCommand0 && App::IsAwake())
    App::GetInstance().GetSignal(static_cast<Notification>(kNotifyMenuCommand0 + index)).Notify();
  // A listener may have changed the menu; the copy lives through the call
  // even if the action replaces the menu.
  if (index >= mConfig.menu.GetSize()) return;
  const FnOfType<void()> action = mConfig.menu[index].Get<1>();
  if (action) action();
}

bool AppDelegate::OnKeyEquivalent(wchar_t character, unsigned char modifiers) {
  // Shift only picks the character, as for "?" on most keyboards; any other
  // modifier besides Control makes a different shortcut.
  if (character == 0 || (modifiers & ~kShift) != kControl) return false;
  for (const MenuItem& item : mMenu) {
    if (item.key != character) continue;
    Perform(item.command, item.entry);
    return true;
  }
  return false;
}

void AppDelegate::Perform(Command command, unsigned int entry) {
  switch (command) {
    case kCommandEntry:
      MenuAction(entry);
      break;
    case kCommandHide:
      Hide();
      break;
    case kCommandQuit:
      System::Quit();
      break;
    case kCommandSeparator:
      break;
  }
}

void AppDelegate::Hide() {
  if (mHost.Get()) mHost->GetEditor().SetDisplayMode(kWindowMinimised);
}

}  // namespace Linux

}  // namespace Vantor::System
