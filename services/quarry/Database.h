#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "services/quarry/Extension.h"
#include "services/quarry/Request.h"
#include "shell/Column.h"
#include "shell/Database.h"
#include "shell/Table.h"

#include <cstdint>

namespace Quarry {

/// The access asked of a database back end.
enum class AccessLevel : std::uint32_t {
  kRead = 0,    ///< read records and chunks
  kWrite = 1,   ///< add records and change one's own
  kManage = 2,  ///< change any record, the schema and the whole table
};

/// The key of the column every record table has first: the record's uid.
inline constexpr Vantor::Key32 kUniqueIDColumn{"UniqueID"};
/// The column flags the store itself interprets.
inline constexpr Vantor::Key32 kSystemFlag{"system"};
inline constexpr Vantor::Key32 kInternalFlag{"internal"};

class Session;
class Synchroniser;

/// One record database: the records of one class in one domain (a
/// namespace of the record store), the rows of its table "Data", and the
/// chunks of each record, files in a folder per record. A back end derives
/// from it and implements the virtual operations (access, storage,
/// synchronisation); callers edit through AddItem, UpdateItem and
/// RemoveItem, which check access first. The table's structure comes from
/// the schema (the table client data, TableData) and its columns' client
/// data (ColumnData). Listeners of the status signal hear an empty text when
/// they should look again and any other text as a message for the user.
/// While a synchroniser is stored in the database, edits, clears, rebuilds,
/// new synchronisations and sort changes return without effect or message.
/// Main thread.
///
///   Reference<Request> request = database.GetChunks(keys, uids, done, failed);
///   database.AddItem(fields);  // "Missing chunk", "Access Denied" or the back end's own
class Database : public ORV::Database, public Vantor::Signal<Vantor::WStringView> {
  VANTOR_OBJECT_CLASS(Database, ORV::Database, "Quarry::Database")
 public:
  using Object::operator new;
  using Object::operator delete;

  /// Called when the asked chunks are there, or when they cannot be had.
  using Callback = Vantor::FnOfType<void()>;
  using Keys = Vantor::ArrayViewOfType<const Vantor::Key32>;
  using UIDs = Vantor::ArrayViewOfType<const std::uint32_t>;
  using Dependencies = Vantor::Array<Vantor::Reference<Database>>;
  using Extensions = Vantor::Array<Vantor::Reference<Extension>>;
  /// A record's fields for AddItem and UpdateItem: column values in their
  /// byte form, and chunks' bytes.
  using Fields = Vantor::Sequence<Vantor::Key32, Vantor::Array<unsigned char>>;

  class TableData;
  class Activity;
  struct Private;

  /// A database of class in domain in its table-store file (the product's
  /// "db" folder of the namespace, one file per build), filed among the
  /// session's open databases; a purge follows at the next tick. The table
  /// is restored from the file or built with the empty schema's structure.
  Database(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey, bool writable);
  /// The same on no file, filed in the session while one is awake.
  Database(Vantor::Key32 domain, Vantor::Key32 classKey);
  ~Database() override;

  Vantor::Key32 GetDomain() const noexcept { return mDomain; }
  Vantor::Key32 GetClassKey() const noexcept { return mClass; }
  ORV::Database::Table& GetTable() const noexcept { return *mTable; }
  /// The session that opened the database; null once the session ended.
  Session* GetSession() const noexcept { return mSession; }

  /// The schema document, its checksum and its "Properties" element, as the
  /// table client data holds them.
  Vantor::Data::Dynamic& GetSchema() const noexcept;
  std::uint32_t GetSchemaHash() const noexcept;
  Vantor::Data::Dynamic& GetSchemaProperties() const noexcept;

  /// The databases this one depends on, and the products' extensions of it.
  const Dependencies& GetDependencies() const noexcept { return mDependencies; }
  const Extensions& GetExtensions() const noexcept { return mExtensions; }
  /// The chunk keys every new record must carry, ending in the metadata chunk.
  const Vantor::Array<Vantor::Key32>& GetRequiredChunks() const noexcept { return mRequired; }
  /// 1 after construction, one more per Refresh.
  unsigned int GetRefreshCount() const noexcept { return mRefreshCount; }
  /// The activity shown while the database is busy, or null.
  Activity* GetActivity() const;
  /// Whether a synchroniser is stored: a synchronisation runs.
  bool IsSynchronising() const;

  /// The folder of the chunk files of record uid, shared by every product
  /// and build (none for a database made without a session); nothing is
  /// made on the disk.
  Vantor::WString GetItemFolder(std::uint32_t uid) const;
  /// The chunk file under chunk of record uid: its item folder, then the
  /// chunk key's hex text; nothing is made on the disk.
  Vantor::WString GetChunkPath(std::uint32_t uid, Vantor::Key32 chunk) const;

  /// The column of table with id, or null.
  static ORV::Database::Column* GetColumnByID(const ORV::Database::Table& table, Vantor::Key32 id);
  /// The column the rows are sorted by: the text column the table client
  /// data names, else the first text column, else null.
  ORV::Database::Column* GetSortColumn() const;
  /// The same for any table of a record database (a copy being filled).
  static ORV::Database::Column* GetSortColumnOf(const ORV::Database::Table& table);
  /// Sorts the rows by the text column id. Nothing for an unknown id, the
  /// id already stored, or while synchronising.
  void SetSortColumnID(Vantor::Key32 id);

  /// With read access, the back end's fetch of the chunks under keys of the
  /// records uids; otherwise failed is called at once and the answer is the
  /// null request. The caller keeps the request for as long as it wants the
  /// answer.
  Vantor::Reference<Request> GetChunks(Keys keys, UIDs uids, const Callback& done, const Callback& failed) const;

  /// Reads the schema's lists: the required chunks, the dependencies (class
  /// keys as decimal numbers, opened in this domain) and the extensions
  /// (made anew by the session's factories; "Extension not found " and the
  /// key's hex text for one without).
  void OpenDependencies();
  /// Makes the table's content stale and tells the listeners to look again.
  void Refresh() const;
  /// Synchronises the dependencies in order, then asks the back end to
  /// bring the table up to date. A database met again while its own
  /// dependencies synchronise (a cycle) is not asked twice.
  void Synchronise();
  /// Rebuilds the table without a schema and synchronises, so that the back
  /// end installs the schema again.
  void Rebuild();
  /// With level 2, hands the schema to the back end and rebuilds.
  void SetSchema(const Vantor::Data::Dynamic& schema);
  /// For a back end that has read a new schema: rebuilds the table's
  /// structure from it and stores checksum.
  void Initalise(const Vantor::Data::Dynamic& schema, std::uint32_t checksum);
  /// With level 2, removes every record ("Access Denied" otherwise).
  void Clear();
  /// Drops the caches of the dependencies, the extensions and the back end,
  /// and every chunk file.
  void ClearCache();
  /// Installs a rebuilt table: sorted by its sort column, swapped in and
  /// committed; the databases depending on this one refresh, then this one.
  void SwapContent(ORV::Database::Table& table);

  /// A new record of fields, which must hold every required chunk ("Missing
  /// chunk"), with level 1 ("Access Denied"), and which the back end can
  /// store. Whether its checks passed and the back end was handed the
  /// record; false while synchronising too. refused is called later if the
  /// back end, having taken the record, could not store it after all (a
  /// server that refused the write).
  bool AddItem(const Fields& fields, const Callback& refused = Callback());
  /// Changes fields of record uid, as its owner with level 1 or with level
  /// 2, when the back end can store them; only then are the chunk files of
  /// the fields' keys deleted, before the back end is handed the change.
  void UpdateItem(std::uint32_t uid, const Fields& fields);
  /// Removes record uid under the same rule; its chunk files stay.
  void RemoveItem(std::uint32_t uid);

  /// Removes the activity and posts text.
  void EndActivity(Vantor::WStringView text);

  // The back end, in slot order. Apart from the two pure ones they do what
  // the null database does: refuse, or nothing.

  /// Whether the signed-in user has level here.
  virtual bool CheckAccess(AccessLevel level) const = 0;
  /// Whether the signed-in user owns record uid.
  virtual bool IsItemOwner(std::uint32_t uid) const;
  /// A view of the database was attached to a window, or detached.
  virtual void RegisterClient();
  virtual void UnregisterClient();
  virtual void OnSetSchema(const Vantor::Data::Dynamic& schema);
  virtual void OnClear();
  /// refused: AddItem's, called if the record cannot be stored after all.
  virtual void OnAddItem(const Fields& fields, const Callback& refused);
  virtual void OnUpdateItem(std::uint32_t uid, const Fields& fields);
  virtual void OnRemoveItem(std::uint32_t uid);
  /// Brings the table up to date from the schema checksum and revision the
  /// table client data holds.
  virtual void OnSynchronise(std::uint32_t checksum, std::uint32_t revision);
  virtual void OnClearCache();
  /// Whether the back end can store a record or change of fields; when not,
  /// it posts why. The base's takes everything.
  virtual bool OnCheckFields(const Fields& fields);
  /// Fetches the chunks, then calls done or failed (note the order of the views).
  virtual Vantor::Reference<Request> OnGetChunks(UIDs uids, Keys keys, const Callback& done,
                                                 const Callback& failed) const = 0;

  /// A new TableData, with the table client-data coders.
  Vantor::Reference<Vantor::Object> OnCreateTableClientData(Table& table, TableEncoder& encode,
                                                           TableDecoder& decode) override;
  /// A new ColumnData, with the column client-data coders.
  Vantor::Reference<Vantor::Object> OnCreateColumnClientData(Column& column, ColumnEncoder& encode,
                                                            ColumnDecoder& decode) override;
  /// A new TableIndexImpl: every record table keeps its label indexes and
  /// its sort column's order.
  Vantor::Reference<ORV::Database::TableIndex> OnCreateTableIndex(Table& table) override;
  /// The table structure of the schema being installed (Private::st_schema),
  /// else of the empty schema: the uid column alone. Shows "Initalising".
  Vantor::Array<unsigned char> OnInitalise(Vantor::Key32 key) override;

 protected:
  /// A database of class in domain on no file, filed in session.
  Database(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey);

  /// The lists OpenDependencies fills.
  Dependencies& GetDependencyList() noexcept { return mDependencies; }
  Extensions& GetExtensionList() noexcept { return mExtensions; }

 private:
  friend class SessionImpl;

  /// The dependency walks a cycle of databases could repeat for ever.
  enum Walk : unsigned char { kWalkSynchronise = 1, kWalkRebuild = 2, kWalkClearCache = 4 };

  /// Opens the table and enters the database into session, when there is one.
  void Open(Session* session);
  /// Releases the extensions, then the dependencies, each last first.
  void ReleaseReferences() noexcept;
  void ReleaseExtensions() noexcept;
  void ReleaseDependencies() noexcept;
  /// Whether walk may start (and marks it running); false inside it.
  bool BeginWalk(Walk walk) noexcept;
  void EndWalk(Walk walk) noexcept { mWalks &= static_cast<unsigned char>(~walk); }
  /// The owner's or a manager's right to change record uid; "Access Denied" otherwise.
  bool MayChange(std::uint32_t uid);
  /// Whether every variable value of fields fits a heap block; a message
  /// naming the first that does not otherwise.
  bool FitsTable(const Fields& fields);

  Session* mSession = nullptr;
  Vantor::Key32 mDomain;
  Vantor::Reference<ORV::Database::Table> mTable;
  Vantor::Key32 mClass;
  Dependencies mDependencies;
  Extensions mExtensions;
  Vantor::Array<Vantor::Key32> mRequired;
  Vantor::WString mContent;
  mutable unsigned int mRefreshCount = 1;
  unsigned char mWalks = 0;
};

/// What a database is busy with, shown by its views: one of the activity
/// texts (kInitalising, kContactingServer, kSynchronising), a progress and
/// the flag its creator gives. Stored in the database's object store; making
/// one tells the listeners to look again.
class Database::Activity final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Activity, Vantor::Object, "Quarry::Database::Activity")
 public:
  Activity(Database& database, Vantor::WStringView text, bool flag);

  /// A new activity stored in database in place of the earlier one.
  static Activity& Start(Database& database, Vantor::WStringView text, bool flag);

  Vantor::WStringView GetText() const noexcept { return mText; }
  float GetProgress() const noexcept { return mProgress; }
  void SetProgress(float progress) noexcept { mProgress = progress; }
  bool GetFlag() const noexcept { return mFlag; }

 private:
  Database* mDatabase;
  Vantor::WStringView mText;
  float mProgress = 0;
  bool mFlag;
};

/// What the record store keeps beside a database's own fields.
struct Database::Private {
  /// The messages of refused edits.
  static constexpr Vantor::WStringView kAccessDenied{L"Access Denied", 13};
  static constexpr Vantor::WStringView kMissingChunk{L"Missing chunk", 13};
  static constexpr Vantor::WStringView kExtensionNotFound{L"Extension not found ", 20};
  /// The message of a record refused because a value of column is longer
  /// than a heap block holds; the column's name follows.
  static constexpr Vantor::WStringView kValueTooLong{L"Value too long for ", 19};
  /// The schema Initalise is installing, read by OnInitalise; null otherwise.
  /// One process-wide slot, used on the main thread only.
  static const Vantor::Data::Dynamic* st_schema;

  /// The table and column client-data coders (layouts in TableData.h and
  /// ColumnData.h).
  static void EncodeClientData(const Table& table, Vantor::Data::Encoder& encoder);
  static bool DecodeClientData(Table& table, Vantor::Data::Decoder& decoder);
  static void EncodeClientData(const Column& column, Vantor::Data::Encoder& encoder);
  static bool DecodeClientData(Column& column, Vantor::Data::Decoder& decoder);

  /// The name of the namespace of domain, or empty.
  static Vantor::WString GetDomain(Session& session, Vantor::Key32 domain);
  /// The database's table "Data".
  static ORV::Database::Table& Initalise(Database& database);
  /// Tells the status listeners text.
  static void PostMessage(const Database& database, Vantor::WStringView text);
  /// The content filter: every extension narrows the rows in turn.
  static void PreFilter(void* database, const ORV::Database::Table& table, ORV::Database::Table::Results& results);
};

/// The eight lower-case hex digits of value's four bytes in little-endian
/// order: 1 gives "01000000".
Vantor::WString UidToWString(std::uint32_t value);

namespace Detail {

/// A record-store folder: the user's (user set) or all users' application
/// data, the product's vendor, "Quarry" (shared set) or the product's name,
/// the namespace, then the sub-folder, each ending in "/".
Vantor::WString GetPath(bool shared, bool user, Vantor::WStringView space, Vantor::WStringView sub);
/// The same, then the key's hex text and "/".
Vantor::WString GetPath(bool shared, bool user, Vantor::WStringView space, Vantor::WStringView sub,
                        Vantor::Key32 key);

}  // namespace Detail

/// The database of a domain the session does not know: it grants nothing,
/// so every fetch fails at once.
class NullDB final : public Database {
  VANTOR_OBJECT_CLASS(NullDB, Database, "Quarry::NullDB")
 public:
  /// Of the null domain and no class, on no file; no activity.
  explicit NullDB(Session& session);
  bool CheckAccess(AccessLevel) const override { return false; }
  Vantor::Reference<Request> OnGetChunks(UIDs uids, Keys keys, const Callback& done,
                                         const Callback& failed) const override;
};

/// The record of table whose uid (its first column's field) is uid, among
/// the rows its content shows; the null record when there is none or the
/// table has no column.
ORV::Database::Table::RecordType GetRecordByUniqueID(ORV::Database::Table& table, std::uint32_t uid);

}  // namespace Quarry
