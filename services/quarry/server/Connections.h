#pragma once

#include "services/quarry/server/LogSummary.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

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
/// | stage       | from                          | deadline                                            |
/// |-------------|-------------------------------|-----------------------------------------------------|
/// | header      | the handshake's start         | deadline (the handshake and the header)             |
/// | body        | OnHeaderRead                  | deadline + a second per bodyRate of the body so far |
/// | handling    | OnHandling                    | none: the server's own work                         |
/// | answer      | OnAnswering                   | deadline + a second per kRate of the reply          |
/// | kept alive  | OnAnswered                    | keptAlive + deadline for the next header            |
///
/// A connection past its deadline is shut down: its worker's next read or
/// write fails and the worker goes on to another. A connection from an
/// address that has perAddress open already is shut down at its handshake
/// (addresses count by KeyOfAddress). Both are counted in the log's summary.
///
/// Bodies are charged against the memory for bodies as their bytes come,
/// never as they are declared, so a client that declares much and sends
/// little holds little:
///
/// | body                      | may take                                                   |
/// |---------------------------|------------------------------------------------------------|
/// | small (up to kSmallBody)  | what is left of bodies                                     |
/// | large (past kSmallBody)   | what is left of bodies less kReserveShare of it, and of     |
/// |                           | its address's kAddressShare of bodies                       |
///
/// So large uploads, from one address or many, never take the memory that
/// sign-ins, listings and writes of records need. A request refused is
/// counted in the summary and its connection ends after the answer.
/// Safe from every thread.
class Connections {
 public:
  using Clock = std::chrono::steady_clock;
  using Seconds = std::chrono::seconds;

  /// The rate below which a reply is too slow, in bytes a second.
  static constexpr std::size_t kRate = 1u << 20;
  /// The bodies held in memory at once at most, unless told.
  static constexpr std::size_t kBodies = 512u << 20;
  /// The rate below which a body is too slow past its deadline, unless told: bytes a second.
  static constexpr std::size_t kBodyRate = 64u << 10;
  /// The largest body that counts as small: a sign-in, a listing, a record's write.
  static constexpr std::size_t kSmallBody = 1u << 20;
  /// The part of bodies kept for small ones (an eighth).
  static constexpr std::size_t kReserveShare = 8;
  /// The part of bodies one address's large bodies take at most (a quarter).
  static constexpr std::size_t kAddressShare = 4;
  /// The largest body a request may carry.
  static constexpr std::size_t kLargestBody = 64u << 20;

  struct Limits {
    Seconds deadline{5};
    Seconds keptAlive{5};
    std::size_t perAddress = 64;
    std::size_t bodies = kBodies;
    std::size_t bodyRate = kBodyRate;
  };

  /// What the log's summary counts.
  static constexpr std::string_view kCutSlow = "connections cut, too slow";
  static constexpr std::string_view kCutSlowBody = "connections cut, their bodies slower than the minimum rate";
  static constexpr std::string_view kRefusedAddress = "connections refused, their address at its limit";
  static constexpr std::string_view kRefusedBody = "requests refused, no memory left for their bodies";
  static constexpr std::string_view kRefusedLarge = "requests refused, their bodies too large";

  /// Follows the connections of context (which must outlive it) from now
  /// on, counting in summary (which must outlive it too); it must end after
  /// every connection it followed, and before context.
  Connections(SSL_CTX& context, const Limits& limits, LogSummary& summary);
  ~Connections();
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;

  /// The request's header has been read, declaring a body of length bytes
  /// (0 for none or one in chunks), which comes next: false when that is
  /// past kLargestBody (refuse it: the connection ends once answered).
  bool OnHeaderRead(const SSL* connection, std::uint64_t length);
  /// What becomes of bytes of a body: taken, or the request refused (its
  /// connection then ends once answered).
  enum class Body { kTaken, kTooLarge, kNoRoom };
  /// size more bytes of the body have come.
  Body OnBodyRead(const SSL* connection, std::size_t size);
  /// The request has been read whole and the server works on it.
  void OnHandling(const SSL* connection);
  /// The server begins to send a reply of size bytes.
  void OnAnswering(const SSL* connection, std::size_t size);
  /// The reply has been sent; the connection waits for its next request,
  /// or is cut when its request was refused.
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
    /// Whether its request was refused.
    bool refused = false;
    /// Clock::time_point::max() while the server handles its request, and once it is cut.
    Clock::time_point deadline;
    /// When its body began.
    Clock::time_point bodyBegun;
    /// The body bytes it holds against the limits.
    std::size_t body = 0;
  };
  struct Address {
    std::size_t connections = 0;
    /// The bytes its large bodies hold.
    std::size_t large = 0;
  };

  static int ConnectionIndex();
  static void OnInfo(const SSL* connection, int where, int value);
  static void OnFree(void* parent, void* data, CRYPTO_EX_DATA* ad, int index, long argl, void* argp);
  void Begin(const SSL* connection);
  void Forget(const SSL* connection);
  /// Moves connection, when it is followed, to stage with deadline.
  void Enter(const SSL* connection, Stage stage, Clock::time_point deadline);
  /// The time size bytes take at rate bytes a second.
  static Clock::duration TimeFor(std::size_t size, std::size_t rate) noexcept;
  /// Charges size more bytes of connection's body: false when they do not fit.
  bool Charge(Connection& connection, std::size_t size);
  void Watch();
  void ReleaseBody(Connection& connection);

  SSL_CTX& mContext;
  Limits mLimits;
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mEnding = false;
  std::unordered_map<const SSL*, Connection> mOpen;
  LogSummary& mSummary;
  std::unordered_map<std::string, Address> mAddresses;
  /// The bytes all bodies hold, and those of the large ones.
  std::size_t mBodies = 0;
  std::size_t mLarge = 0;
  std::thread mWatcher;
};

}  // namespace Quarry::Server
