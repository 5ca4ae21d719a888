#pragma once

#include "framework/core/Array.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/UTF8.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace Vantor::File::Testing {

/// A folder made by mkdtemp for one test and removed with everything in it
/// afterwards (links are removed, never followed). It exists from the
/// construction on, so the constructors and members of fixtures may make
/// files in it; made in SetUp, their paths named the root folder, which
/// every test process running at the same time shared.
class DiskTest : public ::testing::Test {
 protected:
  DiskTest() : mFolder(MakeFolder()) {}
  ~DiskTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  /// The system path of name inside the folder.
  std::string Native(const std::string& name) const { return mFolder + "/" + name; }
  /// The same path as the framework takes it.
  WString Path(const std::string& name) const { return Wide(Native(name)); }
  /// The folder as the framework takes it, ending in "/".
  WString Folder() const { return Wide(mFolder + "/"); }

  static WString Wide(const std::string& utf8) {
    WString wide;
    DecodeUTF8(CStringView(utf8.data(), static_cast<unsigned int>(utf8.size())), wide);
    return wide;
  }
  static std::wstring Text(WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }
  static void WriteNative(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadNative(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static ArrayViewOfType<const unsigned char> Bytes(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())};
  }

  Reference<Library, false> mCore{&Vantor::AquireLibrary()};
  std::string mFolder;

 private:
  static std::string MakeFolder() {
    char pattern[] = "/tmp/kerf-file-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    return pattern;
  }
};

/// Makes writes beyond limit bytes into any file fail, as a full disk would,
/// until it ends. Tests run as root, so a read-only folder would not do.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    mSignal = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &mSaved);
    rlimit lowered = mSaved;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &mSaved);
    signal(SIGXFSZ, mSignal);
  }

 private:
  rlimit mSaved{};
  sighandler_t mSignal;
};

}  // namespace Vantor::File::Testing
