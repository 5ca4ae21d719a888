#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileSystem.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/Instance.h"
#include "instrument/app/tests/TestProduct.h"
#include "instrument/engine/Class.h"
#include "shell/Vendor.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Plexa::Testing {

/// A framework instance of the test product; it opens no editor.
class TestInstance final : public Instance {
 public:
  explicit TestInstance(Vantor::System::Instance& host) : Instance(host, kTestClass, ORV::kOrvane) {}

  Vantor::Reference<Vantor::GLX::Object> OnCreateEditor() override { return Vantor::Reference<Vantor::GLX::Object>(); }
};

inline std::string Narrow(Vantor::WStringView text) {
  Vantor::CString utf8;
  Vantor::EncodeUTF8(text, utf8);
  return std::string(utf8.GetData(), utf8.GetSize());
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

/// What fileSystem opens for path, every byte of it; "(none)" when nothing opens it.
inline std::string ReadThrough(Vantor::File::FileSystem& fileSystem, Vantor::WStringView path) {
  const Vantor::File::FileSystem::Lock lock(fileSystem);
  Vantor::WString opened(path);
  std::uint64_t time = 0;
  Vantor::Key32 locator;
  Vantor::File::InStream stream = fileSystem.Open(lock, opened, time, locator);
  if (!stream.file->Status()) return "(none)";
  std::string bytes;
  char piece[4096];
  for (unsigned int read; (read = stream.Read(piece, sizeof piece)) > 0;) bytes.append(piece, read);
  return bytes;
}

/// Each test in the shell tests' temporary home, with the documents (through
/// XDG_DOCUMENTS_DIR), shared data and home folders in a second temporary
/// folder: documents/, shared/, home/. Framework instances run on standalone
/// hosts of their own, so the instance list reaches them.
class AppTest : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-app-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    if (const char* home = getenv("HOME")) mOldHome = home;
    setenv("HOME", (mRoot + "/home").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (mRoot + "/documents").c_str(), 1);
    setenv("KERF_FOLDER_SHARED_DATA", (mRoot + "/shared").c_str(), 1);
    unsetenv("KERF_FOLDER_DOCUMENTS");
    ShellTest::SetUp();
  }
  void TearDown() override {
    CloseInstances();
    ShellTest::TearDown();
    setenv("HOME", mOldHome.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("KERF_FOLDER_SHARED_DATA");
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
  }

  /// A new framework instance on a host of its own; the first builds the shell library.
  TestInstance& OpenInstance() {
    mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(0, 2));
    TestInstance& instance = *new (Vantor::Heap{}) TestInstance(mHosts.back()->Get());
    mHosts.back()->Attach(instance);
    return instance;
  }
  /// Ends every framework instance: the process-wide state and the shell library go with the last.
  void CloseInstances() { mHosts.clear(); }

  std::string Documents() const { return mRoot + "/documents/"; }
  std::string Desktop() const { return mHome + "/desktop/"; }
  std::string Shared() const { return mRoot + "/shared/"; }
  std::string HomeFolder() const { return mRoot + "/home/"; }
  /// The test product's factory folder.
  std::string FactoryFolder() const { return Shared() + "Orvane/Kerf/Factory Library/"; }

  /// A pack at path built by the test builder from a JSON description.
  void MakePack(const std::string& path, const std::string& description) {
    const std::string json = mRoot + "/pack.json";
    WriteFile(json, description);
    ORV::Testing::RunTool(std::string("python3 ") + PLEXA_SOUNDPACK_BUILDER + " '" + path + "' '" + json + "'");
  }

  /// The number of "RebuildPaths" lines logged since the test began.
  size_t Rebuilds() const {
    size_t count = 0;
    for (const std::string& line : Logged()) count += line.find("RebuildPaths") != std::string::npos;
    return count;
  }

  std::string mRoot;
  std::string mOldHome;
  std::vector<std::unique_ptr<Vantor::Testing::StandaloneHost>> mHosts;
};

}  // namespace Plexa::Testing
