#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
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

/// One record database: the records of one class in one domain (a
/// namespace of the record store), the rows of its table "Data", and the
/// chunks of each record, larger values a back end fetches on demand. A back
/// end derives from it and answers the access check and the fetch. Main
/// thread.
///
///   Reference<Request> request = database.GetChunks(keys, uids, done, failed);
class Database : public ORV::Database {
  VANTOR_OBJECT_CLASS(Database, ORV::Database, "Quarry::Database")
 public:
  /// Called when the asked chunks are there, or when they cannot be had.
  using Callback = Vantor::FnOfType<void()>;
  using Keys = Vantor::ArrayViewOfType<const Vantor::Key32>;
  using UIDs = Vantor::ArrayViewOfType<const std::uint32_t>;

  /// A database of class in domain on no file yet, its table holding the
  /// uid column only (the structure of the empty schema).
  Database(Vantor::Key32 domain, Vantor::Key32 classKey);

  Vantor::Key32 GetDomain() const noexcept { return mDomain; }
  Vantor::Key32 GetClassKey() const noexcept { return mClass; }
  ORV::Database::Table& GetTable() const noexcept { return *mTable; }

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

  /// Whether the signed-in user has level here.
  virtual bool CheckAccess(AccessLevel level) const = 0;
  /// Fetches the chunks, then calls done or failed (note the order of the views).
  virtual Vantor::Reference<Request> OnGetChunks(UIDs uids, Keys keys, const Callback& done,
                                                 const Callback& failed) const = 0;

  /// No client data for tables and columns.
  Vantor::Reference<Vantor::Object> OnCreateTableClientData(Table& table, TableEncoder& encode,
                                                           TableDecoder& decode) override;
  Vantor::Reference<Vantor::Object> OnCreateColumnClientData(Column& column, ColumnEncoder& encode,
                                                            ColumnDecoder& decode) override;
  /// The uid column alone: a 32-bit field.
  Vantor::Array<unsigned char> OnInitalise(Vantor::Key32 key) override;

 private:
  Vantor::Key32 mDomain;
  Vantor::Key32 mClass;
  Vantor::Reference<ORV::Database::Table> mTable;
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
  NullDB();
  bool CheckAccess(AccessLevel) const override { return false; }
  Vantor::Reference<Request> OnGetChunks(UIDs uids, Keys keys, const Callback& done,
                                         const Callback& failed) const override;
};

/// The record of table whose uid (its first column's field) is uid, among
/// the rows its content shows; the null record when there is none or the
/// table has no column.
ORV::Database::Table::RecordType GetRecordByUniqueID(ORV::Database::Table& table, std::uint32_t uid);

}  // namespace Quarry
