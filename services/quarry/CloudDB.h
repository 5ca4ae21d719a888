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
// | Synchronise   | class key; schema hash; revision; key list           | Synchronise                  |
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

namespace Quarry::Cloud {

inline constexpr Vantor::Key32 kSynchronise{0xD4108B9Au};
inline constexpr Vantor::Key32 kSetSchema{0x96A81BC2u};
inline constexpr Vantor::Key32 kWrite{0x0E65A530u};
inline constexpr Vantor::Key32 kGetChunks{0xFBE20731u};
inline constexpr Vantor::Key32 kCompact{0x341DA4ECu};
inline constexpr Vantor::Key32 kCompileCaches{0x6E6016F5u};
inline constexpr Vantor::Key32 kRequest{0x9FBED0EEu};
inline constexpr Vantor::Key32 kUpload{0xD64D58AAu};

/// A batch is begun anew once the last one has grown past this (64 MiB less 1 KiB).
inline constexpr unsigned int kMaxBatch = 67107840u;
/// One add or change names its field count in one byte.
inline constexpr unsigned int kMaxFields = 255;

/// The cloud database: queues every change as a write log, sent at the next
/// tick in one Write command per batch; fetches missing chunk files; sends
/// the schema, compaction and cache compilation. Its requests hold it by a
/// plain pointer, so it aborts those still waiting when it ends. Main thread.
class CloudDB final : public Database {
 public:
  enum SyncAction : unsigned char { kAdd = 0, kChange = 1, kRemove = 2, kRemoveChunk = 3, kClear = 4 };

  /// The messages of this back end.
  static constexpr Vantor::WStringView kUploading{L"Uploading", 9};
  static constexpr Vantor::WStringView kWriteFailed{L"Write failed", 12};
  static constexpr Vantor::WStringView kCompactOk{L"Compact Ok", 10};
  static constexpr Vantor::WStringView kCompactFail{L"Compact FAIL", 12};
  static constexpr Vantor::WStringView kCompiledCachesOk{L"Compiled Caches Ok", 18};
  /// An add or change of more fields than one count byte holds, refused.
  static constexpr Vantor::WStringView kTooManyFields{L"Too many fields", 15};

  class Bound;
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
  void OnAddItem(const Fields& fields) override;
  void OnUpdateItem(std::uint32_t uid, const Fields& fields) override;
  void OnRemoveItem(std::uint32_t uid) override;
  void OnSynchronise(std::uint32_t checksum, std::uint32_t revision) override;
  Vantor::Reference<Request> OnGetChunks(UIDs uids, Keys keys, const Callback& done,
                                         const Callback& failed) const override;

  void Compact() override;
  void CompileCaches() override;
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

  /// The open batch with action's byte appended (a batch begun or flushed as needed).
  Vantor::Array<unsigned char>& Write(SyncAction action);
  /// Sends the first pending batch; the flush clock's function.
  static void OnFlushWrite(void* database);
  Batches& TakePendingWrites();
  /// Appends fields as a count byte and (key, length, bytes) triples.
  static void AppendFields(Vantor::Array<unsigned char>& batch, const Fields& fields);
  bool FitsCount(const Fields& fields);

  /// The web API of the database's namespace.
  API& GetAPI() const;
  /// Queues command with payload and the new request made, which stays
  /// reachable for the abort at the end.
  Request& Queue(Vantor::Key32 command, Vantor::Array<unsigned char>&& payload, Bound* made) const;
  void StoreRequest(Vantor::Key32 key, Request& request);
  void WriteFinished();
  void WriteFailed();
  void SynchroniseEnded(Vantor::WStringView text);
  void CompactAnswered(bool done);
  void CachesAnswered(Vantor::Data::Decoder& decoder);
  /// The class key's four bytes, to begin a payload.
  Vantor::Array<unsigned char> Begin() const;

  /// Kept in the database's layout; no operation reads it.
  Vantor::WString mText;
  bool mSynchronising = false;
  /// Set while Compact or CompileCaches walks the dependencies, which may form a cycle.
  bool mWalking = false;
  /// The requests sent, held weakly.
  mutable std::vector<Vantor::Detail::WeakReference<Request>> mWaiting;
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

}  // namespace Detail

}  // namespace Quarry::Cloud

namespace Quarry {

/// The cloud namespace's factory.
template <>
Database* Create<Cloud::CloudDB>(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey);

}  // namespace Quarry
