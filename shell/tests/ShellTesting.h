#pragma once

#include "framework/core/Array.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/Platform.h"
#include "framework/testing/RunTool.h"
#include "shell/ProductSheet.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ORV::Testing {

/// Whether path is a sheet some unit lists with the product's files from the
/// IDE's start (ProductSheet), which tests of a client's own files leave aside.
inline bool IsListedSheet(Vantor::WStringView path) {
  for (const ProductSheet* sheet = ProductSheet::GetFirst(); sheet; sheet = sheet->GetNext())
    if (sheet->GetName().GetSize() == path.GetSize() &&
        std::equal(path.GetData(), path.GetData() + path.GetSize(), sheet->GetName().GetData()))
      return true;
  return false;
}

/// While it lives, the process plays the deliverable of type (a plug-in:
/// Vantor::System::kApplicationVST...); the standalone application again after.
class PlayedAs {
 public:
  explicit PlayedAs(unsigned char type) noexcept { Vantor::System::kApplicationType = type; }
  ~PlayedAs() { Vantor::System::kApplicationType = Vantor::System::kApplicationStandalone; }
  PlayedAs(const PlayedAs&) = delete;
  PlayedAs& operator=(const PlayedAs&) = delete;
};

inline Vantor::ArrayViewOfType<const unsigned char> View(const std::string& bytes) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size())};
}

inline std::string AsString(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

/// value as the encoder writes it: its size in little-endian bytes.
template <class T>
std::string Little(T value) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Encode(encoder, value);
  return AsString(bytes);
}

/// Polls condition every millisecond; false when it is still false after 20 s.
template <class Condition>
bool WaitUntil(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// The messages of the debug namespace space ("File", "GLX"...) in the
/// debug ring from position start on (the ring is kept while a debug library
/// is enabled).
inline std::vector<std::string> LoggedSince(unsigned int start, const char* space = "File") {
  std::vector<std::string> messages;
  const unsigned int key = Vantor::Key32(space).GetValue();
  for (unsigned int position = start; position != Vantor::Debug::GetRingCount(); ++position) {
    const Vantor::Debug::RingEntry& entry = Vantor::Debug::GetRingEntry(position);
    if (entry.key == key) messages.emplace_back(entry.GetText().GetData(), entry.GetText().GetSize());
  }
  return messages;
}

using Vantor::Testing::RunTool;

/// Runs a python3 program with arguments and returns what it printed.
inline std::string RunPython(const std::string& program, const std::string& arguments = "") {
  char path[] = "/tmp/kerf-shell-python-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  if (fd < 0) return std::string();
  close(fd);
  std::ofstream(path) << program;
  const std::string output = RunTool(std::string("python3 ") + path + " " + arguments);
  std::remove(path);
  return output;
}

}  // namespace ORV::Testing
