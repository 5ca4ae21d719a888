#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Sequence.h"
#include "framework/core/file/Format.h"

// Script data and the framework's formats meet here. A script keeps Strings,
// script arrays and boxed scalars in its Dynamic stores; the formats read and
// write narrow text, boxed framework arrays and the same boxed scalars. The
// two tables below turn one into the other, entry by entry; each is built
// per call and keyed by the run-time type index in the high half of an
// entry's address. A converted entry keeps its Key32, only the type half of
// its address changes; an entry whose type has no row is left out.
//
//   script side (encode from)           framework side (decode from)
//   ----------------------------------  -----------------------------------------
//   Data::Dynamic                       Data::Dynamic               recursive, same table
//   VM::String                          ObjectOf<CString>           narrowed / widened
//   Array<Dynamic> (its script type)    ObjectOf<Array<Reference<Data::Dynamic>>>
//   Array<String>  (its script type)    ObjectOf<Array<CString>>
//   ObjectOf<T>                         ObjectOf<T>                 the box itself, shared
//   VM::DynamicArray<T>                 ObjectOf<Array<T>>          copied, exact length
//
// T is each of unsigned char, int, Key32 and float: twelve rows a table.
// Text is narrowed by ToCString (units outside -128..255 dropped) and
// widened by ToWString (each byte a signed 8-bit unit), so bytes 128 to 255
// come back as the same bytes.

namespace Vantor::VM {
class Context;
namespace Detail {
class Type;
}
}  // namespace Vantor::VM

namespace Vantor::FileVM {

/// The native form of the script value type "Format": a format that lives as
/// long as the program, never owned.
struct FormatRef {
  const File::Format* format;
};

/// What a converter gives back: the object to store and the type index of
/// the address it is stored at.
struct Converted {
  Reference<Object> object;
  unsigned int typeIndex = 0;
};

using Converter = FnOfType<Converted(Object&)>;
using ConversionTable = Sequence<unsigned int, Converter>;

/// Nested stores deeper than this are left out, so a store that holds
/// itself (or a cycle of them) ends instead of exhausting the stack.
inline constexpr unsigned int kMaxConversionDepth = 64;

/// A new store holding the converted entries of source, visited in address
/// order. Stores made for a context (a decoding) are that context's own
/// tracked stores; without one (an encoding) plain framework stores.
Reference<Data::Dynamic> Convert(const ConversionTable& table, Data::Dynamic& source, VM::Context* context);

/// Fills table with the encode rows: script data to the framework's values.
/// arrayOfDynamic and arrayOfString are the type indices of the two script
/// array types. The nested rows refer to table itself: fill it where it is
/// used.
void MakeEncodeTable(ConversionTable& table, unsigned int arrayOfDynamic, unsigned int arrayOfString);

/// Fills table with the decode rows: framework values to script objects of
/// context, the lists of nested data and of text made as arrays of the two
/// types given (null: that row is missing). A scalar array row needs the
/// script type of its native array class in the context's registry.
void MakeDecodeTable(ConversionTable& table, VM::Context& context, const VM::Detail::Type* arrayOfDynamic,
                     const VM::Detail::Type* arrayOfString);

/// The two encode rows of T: the box, and the script array into a boxed
/// framework array.
template <class T>
void ScalarToVantor(ConversionTable& table);

/// The two decode rows of T: the box, and the boxed framework array into a
/// script array of context.
template <class T>
void ScalarToVM(ConversionTable& table, VM::Context& context);

/// Packs data (converted by the encode table) with format; empty when the
/// format fails, with one line on VM::log.
Array<unsigned char> EncodeData(const File::Format& format, Data::Dynamic& data, unsigned int arrayOfDynamic,
                                unsigned int arrayOfString);

/// Unpacks bytes with format into a new store of context (converted by the
/// decode table); an empty store when the format refuses the bytes, with
/// one line on VM::log.
Reference<Data::Dynamic> DecodeData(const File::Format& format, ArrayViewOfType<const unsigned char> bytes,
                                    VM::Context& context, const VM::Detail::Type* arrayOfDynamic,
                                    const VM::Detail::Type* arrayOfString);

}  // namespace Vantor::FileVM
