/*
 * Turns a database's reads and changes into web-API requests and applies the answers. Changes do
 * not go out singly: Write collects them in a batch that OnFlushWrite sends at the next tick, or
 * sooner when it is full, and WriteFinished sends what has gathered meanwhile or synchronises.
 * Requests are kept alive in the database's object store or in mWrites, because the API ignores
 * one that only its batch holds. They point back by a plain pointer, so the destructor detaches
 * them. mSynchronising and mSynchroniseAgain keep synchronisations from overlapping without losing
 * one that was asked for.
 */
#include "services/quarry/CloudDB.h"

#include "framework/core/ByteOrder.h"
#include "framework/core/Compression.h"
#include "framework/core/Conversions.h"
#include "framework/core/Encoder.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/WholeFile.h"
#include "framework/core/file/XML.h"
#include "framework/system/Files.h"
#include "services/quarry/Cloud.h"
#include "services/quarry/CloudAPI.h"
#include "services/quarry/Constants.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Synchroniser.h"
#include "shell/Clock.h"

#include <utility>

namespace Quarry::Cloud {

namespace {

constexpr Vantor::Key32 kPrefetch{0x12F7A236u};

void PutWord(Vantor::Array<unsigned char>& bytes, std::uint32_t value) {
  Vantor::Data::Encoder(bytes).Write(&value, sizeof value);
}

// The 32-bit length comes first, so 3 bytes take 7 in the payload; ReadArray is the counterpart.
void PutArray(Vantor::Array<unsigned char>& bytes, Vantor::ArrayViewOfType<const unsigned char> value) {
  PutWord(bytes, value.GetSize());
  bytes.Append(value);
}

// This clock flushes the writes. It has the same type as the one below, and only the different key
// lets both be stored at once.
Vantor::Address ClockAddress() { return Vantor::Address::Of<ORV::Clock>(Vantor::Key32()); }
/// The clock of a synchronisation asked for while one was under way.
Vantor::Address AgainAddress() { return Vantor::Address::Of<ORV::Clock>(kSynchronise); }
Vantor::Address BatchesAddress() { return Vantor::Address::Of<CloudDB::Batches>(Vantor::Key32()); }
// Requests are filed by command, so a new one takes the place of an older one with the same key
// and releases it.
Vantor::Address RequestAddress(Vantor::Key32 key) { return Vantor::Address::Of<Request>(key); }

/// A byte array of the decoder's: its 32-bit length and bytes; false when it runs past the end.
bool ReadArray(Vantor::Data::Decoder& decoder, Vantor::ArrayViewOfType<const unsigned char>& value) {
  std::uint32_t length = 0;
  if (!decoder.Read(&length, sizeof length)) return false;
  const unsigned char* bytes = decoder.Take(length);
  // An empty array may come back as a null pointer: the failure flag tells.
  if (decoder.IsFailed()) return false;
  value = {bytes, length};
  return true;
}

}  // namespace

void Database::RegisterLargeFileType(Vantor::Key32, const LargeFileProgress&, const LargeFileDone&) {}

/// SetSchema: the new schema comes back with the next synchronisation.
class CloudDB::SetSchemaRequest final : public RequestBase<void> {
 public:
  explicit SetSchemaRequest(CloudDB& database) : RequestBase(database, Success(), Failure()) {}
};

/// Synchronise: the answer's blocks bring the table up to date.
class CloudDB::SynchroniseRequest final : public RequestBase<void> {
  VANTOR_OBJECT_CLASS(SynchroniseRequest, RequestBase<void>, "Quarry::Cloud::CloudDB::Synchronise()::Request")
 public:
  explicit SynchroniseRequest(CloudDB& database) : RequestBase(database, Success(), Failure()) {}
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder) override {
    // The pointer is null once the database has detached the request, so a late answer has no
    // effect.
    if (mDatabase) mDatabase->SynchroniseAnswered(key, decoder);
  }
  void OnFail() override {
    if (mDatabase) mDatabase->SynchroniseEnded(GetFailureText());
  }
};

/// Write: the next batch, or the end of the upload; a failure calls the
/// refusals of its adds.
class CloudDB::WriteRequest final : public RequestBase<void> {
 public:
  WriteRequest(CloudDB& database, std::vector<Callback>&& refusals)
      : RequestBase(database, Success(), Failure()), mRefusals(std::move(refusals)) {}
  // An abort is not a refusal: the callbacks are dropped uncalled.
  void OnAbort() override {
    RequestBase::OnAbort();
    mRefusals.clear();
  }
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder&) override {
    if (mDatabase && key == kWrite) mDatabase->WriteFinished(*this);
  }
  void OnFail() override {
    if (!mDatabase) return;
    // The database may go in a refusal's callback: it is told first.
    const std::vector<Callback> refusals = std::move(mRefusals);
    // WriteFailed also calls the refusals of the batches not yet sent, so those are heard before
    // the ones of this batch. The loop below uses only the local copy and touches neither the
    // database nor this request.
    mDatabase->WriteFailed(*this);
    for (const Callback& refused : refusals)
      if (refused.IsSet()) refused();
  }

 private:
  std::vector<Callback> mRefusals;
};

/// GetChunks: saves the chunk files, then tells the caller.
class CloudDB::GetChunksRequest final : public RequestBase<void> {
 public:
  using RequestBase::RequestBase;
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder) override {
    if (!mDatabase || key != kGetChunks) return;
    Vantor::Array<Vantor::Key32> keys;
    Vantor::Array<Detail::ChunkRecord> records;
    // An answer that does not hold what it claims saves nothing.
    if (!Detail::ReadChunkAnswer(decoder, keys, records)) return OnFail();
    // The value at index i belongs to the key at index i; ReadChunkAnswer guarantees one value per
    // key. An empty value writes no file, so OnGetChunks goes on counting that chunk as missing if
    // there was none before.
    for (const Detail::ChunkRecord& record : records) {
      Vantor::System::CreateDirectory(mDatabase->GetItemFolder(record.uid).GetView());
      for (unsigned int i = 0; i < keys.GetSize(); ++i)
        if (!record.values[i].Empty())
          Vantor::File::Save(mDatabase->GetChunkPath(record.uid, keys[i]).GetView(), record.values[i]);
    }
    if (mDone.IsSet()) mDone();
  }
};

class CloudDB::CompactRequest final : public RequestBase<void> {
 public:
  explicit CompactRequest(CloudDB& database) : RequestBase(database, Success(), Failure()) {}
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder) override {
    if (!mDatabase || key != kCompact) return;
    // Stays 0 if the answer holds no byte, which then counts as a failed compaction.
    unsigned char done = 0;
    decoder.Read(&done, 1);
    mDatabase->CompactAnswered(done != 0);
  }
};

class CloudDB::CompileCachesRequest final : public RequestBase<void> {
 public:
  explicit CompileCachesRequest(CloudDB& database) : RequestBase(database, Success(), Failure()) {}
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder) override {
    if (mDatabase && key == kCompileCaches) mDatabase->CachesAnswered(decoder);
  }
};

CloudDB::CloudDB(Session& owner, Vantor::Key32 domain, Vantor::Key32 classKey, bool writable)
    : Database(owner, domain, classKey, writable) {}

CloudDB::~CloudDB() {
  // The synchroniser is stopped while the database is still whole; the requests are detached after
  // it. The cast to Bound below holds because Queue, which fills mWaiting, accepts nothing else.
  Quarry::Synchroniser::Abort(*this);
  // The requests know the database by a plain pointer: none may reach it from now on.
  for (auto& waiting : mWaiting)
    if (Request* request = waiting.Get(); request != Vantor::Detail::NullInstance<Request>::instance)
      static_cast<Bound*>(request)->Detach();
}

bool CloudDB::CheckAccess(AccessLevel level) const {
  return Quarry::CheckAccess(GetSchemaProperties(), Session::GetUserID(), level);
}

// Finds the record by a scan over the whole table and compares its owner column with the signed-in
// user. A uid without a record, or a table without the columns needed, gives false.
bool CloudDB::IsItemOwner(std::uint32_t uid) const {
  ORV::Database::Table& table = GetTable();
  const ORV::Database::Column* owner = GetColumnByID(table, kOwner);
  const ORV::Database::Column* first = table.GetLast();
  // Both fields are loaded as 32-bit values, so a column narrower than 4 bytes would be read past
  // its end.
  if (!owner || !first || owner->GetWidth() < 4 || first->GetWidth() < 4) return false;
  for (unsigned int row = 0; row < table.GetRecordCount(); ++row) {
    const ORV::Database::Table::RecordType record(table, row);
    if (Vantor::Detail::LoadLittleEndian<std::uint32_t>(record.GetField(*first)) != uid) continue;
    return Vantor::Detail::LoadLittleEndian<std::uint32_t>(record.GetField(*owner)) == Session::GetUserID();
  }
  return false;
}

// Looked up on each call and not kept, so the database holds no pointer to an API that belongs to
// the session.
API& CloudDB::GetAPI() const {
  const Session* owner = GetSession();
  const Vantor::WString name = owner ? owner->GetDomainName(GetDomain()) : Vantor::WString();
  return API::Get(Vantor::ToCString(name.GetView()).GetView());
}

// Every payload opens with the 4-byte class key, which tells the server which of the namespace's
// databases is meant. OnCheckFields counts these bytes as well.
Vantor::Array<unsigned char> CloudDB::Begin() const {
  Vantor::Array<unsigned char> payload;
  PutWord(payload, GetClassKey().GetValue());
  return payload;
}

// Hands a request to the namespace's API and notes it for the destructor. Only the batch holds it
// on return, so whoever wants the answer must store the result before the next tick.
Request& CloudDB::Queue(Vantor::Key32 command, Vantor::Array<unsigned char>&& payload, Bound* made) const {
  const Vantor::Reference<Request> request(made);
  // Weak references to requests that are gone or have been answered are dropped here, so the list
  // stays about as long as the number of requests under way.
  std::erase_if(mWaiting, [](const Vantor::Detail::WeakReference<Request>& waiting) {
    return waiting.Get() == Vantor::Detail::NullInstance<Request>::instance || !waiting->IsPending();
  });
  mWaiting.emplace_back(made);
  API::Chunk chunk(command, std::move(payload));
  GetAPI().AddRequestImpl(chunk, *request);
  return *request;
}

// Gives a request the second holder it needs to be answered. OnSetSchema files its request under
// kSynchronise too, so it can push out a pending synchronisation, which API::Deliver then skips.
void CloudDB::StoreRequest(Vantor::Key32 key, Request& request) {
  // A synchronisation whose request is replaced hears no answer: unless it
  // counts as ended, no later one would ever be sent.
  if (const Request* stored = GetStoredRequest(key); stored && stored->IsA<SynchroniseRequest>() && stored->IsPending())
    mSynchronising = false;
  Vantor::Reference<Vantor::Object> held(&request);
  OnStoreObject(RequestAddress(key), held);
}

Request* CloudDB::GetStoredRequest(Vantor::Key32 key) const {
  Vantor::Object* found = nullptr;
  const_cast<CloudDB*>(this)->OnQueryObject(RequestAddress(key), found);
  return static_cast<Request*>(found);
}

CloudDB::Batches* CloudDB::GetPendingWrites() const {
  Vantor::Object* found = nullptr;
  const_cast<CloudDB*>(this)->OnQueryObject(BatchesAddress(), found);
  return static_cast<Batches*>(found);
}

// The list is made at first use and stays stored when it runs empty, so a reference to it survives
// OnFlushWrite.
CloudDB::Batches& CloudDB::TakePendingWrites() {
  if (Batches* found = GetPendingWrites()) return *found;
  Vantor::Reference<Vantor::Object> made(new (Vantor::Heap{}) Batches());
  Batches& batches = static_cast<Batches&>(*made);
  OnStoreObject(BatchesAddress(), made);
  return batches;
}

// Opens an action of size bytes and returns the batch with the action's code already in it. The
// caller must append exactly size bytes before the next Write, since the limit was checked against
// that number.
Vantor::Array<unsigned char>& CloudDB::Write(SyncAction action, unsigned int size) {
  Batches& batches = TakePendingWrites();
  // Batches and mRefusals grow together, one list of callbacks per batch, and must also shrink
  // together: OnFlushWrite takes the front of both.
  const auto begin = [this, &batches]() -> Batch& {
    batches.Append(Vantor::Reference<Batch>(new (Vantor::Heap{}) Batch(Begin())));
    mRefusals.emplace_back();
    return *batches.GetLast();
  };
  Batch* batch = nullptr;
  // The first action starts the clock; later ones in the same tick only append. A single removal
  // makes a batch of 9 bytes: class key 4, code 1, uid 4.
  if (batches.Empty()) {
    Vantor::Reference<Vantor::Object> clock(new (Vantor::Heap{}) ORV::Clock());
    static_cast<ORV::Clock&>(*clock).Start_(this, &OnFlushWrite);
    OnStoreObject(ClockAddress(), clock);
    batch = &begin();
  } else if (std::uint64_t{batches.GetLast()->GetSize()} + 1 + size > kMaxBatch) {
    // The full batch goes now, before this action would pass the server's limit.
    OnFlushWrite(this);
    // No clock is started for this batch: the flush has just removed it, and WriteFinished sends
    // the batch once the earlier write is answered.
    batch = &begin();
  } else {
    batch = batches.GetLast().Get();
  }
  const unsigned char code = action;
  batch->Append(Vantor::ArrayViewOfType<const unsigned char>(&code, 1));
  return *batch;
}

// Sends the oldest batch. It runs from the clock, from Write when a batch is full and from
// WriteFinished, so it must cope with a clock that is no longer stored.
void CloudDB::OnFlushWrite(void* context) {
  CloudDB& database = *static_cast<CloudDB*>(context);
  Batches& batches = database.TakePendingWrites();
  // A failed write may have dropped the batches this clock was started for.
  if (batches.Empty()) return database.OnRemoveObject(ClockAddress());
  Vantor::Array<unsigned char> payload(batches[0]->GetView());
  // The callbacks travel with the request from here on, so a later failure reaches only the adds
  // this batch contains.
  std::vector<Callback> refusals = std::move(database.mRefusals.front());
  database.mRefusals.erase(database.mRefusals.begin());
  Request& write =
      database.Queue(kWrite, std::move(payload), new (Vantor::Heap{}) WriteRequest(database, std::move(refusals)));
  // This is the hold that lets the write hear its answer; EndWrite gives it up.
  database.mWrites.emplace_back(&write);
  // The clock serves once. The next Write to an empty list starts a new one.
  database.OnRemoveObject(ClockAddress());
  batches.Remove(0);
  Activity::Start(database, kUploading, true);
}

void CloudDB::EndWrite(Request& write) {
  std::erase_if(mWrites, [&write](const Vantor::Reference<Request>& sent) { return sent.Get() == &write; });
}

// While batches are waiting, the answer to one write sends the next. The activity ends and the
// table is synchronised only after the last of them.
void CloudDB::WriteFinished(Request& write) {
  // EndWrite drops the database's hold on the request whose callback is running, so a local one
  // keeps it alive.
  const Vantor::Reference<Request> held(&write);
  EndWrite(write);
  if (!TakePendingWrites().Empty()) return OnFlushWrite(this);
  EndActivity(Vantor::WStringView());
  SynchroniseAfter();
}

// What was still waiting is dropped with the failed batch and not sent after it. The
// synchronisation then brings the table back to what the server has.
void CloudDB::WriteFailed(Request& write) {
  const Vantor::Reference<Request> held(&write);
  EndWrite(write);
  DropPendingWrites();
  Private::PostMessage(*this, kWriteFailed);
  SynchroniseAfter();
}

void CloudDB::DropPendingWrites() {
  // Both lists are emptied before the first callback runs: one that writes again then starts a new
  // batch, which this loop does not touch.
  const std::vector<std::vector<Callback>> refusals = std::move(mRefusals);
  mRefusals.clear();
  OnRemoveObject(BatchesAddress());
  for (const std::vector<Callback>& batch : refusals)
    for (const Callback& refused : batch)
      if (refused.IsSet()) refused();
}

bool CloudDB::OnCheckFields(const Fields& fields) {
  // The number of fields travels in a single byte, so it must be checked before AppendFields
  // narrows it.
  if (fields.GetSize() > kMaxFields) {
    Private::PostMessage(*this, kTooManyFields);
    return false;
  }
  // A change's action, with its code and record id, alone in a batch after the class key.
  if (4 + 1 + 4 + FieldsSize(fields) > kMaxBatch) {
    Private::PostMessage(*this, kTooLarge);
    return false;
  }
  return true;
}

// Must agree byte for byte with AppendFields: 1 for the count, then 8 per field for its key and
// length, plus the value. Fields of 10 and 0 bytes give 1 + 18 + 8 = 27, and a change carrying
// them 4 + 1 + 4 + 27 = 36 with the class key.
std::uint64_t CloudDB::FieldsSize(const Fields& fields) {
  std::uint64_t size = 1;
  for (const auto& field : fields) size += 8 + std::uint64_t{field.value.GetSize()};
  return size;
}

// Relies on a set of fields that passes OnCheckFields; otherwise the count byte would not match
// the fields that follow.
void CloudDB::AppendFields(Vantor::Array<unsigned char>& batch, const Fields& fields) {
  const auto count = static_cast<unsigned char>(fields.GetSize());
  batch.Append(Vantor::ArrayViewOfType<const unsigned char>(&count, 1));
  for (const auto& field : fields) {
    PutWord(batch, field.key.GetValue());
    PutArray(batch, field.value.GetView());
  }
}

void CloudDB::OnClear() {
  // Cleared on purpose, not refused: the dropped adds hear nothing.
  mRefusals.clear();
  OnRemoveObject(BatchesAddress());
  // With the batches gone, this opens a new one holding just the clear, and stores a new clock in
  // place of any old one. Later changes follow the clear in the same batch, so they are applied to
  // the emptied table.
  Write(kClear, 0);
}

void CloudDB::OnAddItem(const Fields& fields, const Callback& refused) {
  AppendFields(Write(kAdd, static_cast<unsigned int>(FieldsSize(fields))), fields);
  // Has to follow Write, which may have sent the full batch and begun another: back() is then the
  // list of the batch that really took the add.
  mRefusals.back().push_back(refused);
}

void CloudDB::OnUpdateItem(std::uint32_t uid, const Fields& fields) {
  // The 4 is the uid written below, ahead of the fields.
  Vantor::Array<unsigned char>& batch = Write(kChange, static_cast<unsigned int>(4 + FieldsSize(fields)));
  PutWord(batch, uid);
  AppendFields(batch, fields);
}

void CloudDB::OnRemoveItem(std::uint32_t uid) { PutWord(Write(kRemove, 4), uid); }

void CloudDB::OnSetSchema(const Vantor::Data::Dynamic& schema) {
  Vantor::Array<unsigned char> payload = Begin();
  Vantor::Array<unsigned char> text;
  // Packing only reads; the copy shares the children.
  Vantor::Data::Dynamic source(schema);
  Vantor::File::kXML.OnPack(source, text);
  // The XML runs to the end of the payload, so it needs no length.
  payload.Append(text.GetView());
  StoreRequest(kSynchronise, Queue(kSetSchema, std::move(payload), new (Vantor::Heap{}) SetSchemaRequest(*this)));
}

void CloudDB::OnSynchronise(std::uint32_t checksum, std::uint32_t revision) {
  // A second call sends nothing now. However many come while one is under way, they lead to a
  // single further synchronisation.
  if (mSynchronising) {
    mSynchroniseAgain = true;
    return;
  }
  Detail::LogClass(Vantor::CStringView("OnSynchronise"), GetClassKey());
  Vantor::Array<Vantor::Key32> keys;
  const Vantor::CStringView prefetch =
      Vantor::File::PropertySheet::Format::GetString(GetSchemaProperties(), kPrefetch);
  // The schema may name further chunks to fetch along with the records, separated by semicolons;
  // kMetaData is always added last. "A;B" gives three keys and a payload of 28 bytes: class key,
  // checksum, revision and count at 4 each, then 12 for the keys.
  for (const Vantor::CStringView piece : Vantor::Explode<char>(prefetch, ';')) keys.Append(Vantor::Key32(piece));
  keys.Append(kMetaData);
  Vantor::Array<unsigned char> payload = Begin();
  PutWord(payload, checksum);
  PutWord(payload, revision);
  PutWord(payload, keys.GetSize());
  for (const Vantor::Key32 key : keys) PutWord(payload, key.GetValue());
  StoreRequest(kSynchronise,
               Queue(kSynchronise, std::move(payload), new (Vantor::Heap{}) SynchroniseRequest(*this)));
  // An activity already running, such as an upload, keeps its own text.
  if (!GetActivity()) Activity::Start(*this, kContactingServer, false);
  // Set only after StoreRequest, which clears the flag when it replaces a synchronisation still
  // pending.
  mSynchronising = true;
}

void CloudDB::SynchroniseEnded(Vantor::WStringView text) {
  SynchroniseOver();
  EndActivity(text);
}

// Frees the way for the next synchronisation and, if one was asked for meanwhile, starts a clock
// for it. Without this step OnSynchronise would put off every later call.
void CloudDB::SynchroniseOver() {
  mSynchronising = false;
  if (!mSynchroniseAgain) return;
  mSynchroniseAgain = false;
  // At the next tick: the synchroniser that ends now is still stored, and a
  // database that synchronises refuses another.
  Vantor::Reference<Vantor::Object> clock(new (Vantor::Heap{}) ORV::Clock());
  static_cast<ORV::Clock&>(*clock).Start_(this, &OnSynchroniseAgain);
  OnStoreObject(AgainAddress(), clock);
}

void CloudDB::SynchroniseAfter() {
  // One under way may have been answered before the write it follows was stored.
  if (mSynchronising || IsSynchronising()) {
    mSynchroniseAgain = true;
    return;
  }
  Synchronise();
}

// The clock is removed first, so it fires once and its address is free if this synchronisation has
// to be repeated as well.
void CloudDB::OnSynchroniseAgain(void* context) {
  CloudDB& database = *static_cast<CloudDB*>(context);
  database.OnRemoveObject(AgainAddress());
  database.Synchronise();
}

Vantor::Reference<Request> CloudDB::OnGetChunks(UIDs uids, Keys keys, const Callback& done,
                                                const Callback& failed) const {
  // An item counts as missing when even one of its chunks has no file, and is then asked for with
  // all keys. The break keeps its uid from being listed twice.
  Vantor::Array<std::uint32_t> missing;
  if (!keys.Empty())
    for (const std::uint32_t uid : uids)
      for (const Vantor::Key32 key : keys)
        if (!Vantor::System::Exists(GetChunkPath(uid, key).GetView())) {
          missing.Append(uid);
          break;
        }
  if (missing.Empty()) {
    // With nothing to fetch, done runs before this function returns and the reference is empty:
    // the caller must not expect a request to exist inside done.
    done();
    return Vantor::Reference<Request>();
  }
  Vantor::Array<unsigned char> payload = Begin();
  PutWord(payload, keys.GetSize());
  for (const Vantor::Key32 key : keys) PutWord(payload, key.GetValue());
  // The uids go as a byte array, so their length is in bytes and not in items: 3 uids give 12. The
  // keys above carry a plain count.
  PutWord(payload, missing.GetSize() * 4);
  for (const std::uint32_t uid : missing) PutWord(payload, uid);
  CloudDB& self = const_cast<CloudDB&>(*this);
  // The database does not store this request. The caller's reference is the second hold, and
  // releasing it abandons the answer, so no files are saved.
  return Vantor::Reference<Request>(
      &Queue(kGetChunks, std::move(payload), new (Vantor::Heap{}) GetChunksRequest(self, done, failed)));
}

// Asks the databases this one depends on first, then itself. mWalking ends the recursion when
// dependencies lead back to a database whose walk is still going on.
void CloudDB::Compact() {
  if (!CheckAccess(AccessLevel::kManage) || mWalking) return;
  mWalking = true;
  for (const Vantor::Reference<Quarry::Database>& dependency : Dependencies(GetDependencies()))
    if (dependency->IsA<Database>()) static_cast<Database&>(*dependency).Compact();
  mWalking = false;
  // A busy database sends no request of its own, though its dependencies have already been asked.
  if (GetActivity()) return;
  StoreRequest(kCompact, Queue(kCompact, Begin(), new (Vantor::Heap{}) CompactRequest(*this)));
}

void CloudDB::CompactAnswered(bool done) {
  // A failed compaction only posts its message; a successful one also synchronises.
  if (!done) return Private::PostMessage(*this, kCompactFail);
  Synchronise();
  Private::PostMessage(*this, kCompactOk);
}

// First half of an exchange in two steps: kRequest asks for the cache entries, and CachesAnswered
// compresses them and sends them back with kUpload. The dependencies are walked as in Compact.
void CloudDB::CompileCaches() {
  if (!CheckAccess(AccessLevel::kManage) || mWalking) return;
  mWalking = true;
  for (const Vantor::Reference<Quarry::Database>& dependency : Dependencies(GetDependencies()))
    if (dependency->IsA<Database>()) static_cast<Database&>(*dependency).CompileCaches();
  mWalking = false;
  if (GetActivity()) return;
  Vantor::Array<unsigned char> payload = Begin();
  PutWord(payload, kRequest.GetValue());
  StoreRequest(kCompileCaches,
               Queue(kCompileCaches, std::move(payload), new (Vantor::Heap{}) CompileCachesRequest(*this)));
}

void CloudDB::CachesAnswered(Vantor::Data::Decoder& decoder) {
  std::uint32_t tag = 0;
  if (!decoder.Read(&tag, sizeof tag)) return;
  // An answer tagged kRequest brings entries to process; one with another tag ends the exchange
  // and is reported as success.
  if (Vantor::Key32(tag) != kRequest) return Private::PostMessage(*this, kCompiledCachesOk);
  Vantor::Array<Detail::CacheEntry> entries;
  // A damaged list uploads nothing, so the server never gets part of the entries.
  if (!Detail::ReadCacheEntries(decoder, entries)) return;
  Vantor::Array<unsigned char> payload = Begin();
  PutWord(payload, kUpload.GetValue());
  for (const Detail::CacheEntry& entry : entries) {
    PutArray(payload, entry.name);
    // Only the data is compressed, and the length written before it is the compressed size; the
    // name goes as it is.
    PutArray(payload, Vantor::Data::Compress(Vantor::Data::kLZO, entry.data).GetView());
  }
  // Takes the place of the request whose answer is being handled here. That one stays alive until
  // its callback returns, because API::Deliver holds it.
  StoreRequest(kCompileCaches,
               Queue(kCompileCaches, std::move(payload), new (Vantor::Heap{}) CompileCachesRequest(*this)));
}

namespace Detail {

// Reads a key count, the keys, then records to the end, each a uid and one array per key. On
// success every record has as many values as there are keys, so callers may index both alike. The
// values point into the decoder's bytes and must be used before the chunk goes.
bool ReadChunkAnswer(Vantor::Data::Decoder& decoder, Vantor::Array<Vantor::Key32>& keys,
                     Vantor::Array<ChunkRecord>& records) {
  keys.Clear();
  records.Clear();
  std::uint32_t count = 0;
  // The count is checked against the bytes left before the loop trusts it: 10 bytes remaining
  // allow at most 2 keys. The key reads below can therefore not run short.
  if (!decoder.Read(&count, sizeof count) || count > decoder.GetRemaining() / 4) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t key = 0;
    decoder.Read(&key, sizeof key);
    keys.Append(Vantor::Key32(key));
  }
  // A failed read leaves the decoder at its end: it counts, not the position.
  bool whole = true;
  while (whole && !decoder.AtEnd()) {
    ChunkRecord record;
    whole = decoder.Read(&record.uid, sizeof record.uid);
    record.values.Reserve(count);
    for (std::uint32_t i = 0; whole && i < count; ++i) {
      Vantor::ArrayViewOfType<const unsigned char> value;
      whole = ReadArray(decoder, value);
      record.values.Append(value);
    }
    // A record cut short is appended as well, but then whole is false and both lists are emptied
    // below.
    records.Append(std::move(record));
  }
  if (whole) return true;
  keys.Clear();
  records.Clear();
  return false;
}

// Reads pairs of name and data to the end of the chunk. A pair cut short empties the list and
// fails, so the caller sees all entries or none; an empty chunk succeeds with no entries. The
// entries point into the decoder's bytes.
bool ReadCacheEntries(Vantor::Data::Decoder& decoder, Vantor::Array<CacheEntry>& entries) {
  entries.Clear();
  while (!decoder.AtEnd()) {
    CacheEntry entry;
    if (!ReadArray(decoder, entry.name) || !ReadArray(decoder, entry.data)) {
      entries.Clear();
      return false;
    }
    entries.Append(entry);
  }
  return true;
}

}  // namespace Detail

}  // namespace Quarry::Cloud

namespace Quarry {

// The factory that RegisterNamespace gives the session for this kind of database. It passes true
// for writable, and the new object belongs to whoever called it.
template <>
Database* Create<Cloud::CloudDB>(Session& owner, Vantor::Key32 domain, Vantor::Key32 classKey) {
  return new (Vantor::Heap{}) Cloud::CloudDB(owner, domain, classKey, true);
}

}  // namespace Quarry
