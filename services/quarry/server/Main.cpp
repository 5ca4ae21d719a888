// quarry-server: the record store's web server over HTTPS.
//
//   quarry-server run FOLDER [--listen ADDRESS[:PORT]] [--port-file FILE] [--token-lifetime SECONDS]
//                            [--threads N] [--sign-in-delay MS]
//   quarry-server (--port P | --port-file FILE) --database FILE --certificate PEM --key PEM [--seed DIR]
//                 [--listen ADDRESS] [--token-lifetime SECONDS] [--threads N] [--sign-in-delay MS]
//   quarry-server init | account | repository | grant | revoke | backup | restore ... (Commands.h)
//
// Listens on ADDRESS (127.0.0.1 unless told; "0.0.0.0" or "::" for every
// interface) at PORT (kDefaultPort, or with a port file and no port a free
// one; 0 for a free one too). The port file gets the port's number once the
// server is ready. POSTs to any path are web-API
// bodies (Service); GETs of "/nimbus/<db>/<record>/<chunk>" serve stored
// chunks of the "Nimbus" namespace, those of
// "/chunks/<namespace>/<db>/<record>/<chunk>" chunks of any, and those of
// "/drive/<id>" drive files. Requests run
// in parallel, each worker thread on a store connection of its own. Runs
// until SIGTERM or SIGINT.

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/Lock.h"
#include "services/quarry/server/Commands.h"
#include "services/quarry/server/Log.h"
#include "services/quarry/server/Service.h"
#include "services/quarry/server/Store.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Quarry::Server::Log;
using Quarry::Server::Store;

/// The largest body a POST may carry.
constexpr std::size_t kMaxBody = 64u << 20;
constexpr int kDefaultPort = 8443;
/// Worker threads: a kept-alive connection holds one while it lasts, so
/// there are more than the clients a studio runs at once.
constexpr int kDefaultThreads = 128;
/// Requests one kept-alive connection may carry before it is closed.
constexpr std::size_t kKeptAliveRequests = 10000;

httplib::Server* gServer = nullptr;

void OnSignal(int) {
  if (gServer) gServer->stop();
}

int Usage() {
  std::fprintf(stderr,
               "usage: quarry-server run FOLDER [--listen ADDRESS[:PORT]] [--port-file FILE]\n"
               "                         [--token-lifetime SECONDS] [--threads N] [--sign-in-delay MS]\n"
               "       quarry-server init FOLDER [--admin EMAIL] [--name NAME]...\n"
               "       quarry-server account (add | reset | remove) FOLDER EMAIL\n"
               "       quarry-server account list FOLDER\n"
               "       quarry-server repository add FOLDER NAMESPACE KEY SCHEMA.xml\n"
               "       quarry-server repository list FOLDER\n"
               "       quarry-server grant FOLDER NAMESPACE KEY (read | write | admin) EMAIL...\n"
               "       quarry-server revoke FOLDER NAMESPACE KEY EMAIL...\n"
               "       quarry-server backup FOLDER FILE\n"
               "       quarry-server restore FOLDER FILE\n");
  return 2;
}

/// Writes the port into path whole: a reader sees no file or the full number.
bool WritePortFile(const std::string& path, int port) {
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "w");
  if (!file) return false;
  const bool written = std::fprintf(file, "%d", port) > 0;
  return std::fclose(file) == 0 && written && std::rename(partial.c_str(), path.c_str()) == 0;
}

/// What a serving run needs.
struct Serving {
  std::string database;
  std::string certificate;
  std::string key;
  std::string seed;
  std::string portFile;
  std::string host = "127.0.0.1";
  int port = kDefaultPort;
  int threads = kDefaultThreads;
  std::int64_t tokenLifetime = Store::kTokenLifetime;
  long signInDelay = 1000;
};

/// The worker's own connection to the store, opened at its first request.
Store* WorkerStore(const std::string& path) {
  thread_local std::unique_ptr<Store> store;
  if (!store) store = std::make_unique<Store>(path);
  return store->IsOpen() ? store.get() : nullptr;
}

/// Copies the store's write-ahead log into its file every kCheckpointPeriod
/// on a thread and a connection of its own, until it ends.
class Checkpointer {
 public:
  static constexpr std::chrono::seconds kCheckpointPeriod{1};

  explicit Checkpointer(const std::string& path) : mThread([this, path] { Run(path); }) {}
  ~Checkpointer() {
    {
      const std::lock_guard<std::mutex> lock(mMutex);
      mStopping = true;
    }
    mWake.notify_one();
    mThread.join();
  }
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

 private:
  void Run(const std::string& path) {
    Store store(path);
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mWake.wait_for(lock, kCheckpointPeriod, [this] { return mStopping; }))
      if (store.IsOpen()) store.Checkpoint();
  }

  std::mutex mMutex;
  std::condition_variable mWake;
  bool mStopping = false;
  std::thread mThread;
};

/// The address a client reached the server at, from its Host header, for the
/// URLs the server hands out; the listening one when the header is unfit.
std::string AddressOf(const httplib::Request& request, const std::string& listening) {
  const std::string host = request.get_header_value("Host");
  const bool fit = !host.empty() && host.size() < 256 &&
                   host.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-:[]") ==
                       std::string::npos;
  return "https://" + (fit ? host : listening) + "/";
}

int Serve(const Serving& serving) {
  Quarry::Server::Service::Shared shared(serving.tokenLifetime, std::chrono::milliseconds(serving.signInDelay));
  Store first(serving.database);
  if (!first.IsOpen()) {
    std::fprintf(stderr, "quarry-server: cannot open %s\n", serving.database.c_str());
    return 1;
  }
  if (!serving.seed.empty() && !Quarry::Server::Service(first, shared).Seed(serving.seed)) {
    std::fprintf(stderr, "quarry-server: the seed %s did not go in whole\n", serving.seed.c_str());
    return 1;
  }
  httplib::SSLServer server(serving.certificate.c_str(), serving.key.c_str());
  if (!server.is_valid()) {
    std::fprintf(stderr, "quarry-server: cannot use the certificate or key\n");
    return 1;
  }
  server.set_payload_max_length(kMaxBody);
  // Without it small replies wait for the client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(kKeptAliveRequests);
  const int threads = serving.threads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  std::string listening;
  server.Post(R"(/.*)", [&](const httplib::Request& request, httplib::Response& response) {
    Store* store = WorkerStore(serving.database);
    if (!store) {
      response.status = 503;
      return;
    }
    Quarry::Server::Service service(*store, shared, request.remote_addr, AddressOf(request, listening));
    response.set_content(service.Answer(Quarry::Server::AsBytes(request.body)), "application/octet-stream");
  });
  server.Get(R"(/.*)", [&](const httplib::Request& request, httplib::Response& response) {
    Store* store = WorkerStore(serving.database);
    if (!store) {
      response.status = 503;
      return;
    }
    Quarry::Server::Service service(*store, shared, request.remote_addr, AddressOf(request, listening));
    std::optional<std::string> chunk = service.GetChunk(request.path);
    if (!chunk) chunk = service.GetDriveFile(request.path);
    if (!chunk) {
      response.status = 404;
      return;
    }
    response.set_content(*chunk, "application/octet-stream");
  });

  gServer = &server;
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  int port = serving.port;
  if (port == 0)
    port = server.bind_to_any_port(serving.host);
  else if (!server.bind_to_port(serving.host, port))
    port = 0;
  const std::string shown = serving.host.find(':') != std::string::npos ? "[" + serving.host + "]" : serving.host;
  if (port <= 0) {
    std::fprintf(stderr, "quarry-server: cannot listen on %s, port %s\n", shown.c_str(),
                 serving.port == 0 ? "any" : std::to_string(serving.port).c_str());
    return 1;
  }
  listening = shown + ":" + std::to_string(port);
  if (!serving.portFile.empty() && !WritePortFile(serving.portFile, port)) {
    std::fprintf(stderr, "quarry-server: cannot write %s\n", serving.portFile.c_str());
    return 1;
  }
  Log("listening on " + listening);
  const Checkpointer checkpointer(serving.database);
  server.listen_after_bind();
  gServer = nullptr;
  Log("stopped");
  return 0;
}

/// Reads "ADDRESS", "ADDRESS:PORT" or "[IPv6]:PORT" into serving; portGiven
/// tells whether the text named a port.
bool ParseListen(const std::string& text, Serving& serving, bool& portGiven) {
  std::string host = text, port;
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return false;
      port = text.substr(close + 2);
    }
  } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos && text.find(':') == colon) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (host.empty()) return false;
  serving.host = host;
  if (port.empty()) return true;
  char* end = nullptr;
  const long number = std::strtol(port.c_str(), &end, 10);
  if (*end != '\0' || number < 0 || number > 65535) return false;
  serving.port = static_cast<int>(number);
  portGiven = true;
  return true;
}

/// Reads the options every form of serving shares; false for one it does not know or cannot read.
bool ParseOptions(std::map<std::string, std::string>& options, Serving& serving) {
  const auto number = [&options](const char* name, long low, long high, long& value) {
    const auto found = options.find(name);
    if (found == options.end()) return true;
    const std::string text = found->second;
    options.erase(found);
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
  };
  long lifetime = Store::kTokenLifetime, threads = serving.threads;
  if (!number("--token-lifetime", 1, 100L * 365 * 24 * 3600, lifetime) || !number("--threads", 1, 4096, threads) ||
      !number("--sign-in-delay", 1, 3600000, serving.signInDelay))
    return false;
  serving.tokenLifetime = lifetime;
  serving.threads = static_cast<int>(threads);
  bool portGiven = false;
  if (const auto found = options.find("--listen"); found != options.end()) {
    if (!ParseListen(found->second, serving, portGiven)) return false;
    options.erase(found);
  }
  // A port file without a port named takes a free one.
  if (const auto found = options.find("--port-file"); found != options.end()) {
    serving.portFile = found->second;
    if (!portGiven) serving.port = 0;
    options.erase(found);
  }
  return true;
}

std::map<std::string, std::string> Pairs(int argc, char** argv, int from) {
  std::map<std::string, std::string> options;
  for (int i = from; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  return options;
}

/// run FOLDER: the folder's store, certificate and key, held against a second server and a restore.
int Run(int argc, char** argv, Serving& serving) {
  if (argc < 3 || (argc - 3) % 2 != 0) return Usage();
  const Quarry::Server::Commands::Folder folder{argv[2]};
  std::map<std::string, std::string> options = Pairs(argc, argv, 3);
  if (!ParseOptions(options, serving) || !options.empty()) return Usage();
  if (!std::filesystem::exists(folder.GetStore())) {
    std::fprintf(stderr, "quarry-server: %s is no server folder: make one with quarry-server init %s\n", argv[2],
                 argv[2]);
    return 1;
  }
  serving.database = folder.GetStore();
  serving.certificate = folder.GetCertificate();
  serving.key = folder.GetKey();
  Vantor::WString path;
  Vantor::DecodeUTF8(Vantor::CStringView(serving.database.c_str()), path);
  const Vantor::File::Detail::Lock lock(path.GetView(), true);
  if (!lock.locked) {
    std::fprintf(stderr, "quarry-server: another quarry-server serves %s\n", argv[2]);
    return 1;
  }
  return Serve(serving);
}

/// The form of flags alone, which names every file itself (the tests' fixtures use it).
int RunFiles(int argc, char** argv, Serving& serving) {
  if (argc % 2 != 1) return Usage();
  std::map<std::string, std::string> options = Pairs(argc, argv, 1);
  if (options.count("--port") == options.count("--port-file")) return Usage();
  if (const auto found = options.find("--port"); found != options.end()) {
    char* end = nullptr;
    const long port = std::strtol(found->second.c_str(), &end, 10);
    if (*end != '\0' || port <= 0 || port > 65535) return Usage();
    serving.port = static_cast<int>(port);
    options.erase(found);
  }
  if (!ParseOptions(options, serving)) return Usage();
  for (const auto& [name, field] : {std::pair<const char*, std::string*>{"--database", &serving.database},
                                    {"--certificate", &serving.certificate},
                                    {"--key", &serving.key},
                                    {"--seed", &serving.seed}}) {
    const auto found = options.find(name);
    if (found == options.end()) continue;
    *field = found->second;
    options.erase(found);
  }
  if (!options.empty() || serving.database.empty() || serving.certificate.empty() || serving.key.empty())
    return Usage();
  return Serve(serving);
}

}  // namespace

int main(int argc, char** argv) {
  Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(*core));
  const std::string word = argc > 1 ? argv[1] : "";
  if (Quarry::Server::Commands::IsCommand(word))
    return Quarry::Server::Commands::Run(std::vector<std::string>(argv + 1, argv + argc));
  Serving serving;
  if (word == "run") return Run(argc, argv, serving);
  if (word.rfind("--", 0) == 0) return RunFiles(argc, argv, serving);
  return Usage();
}
