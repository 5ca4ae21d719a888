#pragma once

#include "shell/tests/LocalServerFixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ORV::Testing {

inline constexpr char kShellServer[] = ORV_SHELL_SERVER;

/// The shell tests' server (tests/data/shell_server.py), with the account
/// calls at its "api/confirm" path unless a test says otherwise.
class ServerTest : public LocalServerTest<kShellServer> {
 protected:
  void SetUp() override {
    LocalServerTest::SetUp();
    UseService("api/confirm");
  }

  /// The web service at path, read by the next shell library that starts.
  static void UseService(const char* path) {
    UseServer();
    setenv("KERF_SERVICE_PATH", path, 1);
  }

  /// A URL of the server: its host and the path.
  static std::string Url(const std::string& path) { return sHost + "/" + path; }

  static std::string ReadServerFile(const std::string& name) {
    std::ifstream in(sServer->GetFolder() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  /// How many POST bodies the server has received, and the index-th of them (from 1).
  static int CountBodies() {
    int count = 0;
    while (std::filesystem::exists(sServer->GetFolder() + "/body-" + std::to_string(count + 1))) ++count;
    return count;
  }
  static std::string ReadBody(int index) { return ReadServerFile("body-" + std::to_string(index)); }

  /// The Range header of every GET of path, "-" for none, in order.
  static std::vector<std::string> Requests(const std::string& path) {
    std::vector<std::string> ranges;
    std::ifstream in(sServer->GetFolder() + "/requests.log");
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, path.size() + 2, "/" + path + " ") == 0) ranges.push_back(line.substr(path.size() + 2));
    return ranges;
  }
};

}  // namespace ORV::Testing
