// The synchronisation of a cloud database: the Synchronise answer read, its
// schema applied and its event log replayed on a worker into a copy of the
// table, which replaces the live table once the replay has finished.

#include "framework/core/ByteOrder.h"
#include "framework/core/Compression.h"
#include "framework/core/Hex.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/WholeFile.h"
#include "framework/core/file/XML.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Files.h"
#include "services/quarry/Cloud.h"
#include "services/quarry/CloudDB.h"
#include "services/quarry/Constants.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Synchroniser.h"
#include "services/quarry/TableData.h"

#include <unordered_map>
#include <utility>

namespace Quarry::Cloud {

namespace {

using Table = ORV::Database::Table;
using Bytes = Vantor::ArrayViewOfType<const unsigned char>;

/// The smallest event: a code byte and a record id.
constexpr unsigned int kSmallestEvent = 5;
/// No LZO block grows more than this many times.
constexpr unsigned int kMaxCacheRatio = 256;

// Shows the key's bytes lowest first, whatever the host's byte order: 0x12345678 becomes
// "78563412".
Vantor::CString ClassHex(Vantor::Key32 key) {
  const std::uint32_t value = key.GetValue();
  unsigned char bytes[4];
  Vantor::Detail::StoreLittleEndian(bytes, value);
  return Vantor::Data::BytesToHex(Bytes(bytes, 4), false);
}

bool ReadWord(Vantor::Data::Decoder& decoder, std::uint32_t& value) { return decoder.Read(&value, sizeof value); }

// Reads a 32-bit length and then that many bytes, as a view on the decoder's data. The length is
// checked before the bytes are taken, and a bad one fails the decoder as well as returning false.
// A length of 0 is valid and gives an empty view.
bool ReadBytes(Vantor::Data::Decoder& decoder, Bytes& value) {
  std::uint32_t length = 0;
  if (!ReadWord(decoder, length) || length > decoder.GetRemaining()) {
    decoder.Fail();
    return false;
  }
  value = Bytes(decoder.Take(length), length);
  return true;
}

// Reads the uid from the column GetLast returns, the same one WriteItem stores it in. The table
// must have a column; ReplayEvents checks that before any row is looked up. The const_cast is
// there only because a record needs a mutable table.
std::uint32_t UidOf(const Table& table, unsigned int row) {
  const ORV::Database::Column* first = table.GetLast();
  const Table::RecordType record(const_cast<Table&>(table), row);
  return Vantor::Detail::LoadLittleEndian<std::uint32_t>(record.GetField(*first));
}

/// The rows of table by uid (the first of equal ones), rebuilt after a
/// removal moves the rows.
class RowIndex {
 public:
  explicit RowIndex(Table& table) : mTable(table) {}

  /// The row of uid, or -1.
  long Find(std::uint32_t uid) {
    // Rebuilding waits for the next lookup, so a run of removals of absent uids costs no rebuild,
    // and a clear followed by adds costs one.
    if (mStale) Build();
    const auto found = mRows.find(uid);
    return found == mRows.end() ? -1 : static_cast<long>(found->second);
  }
  // Keeps the index valid after an append, which moves no existing row, so adding many items does
  // not rebuild it each time.
  void Added(std::uint32_t uid, unsigned int row) { mRows.emplace(uid, row); }
  void Moved() { mStale = true; }

 private:
  void Build() {
    mRows.clear();
    mRows.reserve(mTable.GetRecordCount());
    // emplace leaves an existing entry alone, which is what makes the first of several rows with
    // one uid win.
    for (unsigned int row = 0; row < mTable.GetRecordCount(); ++row) mRows.emplace(UidOf(mTable, row), row);
    mStale = false;
  }

  Table& mTable;
  std::unordered_map<std::uint32_t, unsigned int> mRows;
  bool mStale = true;
};

/// Event 0 or 1: read whole first, then applied.
bool WriteItem(const Quarry::Database& database, Table& table, Vantor::ArrayViewOfType<const Vantor::Key32> keys,
               Vantor::Data::Decoder& reader, bool update, RowIndex& rows) {
  std::uint32_t uid = 0;
  unsigned char count = 0;
  // The count is a single byte, so the list of changed chunks takes at most 255 * 4 = 1020 bytes.
  if (!ReadWord(reader, uid) || !reader.Read(&count, 1) || count * 4u > reader.GetRemaining()) return false;
  const unsigned char* changed = reader.Take(count * 4u);
  Vantor::Array<Bytes> values;
  values.Reserve(keys.GetSize());
  // The event holds one value for each key, in the order of keys and without naming them. Reading
  // them all before the first change means that a truncated event touches neither files nor rows.
  for (unsigned int i = 0; i < keys.GetSize(); ++i) {
    Bytes value;
    if (!ReadBytes(reader, value)) return false;
    values.Append(value);
  }
  // The listed chunk files go first and the values are saved afterwards. A chunk that is listed
  // but has an empty value therefore ends up deleted, while one with a value is written anew.
  if (update)
    for (unsigned int i = 0; i < count; ++i)
      Vantor::System::Delete(
          database.GetChunkPath(uid, Vantor::Key32(Vantor::Detail::LoadLittleEndian<std::uint32_t>(changed + 4 * i)))
              .GetView());
  for (unsigned int i = 0; i < keys.GetSize(); ++i) {
    if (values[i].Empty()) continue;
    if (keys[i] != kMetaData) {
      Vantor::System::CreateDirectory(database.GetItemFolder(uid).GetView());
      Vantor::File::Save(database.GetChunkPath(uid, keys[i]).GetView(), values[i]);
      continue;
    }
    // The code does not decide between a new and an existing row; the uid does. An add for a known
    // uid overwrites its row, so replaying the same events again makes no duplicates, and a change
    // for an unknown uid creates the row.
    if (const long row = rows.Find(uid); row >= 0) {
      Table::RecordType record(table, static_cast<unsigned int>(row));
      MetaDataToRecord(values[i], record);
      continue;
    }
    Table::RecordType record = table.AddRecord();
    MetaDataToRecord(values[i], record);
    // Written after the metadata, so the event's uid is what the column holds in the end and what
    // a later RowIndex build will find.
    if (const ORV::Database::Column* first = table.GetLast()) record.Write(*first, &uid);
    table.Modify();
    rows.Added(uid, table.GetRecordCount() - 1);
  }
  return true;
}

}  // namespace

/// Replays one event log into a copy of the table, then swaps it in.
class CloudDB::Synchroniser final : public Quarry::Synchroniser {
  VANTOR_OBJECT_CLASS(Synchroniser, Quarry::Synchroniser, "Quarry::Cloud::CloudDB::Synchroniser")
 public:
  /// reserve: the rows the table makes room for before the worker starts.
  Synchroniser(Quarry::Database& database, Table& table, Vantor::Array<Vantor::Key32>&& keys,
               Vantor::Array<unsigned char>&& log, unsigned int reserve)
      : Quarry::Synchroniser(database, table),
        mDatabase(&database),
        mKeys(std::move(keys)),
        mRevision(Vantor::Detail::LoadLittleEndian<std::uint32_t>(log.GetData())),
        mLog(std::move(log)) {
    if (reserve) table.Allocate(reserve);
  }
  /// Stopped before it completed: the database may synchronise again.
  ~Synchroniser() override {
    // After completion the flag may already stand for a later synchronisation, so only an
    // uncompleted one clears it. The database must still exist at this point.
    if (!mCompleted) static_cast<CloudDB&>(*mDatabase).mSynchronising = false;
  }

 private:
  void OnProcessBG(Quarry::Database& database, Table& table, Progress& progress, const StopFlag& stop) override {
    // The log's first four bytes are the revision, and the events follow. The constructor has
    // already read those bytes, so every log passed in must hold at least four; ReadSyncAnswer and
    // UnpackCache enforce that.
    const Bytes events(mLog.GetData() + sizeof mRevision, mLog.GetSize() - sizeof mRevision);
    // Only kFailed sets the flag; a stopped replay leaves it false. The release store pairs with
    // the acquire load in OnComplete.
    mFailed.store(Detail::ReplayEvents(database, table, mKeys.GetView(), events, &progress, stop) ==
                      Detail::Replay::kFailed,
                  std::memory_order_release);
  }

  void OnComplete(Quarry::Database& database, Table& table) override {
    auto& cloud = static_cast<CloudDB&>(database);
    cloud.SynchroniseOver();
    mCompleted = true;
    // A log that does not read is dropped whole: the revision stays, so the
    // next synchronisation asks for the same events again.
    if (mFailed.load(std::memory_order_acquire)) return Database::Private::PostMessage(database, kSynchronisationFailed);
    // The revision is stored in the copy before the swap, so the new rows and the revision they
    // belong to go live together.
    static_cast<Database::TableData&>(table.GetClientData()).revision = mRevision;
    database.SwapContent(table);
  }

  Quarry::Database* mDatabase;
  Vantor::Array<Vantor::Key32> mKeys;
  // Must stay declared before mLog. Members are initialised in declaration order, and the revision
  // is read from the constructor's log argument before mLog moves its contents away.
  std::uint32_t mRevision;
  Vantor::Array<unsigned char> mLog;
  std::atomic<bool> mFailed{false};
  bool mCompleted = false;
};

void CloudDB::SynchroniseAnswered(Vantor::Key32 key, Vantor::Data::Decoder& decoder) {
  if (IsSynchronising()) {
    Vantor::CString text("already in progress");
    text.Append(ClassHex(GetClassKey()).GetView());
    Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogTrace, text);
    return;
  }
  if (key == kSynchronise) {
    Vantor::Array<Vantor::Key32> keys;
    Vantor::Array<Detail::SyncBlock> blocks;
    std::uint32_t skipped = 0;
    if (!ReadWord(decoder, skipped) || !Detail::ReadSyncAnswer(decoder, keys, blocks))
      return SynchroniseEnded(kNoConnection);
    // Every Cache is unpacked before anything is applied: a broken one drops the answer.
    Vantor::Array<Vantor::Array<unsigned char>> logs;
    for (const Detail::SyncBlock& block : blocks) {
      // One log is appended for each block, left empty for a schema, so that logs[i] always
      // belongs to blocks[i] in the loop below.
      Vantor::Array<unsigned char>& log = *logs.Append(Vantor::Array<unsigned char>());
      if (block.tag == kCacheBlock && !Detail::UnpackCache(block.bytes, log)) return SynchroniseEnded(kNoConnection);
      // Copied because the block is only a view on the answer, while the worker needs bytes of its
      // own.
      if (block.tag == kEventsBlock) log = Vantor::Array<unsigned char>(block.bytes);
    }
    for (unsigned int i = 0; i < blocks.GetSize(); ++i) {
      if (blocks[i].tag == kSchemaBlock) {
        ApplySchema(blocks[i].hash, blocks[i].bytes);
        continue;
      }
      const unsigned int reserve = blocks[i].tag == kCacheBlock ? Detail::CacheRows(logs[i].GetView()) : 0;
      Quarry::Synchroniser::Start<Synchroniser>(*this, true, Vantor::Array<Vantor::Key32>(keys.GetView()),
                                                std::move(logs[i]), reserve);
      // The one this replaced cleared the flag as it went.
      mSynchronising = true;
    }
  }
  // If a log was started, its OnComplete ends the synchronisation. An answer with only a schema,
  // with no blocks or under another key has nothing to wait for and ends here.
  if (IsSynchronising()) return;
  SynchroniseOver();
  EndActivity(Vantor::WStringView());
}

void CloudDB::ApplySchema(std::uint32_t hash, Vantor::ArrayViewOfType<const unsigned char> text) {
  Vantor::Data::Dynamic schema;
  Vantor::File::kXML.OnReset(schema);
  Vantor::File::kXML.OnUnpack(text, schema, Vantor::File::ErrorHandler());
  Initalise(schema, hash);
}

namespace Detail {

void LogClass(Vantor::CStringView prefix, Vantor::Key32 key) {
  Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogTrace, prefix, ClassHex(key));
}

// The layout is a key count, the keys, then blocks up to the end: a tag, a hash word for a schema
// only, a length and the bytes. The blocks are views on the decoder's data. On failure both lists
// come back empty.
bool ReadSyncAnswer(Vantor::Data::Decoder& decoder, Vantor::Array<Vantor::Key32>& keys,
                    Vantor::Array<SyncBlock>& blocks) {
  keys.Clear();
  blocks.Clear();
  std::uint32_t count = 0;
  // Bounding the count by the bytes present lets the loop read keys without checking each one.
  // With 10 bytes left, at most 2 keys are accepted.
  bool whole = ReadWord(decoder, count) && count <= decoder.GetRemaining() / 4;
  for (std::uint32_t i = 0; whole && i < count; ++i) {
    std::uint32_t key = 0;
    ReadWord(decoder, key);
    keys.Append(Vantor::Key32(key));
  }
  while (whole && !decoder.AtEnd()) {
    std::uint32_t tag = 0;
    if (!ReadWord(decoder, tag)) {
      whole = false;
      break;
    }
    // An unknown tag has no known length, so reading ends there without failing, and the blocks
    // before it are kept.
    SyncBlock block;
    block.tag = Vantor::Key32(tag);
    if (block.tag == kSchemaBlock)
      whole = ReadWord(decoder, block.hash) && ReadBytes(decoder, block.bytes);
    else if (block.tag == kEventsBlock || block.tag == kCacheBlock)
      whole = ReadBytes(decoder, block.bytes) && (block.tag != kEventsBlock || block.bytes.GetSize() >= 4);
    else
      break;
    if (whole) blocks.Append(block);
  }
  if (whole) return true;
  keys.Clear();
  blocks.Clear();
  return false;
}

bool UnpackCache(Vantor::ArrayViewOfType<const unsigned char> block, Vantor::Array<unsigned char>& log) {
  log.Clear();
  if (block.GetSize() <= 4) return false;
  const std::uint32_t size = Vantor::Detail::LoadLittleEndian<std::uint32_t>(block.GetData());
  const std::uint64_t packed = block.GetSize() - 4;
  // Checks the claimed size before decompressing, so a small block cannot ask for a huge output:
  // 10 packed bytes may claim at most 2560. The product is formed in 64 bits and cannot wrap. At
  // least 4 bytes are needed for the revision.
  if (size > kMaxCacheLog || size > packed * kMaxCacheRatio || size < 4) return false;
  if (Vantor::Data::Decompress(Vantor::Data::kLZO, block, log) && log.GetSize() >= 4) return true;
  log.Clear();
  return false;
}

// Estimates rows from the log's first word, capped by how many events could fit. A 104-byte log
// has room for (104 - 4) / 5 = 20, so a first word of 50 gives 20 and one of 7 gives 7. Events
// that add a row take more than 5 bytes, so the cap is never too low.
unsigned int CacheRows(Vantor::ArrayViewOfType<const unsigned char> log) {
  if (log.GetSize() < 4) return 0;
  const std::uint32_t claimed = Vantor::Detail::LoadLittleEndian<std::uint32_t>(log.GetData());
  const unsigned int fits = (log.GetSize() - 4) / kSmallestEvent;
  return claimed < fits ? claimed : fits;
}

Replay ReplayEvents(const Quarry::Database& database, Table& table, Vantor::ArrayViewOfType<const Vantor::Key32> keys,
                    Vantor::ArrayViewOfType<const unsigned char> events, std::atomic<float>* progress,
                    const std::atomic<std::uint32_t>& stop) {
  const std::size_t total = events.GetSize();
  // Also keeps the progress below from dividing by zero.
  if (total == 0) return Replay::kDone;
  if (!table.GetLast()) return Replay::kFailed;
  Vantor::Data::Decoder reader(events);
  RowIndex rows(table);
  // The stop flag is looked at between events only, so an event that has begun is carried through.
  while (stop.load(std::memory_order_relaxed) == 0) {
    if (progress)
      progress->store(1.0f - static_cast<float>(reader.GetRemaining()) / static_cast<float>(total),
                      std::memory_order_relaxed);
    unsigned char code = 0;
    // Needs no check: the loop is entered with bytes present and returns as soon as none are left.
    reader.Read(&code, 1);
    switch (code) {
      case CloudDB::kAdd:
      case CloudDB::kChange:
        if (!WriteItem(database, table, keys, reader, code == CloudDB::kChange, rows)) return Replay::kFailed;
        break;
      case CloudDB::kRemove: {
        std::uint32_t uid = 0;
        if (!ReadWord(reader, uid)) return Replay::kFailed;
        // A uid without a row is no error. Its folder is deleted all the same.
        if (const long row = rows.Find(uid); row >= 0) {
          table.RemoveRecord(static_cast<unsigned int>(row));
          rows.Moved();
        }
        Vantor::File::DeletePath(database.GetItemFolder(uid).GetView());
        break;
      }
      case CloudDB::kRemoveChunk: {
        std::uint32_t uid = 0, chunk = 0;
        if (!ReadWord(reader, uid) || !ReadWord(reader, chunk)) return Replay::kFailed;
        Vantor::System::Delete(database.GetChunkPath(uid, Vantor::Key32(chunk)).GetView());
        break;
      }
      case CloudDB::kClear:
      case CloudDB::kClearAll:
        table.Clear();
        // Without this, Find would return row numbers from before the clear.
        rows.Moved();
        break;
      default:
        // An unknown code leaves the rest unread: applying what came before
        // and advancing the revision would skip it for good.
        return Replay::kFailed;
    }
    if (reader.AtEnd()) return Replay::kDone;
  }
  return Replay::kStopped;
}

}  // namespace Detail

}  // namespace Quarry::Cloud
