#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/file/Monolith.h"

#include <cstdint>

// A table store file is one archive (Vantor::File::Monolith) whose client
// header is (0x7DA9F5BA << 32) | K, K the database's key and 0x7DA9F5BA the
// key of "Database". The table with key T lies in four partitions keyed
// (T << 32) | C:
//
//   partition  C           content (little-endian, exactly as long as it)
//   ---------  ----------  -----------------------------------------------------
//   structure  0x340E7EC6  the table's structure encoding (Table.h)
//   records    0x9EBE64F7  the rows: record count x row width bytes
//   heap       0x7C864563  the heap: a 16-bit zero, then blocks (16-bit length L,
//                          L bytes), released blocks included
//   free heap  0x500875C5  4 count N, then N x (2 block length, 4 block offset)
//                          in free-list order
//
// The records, heap and free-heap constants are the keys of "Records", "Heap"
// and "FreeHeap". There is no version: a table's layout follows from its
// structure partition.

namespace ORV {

/// A file of tables, each named by a key and loaded on its first
/// RetrieveTable, then kept until the database ends. Derive from it and
/// implement the three hooks: they give tables and columns their client data
/// and a new table its initial structure.
///
///   Table& table = database.RetrieveTable(kContacts);
///   table.AddRecord().Write(column, bytes);
///   table.Commit();  // or leave it to the database's end
///
/// Tables are written back only when dirty, and they become dirty only when
/// the archive belongs to this database (its client header matched, or the
/// file was new or taken over for it). One thread at a time.
class Database : public Vantor::File::Monolith {
  VANTOR_OBJECT_CLASS(Database, Vantor::File::Monolith, "ORV::Database")
 public:

  class Column;
  class Table;
  class TableIndex;
  class Access;
  struct Private;

  /// Write and read back the client data of a table or a column.
  using TableEncoder = Vantor::FnOfType<void(const Table& table, Vantor::Data::Encoder& encoder)>;
  using TableDecoder = Vantor::FnOfType<bool(Table& table, Vantor::Data::Decoder& decoder)>;
  using ColumnEncoder = Vantor::FnOfType<void(const Column& column, Vantor::Data::Encoder& encoder)>;
  using ColumnDecoder = Vantor::FnOfType<bool(Column& column, Vantor::Data::Decoder& decoder)>;

  /// Opens or creates the archive at path for the database key; no table is loaded.
  Database(Vantor::Key32 key, Vantor::WStringView path, bool writable);
  /// A database on no file.
  Database();
  /// Stores every dirty table, in ascending key order, then releases them.
  ~Database() override;

  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /// The loaded table with key, or null; a table only on the file is not loaded.
  Table* SearchTable(Vantor::Key32 key) const;
  /// The table with key: loaded, restored from the file, or built from
  /// OnInitalise. Valid while the database lives.
  Table& RetrieveTable(Vantor::Key32 key);
  /// Removes a stored table's partitions from the file; does nothing for a
  /// loaded table, which would store them again.
  void RemoveTable(Vantor::Key32 key);

  /// The client data of a new table; may set the table's two coders.
  virtual Vantor::Reference<Vantor::Object> OnCreateTableClientData(Table& table, TableEncoder& encode,
                                                                   TableDecoder& decode) = 0;
  /// The client data of a new column; may set the column's two coders.
  virtual Vantor::Reference<Vantor::Object> OnCreateColumnClientData(Column& column, ColumnEncoder& encode,
                                                                    ColumnDecoder& decode) = 0;
  /// The initial structure encoding of the table with key; empty for a
  /// table without columns.
  virtual Vantor::Array<unsigned char> OnInitalise(Vantor::Key32 key) = 0;
  /// The index a new table keeps in step with its rows (TableIndex.h); by
  /// default the shared one that keeps nothing.
  virtual Vantor::Reference<TableIndex> OnCreateTableIndex(Table& table);

 protected:
  /// What Table::Rebuild asks of its caller: only databases rebuild tables.
  static Access GetAccess() noexcept;

 private:
  Vantor::Sequence<Vantor::Key32, Vantor::Reference<Table>> mTables;
};

/// The proof of being a database, for Table::Rebuild; it carries no data.
class Database::Access {
  friend class Database;
  Access() = default;
};

/// The table store's partition keys and the byte codecs behind Table and
/// Database.
struct Database::Private {
  static constexpr unsigned int kDatabase = 0x7DA9F5BAu;
  static constexpr unsigned int kStructure = 0x340E7EC6u;
  static constexpr unsigned int kRecords = 0x9EBE64F7u;
  static constexpr unsigned int kHeap = 0x7C864563u;
  static constexpr unsigned int kFreeHeap = 0x500875C5u;

  /// Field width per column type: 0 is a 4-byte heap reference, 1 to 8 that
  /// many plain bytes.
  static constexpr unsigned int kTypeCount = 9;
  static constexpr unsigned short kDataTypeSize[kTypeCount] = {4, 1, 2, 3, 4, 5, 6, 7, 8};
  /// A row holds at most this many bytes.
  static constexpr unsigned int kMaxRowWidth = 0xFFFFu;
  /// A free-heap entry: 16-bit length, 32-bit offset.
  static constexpr unsigned int kFreeEntrySize = 6;

  static constexpr std::uint64_t ClientHeader(Vantor::Key32 database) noexcept {
    return std::uint64_t{kDatabase} << 32 | database.GetValue();
  }
  static constexpr Vantor::Key64 PartitionKey(Vantor::Key32 table, unsigned int part) noexcept {
    return Vantor::Key64(std::uint64_t{table.GetValue()} << 32 | part);
  }

  /// Writes the table's four partitions.
  static void Store(const Table& table);
  /// Reads the table with key from its partitions; structure is its
  /// structure partition. Neither dirty nor changed afterwards.
  static void Restore(Table& table, Vantor::Key32 key, const Vantor::File::Monolith::PartitionInfo& structure);

  /// The table's client data, then per column its key, type and client data.
  static void EncodeStructure(const Table& table, Vantor::Array<unsigned char>& bytes);
  /// Replaces the table's columns with those of bytes; true when they give a
  /// row width above 0. Damaged bytes (a type above 8, a row past 65535
  /// bytes, a piece shorter than a column entry, coders that read past the
  /// end) leave no column at all.
  static bool DecodeStructure(Vantor::ArrayViewOfType<const unsigned char> bytes, Table& table);

  /// The column entries that follow the table's client data, appended to
  /// its columns; false at the first sign of damage.
  static bool DecodeColumns(Vantor::Data::Decoder& decoder, Table& table);

  /// The free list: 32-bit count, then its entries in order.
  static void EncodeFreeList(const Table& table, Vantor::Data::Encoder& encoder);
  /// Replaces the free list, entry by entry in stored order; an entry naming
  /// a block outside the heap is dropped. False when the count runs past the
  /// data, which leaves the list empty.
  static bool DecodeFreeList(Vantor::Data::Decoder& decoder, Table& table);
};

}  // namespace ORV

namespace Vantor::Detail {
/// The null database: on no file, attaching no client data; it lives as
/// long as the process.
template <>
ORV::Database* NullInstance<ORV::Database>::instance;
}  // namespace Vantor::Detail
