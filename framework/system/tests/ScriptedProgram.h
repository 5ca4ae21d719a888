#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Vantor::System::Testing {

/// A program of the test's own, first on PATH while this lives, in place of a
/// real one (zenity): each run writes its arguments on a line of the log,
/// each ended by a tab, and prints the next line of its script; a line
/// "exit N" makes that run exit with N instead.
class ScriptedProgram {
 public:
  using Arguments = std::vector<std::string>;

  /// Installs name in folder/bin; folder must exist and be the test's own.
  ScriptedProgram(const std::string& folder, const std::string& name) : mFolder(folder) {
    std::filesystem::create_directories(mFolder + "/bin");
    const std::string program = mFolder + "/bin/" + name;
    std::ofstream(program) << "#!/bin/sh\n"
                              "printf '%s\\t' \"$@\" >> \"$STUB/log\"; printf '\\n' >> \"$STUB/log\"\n"
                              "n=$(( $(cat \"$STUB/count\" 2>/dev/null || echo 0) + 1 )); echo $n > \"$STUB/count\"\n"
                              "line=$(sed -n \"${n}p\" \"$STUB/answers\")\n"
                              "case \"$line\" in exit*) exit \"${line#exit }\";; esac\n"
                              "printf '%s\\n' \"$line\"\n";
    chmod(program.c_str(), 0755);
    const char* path = std::getenv("PATH");
    mSavedPath = path ? path : "/usr/bin:/bin";
    setenv("PATH", (mFolder + "/bin:" + mSavedPath).c_str(), 1);
    setenv("STUB", mFolder.c_str(), 1);
  }
  ~ScriptedProgram() {
    setenv("PATH", mSavedPath.c_str(), 1);
    unsetenv("STUB");
  }
  ScriptedProgram(const ScriptedProgram&) = delete;
  ScriptedProgram& operator=(const ScriptedProgram&) = delete;

  /// The answers of the next runs, a line each; the log starts afresh.
  void Script(const std::vector<std::string>& lines) const {
    std::filesystem::remove(mFolder + "/log");
    std::filesystem::remove(mFolder + "/count");
    std::ofstream answers(mFolder + "/answers");
    for (const std::string& line : lines) answers << line << "\n";
  }

  /// The arguments of each run since the last Script.
  std::vector<Arguments> Runs() const {
    std::ifstream in(mFolder + "/log");
    std::vector<Arguments> runs;
    for (std::string line; std::getline(in, line);) {
      Arguments arguments;
      std::string::size_type start = 0;
      for (std::string::size_type end; (end = line.find('\t', start)) != std::string::npos; start = end + 1)
        arguments.push_back(line.substr(start, end - start));
      runs.push_back(arguments);
    }
    return runs;
  }

  static bool Has(const Arguments& arguments, const std::string& argument) {
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
  }

 private:
  std::string mFolder;
  std::string mSavedPath;
};

}  // namespace Vantor::System::Testing
