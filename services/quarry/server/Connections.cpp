/*
 * Follows the TLS connections of one SSL_CTX and cuts those that are too slow, too many from one
 * address or too large in their bodies. OpenSSL's info callback adds a connection at its first
 * handshake and the freeing of its ex data removes it; in between, the On functions move it
 * through its stages, each with a deadline. One watcher thread sleeps until the nearest deadline
 * and cuts what has passed it. The maps and byte counts are shared by all these threads under
 * mMutex. A cut connection stays followed until it is freed.
 */
#include "services/quarry/server/Connections.h"

#include "services/quarry/server/Host.h"

#include <openssl/ssl.h>

#include <algorithm>

namespace Quarry::Server {

namespace {

/// The index of the TLS context's pointer to its Connections, and of each
/// connection's mark that it is followed, whose freeing ends it.
int ContextIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

}  // namespace

int Connections::ConnectionIndex() {
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &Connections::OnFree);
  return index;
}

Connections::Connections(SSL_CTX& context, const Limits& limits, LogSummary& summary)
    : mContext(context), mLimits(limits), mSummary(summary) {
  // The pointer is set before the callback that looks it up, and the thread starts last, once
  // every member it uses exists.
  SSL_CTX_set_ex_data(&context, ContextIndex(), this);
  ConnectionIndex();
  SSL_CTX_set_info_callback(&context, &Connections::OnInfo);
  mWatcher = std::thread([this] { Watch(); });
}

Connections::~Connections() {
  // New connections are kept out before the watcher is stopped. A connection already marked still
  // points to this object, so it must be freed before this object ends.
  SSL_CTX_set_info_callback(&mContext, nullptr);
  SSL_CTX_set_ex_data(&mContext, ContextIndex(), nullptr);
  {
    const std::lock_guard<std::mutex> lock(mMutex);
    mEnding = true;
  }
  mWake.notify_one();
  mWatcher.join();
}

void Connections::OnInfo(const SSL* connection, int where, int) {
  if ((where & SSL_CB_HANDSHAKE_START) == 0) return;
  auto* self = static_cast<Connections*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(connection), ContextIndex()));
  if (self) self->Begin(connection);
}

void Connections::OnFree(void* parent, void* data, CRYPTO_EX_DATA*, int, long, void*) {
  if (data) static_cast<Connections*>(data)->Forget(static_cast<const SSL*>(parent));
}

void Connections::Begin(const SSL* connection) {
  const int socket = SSL_get_fd(connection);
  const std::lock_guard<std::mutex> lock(mMutex);
  // A renegotiation starts a handshake of a connection already followed.
  if (mOpen.count(connection) != 0 || socket < 0) return;
  // The info callback sees the connection as constant; the mark whose
  // freeing tells that it ends is its own data all the same.
  SSL_set_ex_data(const_cast<SSL*>(connection), ConnectionIndex(), this);
  Connection& begun = mOpen[connection];
  begun.socket = socket;
  begun.address = KeyOfAddress(GetPeerAddress(socket));
  begun.deadline = Clock::now() + mLimits.deadline;
  Address& address = mAddresses[begun.address];
  // The refused connection stays in mOpen with admitted false: Charge gives it no room, and Forget
  // does not lower a count it never raised. With perAddress at 2, a third connection is cut while
  // two are open.
  if (address.connections >= mLimits.perAddress) {
    mSummary.Count(kRefusedAddress, begun.address);
    CutConnection(socket);
    return;
  }
  begun.admitted = true;
  ++address.connections;
  mWake.notify_one();
}

void Connections::Forget(const SSL* connection) {
  const std::lock_guard<std::mutex> lock(mMutex);
  const auto found = mOpen.find(connection);
  if (found == mOpen.end()) return;
  // Must come before the address is erased, since it looks the address up with [] and would create
  // it anew.
  ReleaseBody(found->second);
  const auto address = mAddresses.find(found->second.address);
  if (found->second.admitted && address != mAddresses.end()) --address->second.connections;
  // Addresses with no admitted connection go, so the map does not grow with every address ever
  // seen.
  if (address != mAddresses.end() && address->second.connections == 0) mAddresses.erase(address);
  mOpen.erase(found);
}

// Mirrors Charge: a body above kSmallBody was counted whole as large, so it is taken off whole.
// Zeroing it makes a second call harmless. The caller holds mMutex.
void Connections::ReleaseBody(Connection& connection) {
  mBodies -= connection.body;
  if (connection.body > kSmallBody) {
    mLarge -= connection.body;
    mAddresses[connection.address].large -= connection.body;
  }
  connection.body = 0;
}

Connections::Clock::duration Connections::TimeFor(std::size_t size, std::size_t rate) noexcept {
  // Multiplying first keeps the fraction of a second: 1500 bytes at a rate of 1000 give 1500
  // milliseconds.
  return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(size * 1000 / rate));
}

bool Connections::Charge(Connection& connection, std::size_t size) {
  // Subtracting from the limit cannot wrap, as mBodies stays within it, while adding size could.
  if (!connection.admitted || size > mLimits.bodies - mBodies) return false;
  const std::size_t body = connection.body + size;
  if (body > kSmallBody) {
    // The bytes the large bodies gain: all of it as it stops being small.
    const std::size_t gained = connection.body > kSmallBody ? size : body;
    Address& address = mAddresses[connection.address];
    // Large bodies leave a share free for small ones: with bodies at 800 and, say, kReserveShare
    // at 4, they may fill 600.
    const std::size_t largeLimit = mLimits.bodies - mLimits.bodies / kReserveShare;
    if (gained > largeLimit - mLarge || gained > mLimits.bodies / kAddressShare - address.large) return false;
    mLarge += gained;
    address.large += gained;
  }
  connection.body = body;
  mBodies += size;
  return true;
}

void Connections::Enter(const SSL* connection, Stage stage, Clock::time_point deadline) {
  const auto found = mOpen.find(connection);
  if (found == mOpen.end()) return;
  // A later deadline needs no wake: the watcher wakes at the old time, finds nothing due and
  // sleeps on. The caller holds mMutex.
  const bool sooner = deadline < found->second.deadline;
  found->second.stage = stage;
  found->second.deadline = deadline;
  if (sooner) mWake.notify_one();
}

bool Connections::OnHeaderRead(const SSL* connection, std::uint64_t length) {
  const std::lock_guard<std::mutex> lock(mMutex);
  const auto found = mOpen.find(connection);
  if (found == mOpen.end()) return true;
  ReleaseBody(found->second);
  if (length > kLargestBody) {
    found->second.refused = true;
    mSummary.Count(kRefusedLarge, found->second.address);
    return false;
  }
  found->second.bodyBegun = Clock::now();
  Enter(connection, Stage::kBody, found->second.bodyBegun + mLimits.deadline);
  return true;
}

Connections::Body Connections::OnBodyRead(const SSL* connection, std::size_t size) {
  const std::lock_guard<std::mutex> lock(mMutex);
  const auto found = mOpen.find(connection);
  if (found == mOpen.end()) return Body::kTaken;
  Connection& reading = found->second;
  // The size is tested first because Charge changes the counts when it succeeds. The subtraction
  // cannot wrap, as a taken body stays within kLargestBody.
  const Body taken = size > kLargestBody - reading.body ? Body::kTooLarge
                     : Charge(reading, size)            ? Body::kTaken
                                                        : Body::kNoRoom;
  if (taken != Body::kTaken) {
    reading.refused = true;
    mSummary.Count(taken == Body::kNoRoom ? kRefusedBody : kRefusedLarge, reading.address);
    return taken;
  }
  // Past the deadline the body must have come at bodyRate at least.
  Enter(connection, Stage::kBody, reading.bodyBegun + mLimits.deadline + TimeFor(reading.body, mLimits.bodyRate));
  return Body::kTaken;
}

void Connections::OnHandling(const SSL* connection) {
  const std::lock_guard<std::mutex> lock(mMutex);
  // Handling has no deadline, so the watcher does not cut it however long it takes.
  Enter(connection, Stage::kHandling, Clock::time_point::max());
}

void Connections::OnAnswering(const SSL* connection, std::size_t size) {
  const std::lock_guard<std::mutex> lock(mMutex);
  Enter(connection, Stage::kAnswering, Clock::now() + mLimits.deadline + TimeFor(size, kRate));
}

void Connections::OnAnswered(const SSL* connection) {
  const std::lock_guard<std::mutex> lock(mMutex);
  const auto found = mOpen.find(connection);
  if (found == mOpen.end()) return;
  ReleaseBody(found->second);
  // The rest of a refused body would be read as the next request.
  if (found->second.refused) {
    // Keeps the watcher from cutting and counting this connection again.
    found->second.deadline = Clock::time_point::max();
    CutConnection(found->second.socket);
    return;
  }
  // The time covers both the idle wait and the reading of the next header, as the stage changes
  // only once that header is read.
  Enter(connection, Stage::kKeptAlive, Clock::now() + mLimits.keptAlive + mLimits.deadline);
}

void Connections::CutWaiting() {
  const std::lock_guard<std::mutex> lock(mMutex);
  // Requests being handled or answered are left to finish.
  for (const auto& [connection, open] : mOpen)
    if (open.stage != Stage::kHandling && open.stage != Stage::kAnswering) CutConnection(open.socket);
}

void Connections::Watch() {
  // The lock is released only during the waits, so each pass sees a steady map.
  std::unique_lock<std::mutex> lock(mMutex);
  while (!mEnding) {
    const Clock::time_point now = Clock::now();
    Clock::time_point next = Clock::time_point::max();
    for (auto& [connection, open] : mOpen) {
      if (open.deadline > now) {
        next = std::min(next, open.deadline);
        continue;
      }
      // Cut once: the connection stays followed until its worker frees it.
      open.deadline = Clock::time_point::max();
      if (CutConnection(open.socket))
        mSummary.Count(open.stage == Stage::kBody ? kCutSlowBody : kCutSlow, open.address);
    }
    // With no deadline pending it sleeps until Begin, Enter or the destructor wakes it; each wake
    // goes through all connections afresh.
    if (next == Clock::time_point::max())
      mWake.wait(lock);
    else
      mWake.wait_until(lock, next);
  }
}

}  // namespace Quarry::Server
