#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/Library.h"
#include "framework/testing/RunTool.h"
#include "services/quarry/server/Protocol.h"
#include "services/quarry/server/WriteLog.h"
#include "services/quarry/server/tests/RequestBodies.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A real quarry-server for the tests: a server folder made by its own init,
// served on 127.0.0.1 at a free port, and a client that speaks the web API
// over HTTPS with the folder's certificate trusted.

namespace Quarry::Server::Testing {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A temporary folder, removed with the object.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    char pattern[] = "/tmp/kerf-quarry-server-test-XXXXXX";
    if (mkdtemp(pattern)) mPath = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& GetPath() const noexcept { return mPath; }

 private:
  std::filesystem::path mPath;
};

/// What one run of quarry-server printed on both outputs, and its exit status.
struct Ran {
  int status = -1;
  std::string output;
};

/// Runs quarry-server with arguments (no shell quoting needed: the tests'
/// paths and texts have no spaces or quotes), input as its standard input.
inline Ran RunServerCommand(const std::string& arguments, const std::string& input,
                            const std::filesystem::path& scratch) {
  const std::filesystem::path in = scratch / "input";
  std::ofstream(in, std::ios::binary) << input;
  Ran ran;
  ran.output = Vantor::Testing::CommandOutput(
      std::string(QUARRY_SERVER_PROGRAM) + " " + arguments + " < " + in.string() + " 2>&1", &ran.status);
  return ran;
}

/// quarry-server run over folder on 127.0.0.1 at a free port, its log in
/// folder/server.log; stopped by SIGTERM when the object ends, and waited
/// for, so that no server outlives its test (nor a test killed before its
/// end: the server dies with the thread that made it).
class RunningServer {
 public:
  /// When the server gets its SIGTERM: by Stop, at once after its start, or
  /// the moment its port file appears.
  enum SignalAt { kSignalAtStop, kSignalAtStart, kSignalAtPortFile };

  /// files, when not 0, is the limit of files it may open (its hard limit too).
  RunningServer(const std::filesystem::path& folder, std::vector<std::string> options = {},
                SignalAt signal = kSignalAtStop, rlim_t files = 0)
      : mFolder(folder) {
    const std::filesystem::path portFile = folder / "port";
    std::filesystem::remove(portFile);
    std::vector<std::string> arguments{QUARRY_SERVER_PROGRAM, "run", folder.string(), "--port-file", portFile.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string log = GetLogPath().string();
    const pid_t parent = getpid();
    mPid = fork();
    if (mPid == 0) {
      // Only calls safe after a fork, until the program replaces this one.
      // It dies with the test even when the test is killed.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      const rlimit limit{files, files};
      if (files != 0 && setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(127);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) _exit(127);
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (mPid < 0) return;
    if (signal == kSignalAtStart) {
      Send(SIGTERM);
      return;
    }
    // Ready once it names its port; a server that ends first never will.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(portFile)) {
      if (HasEnded() || std::chrono::steady_clock::now() > deadline) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (signal == kSignalAtPortFile) {
      Send(SIGTERM);
      return;
    }
    mPort = std::stoi(ReadText(portFile));
  }
  ~RunningServer() { Stop(); }
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  /// Ends the server and waits for it: its exit status; -1 when a signal
  /// ended it, -2 when it outlived its SIGTERM by a minute (it is killed).
  int Stop() {
    if (mPid <= 0) return mStatus;
    if (!mSignalled) Send(SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!HasEnded()) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
        return mStatus = -2;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return mStatus;
  }

  /// The port it listens on; 0 when it did not come up.
  int GetPort() const noexcept { return mPort; }
  pid_t GetPid() const noexcept { return mPid; }
  std::filesystem::path GetLogPath() const { return mFolder / "server.log"; }
  std::string GetLog() const { return ReadText(GetLogPath()); }
  /// Waits until the log is as wanted: false when a minute passed without it.
  template <typename Wanted>
  bool WaitForLog(Wanted wanted) const {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!wanted(GetLog())) {
      if (std::chrono::steady_clock::now() > guard) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  /// Waits until the log's summaries have counted events of what, at least so many.
  bool WaitForCount(const std::string& what, std::size_t count) const {
    return WaitForLog([&](const std::string& log) { return SummedCount(log, what) >= count; });
  }
  /// The events of what the summary lines of log count together: those of
  /// "<what>: <count> in <interval> s, from <addresses>".
  static std::size_t SummedCount(const std::string& log, const std::string& what) {
    std::size_t sum = 0;
    const std::string start = " quarry-server: " + what + ": ";
    for (std::size_t at = log.find(start); at != std::string::npos; at = log.find(start, at + 1))
      sum += std::stoul(log.substr(at + start.size()));
    return sum;
  }

 private:
  void Send(int signal) {
    kill(mPid, signal);
    mSignalled = true;
  }
  /// Whether the process has ended; its status is kept once it has.
  bool HasEnded() {
    int status = 0;
    if (mPid <= 0) return true;
    if (waitpid(mPid, &status, WNOHANG) != mPid) return false;
    mPid = -1;
    mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }

  std::filesystem::path mFolder;
  pid_t mPid = -1;
  int mPort = 0;
  int mStatus = -1;
  bool mSignalled = false;
};

/// One reply chunk.
struct ReplyChunk {
  std::uint32_t key = 0;
  std::string bytes;
};

/// A parsed reply: its result word and chunks; result 0xFFFFFFFF for a body that is no reply.
struct Reply {
  std::uint32_t result = 0xFFFFFFFFu;
  std::vector<ReplyChunk> chunks;

  /// The text of the first "Error" chunk of a batch's reply (after its 32-bit value); empty without one.
  std::string Error() const {
    for (const ReplyChunk& chunk : chunks) {
      if (chunk.key != kError) continue;
      Reader reader(AsBytes(chunk.bytes));
      std::uint32_t value = 0;
      std::string text;
      return reader.U32(value) && reader.Text(text) ? text : std::string("(unreadable)");
    }
    return std::string();
  }
  /// The first text of the first chunk of key as a message list, as the account calls read them; empty without one.
  std::string Message(std::uint32_t key = kError) const {
    for (const ReplyChunk& chunk : chunks) {
      if (chunk.key != key) continue;
      Reader reader(AsBytes(chunk.bytes));
      std::string text;
      return reader.Text(text) ? text : std::string("(unreadable)");
    }
    return std::string();
  }
  /// The answer chunk of request number: the first chunk after its marker that is no "Log"; nothing without one.
  std::optional<ReplyChunk> AnswerOf(std::uint32_t number) const {
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      if (chunks[i].key != kClientMarker || chunks[i].bytes.size() != 4) continue;
      std::uint32_t marked = 0;
      Reader(AsBytes(chunks[i].bytes)).U32(marked);
      if (marked != number) continue;
      for (std::size_t j = i + 1; j < chunks.size() && chunks[j].key != kClientMarker; ++j)
        if (chunks[j].key != kLog) return chunks[j];
    }
    return std::nullopt;
  }
};

inline Reply ParseReply(const std::string& body) {
  Reply reply;
  Reader reader(AsBytes(body));
  std::uint32_t magic = 0, result = 0, count = 0;
  if (!reader.U32(magic) || magic != kWebApi || !reader.U32(result) || !reader.U32(count)) return reply;
  for (std::uint32_t i = 0; i < count; ++i) {
    ReplyChunk chunk;
    std::uint32_t size = 0;
    Bytes bytes;
    if (!reader.U32(chunk.key) || !reader.U32(size) || !reader.Take(size, bytes)) return Reply{};
    chunk.bytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    reply.chunks.push_back(std::move(chunk));
  }
  if (reader.AtEnd()) reply.result = result;
  return reply;
}

/// A client of the server at port with certificate trusted, its connection
/// kept alive. It asks for the server by the name host, whose certificate
/// must name it, and reaches it at 127.0.0.1 without looking the name up:
/// the tests need no name service.
class Client {
 public:
  Client(int port, const std::filesystem::path& certificate, const std::string& host = "127.0.0.1")
      : mClient(host, port) {
    mClient.set_hostname_addr_map({{host, "127.0.0.1"}});
    mClient.set_ca_cert_path(certificate.c_str());
    mClient.enable_server_certificate_verification(true);
    mClient.set_keep_alive(true);
    mClient.set_read_timeout(60, 0);
  }

  /// The reply to a POST of body; a Reply of result 0xFFFFFFFF when none came.
  Reply Post(const std::string& body) {
    const httplib::Result result = mClient.Post("/quarry/api.php", body, "application/octet-stream");
    if (!result || result->status != 200) return Reply{};
    return ParseReply(result->body);
  }
  /// The status and body of a GET of path; status 0 when no answer came.
  std::pair<int, std::string> Get(const std::string& path) {
    const httplib::Result result = mClient.Get(path.c_str());
    if (!result) return {0, std::string()};
    return {result->status, result->body};
  }

  /// A new token of the account; empty when the sign-in failed (text then says why).
  std::string SignIn(const std::string& email, const std::string& password, std::string* text = nullptr) {
    const Reply reply = Post(Envelope("", {{kSignIn, Credentials(email, password)}}));
    for (const ReplyChunk& chunk : reply.chunks)
      if (chunk.key == 0) return chunk.bytes;
    if (text) *text = reply.result == 0 ? reply.Message() : "no reply";
    return std::string();
  }
  Reply SignOut(const std::string& token) { return Post(Envelope(token, {{kSignOut, ""}})); }
  Reply Batch(const std::string& token, const std::string& space,
              const std::vector<std::pair<std::uint32_t, std::string>>& requests) {
    return Post(BatchBody(token, space, requests));
  }

 private:
  httplib::SSLClient mClient;
};

/// A TLS connection to the server on 127.0.0.1 from a loopback address of
/// its own choosing (all of 127.0.0.0/8 is this machine), which sends what
/// it is told when it is told: a slow client, or one from another address.
class RawClient {
 public:
  RawClient(SSL_CTX& context, int port, const std::string& from, bool handshake = true) {
    mSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{}, server{};
    local.sin_family = server.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    if (mSocket < 0 || bind(mSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(mSocket, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
      return;
    mConnected = true;
    if (!handshake) return;
    mSsl = SSL_new(&context);
    SSL_set_fd(mSsl, mSocket);
    mConnected = SSL_connect(mSsl) == 1;
    // From now on a look at the connection never waits for it.
    fcntl(mSocket, F_SETFL, fcntl(mSocket, F_GETFL) | O_NONBLOCK);
  }
  ~RawClient() {
    if (mSsl) SSL_free(mSsl);
    if (mSocket >= 0) close(mSocket);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  /// The reply to a POST of body to the web API, the connection closed after
  /// it; a Reply of result 0xFFFFFFFF when none came.
  Reply Post(const std::string& body) {
    if (!Send("POST /quarry/api.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + body))
      return Reply{};
    const std::string answer = ReadToEnd();
    const std::size_t bodyAt = answer.find("\r\n\r\n");
    if (answer.rfind("HTTP/1.1 200", 0) != 0 || bodyAt == std::string::npos) return Reply{};
    return ParseReply(answer.substr(bodyAt + 4));
  }

  /// What the server sends until it closes the connection; empty when a
  /// minute passes without a byte.
  std::string ReadToEnd() {
    std::string answer;
    char buffer[4096];
    for (;;) {
      const int read = SSL_read(mSsl, buffer, sizeof buffer);
      if (read > 0) {
        answer.append(buffer, static_cast<std::size_t>(read));
        continue;
      }
      const int error = SSL_get_error(mSsl, read);
      if (error != SSL_ERROR_WANT_READ) return answer;
      pollfd watched{mSocket, POLLIN, 0};
      if (poll(&watched, 1, 60000) == 0) return std::string();
    }
  }
  /// Whether it got through its handshake (or, without one, connected).
  bool IsConnected() const noexcept { return mConnected; }
  /// Sends text whole, waiting while the server's side is full: false when the connection failed.
  bool Send(const std::string& text) {
    if (!mSsl) return false;
    for (;;) {
      // Retried with the same arguments, as TLS asks, until all of it went out at once.
      const int wrote = SSL_write(mSsl, text.data(), static_cast<int>(text.size()));
      if (wrote == static_cast<int>(text.size())) return true;
      const int error = SSL_get_error(mSsl, wrote);
      if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) return false;
      pollfd watched{mSocket, static_cast<short>(error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
      if (poll(&watched, 1, 60000) == 0) return false;
    }
  }
  /// Whether the server has let the connection go, looked at for up to
  /// wait: closed it, or answered the request it never finished (an error).
  bool IsLetGo(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd watched{mSocket, POLLIN, 0};
      if (poll(&watched, 1, static_cast<int>(std::max<long long>(left.count(), 0))) == 0) return false;
      // Without a handshake only the end of the connection makes it readable.
      if (!mSsl) return true;
      char byte = 0;
      const int read = SSL_read(mSsl, &byte, 1);
      // Else it was a message of TLS itself, as the session tickets after the handshake.
      if (read > 0 || SSL_get_error(mSsl, read) != SSL_ERROR_WANT_READ) return true;
    }
  }

 private:
  int mSocket = -1;
  SSL* mSsl = nullptr;
  bool mConnected = false;
};

/// The TLS context of RawClients, which trusts any server: the tests meet
/// only their own.
class RawClientContext {
 public:
  RawClientContext() : mContext(SSL_CTX_new(TLS_client_method())) {
    // A write to a connection the server has cut must fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
  }
  ~RawClientContext() { SSL_CTX_free(mContext); }
  RawClientContext(const RawClientContext&) = delete;
  RawClientContext& operator=(const RawClientContext&) = delete;

  SSL_CTX& Get() const noexcept { return *mContext; }

 private:
  SSL_CTX* mContext;
};

/// The core and file libraries the protocol's packing needs.
class ServerTest : public ::testing::Test {
 protected:
  Vantor::Reference<Vantor::Library, false> mCore{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> mFiles{&Vantor::File::AquireLibrary(*mCore)};
};

}  // namespace Quarry::Server::Testing
