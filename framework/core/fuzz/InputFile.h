#pragma once

#include "framework/core/fuzz/ScratchFolder.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

// For the targets whose parser reads a file: one file of this process's own
// in the scratch folder, rewritten with each input, that goes when the
// process ends; hold it in a function-local static.

namespace Vantor::Fuzz {

class InputFile {
 public:
  /// A file named kerf-fuzz-<name>-<process id><extension>.
  InputFile(const char* name, const char* extension) {
    mPath = ScratchFolder() + "/kerf-fuzz-" + name + "-" + std::to_string(getpid()) + extension;
  }
  ~InputFile() { std::remove(mPath.c_str()); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// Makes the file hold exactly these bytes; a file that cannot be written ends the run.
  const std::string& Write(const unsigned char* data, std::size_t size) const {
    std::FILE* file = std::fopen(mPath.c_str(), "wb");
    if (!file) std::abort();
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) std::abort();
    return mPath;
  }
  const std::string& GetPath() const noexcept { return mPath; }

 private:
  std::string mPath;
};

}  // namespace Vantor::Fuzz
