// vm_script_run <file>: builds and runs one script file against the core
// library and the "Data", "File" and "System" bindings, and prints what it
// printed ("VM/Script: "), the machine's lines ("VM: ") and the error it
// published, if any. Exit status 1 on an error.

#include "framework/core/Conversions.h"
#include "framework/script/testing/ScriptHarness.h"

#include <cstdio>

int main(int argc, char** argv) {
  using namespace Vantor;
  if (argc != 2) {
    std::fprintf(stderr, "usage: vm_script_run <file>\n");
    return 2;
  }
  // The harness holds the libraries every string below needs; they end with it.
  VM::Testing::ScriptHarness harness;
  const WString path = ToWString(CStringView(argv[1]));
  { const Reference<VM::Context> context = harness.BuildAndRun(path.GetView()); }
  for (const std::string& line : VM::Testing::ScriptHarness::ScriptLines()) std::printf("VM/Script: %s\n", line.c_str());
  for (const std::string& line : VM::Testing::ScriptHarness::MachineLines()) std::printf("VM: %s\n", line.c_str());
  const VM::Testing::PublishedError error = harness.Error(path.GetView());
  if (error.Empty()) return 0;
  const std::string where(error.path.begin(), error.path.end());
  // The record counts lines from 0, the messages from 1.
  std::printf("error: %s:%u: %s: %s\n", where.c_str(), error.line + 1, error.stage.c_str(), error.message.c_str());
  return 1;
}
