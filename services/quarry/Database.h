#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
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

/// One record database: the records of one class in one domain (a
/// namespace of the record store), the rows of its table "Data", and the
/// chunks of each record, larger values a back end fetches on demand. A back
/// end derives from it and answers the access check and the fetch. The
/// table's structure comes from the schema (the table client data, TableData)
/// and its columns' client data (ColumnData). Main thread.
///
///   Reference<Request> request = database.GetChunks(keys, uids, done, failed);
class Database : public ORV::Database {
  VANTOR_OBJECT_CLASS(Database, ORV::Database, "Quarry::Database")
 public:
  /// Called when the asked chunks are there, or when they cannot be had.
  using Callback = Vantor::FnOfType<void()>;
  using Keys = Vantor::ArrayViewOfType<const Vantor::Key32>;
  using UIDs = Vantor::ArrayViewOfType<const std::uint32_t>;
  using Dependencies = Vantor::Array<Vantor::Reference<Database>>;
  using Extensions = Vantor::Array<Vantor::Reference<Extension>>;

  class TableData;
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

  /// The folder of the chunk files of record uid, shared by every product
  /// and build; nothing is made on the disk.
  Vantor::WString GetItemFolder(std::uint32_t uid) const;
  /// The chunk file under chunk of record uid: its item folder, then the
  /// chunk key's hex text; nothing is made on the disk.
  Vantor::WString GetChunkPath(std::uint32_t uid, Vantor::Key32 chunk) const;

  /// With read access, the back end's fetch of the chunks under keys of the
  /// records uids; otherwise failed is called at once and the answer is the
  /// null request. The caller keeps the request for as long as it wants the
  /// answer.
  Vantor::Reference<Request> GetChunks(Keys keys, UIDs uids, const Callback& done, const Callback& failed) const;
  /// Synchronises the dependencies in order, then asks the back end to
  /// bring the table up to date. A database met again while its own
  /// dependencies synchronise (a cycle) is not asked twice.
  void Synchronise();

  /// Whether the signed-in user has level here.
  virtual bool CheckAccess(AccessLevel level) const = 0;
  /// Brings the table up to date from the schema checksum and revision the
  /// table client data holds. Does nothing here.
  virtual void OnSynchronise(std::uint32_t checksum, std::uint32_t revision);
  /// Fetches the chunks, then calls done or failed (note the order of the views).
  virtual Vantor::Reference<Request> OnGetChunks(UIDs uids, Keys keys, const Callback& done,
                                                 const Callback& failed) const = 0;

  /// A new TableData, with the table client-data coders.
  Vantor::Reference<Vantor::Object> OnCreateTableClientData(Table& table, TableEncoder& encode,
                                                           TableDecoder& decode) override;
  /// A new ColumnData, with the column client-data coders.
  Vantor::Reference<Vantor::Object> OnCreateColumnClientData(Column& column, ColumnEncoder& encode,
                                                            ColumnDecoder& decode) override;
  /// The table structure of the schema being installed (Private::st_schema),
  /// else of the empty schema: the uid column alone.
  Vantor::Array<unsigned char> OnInitalise(Vantor::Key32 key) override;

 protected:
  /// A database of class in domain on no file, filed in session.
  Database(Session& session, Vantor::Key32 domain, Vantor::Key32 classKey);

  /// The lists OpenDependencies fills.
  Dependencies& GetDependencyList() noexcept { return mDependencies; }
  Extensions& GetExtensionList() noexcept { return mExtensions; }

 private:
  friend class SessionImpl;

  /// Opens the table and enters the database into session, when there is one.
  void Open(Session* session);
  /// Releases the extensions, then the dependencies, each last first.
  void ReleaseReferences() noexcept;

  Session* mSession = nullptr;
  Vantor::Key32 mDomain;
  Vantor::Reference<ORV::Database::Table> mTable;
  Vantor::Key32 mClass;
  Dependencies mDependencies;
  Extensions mExtensions;
  bool mSynchronising = false;
};

/// What the record store keeps beside a database's own fields.
struct Database::Private {
  /// The message of a refused edit.
  static constexpr Vantor::WStringView kAccessDenied{L"Access Denied", 13};
  /// The schema Initalise is installing, read by OnInitalise; null otherwise.
  /// One process-wide slot, used on the main thread only.
  static const Vantor::Data::Dynamic* st_schema;

  /// The table and column client-data coders (layouts in TableData.h and
  /// ColumnData.h).
  static void EncodeClientData(const Table& table, Vantor::Data::Encoder& encoder);
  static bool DecodeClientData(Table& table, Vantor::Data::Decoder& decoder);
  static void EncodeClientData(const Column& column, Vantor::Data::Encoder& encoder);
  static bool DecodeClientData(Column& column, Vantor::Data::Decoder& decoder);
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
  /// Of the null domain and no class, on no file.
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
