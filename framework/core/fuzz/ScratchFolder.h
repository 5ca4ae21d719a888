#pragma once

#include <cstdlib>
#include <string>

// Where the fuzz targets put the files and folders they make: $TMPDIR, which
// scripts/fuzz points at its scratch folder (removed after the run, also when
// a target crashed and removed nothing), else /tmp.

namespace Vantor::Fuzz {

inline std::string ScratchFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

}  // namespace Vantor::Fuzz
