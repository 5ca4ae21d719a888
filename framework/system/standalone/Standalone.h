#pragma once

#include "framework/core/Reference.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/Window.h"

namespace Vantor::System::Common {

/// Base of the standalone application's host, built over the contract's host
/// interface (AudioPlugin). It holds the library object, the client and the
/// editor window; reporting and automation do nothing, since no host
/// application listens. The host adds OnStart (after the client's OnInit) and
/// OnStop (before its OnDeinit). Main thread only.
template <class Base>
class Standalone : public Base {
 public:
  using Client = typename Base::Client;

  /// Joins the instance list and holds library and the null window.
  explicit Standalone(Object& library) : mLibrary(&library) {}

  Object& GetLibrary() override { return *mLibrary; }
  Client& GetClient() override { return *mClient; }

  /// Takes a reference on the client OnCreate returned.
  void SetClient(Client& client) { mClient = &client; }
  /// Drops the client reference; teardown, after the client's OnDeinit.
  void ReleaseClient() { mClient = nullptr; }

  /// Does nothing while a window is held or no client is attached.
  void OpenEditor() override {
    if (HasEditor() || mClient == Detail::NullOf<Client>()) return;
    mEditor = mClient->OnOpenEditor();
  }

  /// Does nothing while only the null window is held; otherwise drops the
  /// window, then tells the client.
  void CloseEditor() override {
    if (!HasEditor()) return;
    mEditor = nullptr;
    mClient->OnCloseEditor();
  }

  bool HasEditor() const noexcept { return mEditor != Detail::NullOf<Window>(); }
  /// The editor window; the null window while none is open.
  Window& GetEditor() const noexcept { return *mEditor; }

  void ReportProcessingDelay(unsigned int) override {}
  void ReportParametersChanged() override {}
  void BeginAutomation(unsigned int) override {}
  void Automate(unsigned int, float) override {}
  void EndAutomation(unsigned int) override {}

  /// Starts processing, after the client's OnInit.
  virtual void OnStart() {}
  /// Stops processing, before the client's OnDeinit.
  virtual void OnStop() {}

 private:
  Reference<Object> mLibrary;
  Reference<Client> mClient;
  Reference<Window> mEditor;
};

}  // namespace Vantor::System::Common
