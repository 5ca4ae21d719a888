#pragma once

// What the plug-in state targets share: a home of their own for the
// plug-in's folders, removed when the run ends, and the plug-in this build
// made, loaded through the loader as a host loads it, for every instance
// of the run.

#include "framework/core/fuzz/ScratchFolder.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Kerf::Fuzzing {

/// Points every folder the plug-in reads or writes into a new temporary
/// folder; Remove takes it away again.
class Home {
 public:
  Home() {
    std::string pattern = Vantor::Fuzz::ScratchFolder() + "/kerf-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    mPath = pattern;
    for (const char* name : {"CACHES", "DESKTOP", "APPLICATION", "SHARED_DATA", "USER_DATA", "DOCUMENTS"})
      setenv((std::string("KERF_FOLDER_") + name).c_str(), (mPath + "/" + name).c_str(), 1);
    setenv("HOME", mPath.c_str(), 1);
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
  }
  void Remove() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }

 private:
  std::string mPath;
};

/// The named entry of the plug-in at path; aborts when it does not load.
template <class Entry>
Entry LoadEntry(const char* path, const char* name, void*& library) {
  library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  void* entry = library ? dlsym(library, name) : nullptr;
  if (!entry) {
    std::fprintf(stderr, "cannot load %s from %s: %s\n", name, path, dlerror());
    std::abort();
  }
  return reinterpret_cast<Entry>(entry);
}

/// What every instance of a run shares: the plug-in's folders, made first,
/// and the named entry of the plug-in at path. The plug-in stays loaded:
/// what the libraries it links set up when it was loaded is held by their
/// statics, which unloading would leave unreachable.
template <class Entry>
class Run {
 public:
  Run(const char* path, const char* name) : mEntry(LoadEntry<Entry>(path, name, mLibrary)) {}
  ~Run() { mHome.Remove(); }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Entry GetEntry() const noexcept { return mEntry; }

 private:
  Home mHome;
  void* mLibrary = nullptr;
  Entry mEntry;
};

}  // namespace Kerf::Fuzzing
