// quarry-server: the record store's web server over HTTPS.
//
//   quarry-server (--port P | --port-file FILE) --database FILE --certificate PEM --key PEM [--seed DIR]
//
// Listens on 127.0.0.1:P; with --port-file on a free port, whose number goes
// into FILE once the server is ready. POSTs to any path are web-API bodies (Service);
// GETs of "/nimbus/<db>/<record>/<chunk>" serve stored chunks, and those
// of "/drive/<id>" drive files. Runs until
// SIGTERM or SIGINT.

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/Library.h"
#include "services/quarry/server/Service.h"
#include "services/quarry/server/Store.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace {

/// The largest body a POST may carry.
constexpr std::size_t kMaxBody = 64u << 20;

httplib::Server* gServer = nullptr;

void OnSignal(int) {
  if (gServer) gServer->stop();
}

int Usage() {
  std::fprintf(stderr,
               "usage: quarry-server (--port P | --port-file FILE) --database FILE --certificate PEM --key PEM "
               "[--seed DIR]\n");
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

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  if (argc % 2 != 1) return Usage();
  for (const char* required : {"--database", "--certificate", "--key"})
    if (!options.count(required)) return Usage();
  const bool anyPort = options.count("--port-file") != 0;
  if (anyPort == (options.count("--port") != 0)) return Usage();
  int port = anyPort ? 0 : std::atoi(options["--port"].c_str());
  if (!anyPort && (port <= 0 || port > 65535)) return Usage();

  Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(*core));

  Quarry::Server::Store store(options["--database"]);
  if (!store.IsOpen()) {
    std::fprintf(stderr, "quarry-server: cannot open %s\n", options["--database"].c_str());
    return 1;
  }
  Quarry::Server::Service service(store);
  if (options.count("--seed") && !service.Seed(options["--seed"])) {
    std::fprintf(stderr, "quarry-server: the seed %s did not go in whole\n", options["--seed"].c_str());
    return 1;
  }

  httplib::SSLServer server(options["--certificate"].c_str(), options["--key"].c_str());
  if (!server.is_valid()) {
    std::fprintf(stderr, "quarry-server: cannot use the certificate or key\n");
    return 1;
  }
  server.set_payload_max_length(kMaxBody);
  // The store and the framework's objects are used by one request at a time.
  std::mutex serving;
  server.Post(R"(/.*)", [&](const httplib::Request& request, httplib::Response& response) {
    const std::lock_guard<std::mutex> lock(serving);
    const std::string reply = service.Answer(Quarry::Server::AsBytes(request.body));
    response.set_content(reply, "application/octet-stream");
  });
  server.Get(R"(/.*)", [&](const httplib::Request& request, httplib::Response& response) {
    const std::lock_guard<std::mutex> lock(serving);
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
  if (anyPort)
    port = server.bind_to_any_port("127.0.0.1");
  else if (!server.bind_to_port("127.0.0.1", port))
    port = 0;
  if (port <= 0) {
    std::fprintf(stderr, "quarry-server: cannot listen on 127.0.0.1, port %s\n",
                 anyPort ? "any" : options["--port"].c_str());
    return 1;
  }
  service.SetAddress("https://127.0.0.1:" + std::to_string(port) + "/");
  if (anyPort && !WritePortFile(options["--port-file"], port)) {
    std::fprintf(stderr, "quarry-server: cannot write %s\n", options["--port-file"].c_str());
    return 1;
  }
  std::fprintf(stderr, "quarry-server: listening on 127.0.0.1:%d\n", port);
  server.listen_after_bind();
  gServer = nullptr;
  return 0;
}
