#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "services/quarry/CloudDatabase.h"
#include "services/quarry/Request.h"
#include "services/quarry/SessionImpl.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The commands of a cloud database (all words little-endian; a key list is
// a 32-bit count and the keys; a byte array a 32-bit length and the bytes):
//
// | command       | payload                                              | answer chunk, content        |
// |---------------|------------------------------------------------------|------------------------------|
// | SetSchema     | class key; the schema's XML to the end               | SetSchema, nothing read      |
// | Write         | a write batch (below)                                | Write, nothing read          |
// | GetChunks     | class key; key list; the ids as one byte array       | GetChunks (below)            |
// | Compact       | class key                                            | Compact, one byte: 0 failed  |
// | CompileCaches | class key; kRequest                                  | CompileCaches (below)        |
// | CompileCaches | class key; kUpload; per entry: array, LZO frame      | CompileCaches, other tag: ok |
// | Synchronise   | class key; schema hash; revision; key list           | Synchronise (below)          |
//
// Write batch: class key, then actions, each a SyncAction byte and:
//
// | action | payload                                                           |
// |--------|-------------------------------------------------------------------|
// | 0 add  | field count (8-bit); per field: key, value length, value bytes    |
// | 1 set  | record id; then as for 0                                          |
// | 2 rm   | record id                                                         |
// | 4 clr  | nothing                                                           |
//
// GetChunks answer: key list (n keys), then to the end records of a record
// id and, per key in order, a byte array (length 0: no value; n = 0: bare
// ids). CompileCaches answer: a tag; after kRequest, entries to the end,
// each two byte arrays (a name passed back, data to compress).
//
// Synchronise answer: a word (skipped), the key list, then blocks, each a
// tag, until another tag or the end:
//
// | tag    | content                                                       |
// |--------|---------------------------------------------------------------|
// | Schema | schema hash; the schema's XML as a byte array                 |
// | Events | an event log as a byte array                                  |
// | Cache  | an LZO frame (Compression.h) of an event log, as a byte array |
//
// Event log: the revision the table has once it is applied, then events to
// the end, each a SyncAction byte and:
//
// | code    | payload                                                                 |
// |---------|-------------------------------------------------------------------------|
// | 0 add   | record id; n (8-bit); n changed keys; per key of the answer's list, in  |
// | 1 set   | order, a byte array (length 0: no value for that key)                   |
// | 2 rm    | record id                                                               |
// | 3 chunk | record id; chunk key                                                    |
// | 4, 5    | table cleared: nothing                                                  |

namespace Quarry::Cloud {

inline constexpr Vantor::Key32 kSynchronise{0xD4108B9Au};
inline constexpr Vantor::Key32 kSetSchema{0x96A81BC2u};
inline constexpr Vantor::Key32 kWrite{0x0E65A530u};
inline constexpr Vantor::Key32 kGetChunks{0xFBE20731u};
inline constexpr Vantor::Key32 kCompact{0x341DA4ECu};
inline constexpr Vantor::Key32 kCompileCaches{0x6E6016F5u};
inline constexpr Vantor::Key32 kRequest{0x9FBED0EEu};
inline constexpr Vantor::Key32 kUpload{0xD64D58AAu};
/// The drive's command and its sub-commands besides kWrite.
inline constexpr Vantor::Key32 kDrive{0x0D0DD3DFu};
inline constexpr Vantor::Key32 kDriveRead{0x7C8BC121u};
inline constexpr Vantor::Key32 kDriveGetURL{0xB4E204B8u};
inline constexpr Vantor::Key32 kDriveGetHash{0x511BC009u};
inline constexpr Vantor::Key32 kDriveRename{0xCE87AFFDu};
inline constexpr Vantor::Key32 kDriveDelete{0xADDE7058u};
/// The largest file an upload's 32-bit size field holds.
inline constexpr std::uint64_t kMaxUpload = 0xFFFFFFFFu;
/// The block an upload reads its file in.
inline constexpr unsigned int kUploadBlock = 4u << 20;
inline constexpr Vantor::Key32 kSchemaBlock{0xD0B56E56u};
inline constexpr Vantor::Key32 kEventsBlock{0xB163893Au};
inline constexpr Vantor::Key32 kCacheBlock{0x0CF24D99u};

/// The most bytes a batch holds (64 MiB less 1 KiB, the server's limit on a
/// body less room for the request around it): an action that would pass it
/// begins a new batch.
inline constexpr unsigned int kMaxBatch = 67107840u;
/// One add or change names its field count in one byte.
inline constexpr unsigned int kMaxFields = 255;

/// The cloud database: queues every change as a write log, sent at the next
/// tick in one Write command per batch; fetches missing chunk files; sends
/// the schema, compaction and cache compilation; brings its table up to
/// date from the server's answers (CloudSync.cpp); reaches the repository's
/// drive files (CloudDrive.cpp). Its requests hold it by a
/// plain pointer, so it aborts those still waiting when it ends. Main thread.
class CloudDB final : public Database {
 public:
  enum SyncAction : unsigned char {
    kAdd = 0,
    kChange = 1,
    kRemove = 2,
    kRemoveChunk = 3,
    kClear = 4,
    kClearAll = 5
  };

  /// The messages of this back end.
  static constexpr Vantor::WStringView kUploading{L"Uploading", 9};
  static constexpr Vantor::WStringView kWriteFailed{L"Write failed", 12};
  static constexpr Vantor::WStringView kCompactOk{L"Compact Ok", 10};
  static constexpr Vantor::WStringView kCompactFail{L"Compact FAIL", 12};
  static constexpr Vantor::WStringView kCompiledCachesOk{L"Compiled Caches Ok", 18};
  /// An add or change of more fields than one count byte holds, refused.
  static constexpr Vantor::WStringView kTooManyFields{L"Too many fields", 15};
  /// An add or change larger than a batch holds, refused.
  static constexpr Vantor::WStringView kTooLarge{L"Record too large", 16};
  /// A replay that met an event it could not read: nothing of it is kept.
  static constexpr Vantor::WStringView kSynchronisationFailed{L"Synchronisation failed", 22};

  class Bound;
  class Synchroniser;
  template <class T, class = void>
  class RequestBase;

  /// The pending write batches, oldest first.
  using Batch = Vantor::ObjectOf<Vantor::Array<unsigned char>>;
  using Batches = Vantor::ObjectOf<Vantor::Array<Vantor::Reference<Batch>>>;

  CloudDB(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey, bool writable);
  /// Stops a running synchroniser, then aborts every request still waiting.
  ~CloudDB() override;

  bool CheckAccess(AccessLevel level) const override;
  bool IsItemOwner(std::uint32_t uid) const override;
  void OnSetSchema(const Vantor::Data::Dynamic& schema) override;
  void OnClear() override;
  void OnAddItem(const Fields& fields, const Callback& refused) override;
  void OnUpdateItem(std::uint32_t uid, const Fields& fields) override;
  void OnRemoveItem(std::uint32_t uid) override;
  void OnSynchronise(std::uint32_t checksum, std::uint32_t revision) override;
  /// At most kMaxFields fields ("Too many fields"), and an action that fits
  /// an empty batch ("Record too large").
  bool OnCheckFields(const Fields& fields) override;
  Vantor::Reference<Request> OnGetChunks(UIDs uids, Keys keys, const Callback& done,
                                         const Callback& failed) const override;

  void Compact() override;
  void CompileCaches() override;
  Request& UploadFile(const DriveText& folder, const DriveText& name, Vantor::File::InStream& input,
                      const DriveDone& done, const DriveFailed& failed) override;
  Request& DownloadFile(const DriveText& folder, const DriveText& name, Vantor::File::OutStream& output,
                        const DriveDone& done, const DriveFailed& failed) override;
  Request& GetURL(const DriveText& folder, const DriveText& name, const DriveURL& done,
                  const DriveFailed& failed) override;
  Request& GetHash(const DriveText& folder, const DriveText& name, const DriveHash& done,
                   const DriveFailed& failed) override;
  Request& RenameFile(const DriveText& folder, const DriveText& name, const DriveText& newName,
                      const DriveResult& done, const DriveFailed& failed) override;
  Request& DeleteFile(const DriveText& folder, const DriveText& name, const DriveResult& done,
                      const DriveFailed& failed) override;

  /// A Drive command's payload: class key, sub-command, folder and name as
  /// 16-bit counted texts, then extra (CloudDrive.cpp).
  Vantor::Array<unsigned char> MakeDriveChunk(Vantor::Key32 command, const DriveText& folder, const DriveText& name,
                                              Vantor::ArrayViewOfType<const unsigned char> extra) const;
  /// Whether an answer is the Drive answer of command, read past its echoed
  /// texts; false also when it is cut short.
  static bool CheckDriveResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder, Vantor::Key32 command);
  bool DownloadLargeFile(Vantor::CStringView, Vantor::CStringView, Vantor::Key32,
                         Vantor::ArrayViewOfType<const unsigned char>) override {
    return false;
  }
  void OnCopyItems(std::uint32_t, UIDs, Vantor::Key32, bool) override {}

  /// Whether a synchronisation request was sent and has not ended.
  bool IsSynchronisePending() const noexcept { return mSynchronising; }
  /// The batches not sent yet, or null.
  Batches* GetPendingWrites() const;
  /// The last request stored under key (kSynchronise, kCompact, kCompileCaches), or null.
  Request* GetStoredRequest(Vantor::Key32 key) const;

 private:
  class SetSchemaRequest;
  class SynchroniseRequest;
  class WriteRequest;
  class GetChunksRequest;
  class CompactRequest;
  class CompileCachesRequest;
  class UploadRequest;
  class DownloadRequest;
  class URLRequest;
  class HashRequest;
  class ResultRequest;

  /// The open batch with action's byte appended, room left for size more
  /// bytes: a batch is begun (the full one flushed) when the open one has
  /// not that room.
  Vantor::Array<unsigned char>& Write(SyncAction action, unsigned int size);
  /// Sends the first pending batch; the flush clock's function.
  static void OnFlushWrite(void* database);
  Batches& TakePendingWrites();
  /// Appends fields as a count byte and (key, length, bytes) triples.
  static void AppendFields(Vantor::Array<unsigned char>& batch, const Fields& fields);
  /// The bytes AppendFields appends.
  static std::uint64_t FieldsSize(const Fields& fields);

  /// The web API of the database's namespace.
  API& GetAPI() const;
  /// Queues command with payload and the new request made, which stays
  /// reachable for the abort at the end.
  Request& Queue(Vantor::Key32 command, Vantor::Array<unsigned char>&& payload, Bound* made) const;
  void StoreRequest(Vantor::Key32 key, Request& request);
  /// The answer of write, which leaves the writes in flight.
  void WriteFinished(Request& write);
  /// The failure of write: the refusals of every queued add are called, the queue dropped.
  void WriteFailed(Request& write);
  void EndWrite(Request& write);
  /// Drops the queued batches with the refusals of their adds.
  void DropPendingWrites();
  void SynchroniseEnded(Vantor::WStringView text);
  /// The synchronisation has ended: the next may go, and one asked for
  /// meanwhile goes at the next tick.
  void SynchroniseOver();
  static void OnSynchroniseAgain(void* database);
  /// Synchronises, or when a synchronisation is under way, once it has ended.
  void SynchroniseAfter();
  /// The answer of the Synchronise request: the schema applied, an event
  /// log replayed by a Synchroniser (CloudSync.cpp).
  void SynchroniseAnswered(Vantor::Key32 key, Vantor::Data::Decoder& decoder);
  /// Applies a Schema block at once, as Initalise does.
  void ApplySchema(std::uint32_t hash, Vantor::ArrayViewOfType<const unsigned char> text);
  void CompactAnswered(bool done);
  void CachesAnswered(Vantor::Data::Decoder& decoder);
  /// The class key's four bytes, to begin a payload.
  Vantor::Array<unsigned char> Begin() const;

  /// Kept in the database's layout; no operation reads it.
  Vantor::WString mText;
  bool mSynchronising = false;
  /// A synchronisation was asked for while one was under way: it may not
  /// show what the asker (a write's answer) changed, so another follows.
  bool mSynchroniseAgain = false;
  /// Set while Compact or CompileCaches walks the dependencies, which may form a cycle.
  bool mWalking = false;
  /// The requests sent, held weakly.
  mutable std::vector<Vantor::Detail::WeakReference<Request>> mWaiting;
  /// The refusal callbacks of the adds of each pending batch, in the batches' order.
  std::vector<std::vector<Callback>> mRefusals;
  /// The Write requests sent and not answered: held here, so that no later
  /// request takes their answers away.
  std::vector<Vantor::Reference<Request>> mWrites;
};

/// The base of every request of a cloud database: the database it answers
/// to, dropped by the database's end.
class CloudDB::Bound : public Request {
  VANTOR_OBJECT_CLASS(Bound, Request, "Quarry::Cloud::CloudDB::Bound")
 public:
  explicit Bound(CloudDB& database) : mDatabase(&database) { SetPending(true); }

  /// The database went: nothing reaches it or the callbacks any more.
  void Detach() {
    mDatabase = nullptr;
    SetPending(false);
    OnAbort();
  }

 protected:
  CloudDB* mDatabase;
};

namespace Detail {
/// The success callback of a request whose result is T.
template <class T>
struct SuccessOf {
  using Type = Vantor::FnOfType<void(T)>;
};
template <>
struct SuccessOf<void> {
  using Type = Vantor::FnOfType<void()>;
};
}  // namespace Detail

/// A request with a success callback of result type T (none for void) and
/// a failure callback.
template <class T>
class CloudDB::RequestBase<T, void> : public Bound {
 public:
  using Success = typename Detail::SuccessOf<T>::Type;
  using Failure = Vantor::FnOfType<void()>;

  RequestBase(CloudDB& database, const Success& done, const Failure& failed)
      : Bound(database), mDone(done), mFailed(failed) {}

  void OnAbort() override {
    mDone = Success();
    mFailed = Failure();
  }
  void OnFail() override {
    if (mFailed.IsSet()) mFailed();
  }

 protected:
  Success mDone;
  Failure mFailed;
};

namespace Detail {

/// One record of a GetChunks answer: its id and one value per asked key.
struct ChunkRecord {
  std::uint32_t uid = 0;
  Vantor::Array<Vantor::ArrayViewOfType<const unsigned char>> values;
};

/// Reads a GetChunks answer into keys and records (views into the answer):
/// false, with nothing given, when a count or length runs past its end.
bool ReadChunkAnswer(Vantor::Data::Decoder& decoder, Vantor::Array<Vantor::Key32>& keys,
                     Vantor::Array<ChunkRecord>& records);

/// One entry of a CompileCaches answer: the name passed back, the data to compress.
struct CacheEntry {
  Vantor::ArrayViewOfType<const unsigned char> name;
  Vantor::ArrayViewOfType<const unsigned char> data;
};

/// Reads the entries after a kRequest tag: false, with nothing given, when
/// a length runs past the answer's end.
bool ReadCacheEntries(Vantor::Data::Decoder& decoder, Vantor::Array<CacheEntry>& entries);

/// Logs prefix and then, after a space, key's four bytes in memory order as hex.
void LogClass(Vantor::CStringView prefix, Vantor::Key32 key);

/// One block of a Synchronise answer: its tag, the hash of a Schema block,
/// and its bytes (a view into the answer).
struct SyncBlock {
  Vantor::Key32 tag;
  std::uint32_t hash = 0;
  Vantor::ArrayViewOfType<const unsigned char> bytes;
};

/// Reads a Synchronise answer after its skipped word into keys and blocks
/// (up to the first unknown tag): false, with nothing given, when a count
/// or length runs past its end or an event block is shorter than its
/// revision word.
bool ReadSyncAnswer(Vantor::Data::Decoder& decoder, Vantor::Array<Vantor::Key32>& keys,
                    Vantor::Array<SyncBlock>& blocks);

/// The largest event log a Cache block may unpack to.
inline constexpr unsigned int kMaxCacheLog = 256u << 20;
/// The event log of a Cache block: false, log empty, when its frame claims
/// more than kMaxCacheLog or 256 times its block, does not decode, or holds
/// no revision word.
bool UnpackCache(Vantor::ArrayViewOfType<const unsigned char> block, Vantor::Array<unsigned char>& log);
/// The rows a Cache's table reserves: as many as its revision word says,
/// but no more than the smallest event (5 bytes) fits log's bytes.
unsigned int CacheRows(Vantor::ArrayViewOfType<const unsigned char> log);

enum class Replay { kDone, kStopped, kFailed };

/// Replays the events of an event log (the bytes after its revision word)
/// into table, writing and deleting database's chunk files, with keys the
/// answer's key list. The stop flag is read before each event; progress,
/// when given, goes from 0 towards 1. kFailed at an unknown code or an
/// event that runs past the end, leaving table part applied. Worker thread.
Replay ReplayEvents(const Quarry::Database& database, ORV::Database::Table& table,
                    Vantor::ArrayViewOfType<const Vantor::Key32> keys,
                    Vantor::ArrayViewOfType<const unsigned char> events, std::atomic<float>* progress,
                    const std::atomic<std::uint32_t>& stop);

}  // namespace Detail

}  // namespace Quarry::Cloud

namespace Quarry {

/// The cloud namespace's factory.
template <>
Database* Create<Cloud::CloudDB>(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey);

}  // namespace Quarry
