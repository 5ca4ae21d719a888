#pragma once

#include "framework/core/Array.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/UTF8.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/Log.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantor::System {

/// A folder made by mkdtemp for one test and removed with everything in it
/// afterwards (links are removed, never followed); it exists from the
/// construction on, for the constructors and members of fixtures. The
/// "System" log goes to the debug ring meanwhile, so a test can read what
/// was logged.
class DiskTest : public ::testing::Test {
 protected:
  DiskTest() {
    mFolder = MakeTemporaryFolder("/tmp");
    if (mFolder.empty()) throw std::runtime_error("no temporary folder");
  }
  ~DiskTest() override {
    std::error_code ignored;
    for (const std::string& folder : mMadeFolders) std::filesystem::remove_all(folder, ignored);
  }
  void SetUp() override {
    mLog = &Debug::Enable(mOwner, Reference<File>());
    mLogStart = Debug::GetRingCount();
  }

  /// A temporary folder below parent, removed when the test ends; empty when
  /// parent takes none.
  std::string MakeTemporaryFolder(const std::string& parent) {
    std::string pattern = parent + "/kerf-disk-XXXXXX";
    if (!mkdtemp(pattern.data())) return std::string();
    mMadeFolders.push_back(pattern);
    return pattern;
  }

  /// The system path of name inside the folder.
  std::string Native(const std::string& name) const { return mFolder + "/" + name; }
  /// The same path as the framework takes it.
  WString Path(const std::string& name) const { return Wide(Native(name)); }

  static WString Wide(const std::string& utf8) {
    WString wide;
    DecodeUTF8(CStringView(utf8.data(), static_cast<unsigned int>(utf8.size())), wide);
    return wide;
  }
  static void WriteNative(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadNative(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  /// The messages of the "System" namespace since the test began.
  std::vector<std::string> Logged() const { return LoggedSince(mLogStart); }
  /// The messages of the "System" namespace since the ring held start messages.
  static std::vector<std::string> LoggedSince(unsigned int start) {
    std::vector<std::string> messages;
    for (unsigned int position = start; position != Debug::GetRingCount(); ++position) {
      const Debug::RingEntry& entry = Debug::GetRingEntry(position);
      if (entry.key != log.GetKey().GetValue()) continue;
      messages.emplace_back(entry.GetText().GetData(), entry.GetText().GetSize());
    }
    return messages;
  }

  Reference<Library, false> mCore{&Vantor::AquireLibrary()};
  Object mOwner;
  Reference<Debug::Library, false> mLog;
  unsigned int mLogStart = 0;
  std::string mFolder;
  std::vector<std::string> mMadeFolders;
};

}  // namespace Vantor::System
