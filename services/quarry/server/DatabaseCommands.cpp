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
#include "services/quarry/server/Service.h"
#include "services/quarry/server/WriteLog.h"

#include <cstring>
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

constexpr std::string_view kNotStored = "Not Stored";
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
  return std::string(reinterpret_cast<const char*>(log.Get().data()), log.Get().size());
}

/// The hash a client's copy of schema carries: its checksum, never the
/// one of the empty text a new database starts with.
std::uint32_t SchemaHash(const std::string& schema) {
  const std::uint32_t hash = Vantor::Data::CalculateChecksum32(
      {reinterpret_cast<const unsigned char*>(schema.data()), static_cast<unsigned int>(schema.size())});
  return hash == Vantor::Data::CalculateChecksum32({}) ? hash + 1 : hash;
}

bool IsDatabaseCommand(std::uint32_t key) {
  for (const std::uint32_t command : {kSetSchema, kWrite, kGetChunks, kCompact, kCompileCaches, kSynchronise})
    if (key == command) return true;
  return false;
}

}  // namespace

std::optional<bool> Service::AnswerDatabaseCommand(const std::string& space, std::uint32_t user,
                                                   const Chunk& request, Writer& out, std::uint32_t& count) {
  if (!IsDatabaseCommand(request.key)) return std::nullopt;
  const auto fail = [&out, &count](std::string_view text) {
    Writer error;
    error.U32(0);
    error.Text(text);
    out.AddChunk(kError, error.Get());
    ++count;
    return false;
  };
  const auto log = [&out, &count](const std::string& line) {
    Writer text;
    text.U8(3);
    text.Text(line);
    out.AddChunk(kLog, text.Get());
    ++count;
  };
  const auto answer = [&out, &count, &request](Bytes content) {
    out.AddChunk(request.key, content);
    ++count;
    return true;
  };
  Reader reader(request.bytes);
  std::uint32_t repository = 0;
  if (!reader.U32(repository)) return fail(kMalformed);
  const std::optional<std::string> schema = mStore.FindRepository(space, repository);
  const int level = schema ? LevelOf(*schema, user) : -1;
  const std::string name = NameOfKey(repository);
  const std::string where = space + "/" + name;

  switch (request.key) {
    case kSetSchema: {
      if (level < 2) return fail(kNotAllowed);
      const Bytes text = reader.Rest();
      if (text.empty()) return fail(kMalformed);
      if (!mStore.PutRepository(space, repository, std::string(reinterpret_cast<const char*>(text.data()), text.size())))
        return fail(kNotStored);
      Note(user, "SetSchema " + where);
      log("SetSchema " + name);
      return answer(Bytes());
    }
    case kWrite: {
      WriteBatch batch;
      if (!ReadWriteBatch(request.bytes, batch)) return fail(kMalformed);
      if (level < 1) return fail(kNotAllowed);
      for (std::size_t i = 0; i < batch.actions.size() && i < kLoggedActions; ++i)
        log("Write " + name + ": " + Describe(batch.actions[i]));
      if (batch.actions.size() > kLoggedActions)
        log("Write " + name + ": " + std::to_string(batch.actions.size() - kLoggedActions) + " more");
      std::uint32_t revision = 0;
      const Store::Outcome outcome = mStore.ApplyWrite(space, repository, user, static_cast<unsigned int>(level),
                                                       batch.actions, revision);
      const std::string actions = std::to_string(batch.actions.size()) + " actions";
      if (outcome == Store::Outcome::kRefused) {
        Note(user, "Write " + where + " of " + actions + " refused");
        return fail(kNotAllowed);
      }
      if (outcome == Store::Outcome::kFailed) {
        Note(user, "Write " + where + " of " + actions + " not stored");
        return fail(kNotStored);
      }
      Note(user, "Write " + where + " of " + actions + " stored as revision " + std::to_string(revision));
      log("Write " + name + " stored as revision " + std::to_string(revision));
      return answer(Bytes());
    }
    case kGetChunks: {
      if (level < 0) return fail(kNotAllowed);
      std::uint32_t keyCount = 0, idBytes = 0;
      if (!reader.U32(keyCount) || keyCount > reader.Remaining() / 4) return fail(kMalformed);
      std::vector<std::uint32_t> keys(keyCount);
      for (std::uint32_t& key : keys) reader.U32(key);
      Bytes ids;
      if (!reader.U32(idBytes) || idBytes % 4 != 0 || !reader.Take(idBytes, ids) || !reader.AtEnd())
        return fail(kMalformed);
      log("GetChunks " + name + ": " + std::to_string(keyCount) + " keys of " + std::to_string(idBytes / 4) + " ids");
      Writer chunks;
      chunks.U32(keyCount);
      for (const std::uint32_t key : keys) chunks.U32(key);
      Reader idReader(ids);
      for (std::uint32_t id = 0; idReader.U32(id);) {
        chunks.U32(id);
        for (const std::uint32_t key : keys) {
          const std::optional<std::string> value = mStore.GetChunk(space, repository, id, key);
          chunks.U32(value ? static_cast<std::uint32_t>(value->size()) : 0);
          if (value) chunks.Append(std::string_view(*value));
        }
      }
      return answer(chunks.Get());
    }
    case kCompact: {
      if (level < 2) return fail(kNotAllowed);
      const auto events = mStore.GetEvents(space, repository);
      unsigned char done = 1;
      if (!events.empty()) {
        std::vector<std::string> logs;
        for (const auto& event : events) logs.push_back(event.second);
        Writer compacted;
        const std::basic_string<unsigned char>& bytes = compacted.Get();
        done = CompactLogs(logs, compacted) &&
               mStore.ReplaceEvents(space, repository, events.back().first,
                                    std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      }
      Note(user, "Compact " + where + (done ? " done" : " failed"));
      log("Compact " + name + (done ? " done" : " failed"));
      return answer(Bytes(&done, 1));
    }
    case kCompileCaches: {
      if (level < 2) return fail(kNotAllowed);
      std::uint32_t tag = 0;
      if (!reader.U32(tag)) return fail(kMalformed);
      const auto events = mStore.GetEvents(space, repository);
      const std::string full = FullLog(events);
      Writer caches;
      if (tag == kRequest) {
        caches.U32(kRequest);
        if (!events.empty()) {
          caches.U32(4);
          caches.U32(events.back().first);
          caches.U32(static_cast<std::uint32_t>(full.size()));
          caches.Append(std::string_view(full));
        }
        return answer(caches.Get());
      }
      if (tag != kUpload) return fail(kMalformed);
      log("CompileCaches " + name + ": upload of " + std::to_string(reader.Remaining()) + " bytes");
      while (!reader.AtEnd()) {
        std::uint32_t nameSize = 0, frameSize = 0, revision = 0;
        Bytes revisionBytes, frame;
        if (!reader.U32(nameSize) || !reader.Take(nameSize, revisionBytes) || !reader.U32(frameSize) ||
            !reader.Take(frameSize, frame) || !Reader(revisionBytes).U32(revision) || nameSize != 4)
          return fail(kMalformed);
        const Vantor::Array<unsigned char> unpacked = Vantor::Data::Decompress(
            Vantor::Data::kLZO, {frame.data(), static_cast<unsigned int>(frame.size())});
        const bool current = !events.empty() && revision == events.back().first &&
                             unpacked.GetSize() == full.size() &&
                             std::memcmp(unpacked.GetData(), full.data(), full.size()) == 0;
        if (!current) return fail(kMalformed);
        if (!mStore.PutCache(space, repository, revision,
                             std::string(reinterpret_cast<const char*>(frame.data()), frame.size())))
          return fail(kNotStored);
        Note(user, "CompileCaches " + where + " stored the cache of revision " + std::to_string(revision));
        log("CompileCaches " + name + " cache of revision " + std::to_string(revision));
      }
      caches.U32(kUpload);
      return answer(caches.Get());
    }
    default: {
      if (level < 0) return fail(kNotAllowed);
      std::uint32_t hash = 0, revision = 0, keyCount = 0;
      if (!reader.U32(hash) || !reader.U32(revision) || !reader.U32(keyCount) || keyCount > reader.Remaining() / 4)
        return fail(kMalformed);
      std::vector<std::uint32_t> keys(keyCount);
      for (std::uint32_t& key : keys) reader.U32(key);
      if (!reader.AtEnd()) return fail(kMalformed);
      const std::uint32_t current = SchemaHash(*schema);
      std::string line = "Synchronise " + name + " from revision " + std::to_string(revision) + " with hash " +
                         NameOfKey(hash) + " keys";
      for (const std::uint32_t key : keys) {
        line += ' ';
        line += NameOfKey(key);
      }
      log(line);
      const std::uint32_t latest = mStore.GetLatestRevision(space, repository);
      Writer content;
      content.U32(latest);
      content.U32(keyCount);
      for (const std::uint32_t key : keys) content.U32(key);
      if (hash != current) {
        content.U32(kSchemaBlock);
        content.U32(current);
        content.U32(static_cast<std::uint32_t>(schema->size()));
        content.Append(std::string_view(*schema));
      }
      if (latest != revision) {
        // A client past the latest revision (its store was replaced) starts over.
        const std::uint32_t from = revision > latest ? 0 : revision;
        Writer replay;
        replay.U32(latest);
        if (from == 0) WriteSyncEvent(replay, Action{}, keys);
        const auto cache = from == 0 ? mStore.GetCache(space, repository) : std::nullopt;
        if (cache && cache->first == latest) {
          // The cache is the compiled full log in the stored form, which is sent in the
          // form of the answer's keys.
          const Vantor::Array<unsigned char> unpacked = Vantor::Data::Decompress(
              Vantor::Data::kLZO, {reinterpret_cast<const unsigned char*>(cache->second.data()),
                                   static_cast<unsigned int>(cache->second.size())});
          std::vector<Action> stored;
          if (unpacked.GetSize() < 4 || !ReadEvents(Bytes(unpacked.GetData() + 4, unpacked.GetSize() - 4), stored))
            return fail(kNotStored);
          for (const Action& event : stored) WriteSyncEvent(replay, event, keys);
          const Vantor::Array<unsigned char> frame = Vantor::Data::Compress(
              Vantor::Data::kLZO, {replay.Get().data(), static_cast<unsigned int>(replay.Get().size())});
          content.U32(kCacheBlock);
          content.U32(frame.GetSize());
          content.Append(Bytes(frame.GetData(), frame.GetSize()));
          log("Cache of " + name + " sent at revision " + std::to_string(latest));
        } else {
          // Only the logs the client misses, and none a write stored since latest was read.
          for (const auto& [at, stored] : mStore.GetEvents(space, repository, from, latest)) {
            std::vector<Action> actions;
            if (!ReadEvents(AsBytes(stored), actions)) return fail(kNotStored);
            for (const Action& event : actions) WriteSyncEvent(replay, event, keys);
          }
          content.U32(kEventsBlock);
          content.U32(static_cast<std::uint32_t>(replay.Get().size()));
          content.Append(replay.Get());
          log("Events of " + name + " sent from revision " + std::to_string(from) + " to " + std::to_string(latest));
        }
      }
      return answer(content.Get());
    }
  }
}

}  // namespace Quarry::Server
