// The commands of a cloud database, answered from the Store.
//
// | command       | payload after the repository key          | level | answer chunk, same key          |
// |---------------|-------------------------------------------|-------|---------------------------------|
// | SetSchema     | the schema's XML to the end               | 2     | empty                           |
// | Write         | actions (WriteLog.h)                      | 1, 2  | empty, once stored              |
// | GetChunks     | key list; the ids as one byte array       | 0     | key list; per id: id, per key   |
// |               |                                           |       | a byte array (empty: none)      |
// | Compact       | nothing                                   | 2     | one byte, 1 done                |
// | CompileCaches | kRequest                                  | 2     | kRequest; entries: the revision |
// |               |                                           |       | (4 bytes), the full log         |
// | CompileCaches | kUpload; entries: revision, LZO frame     | 2     | kUpload                         |
// | Synchronise   | schema hash; revision; key list           | 0     | the latest revision; the key    |
// |               |                                           |       | list; blocks (below)            |
//
// The blocks of a Synchronise answer, each a tag and its content: Schema
// (hash, XML as a byte array) when the client's hash is not the schema's;
// then, when the client's revision is not the latest, Cache (an LZO frame
// of an event log, as a byte array) from revision 0 while the compiled
// cache is current, Events (an event log as a byte array) otherwise. An
// event log is the latest revision, then the events after the client's
// revision (all, after a clear, from revision 0 or past the latest), each
// with the values of the asked keys (WriteSyncEvent).
//
// A key list is a 32-bit count and the keys; a byte array a 32-bit length
// and the bytes. The full log is the latest revision and every stored log
// after it; an uploaded frame is kept as the cache served at revision 0
// when it decompresses to exactly the full log of now.

#include "framework/core/Checksum.h"
#include "framework/core/Compression.h"
#include "services/quarry/server/Access.h"
#include "services/quarry/server/KeyName.h"
#include "services/quarry/server/Service.h"
#include "services/quarry/server/WriteLog.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace Quarry::Server {

namespace {

constexpr std::uint32_t kSynchronise = 0xD4108B9Au;
constexpr std::uint32_t kSetSchema = 0x96A81BC2u;
constexpr std::uint32_t kWrite = 0x0E65A530u;
constexpr std::uint32_t kGetChunks = 0xFBE20731u;
constexpr std::uint32_t kCompact = 0x341DA4ECu;
constexpr std::uint32_t kCompileCaches = 0x6E6016F5u;
constexpr std::uint32_t kUpload = 0xD64D58AAu;

/// The blocks of a Synchronise answer.
constexpr std::uint32_t kSchemaBlock = 0xD0B56E56u;
constexpr std::uint32_t kEventsBlock = 0xB163893Au;
constexpr std::uint32_t kCacheBlock = 0x0CF24D99u;

/// The actions of one Write that the log names; the rest are counted.
constexpr std::size_t kLoggedActions = 16;
/// The bytes of a value the log shows.
constexpr std::size_t kLoggedBytes = 16;

std::string Hex(Bytes bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < kLoggedBytes; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
  }
  if (bytes.size() > kLoggedBytes) text += "...(" + std::to_string(bytes.size()) + ")";
  return text;
}

/// One log line of a Write's action, as "add 2 881f19a6=6869".
std::string Describe(const Action& action) {
  static constexpr const char* kNames[] = {"add", "change", "remove", "remove chunk", "clear"};
  std::string line = kNames[action.code];
  const auto add = [&line](const std::string& word) {
    line += ' ';
    line += word;
  };
  if (action.code == kChange || action.code == kRemove) add(std::to_string(action.record));
  if (action.code == kAdd || action.code == kChange) add(std::to_string(action.fields.size()));
  for (const Field& field : action.fields) add(NameOfKey(field.key) + "=" + Hex(field.value));
  return line;
}

/// The full log of events: the latest revision, then every log in order.
std::string FullLog(const std::vector<std::pair<std::uint32_t, std::string>>& events) {
  Writer log;
  log.U32(events.empty() ? 0 : events.back().first);
  for (const auto& event : events) log.Append(std::string_view(event.second));
  return AsText(log.Get());
}

/// The hash a client's copy of schema carries: its checksum, never the
/// one of the empty text a new database starts with.
std::uint32_t SchemaHash(const std::string& schema) {
  const std::uint32_t hash = Vantor::Data::CalculateChecksum32(
      {reinterpret_cast<const unsigned char*>(schema.data()), static_cast<unsigned int>(schema.size())});
  return hash == Vantor::Data::CalculateChecksum32({}) ? hash + 1 : hash;
}

/// One command of a batch: the repository its payload's first word names,
/// the caller's level there, and where its answer and notes go.
struct Call {
  Store& store;
  /// Writes a line of the server's log about the caller.
  const std::function<void(std::string_view, LogLevel)>& note;
  const std::string& space;
  std::uint32_t user;
  /// The whole payload, and a reader of it past the repository's key.
  Bytes payload;
  Reader reader;
  std::uint32_t repository = 0;
  /// Empty when the namespace has no such repository; the level is then -1.
  std::string schema;
  int level = -1;
  /// "<key>" and "<namespace>/<key>", as the client's log and the server's name the repository.
  std::string name;
  std::string where;
  RequestAnswer& answer;

  bool Has(Level wanted) const noexcept { return level >= static_cast<int>(wanted); }
};

/// Reads a key list: a 32-bit count and the keys; false when it does not fit the payload.
bool ReadKeys(Reader& reader, std::vector<std::uint32_t>& keys) {
  std::uint32_t count = 0;
  if (!reader.U32(count) || count > reader.Remaining() / 4) return false;
  keys.resize(count);
  for (std::uint32_t& key : keys) reader.U32(key);
  return true;
}

void WriteKeys(Writer& out, const std::vector<std::uint32_t>& keys) {
  out.U32(static_cast<std::uint32_t>(keys.size()));
  for (const std::uint32_t key : keys) out.U32(key);
}

bool SetSchema(Call& call) {
  if (!call.Has(kAdminLevel)) return call.answer.Fail(Service::kNotAllowed);
  const Bytes text = call.reader.Rest();
  if (text.empty()) return call.answer.Fail(Service::kMalformed);
  if (!call.store.PutRepository(call.space, call.repository, AsText(text))) return call.answer.Fail(Service::kNotStored);
  call.note("SetSchema " + call.where, LogLevel::kInfo);
  call.answer.Log("SetSchema " + call.name);
  return call.answer.Give(kSetSchema, Bytes());
}

bool Write(Call& call) {
  WriteBatch batch;
  if (!ReadWriteBatch(call.payload, batch)) return call.answer.Fail(Service::kMalformed);
  if (!call.Has(kWriteLevel)) return call.answer.Fail(Service::kNotAllowed);
  for (std::size_t i = 0; i < batch.actions.size() && i < kLoggedActions; ++i)
    call.answer.Log("Write " + call.name + ": " + Describe(batch.actions[i]));
  if (batch.actions.size() > kLoggedActions)
    call.answer.Log("Write " + call.name + ": " + std::to_string(batch.actions.size() - kLoggedActions) + " more");
  std::uint32_t revision = 0;
  const Store::Outcome outcome = call.store.ApplyWrite(call.space, call.repository, call.user,
                                                       static_cast<unsigned int>(call.level), batch.actions, revision);
  const std::string what = "Write " + call.where + " of " + std::to_string(batch.actions.size()) + " actions";
  if (outcome == Store::Outcome::kRefused) {
    call.note(what + " refused", LogLevel::kInfo);
    return call.answer.Fail(Service::kNotAllowed);
  }
  if (outcome == Store::Outcome::kFailed) {
    call.note(what + " not stored", LogLevel::kInfo);
    return call.answer.Fail(Service::kNotStored);
  }
  // One a write: an operator's log under load keeps to what goes wrong.
  call.note(what + " stored as revision " + std::to_string(revision), LogLevel::kDebug);
  call.answer.Log("Write " + call.name + " stored as revision " + std::to_string(revision));
  return call.answer.Give(kWrite, Bytes());
}

bool GetChunks(Call& call) {
  if (!call.Has(kReadLevel)) return call.answer.Fail(Service::kNotAllowed);
  std::vector<std::uint32_t> keys;
  std::uint32_t idBytes = 0;
  Bytes ids;
  if (!ReadKeys(call.reader, keys) || !call.reader.U32(idBytes) || idBytes % 4 != 0 ||
      !call.reader.Take(idBytes, ids) || !call.reader.AtEnd())
    return call.answer.Fail(Service::kMalformed);
  call.answer.Log("GetChunks " + call.name + ": " + std::to_string(keys.size()) + " keys of " +
                  std::to_string(idBytes / 4) + " ids");
  Writer chunks;
  WriteKeys(chunks, keys);
  Reader idReader(ids);
  for (std::uint32_t id = 0; idReader.U32(id);) {
    chunks.U32(id);
    for (const std::uint32_t key : keys) {
      const std::optional<std::string> value = call.store.GetChunk(call.space, call.repository, id, key);
      chunks.U32(value ? static_cast<std::uint32_t>(value->size()) : 0);
      if (value) chunks.Append(std::string_view(*value));
    }
  }
  return call.answer.Give(kGetChunks, chunks.Get());
}

bool Compact(Call& call) {
  if (!call.Has(kAdminLevel)) return call.answer.Fail(Service::kNotAllowed);
  const auto events = call.store.GetEvents(call.space, call.repository);
  unsigned char done = 1;
  if (!events.empty()) {
    std::vector<std::string> logs;
    for (const auto& event : events) logs.push_back(event.second);
    Writer compacted;
    done = CompactLogs(logs, compacted) &&
           call.store.ReplaceEvents(call.space, call.repository, events.back().first, AsText(compacted.Get()));
  }
  call.note("Compact " + call.where + (done ? " done" : " failed"), LogLevel::kInfo);
  call.answer.Log("Compact " + call.name + (done ? " done" : " failed"));
  return call.answer.Give(kCompact, Bytes(&done, 1));
}

/// CompileCaches kRequest: the full log, for the client to compile.
bool AnswerCacheRequest(Call& call, const std::vector<std::pair<std::uint32_t, std::string>>& events) {
  Writer caches;
  caches.U32(kRequest);
  if (!events.empty()) {
    const std::string full = FullLog(events);
    caches.U32(4);
    caches.U32(events.back().first);
    caches.U32(static_cast<std::uint32_t>(full.size()));
    caches.Append(std::string_view(full));
  }
  return call.answer.Give(kCompileCaches, caches.Get());
}

/// CompileCaches kUpload: each frame kept as the cache when it is the full log of now.
bool StoreUploadedCaches(Call& call, const std::vector<std::pair<std::uint32_t, std::string>>& events) {
  call.answer.Log("CompileCaches " + call.name + ": upload of " + std::to_string(call.reader.Remaining()) + " bytes");
  const std::string full = FullLog(events);
  while (!call.reader.AtEnd()) {
    std::uint32_t nameSize = 0, frameSize = 0, revision = 0;
    Bytes revisionBytes, frame;
    if (!call.reader.U32(nameSize) || !call.reader.Take(nameSize, revisionBytes) || !call.reader.U32(frameSize) ||
        !call.reader.Take(frameSize, frame) || !Reader(revisionBytes).U32(revision) || nameSize != 4)
      return call.answer.Fail(Service::kMalformed);
    const Vantor::Array<unsigned char> unpacked =
        Vantor::Data::Decompress(Vantor::Data::kLZO, {frame.data(), static_cast<unsigned int>(frame.size())});
    const bool current = !events.empty() && revision == events.back().first && unpacked.GetSize() == full.size() &&
                         std::memcmp(unpacked.GetData(), full.data(), full.size()) == 0;
    if (!current) return call.answer.Fail(Service::kMalformed);
    if (!call.store.PutCache(call.space, call.repository, revision, AsText(frame))) return call.answer.Fail(Service::kNotStored);
    call.note("CompileCaches " + call.where + " stored the cache of revision " + std::to_string(revision),
              LogLevel::kInfo);
    call.answer.Log("CompileCaches " + call.name + " cache of revision " + std::to_string(revision));
  }
  Writer caches;
  caches.U32(kUpload);
  return call.answer.Give(kCompileCaches, caches.Get());
}

bool CompileCaches(Call& call) {
  if (!call.Has(kAdminLevel)) return call.answer.Fail(Service::kNotAllowed);
  std::uint32_t tag = 0;
  if (!call.reader.U32(tag)) return call.answer.Fail(Service::kMalformed);
  const auto events = call.store.GetEvents(call.space, call.repository);
  if (tag == kRequest) return AnswerCacheRequest(call, events);
  if (tag == kUpload) return StoreUploadedCaches(call, events);
  return call.answer.Fail(Service::kMalformed);
}

/// The Cache block of a synchronisation from revision 0 up to latest, from
/// the stored cache, its events in the form of the asked keys; false when
/// the cache does not read.
bool WriteCacheBlock(Writer& content, Writer& replay, const std::string& cache,
                     const std::vector<std::uint32_t>& keys) {
  // The cache is the compiled full log in the stored form.
  const Vantor::Array<unsigned char> unpacked = Vantor::Data::Decompress(
      Vantor::Data::kLZO,
      {reinterpret_cast<const unsigned char*>(cache.data()), static_cast<unsigned int>(cache.size())});
  std::vector<Action> stored;
  if (unpacked.GetSize() < 4 || !ReadEvents(Bytes(unpacked.GetData() + 4, unpacked.GetSize() - 4), stored))
    return false;
  for (const Action& event : stored) WriteSyncEvent(replay, event, keys);
  const Vantor::Array<unsigned char> frame = Vantor::Data::Compress(
      Vantor::Data::kLZO, {replay.Get().data(), static_cast<unsigned int>(replay.Get().size())});
  content.U32(kCacheBlock);
  content.U32(frame.GetSize());
  content.Append(Bytes(frame.GetData(), frame.GetSize()));
  return true;
}

/// The Events block of the logs after from up to latest; false when a stored log does not read.
bool WriteEventsBlock(Call& call, Writer& content, Writer& replay, std::uint32_t from, std::uint32_t latest,
                      const std::vector<std::uint32_t>& keys) {
  // Only the logs the client misses, and none a write stored since latest was read.
  for (const auto& [at, stored] : call.store.GetEvents(call.space, call.repository, from, latest)) {
    std::vector<Action> actions;
    if (!ReadEvents(AsBytes(stored), actions)) return false;
    for (const Action& event : actions) WriteSyncEvent(replay, event, keys);
  }
  content.U32(kEventsBlock);
  content.U32(static_cast<std::uint32_t>(replay.Get().size()));
  content.Append(replay.Get());
  return true;
}

bool Synchronise(Call& call) {
  if (!call.Has(kReadLevel)) return call.answer.Fail(Service::kNotAllowed);
  std::uint32_t hash = 0, revision = 0;
  std::vector<std::uint32_t> keys;
  if (!call.reader.U32(hash) || !call.reader.U32(revision) || !ReadKeys(call.reader, keys) || !call.reader.AtEnd())
    return call.answer.Fail(Service::kMalformed);
  std::string line = "Synchronise " + call.name + " from revision " + std::to_string(revision) + " with hash " +
                     NameOfKey(hash) + " keys";
  for (const std::uint32_t key : keys) {
    // Two appends: GCC 12 warns of an overlap that a " " + string cannot have.
    line += ' ';
    line += NameOfKey(key);
  }
  call.answer.Log(line);
  const std::uint32_t latest = call.store.GetLatestRevision(call.space, call.repository);
  Writer content;
  content.U32(latest);
  WriteKeys(content, keys);
  const std::uint32_t current = SchemaHash(call.schema);
  if (hash != current) {
    content.U32(kSchemaBlock);
    content.U32(current);
    content.U32(static_cast<std::uint32_t>(call.schema.size()));
    content.Append(std::string_view(call.schema));
  }
  if (latest == revision) return call.answer.Give(kSynchronise, content.Get());
  // A client past the latest revision (its store was replaced) starts over.
  const std::uint32_t from = revision > latest ? 0 : revision;
  Writer replay;
  replay.U32(latest);
  if (from == 0) WriteSyncEvent(replay, Action{}, keys);
  const auto cache = from == 0 ? call.store.GetCache(call.space, call.repository) : std::nullopt;
  if (cache && cache->first == latest) {
    if (!WriteCacheBlock(content, replay, cache->second, keys)) return call.answer.Fail(Service::kNotStored);
    call.answer.Log("Cache of " + call.name + " sent at revision " + std::to_string(latest));
  } else {
    if (!WriteEventsBlock(call, content, replay, from, latest, keys)) return call.answer.Fail(Service::kNotStored);
    call.answer.Log("Events of " + call.name + " sent from revision " + std::to_string(from) + " to " +
                    std::to_string(latest));
  }
  return call.answer.Give(kSynchronise, content.Get());
}

/// The commands by their keys.
constexpr std::pair<std::uint32_t, bool (*)(Call&)> kCommands[] = {
    {kSetSchema, SetSchema}, {kWrite, Write},           {kGetChunks, GetChunks},
    {kCompact, Compact},     {kCompileCaches, CompileCaches}, {kSynchronise, Synchronise}};

}  // namespace

std::optional<bool> Service::AnswerDatabaseCommand(const std::string& space, std::uint32_t user,
                                                   const Chunk& request, RequestAnswer& answer) {
  const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&request](const auto& entry) { return entry.first == request.key; });
  if (command == std::end(kCommands)) return std::nullopt;
  const std::function<void(std::string_view, LogLevel)> note = [this, user](std::string_view what, LogLevel level) {
    Note(user, what, level);
  };
  Call call{mStore, note, space, user, request.bytes, Reader(request.bytes), 0, {}, -1, {}, {}, answer};
  if (!call.reader.U32(call.repository)) return answer.Fail(kMalformed);
  if (std::optional<std::string> schema = mStore.FindRepository(space, call.repository)) {
    call.schema = std::move(*schema);
    call.level = LevelOf(call.schema, user);
  }
  call.name = NameOfKey(call.repository);
  call.where = space + "/" + call.name;
  return command->second(call);
}

}  // namespace Quarry::Server
