#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "services/quarry/DataType.h"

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

namespace Detail {

/// SetStandardFields for the signed-in user (0: nobody) at a Unix time.
void SetStandardFields(Vantor::Data::Dynamic& record, std::uint32_t user, std::int64_t unixTime);

}  // namespace Detail

}  // namespace Quarry
