#pragma once

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/system/linux/App.h"
#include "shell/Library.h"

#include <stdlib.h>

#include <string>

namespace Kerf::Testing {

/// The platform library and a shell library of the product's own beside an
/// engine test, the user's folders below home (a folder of the test's), no
/// online server named.
class ShellBeside {
 public:
  explicit ShellBeside(const std::string& home) {
    for (const char* name : kFolders) setenv(name, (home + name).c_str(), 1);
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
    mApp = &Vantor::System::Linux::App::Aquire();
    mApp->Retain();
    mShell = &ORV::Library::Aquire(7, Vantor::WStringView(L"Orvane"), Vantor::WStringView(L"Kerf"));
  }
  ~ShellBeside() {
    mShell = nullptr;
    mApp->Release();
    for (const char* name : kFolders) unsetenv(name);
  }
  ShellBeside(const ShellBeside&) = delete;
  ShellBeside& operator=(const ShellBeside&) = delete;

  ORV::Library& GetShell() const noexcept { return *mShell; }
  /// One tick of the main timer.
  void Tick() const { mApp->OnTimer(); }

 private:
  static constexpr const char* kFolders[3] = {"KERF_FOLDER_USER_DATA", "KERF_FOLDER_DESKTOP", "KERF_FOLDER_CACHES"};

  Vantor::Reference<Vantor::Library, false> mCore{&Vantor::AquireLibrary()};
  Vantor::System::Linux::App* mApp = nullptr;
  Vantor::Reference<ORV::Library, false> mShell;
};

}  // namespace Kerf::Testing
