#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct crypto_ex_data_st CRYPTO_EX_DATA;

namespace Quarry::Server {

/// The server's TLS connections while they last, each with a deadline for
/// what it is doing, so that a slow client holds a worker thread only for a
/// bounded time, and a count per address, so that one address cannot take
/// them all. It follows the connections through the TLS context's
/// callbacks, from the start of each handshake until OpenSSL frees the
/// connection, and through the calls below from the request handlers:
///
/// | stage       | from                          | deadline                                   |
/// |-------------|-------------------------------|--------------------------------------------|
/// | header      | the handshake's start         | deadline (the handshake and the header)    |
/// | body        | OnHeaderRead                  | deadline + a second per kRate of the body  |
/// | handling    | OnHandling                    | none: the server's own work                |
/// | answer      | OnAnswering                   | deadline + a second per kRate of the reply |
/// | kept alive  | OnAnswered                    | keptAlive + deadline for the next header   |
///
/// A connection past its deadline is shut down: its worker's next read or
/// write fails and the worker goes on to another. A connection from an
/// address that has perAddress open already is shut down at its handshake
/// (addresses count by KeyOfAddress).
/// Bodies held in memory at once are bounded by kBodies: a request whose
/// body would pass that is refused before it is read. Safe from every thread.
class Connections {
 public:
  using Clock = std::chrono::steady_clock;
  using Seconds = std::chrono::seconds;

  /// The rate below which a body or a reply is too slow, in bytes a second.
  static constexpr std::size_t kRate = 1u << 20;
  /// The bodies held in memory at once at most.
  static constexpr std::size_t kBodies = 512u << 20;

  struct Limits {
    Seconds deadline{5};
    Seconds keptAlive{5};
    std::size_t perAddress = 64;
  };

  /// Follows the connections of context (which must outlive it) from now
  /// on; it must end after every connection it followed, and before context.
  Connections(SSL_CTX& context, const Limits& limits);
  ~Connections();
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;

  /// The request's header has been read and it declares a body of size
  /// bytes: false when that body does not fit in memory now (refuse it).
  bool OnHeaderRead(const SSL* connection, std::size_t size);
  /// The request has been read whole and the server works on it.
  void OnHandling(const SSL* connection);
  /// The server begins to send a reply of size bytes.
  void OnAnswering(const SSL* connection, std::size_t size);
  /// The reply has been sent; the connection waits for its next request.
  void OnAnswered(const SSL* connection);
  /// Shuts down every connection that waits for its client (a header, a
  /// body, a next request), for the server's end; those it answers finish.
  void CutWaiting();

 private:
  enum class Stage { kHeader, kBody, kHandling, kAnswering, kKeptAlive };
  struct Connection {
    int socket = -1;
    Stage stage = Stage::kHeader;
    std::string address;
    /// Whether it counts against its address (one refused does not).
    bool admitted = false;
    /// Clock::time_point::max() while the server handles its request, and once it is cut.
    Clock::time_point deadline;
    /// The body bytes it holds against kBodies.
    std::size_t body = 0;
  };

  static int ConnectionIndex();
  static void OnInfo(const SSL* connection, int where, int value);
  static void OnFree(void* parent, void* data, CRYPTO_EX_DATA* ad, int index, long argl, void* argp);
  void Begin(const SSL* connection);
  void Forget(const SSL* connection);
  /// Moves connection, when it is followed, to stage with deadline.
  void Enter(const SSL* connection, Stage stage, Clock::time_point deadline);
  /// The time beyond the deadline that size bytes take at kRate.
  static Seconds TimeFor(std::size_t size) noexcept;
  void Watch();
  void ReleaseBody(Connection& connection);

  SSL_CTX& mContext;
  Limits mLimits;
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mEnding = false;
  std::unordered_map<const SSL*, Connection> mOpen;
  std::unordered_map<std::string, std::size_t> mPerAddress;
  /// The addresses at their limit whose refusal has been logged.
  std::unordered_set<std::string> mRefusing;
  std::size_t mBodies = 0;
  std::thread mWatcher;
};

}  // namespace Quarry::Server
