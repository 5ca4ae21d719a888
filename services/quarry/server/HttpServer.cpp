#include "services/quarry/server/HttpServer.h"

#include "services/quarry/server/Checkpointer.h"
#include "services/quarry/server/Connections.h"
#include "services/quarry/server/Host.h"
#include "services/quarry/server/Log.h"
#include "services/quarry/server/LogSummary.h"
#include "services/quarry/server/Service.h"
#include "services/quarry/server/StopSignals.h"
#include "services/quarry/server/StorePool.h"
#include "services/quarry/server/Workers.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace Quarry::Server {

namespace {

/// Requests one kept-alive connection may carry before it is closed.
constexpr std::size_t kKeptAliveRequests = 10000;
/// Files open besides the connections: the store's connections (three each), the log, the certificate.
constexpr std::size_t kOtherFiles = 256;

/// The HTTPS server, whose listening socket can be closed at any moment:
/// before its accept loop starts, which then ends at once, as well as during it.
class Listener final : public httplib::SSLServer {
 public:
  using SSLServer::SSLServer;

  /// Safe from any thread; once is enough.
  void Close() {
    const socket_t socket = svr_sock_.exchange(INVALID_SOCKET);
    if (socket != INVALID_SOCKET) CloseSocket(socket);
  }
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

/// Reads the body of request as it comes, each piece charged to connections:
/// nothing when the request is refused, which response then says.
std::optional<std::string> ReadBody(Connections& connections, const httplib::Request& request,
                                    const httplib::ContentReader& content, httplib::Response& response) {
  std::string body;
  Connections::Body taken = Connections::Body::kTaken;
  const bool read = content([&](const char* data, std::size_t size) {
    taken = connections.OnBodyRead(request.ssl, size);
    if (taken != Connections::Body::kTaken) return false;
    body.append(data, size);
    return true;
  });
  if (read) return body;
  if (taken == Connections::Body::kNoRoom) {
    response.status = 503;
    response.set_header("Retry-After", "5");
  } else if (taken == Connections::Body::kTooLarge) {
    response.status = 413;
  }
  return std::nullopt;
}

/// The connections one may serve at once within the limit of open files,
/// as far as the system raises it for threads: threads or fewer, logged.
std::size_t FitThreads(std::size_t threads) {
  const std::size_t limit = RaiseFileLimit(threads + kOtherFiles);
  if (limit == 0) {
    Log("cannot read the limit of open files: serving " + std::to_string(threads) + " connections at once as told",
        LogLevel::kError);
    return threads;
  }
  if (limit >= threads + kOtherFiles) return threads;
  const std::size_t fit = limit > kOtherFiles + 1 ? limit - kOtherFiles : 1;
  Log("the limit of open files is " + std::to_string(limit) + ": serving " + std::to_string(fit) +
          " connections at once, not " + std::to_string(threads),
      LogLevel::kError);
  return fit;
}

/// Writes text into path whole: a reader sees no file or all of it.
bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "w");
  if (!file) return false;
  const bool written = std::fputs(text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && written && std::rename(partial.c_str(), path.c_str()) == 0;
}

/// Binds server to serving's address: the port, 0 when it cannot.
int Bind(Listener& server, const Serving& serving) {
  if (serving.port == 0) return std::max(server.bind_to_any_port(serving.host), 0);
  return server.bind_to_port(serving.host, serving.port) ? serving.port : 0;
}

/// The request handlers: each answers from a store connection of the pool,
/// and tells the connections when it works and when it answers.
void Route(Listener& server, Connections& connections, StorePool& stores, Service::Shared& shared,
           const std::string& listening) {
  // Bound to the objects themselves, which outlive the handlers; the parameters do not.
  const auto handle = [&connections = connections, &stores = stores, &shared = shared, &listening = listening](
                          const httplib::Request& request, httplib::Response& response, auto answer) {
    connections.OnHandling(request.ssl);
    {
      const StorePool::Lent lent = stores.Lend();
      if (Store* store = lent.Get()) {
        Service service(*store, shared, request.remote_addr, AddressOf(request, listening));
        answer(service, response);
      } else {
        response.status = 503;
      }
    }
    connections.OnAnswering(request.ssl, response.body.size());
  };
  server.Post(R"(/.*)",
              [handle, &connections = connections](const httplib::Request& request, httplib::Response& response,
                                                   const httplib::ContentReader& content) {
                const std::optional<std::string> body = ReadBody(connections, request, content, response);
                if (!body) return;
                handle(request, response, [&body](Service& service, httplib::Response& out) {
                  out.set_content(service.Answer(AsBytes(*body)), "application/octet-stream");
                });
              });
  server.Get(R"(/.*)", [handle](const httplib::Request& request, httplib::Response& response) {
    handle(request, response, [&request](Service& service, httplib::Response& out) {
      std::optional<std::string> chunk = service.GetChunk(request.path);
      if (!chunk) chunk = service.GetDriveFile(request.path);
      if (chunk)
        out.set_content(*chunk, "application/octet-stream");
      else
        out.status = 404;
    });
  });
  server.set_pre_routing_handler(
      [&connections = connections](const httplib::Request& request, httplib::Response& response) {
        if (connections.OnHeaderRead(request.ssl, request.get_header_value<std::uint64_t>("Content-Length")))
          return httplib::Server::HandlerResponse::Unhandled;
        response.status = 413;
        return httplib::Server::HandlerResponse::Handled;
      });
  server.set_logger([&connections = connections](const httplib::Request& request, const httplib::Response&) {
    connections.OnAnswered(request.ssl);
  });
}

}  // namespace

int Serve(const Serving& serving) {
  // First, so that the server's every thread leaves the signals to it.
  StopSignals signals;
  SetLogLevel(serving.logLevel);
  const std::size_t threads = FitThreads(serving.threads);
  Service::Shared shared(serving.tokenLifetime, std::chrono::milliseconds(serving.signInDelay));
  {
    Store first(serving.database, serving.logLimit);
    if (!first.IsOpen()) {
      std::fprintf(stderr, "quarry-server: cannot open %s\n", serving.database.c_str());
      return 1;
    }
    if (!serving.seed.empty() && !Service(first, shared).Seed(serving.seed)) {
      std::fprintf(stderr, "quarry-server: the seed %s did not go in whole\n", serving.seed.c_str());
      return 1;
    }
  }
  Listener server(serving.certificate.c_str(), serving.key.c_str());
  if (!server.is_valid()) {
    std::fprintf(stderr, "quarry-server: cannot use the certificate or key\n");
    return 1;
  }
  const Connections::Limits limits{serving.deadline, Connections::Seconds(5), serving.perAddress, serving.bodies,
                                   serving.bodyRate};
  LogSummary summary(serving.logInterval);
  Connections connections(*server.ssl_context(), limits, summary);
  StorePool stores(serving.database, serving.logLimit,
                   std::max<std::size_t>(8, 2 * std::thread::hardware_concurrency()));
  server.set_payload_max_length(Connections::kLargestBody);
  // Without it small replies wait for the client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(kKeptAliveRequests);
  server.set_keep_alive_timeout(limits.keptAlive.count());
  // Connections cuts a client too slow; a read's own timeout is only a backstop
  // past that, since a body ahead of its rate may pause for longer than the deadline.
  server.set_read_timeout(2 * (serving.deadline + limits.keptAlive));
  server.set_write_timeout(serving.deadline);
  server.new_task_queue = [threads] { return new Workers(threads); };
  std::string listening;
  Route(server, connections, stores, shared, listening);

  const int port = Bind(server, serving);
  const std::string shown = serving.host.find(':') != std::string::npos ? "[" + serving.host + "]" : serving.host;
  if (port == 0) {
    std::fprintf(stderr, "quarry-server: cannot listen on %s, port %s\n", shown.c_str(),
                 serving.port == 0 ? "any" : std::to_string(serving.port).c_str());
    return 1;
  }
  listening = shown + ":" + std::to_string(port);
  const std::pair<const std::string&, std::string> told[] = {{serving.portFile, std::to_string(port)},
                                                             {serving.addressFile, listening}};
  for (const auto& [path, text] : told)
    if (!path.empty() && !WriteWhole(path, text)) {
      std::fprintf(stderr, "quarry-server: cannot write %s\n", path.c_str());
      return 1;
    }
  Log("listening on " + listening);
  {
    const Checkpointer checkpointer(serving.database, serving.logLimit);
    // A signal that came before now ends the accept loop as soon as it starts.
    signals.OnStop([&server, &connections] {
      server.Close();
      connections.CutWaiting();
    });
    server.listen_after_bind();
    signals.EndOnStop();
  }
  for (const auto& [path, text] : told)
    if (!path.empty()) std::remove(path.c_str());
  Log("stopped");
  return 0;
}

}  // namespace Quarry::Server
