#pragma once

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/system/Library.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace ORV::Testing {

/// A home for a benchmark's shell instances: a new temporary folder holding
/// the five product folders the KERF_FOLDER_ variables name, and no service
/// configured. The file and platform libraries the shell needs are acquired
/// for the rest of the program; the folder goes when this ends.
struct TemporaryHome {
  /// The folder is "/tmp/<prefix>-XXXXXX".
  explicit TemporaryHome(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    folder = mkdtemp(pattern.data());
    for (const char* name : {"CACHES", "DESKTOP", "SHARED_DATA", "USER_DATA", "DOCUMENTS"}) {
      const std::string path = folder + "/" + name;
      std::filesystem::create_directories(path);
      setenv((std::string("KERF_FOLDER_") + name).c_str(), path.c_str(), 1);
    }
    for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
    Vantor::File::AquireLibrary(Vantor::AquireLibrary()).Retain();
    Vantor::System::AquireLibrary().Retain();
  }
  ~TemporaryHome() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  std::string folder;
};

}  // namespace ORV::Testing
