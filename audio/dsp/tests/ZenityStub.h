#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace DSP::Testing {

/// While it lives, zenity is a script first on PATH, in folder/bin, that
/// logs its arguments and prints the next line of its answers ("exit N"
/// exits with N instead), so the file dialogs run without a user.
class ZenityStub {
 public:
  explicit ZenityStub(std::string folder) : mFolder(std::move(folder)) {
    std::filesystem::create_directories(mFolder + "/bin");
    std::ofstream(mFolder + "/bin/zenity") << kScript;
    chmod((mFolder + "/bin/zenity").c_str(), 0755);
    const char* path = std::getenv("PATH");
    mSavedPath = path ? path : "/usr/bin:/bin";
    setenv("PATH", (mFolder + "/bin:" + mSavedPath).c_str(), 1);
    setenv("STUB", mFolder.c_str(), 1);
  }
  ~ZenityStub() {
    setenv("PATH", mSavedPath.c_str(), 1);
    unsetenv("STUB");
  }
  ZenityStub(const ZenityStub&) = delete;
  ZenityStub& operator=(const ZenityStub&) = delete;

  /// The dialogs from now on answer line, one after the other; the log starts afresh.
  void Answer(const std::string& line) const {
    std::filesystem::remove(mFolder + "/count");
    std::filesystem::remove(mFolder + "/log");
    std::ofstream(mFolder + "/answers") << line << "\n";
  }
  /// Every argument zenity was called with since the last Answer, one a line.
  std::string Log() const {
    std::ifstream in(mFolder + "/log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  static constexpr char kScript[] =
      "#!/bin/sh\n"
      "printf '%s\\n' \"$@\" >> \"$STUB/log\"\n"
      "n=$(( $(cat \"$STUB/count\" 2>/dev/null || echo 0) + 1 )); echo $n > \"$STUB/count\"\n"
      "line=$(sed -n \"${n}p\" \"$STUB/answers\")\n"
      "case \"$line\" in exit*) exit \"${line#exit }\";; esac\n"
      "printf '%s\\n' \"$line\"\n";

  std::string mFolder;
  std::string mSavedPath;
};

}  // namespace DSP::Testing
