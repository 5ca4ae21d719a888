/*
 * Runs apitrace twice, first to record the tool's calls in a file and then to print the matching
 * ones, and splits that text into lines.
 */
#include "framework/gui/opengl/tests/linux/GLTrace.h"

#include "framework/system/tests/DesktopPrograms.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Vantor::System::Common::Testing {

std::vector<std::string> TraceCalls(const std::vector<std::string>& tool, const std::string& grep, bool& traced) {
  using Linux::DesktopProgram;
  // Set first, so that a failure to make the folder is reported as not traced.
  traced = false;
  char folder[] = "/tmp/kerf-gl-trace-XXXXXX";
  if (!mkdtemp(folder)) return {};
  const std::string trace = std::string(folder) + "/calls.trace";
  // The tracer goes in ahead of the sanitizer's runtime, and the tool's connection closes at its end.
  const char* saved = getenv("ASAN_OPTIONS");
  // Copied, since setenv may invalidate the pointer getenv gave.
  const std::string options = saved ? saved : "";
  setenv("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0", 1);
  std::vector<std::string> command = {KERF_APITRACE, "trace", "--output=" + trace};
  command.insert(command.end(), tool.begin(), tool.end());
  traced = DesktopProgram::Run(command);
  setenv("ASAN_OPTIONS", options.c_str(), 1);
  DesktopProgram dump;
  std::string output;
  if (dump.Start({KERF_APITRACE, "dump", "--grep=" + grep, "--call-nos=no", trace})) {
    output = dump.ReadOutput();
    dump.Wait();
  }
  // The file goes first: rmdir takes an empty folder only.
  std::remove(trace.c_str());
  rmdir(folder);
  std::vector<std::string> calls;
  std::size_t at = 0;
  // Each newline ends a line, so "a\nb\n" gives "a" and "b"; text after the last newline is
  // dropped.
  for (std::size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = output.substr(at, end - at);
    if (line.find("// fake") == std::string::npos) calls.push_back(line);
  }
  return calls;
}

}  // namespace Vantor::System::Common::Testing
