#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "services/quarry/DataType.h"
#include "services/quarry/Database.h"
#include "shell/Column.h"
#include "shell/Table.h"

#include <cstdint>
#include <type_traits>

// A metadata record: a record of the store as it travels, one field per
// column, each field the column's value in its byte form (DataType.h), a
// boxed byte array filed under (the box's type index, the column id). Its
// bytes (EncodeMetaData) are the binary property-set format of a set with
// no child sets:
//
//   offset  size  field
//   ------  ----  ------------------------------------------------------
//   0       4     magic 0x2B9008EC
//   4       2     child sets: 0
//   6       2     n: fields
//   8       ...   n times, ascending key: key (4), c (4), c bytes

namespace Quarry {

using Field = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

/// The key under which a module keeps its encoded metadata record.
inline constexpr Vantor::Key32 kMetaData{0x881F19A6u};
/// The standard fields.
inline constexpr Vantor::Key32 kUniqueID{"UniqueID"};  ///< UInt32: the record's uid
inline constexpr Vantor::Key32 kOwner{"Owner"};        ///< UInt32: the owner's user id
inline constexpr Vantor::Key32 kCreated{"Created"};    ///< Date32: first stored
inline constexpr Vantor::Key32 kModified{"Modified"};  ///< Date32: last stored

/// Text properties of a repository description (narrow texts).
inline constexpr Vantor::Key32 kName{"name"};            ///< the name shown for it
inline constexpr Vantor::Key32 kRelevance{"relevance"};  ///< ';'-separated names of the clients it serves

/// Whether key is the key of one of the names in description's relevance
/// list (an empty piece between two separators is the empty key); false
/// without a list.
bool CheckRelevance(Vantor::Data::Dynamic& description, Vantor::Key32 key);

/// The bytes of the field under key, or null when the record has none.
const Vantor::Array<unsigned char>* FindField(Vantor::Data::Dynamic& record, Vantor::Key32 key);

/// Stores bytes as the field under key; empty bytes of a type that is not
/// fixed-width remove the field instead, unless force is set.
void SetField(Vantor::Data::Dynamic& record, DataType type, Vantor::Key32 key,
              Vantor::ArrayViewOfType<const unsigned char> bytes, bool force);

/// Stores a number as the field of a fixed-width type (always present).
template <class T>
requires std::is_arithmetic_v<T>
void SetMetaData(Vantor::Data::Dynamic& record, DataType type, Vantor::Key32 key, const T& value, bool force) {
  SetField(record, type, key, {reinterpret_cast<const unsigned char*>(&value), sizeof value}, force);
}
/// Stores a list of values (text: its bytes) as the field of a variable
/// type; an empty list removes the field unless forced.
template <class E>
void SetMetaData(Vantor::Data::Dynamic& record, DataType type, Vantor::Key32 key, Vantor::ArrayViewOfType<const E> value,
                 bool force) {
  SetField(record, type, key,
           {reinterpret_cast<const unsigned char*>(value.GetData()), static_cast<unsigned int>(value.GetSize() * sizeof(E))},
           force);
}
template <class E>
void SetMetaData(Vantor::Data::Dynamic& record, DataType type, Vantor::Key32 key, const Vantor::Array<E>& value,
                 bool force) {
  SetMetaData(record, type, key, value.GetView(), force);
}

/// Stores a tag list as the field of a Tags column in its tag-list form. An
/// empty list, or one the form cannot hold (more than 255 tags, a tag of
/// more than 255 bytes), removes the field unless forced.
void SetMetaData(Vantor::Data::Dynamic& record, DataType type, Vantor::Key32 key,
                 Vantor::ArrayViewOfType<const Vantor::CStringView> tags, bool force);
void SetMetaData(Vantor::Data::Dynamic& record, DataType type, Vantor::Key32 key,
                 const Vantor::Array<Vantor::CStringView>& tags, bool force);

/// Stamps a record before it goes to a database: the owner (kept when set;
/// none while nobody is signed in), the creation minute when absent and the
/// modification minute.
void SetStandardFields(Vantor::Data::Dynamic& record);

/// The record's bytes (layout above).
Vantor::Array<unsigned char> EncodeMetaData(Vantor::Data::Dynamic& record);
/// A new record of bytes; what cannot be read leaves it empty.
Vantor::Reference<Vantor::Data::Dynamic> DecodeMetaData(Vantor::ArrayViewOfType<const unsigned char> bytes);

/// The record of a table row: one field per column of type 0 to 13 (fixed
/// widths always; variable values, labels and tag lists when not empty;
/// keys the column's labels do not hold are left out).
Vantor::Reference<Vantor::Data::Dynamic> RecordToMetaData(const ORV::Database::Table::RecordType& row);
/// Writes record into row, every column from its field or, without one, to
/// the empty value; labels new to a column are added to it. The row's uid
/// stays. A fixed-width field shorter than its cell fills it with zeros
/// after its bytes; an empty field empties the cell; a variable value
/// longer than a heap block holds empties it too (the edits that would
/// store one are refused before they come here).
void MetaDataToRecord(Vantor::Data::Dynamic& record, ORV::Database::Table::RecordType& row);
void MetaDataToRecord(Vantor::ArrayViewOfType<const unsigned char> bytes, ORV::Database::Table::RecordType& row);

/// Whether user uid has level in a repository description (or a schema's
/// "Properties"): a user listed for a level has every lower one; reading is
/// open to all while the "read" list is empty.
bool CheckAccess(Vantor::Data::Dynamic& description, std::uint32_t uid, AccessLevel level);

/// The first column of table whose type is type, or null.
const ORV::Database::Column* GetColumnByType(const ORV::Database::Table& table, DataType type);
/// The label of key in column's dictionary, or the empty text.
const Vantor::CString& GetTagLabel(const ORV::Database::Column& column, Vantor::Key32 key);
/// The labels of the Tags cell of row in column, one per stored key (an
/// empty view for a key the dictionary does not hold).
Vantor::Array<Vantor::CStringView> GetTags(const ORV::Database::Table::RecordType& row,
                                           const ORV::Database::Column& column);
/// The label of the Enum cell of row in column, or an empty view.
Vantor::CStringView GetEnum(const ORV::Database::Table::RecordType& row, const ORV::Database::Column& column);

/// Applies one edit to target: set's fields are written (for Tags columns,
/// its tags are added), remove's are taken away (for Tags columns, its tags
/// are); fields naming no column of database are ignored. Whether anything
/// was written or taken away.
bool ApplyChanges(const Database& database, Vantor::Data::Dynamic& set, Vantor::Data::Dynamic& remove,
                  Vantor::Data::Dynamic& target);

/// The columns that head filter chains, by column, with the label the views
/// show: their names, renamed by the schema's "chain-aliases" (name=label;...).
using ChainLabels = Vantor::Sequence<const ORV::Database::Column*, Vantor::WString>;
/// The chain heads among the columns of types (all when empty).
ChainLabels GetChains(const Database& database, Vantor::ArrayViewOfType<const DataType> types);

namespace Detail {

/// Per AccessLevel: the description's property listing its users, and
/// whether an empty list grants the level to everybody.
struct AccessRule {
  Vantor::Key32 property;
  bool emptyGrants;
};
inline constexpr AccessRule kAccessLevels[] = {
    {Vantor::Key32("read"), true}, {Vantor::Key32("write"), false}, {Vantor::Key32("admin"), false}};

/// SetStandardFields for the signed-in user (0: nobody) at a Unix time.
void SetStandardFields(Vantor::Data::Dynamic& record, std::uint32_t user, std::int64_t unixTime);

}  // namespace Detail

}  // namespace Quarry
