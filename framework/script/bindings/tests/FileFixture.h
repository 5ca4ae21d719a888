#pragma once

#include "framework/script/Executable.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/FormatConversion.h"
#include "framework/script/bindings/FileNamespace.h"
#include "framework/script/testing/ScriptHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Scripts against the core library, the Data bindings and the "File"
// namespace, run from memory or from a script file on disk, in a folder of
// their own that the fixture removes.

namespace Vantor::VM::Testing {

using Lines = std::vector<std::string>;

class FileScriptTest : public ::testing::Test {
 protected:
  FileScriptTest() {
    char pattern[] = "/tmp/kerf-file-XXXXXX";
    folder = mkdtemp(pattern);
  }
  ~FileScriptTest() override {
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::all, ignored);
    std::filesystem::remove_all(folder, ignored);
  }

  /// What the script printed, run from memory as main.txt.
  Lines Output(const std::string& text) { return Run(L"main.txt", text); }

  /// What the script printed, written to path on disk first.
  Lines OutputFromDisk(const std::string& path, const std::string& text) {
    Write(path, text);
    return Run(std::wstring(path.begin(), path.end()), text);
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  /// The lines python3 prints for program, run with the fixture folder as
  /// its only argument.
  std::string Python(const std::string& program) const {
    // Beside the folder, so a listing of it does not see the program.
    const std::string script = folder + ".py";
    Write(script, program);
    const std::string command = "python3 " + script + " " + folder + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t read;
      while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
      pclose(pipe);
    }
    std::remove(script.c_str());
    return output;
  }

  /// A context of the environment, from a script that does nothing.
  Context& AContext() {
    if (!context->IsValid()) Output("");
    return *context;
  }
  const Detail::Type* TypeOf(unsigned int index) {
    return AContext().GetExecutable().GetBindings().GetTypeByRTTID(index);
  }
  const Detail::Type* ArrayOfDynamic() { return TypeOf(RunTimeTypeIndex<DynamicArray<Data::Dynamic>>::value); }
  const Detail::Type* ArrayOfString() { return TypeOf(RunTimeTypeIndex<DynamicArray<String>>::value); }

  /// What DecodeFormat makes of bytes, called natively.
  Reference<Data::Dynamic> Decode(const File::Format& format, ArrayViewOfType<const unsigned char> bytes) {
    return FileVM::DecodeData(format, bytes, AContext(), ArrayOfDynamic(), ArrayOfString());
  }

  ScriptHarness harness;
  Reference<Context> context;
  std::string folder;

 private:
  Lines Run(const std::wstring& path, const std::string& text) {
    if (path == L"main.txt") harness.Source(L"main.txt", CStringView(text.c_str()));
    ScriptHarness::ClearLines();
    context = harness.BuildAndRun(WStringView(path.c_str()));
    const PublishedError error = harness.Error(WStringView(path.c_str()));
    EXPECT_TRUE(error.Empty()) << text << ": " << error.message;
    Lines printed;
    for (const std::string& line : ScriptHarness::ScriptLines()) {
      const size_t close = line.find("] ");
      printed.push_back(line.rfind('[', 0) == 0 && close != std::string::npos ? line.substr(close + 2) : line);
    }
    return printed;
  }
};

}  // namespace Vantor::VM::Testing
