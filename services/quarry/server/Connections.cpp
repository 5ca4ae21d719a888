#include "services/quarry/server/Connections.h"

#include "services/quarry/server/Host.h"
#include "services/quarry/server/Log.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace Quarry::Server {

namespace {

/// The index of the TLS context's pointer to its Connections, and of each
/// connection's mark that it is followed, whose freeing ends it.
int ContextIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

/// The addresses a log line of cut connections names at most.
constexpr std::size_t kNamedAddresses = 3;

}  // namespace

int Connections::ConnectionIndex() {
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &Connections::OnFree);
  return index;
}

Connections::Connections(SSL_CTX& context, const Limits& limits) : mContext(context), mLimits(limits) {
  SSL_CTX_set_ex_data(&context, ContextIndex(), this);
  ConnectionIndex();
  SSL_CTX_set_info_callback(&context, &Connections::OnInfo);
  mWatcher = std::thread([this] { Watch(); });
}

Connections::~Connections() {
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
  std::size_t& count = mPerAddress[begun.address];
  if (count >= mLimits.perAddress) {
    // Once while the address stays at its limit.
    if (mRefusing.insert(begun.address).second)
      Log("connections from " + begun.address + " refused: it has " + std::to_string(count) + " open");
    CutConnection(socket);
    return;
  }
  begun.admitted = true;
  ++count;
  mWake.notify_one();
}

void Connections::Forget(const SSL* connection) {
  const std::lock_guard<std::mutex> lock(mMutex);
  const auto found = mOpen.find(connection);
  if (found == mOpen.end()) return;
  ReleaseBody(found->second);
  if (found->second.admitted) {
    const auto count = mPerAddress.find(found->second.address);
    if (count != mPerAddress.end() && --count->second < mLimits.perAddress) mRefusing.erase(count->first);
    if (count != mPerAddress.end() && count->second == 0) mPerAddress.erase(count);
  }
  mOpen.erase(found);
}

void Connections::ReleaseBody(Connection& connection) {
  mBodies -= connection.body;
  connection.body = 0;
}

Connections::Seconds Connections::TimeFor(std::size_t size) noexcept {
  return Seconds(static_cast<Seconds::rep>(size / kRate));
}

void Connections::Enter(const SSL* connection, Stage stage, Clock::time_point deadline) {
  const auto found = mOpen.find(connection);
  if (found == mOpen.end()) return;
  const bool sooner = deadline < found->second.deadline;
  found->second.stage = stage;
  found->second.deadline = deadline;
  if (sooner) mWake.notify_one();
}

bool Connections::OnHeaderRead(const SSL* connection, std::size_t size) {
  const std::lock_guard<std::mutex> lock(mMutex);
  const auto found = mOpen.find(connection);
  if (found == mOpen.end()) return true;
  ReleaseBody(found->second);
  if (size > kBodies - mBodies) return false;
  found->second.body = size;
  mBodies += size;
  Enter(connection, Stage::kBody, Clock::now() + mLimits.deadline + TimeFor(size));
  return true;
}

void Connections::OnHandling(const SSL* connection) {
  const std::lock_guard<std::mutex> lock(mMutex);
  Enter(connection, Stage::kHandling, Clock::time_point::max());
}

void Connections::OnAnswering(const SSL* connection, std::size_t size) {
  const std::lock_guard<std::mutex> lock(mMutex);
  Enter(connection, Stage::kAnswering, Clock::now() + mLimits.deadline + TimeFor(size));
}

void Connections::OnAnswered(const SSL* connection) {
  const std::lock_guard<std::mutex> lock(mMutex);
  if (const auto found = mOpen.find(connection); found != mOpen.end()) ReleaseBody(found->second);
  Enter(connection, Stage::kKeptAlive, Clock::now() + mLimits.keptAlive + mLimits.deadline);
}

void Connections::CutWaiting() {
  const std::lock_guard<std::mutex> lock(mMutex);
  for (const auto& [connection, open] : mOpen)
    if (open.stage != Stage::kHandling && open.stage != Stage::kAnswering) CutConnection(open.socket);
}

void Connections::Watch() {
  std::unique_lock<std::mutex> lock(mMutex);
  while (!mEnding) {
    const Clock::time_point now = Clock::now();
    Clock::time_point next = Clock::time_point::max();
    std::size_t cut = 0;
    std::vector<std::string> named;
    for (auto& [connection, open] : mOpen) {
      if (open.deadline > now) {
        next = std::min(next, open.deadline);
        continue;
      }
      // Cut once: the connection stays followed until its worker frees it.
      open.deadline = Clock::time_point::max();
      if (!CutConnection(open.socket)) continue;
      ++cut;
      if (named.size() < kNamedAddresses && std::find(named.begin(), named.end(), open.address) == named.end())
        named.push_back(open.address);
    }
    if (cut != 0) {
      std::string line = std::to_string(cut) + (cut == 1 ? " connection" : " connections") + " cut, too slow: from";
      for (const std::string& address : named) line += " " + address;
      Log(line);
    }
    if (next == Clock::time_point::max())
      mWake.wait(lock);
    else
      mWake.wait_until(lock, next);
  }
}

}  // namespace Quarry::Server
