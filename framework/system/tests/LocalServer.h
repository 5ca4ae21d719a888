#pragma once

#include "framework/core/Reference.h"
#include "framework/core/UTF8.h"
#include "framework/system/Task.h"
#include "framework/system/primitives/Thread.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Vantor::System {

/// A python3 server script the network tests run beside themselves, on
/// 127.0.0.1 only. The script gets the file to write its port number to (in
/// a temporary folder of its own, where it may keep other files) and, for
/// TLS, the certificate and key files of a fresh self-signed certificate for
/// 127.0.0.1. Stopped and its folder removed when the object ends.
class LocalServer {
 public:
  LocalServer() = default;
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;
  ~LocalServer() { Stop(); }

  /// The full path of a program on PATH, empty when there is none.
  static std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
      std::size_t end = folders.find(':', start);
      if (end == std::string::npos) end = folders.size();
      const std::string candidate = folders.substr(start, end - start) + "/" + name;
      if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return std::string();
  }

  static WString Wide(const std::string& text) {
    WString wide;
    DecodeUTF8(CStringView(text.data(), static_cast<unsigned int>(text.size())), wide);
    return wide;
  }

  /// Starts script; the host to send requests to ("127.0.0.1:port"), empty
  /// when python3 or openssl is missing or the server did not come up.
  std::string Start(const std::filesystem::path& script, bool secure = false) {
    // The machine's proxy settings must not carry requests to the local server away.
    setenv("no_proxy", "*", 1);
    char pattern[] = "/tmp/kerf-server-XXXXXX";
    if (!mkdtemp(pattern)) return std::string();
    mFolder = pattern;
    const std::string python = FindProgram("python3");
    if (python.empty()) return std::string();
    const std::string portFile = mFolder + "/port";
    std::vector<WString> arguments{Wide(script.string()), Wide(portFile)};
    if (secure) {
      const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                  "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                                  mFolder + "/key.pem -out " + GetCertificate() + " >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) return std::string();
      arguments.push_back(Wide(GetCertificate()));
      arguments.push_back(Wide(mFolder + "/key.pem"));
    }
    mServer = Task::Create(Wide(python), {arguments.data(), static_cast<unsigned int>(arguments.size())});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(portFile)) {
      if (std::chrono::steady_clock::now() > deadline || !mServer->IsBusy()) return std::string();
      SuspendThread(10);
    }
    std::ifstream in(portFile);
    return "127.0.0.1:" + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  void Stop() {
    mServer->Terminate();
    mServer = Reference<Task>();
    if (!mFolder.empty()) std::filesystem::remove_all(mFolder);
    mFolder.clear();
  }

  /// The folder the port file lies in.
  const std::string& GetFolder() const noexcept { return mFolder; }
  /// The server's certificate (PEM) when it speaks TLS.
  std::string GetCertificate() const { return mFolder + "/cert.pem"; }

 private:
  std::string mFolder;
  Reference<Task> mServer;
};

}  // namespace Vantor::System
