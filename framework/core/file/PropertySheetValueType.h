#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/TreeAlloc.h"
#include "framework/core/file/PropertySheetInterface.h"

#include <concepts>
#include <utility>

// The schema of typed sheets: named value types, each with its storage and
// its text, and named kinds of node.
//
//   descriptor  name             single value          array
//   ----------  ---------------  --------------------  ---------------------------------
//   kDynamic    "Data::Dynamic"  Data::Dynamic node    boxed Array of Reference<Dynamic>
//   kString     "String"         boxed CString         boxed Array of CString
//   kInt32      "Int32"          boxed int             boxed Array of int
//   kFloat32    "Float32"        boxed float           boxed Array of float
//   kKey32      "Key32"          boxed Key32           boxed Array of Key32
//   kArchive    "Data::Archive"  boxed byte Array      boxed Array of byte Arrays
//
// Values as text (array elements joined by ", "):
//
//   Int32    decimal, "-" for negatives                        -12
//   Float32  the shortest decimal that reads back to the same  0.1  3.0  -0.0
//            float, never an exponent, always with a point;
//            infinities and NaN quoted                         "inf"  "-inf"  "nan"
//   Key32    "$" and the key's bytes in hex, low byte first    $07bd9e7c
//   String   double-quoted, a quote inside doubled             "say ""hi"""
//   Archive  "$" and the bytes in hex                          $0aff
//
// A value whose text alone reads back as another type (every Key32, a
// float that is not finite, an empty array) is always written with its "@"
// type, so a written sheet reads back to the same values.

namespace Vantor::File::PropertySheet {

using TokenType = Interface::TokenType;

/// A value type of typed sheets.
struct ValueType {
  /// The name in "@" annotations.
  CStringView name;
  const unsigned int* valueTypeIndex;
  const unsigned int* arrayTypeIndex;
  /// A new boxed value from a token's text (quotes and "$" removed).
  Item (*textToValue)(TokenType tokenType, CStringView text);
  /// A new boxed array from the texts of a list; tokenType is the last's.
  Item (*textsToArray)(TokenType tokenType, const Array<CStringView>& texts);
  CString (*valueToText)(Object& value);
  CString (*arrayToText)(Object& array);
  /// Whether the text would read back as another type without its "@" type.
  bool (*valueNeedsType)(Object& value);
  bool (*arrayNeedsType)(Object& array);
};

/// A kind of node of typed sheets.
struct PropertySetType {
  CStringView name;
  const unsigned int* objectTypeIndex;
  const unsigned int* arrayTypeIndex;
  /// A new empty node.
  Item (*create)();
  /// A new array of the nodes among items; other items are left out.
  Item (*createArray)(const Array<Item>& items);
  unsigned int (*countNodes)(Object& array);
  Data::Dynamic& (*nodeAt)(Object& array, unsigned int index);
};

/// The text of one value and the value of a text.
template <class T>
struct Stringizer;

template <>
struct Stringizer<int> {
  static CString ToString(int value);
  static int FromString(TokenType tokenType, CStringView text);
  static bool ReadsBackUntyped(int) { return true; }
};

template <>
struct Stringizer<float> {
  static CString ToString(float value);
  /// Exact for the decimals ToString writes and for inf, -inf and nan;
  /// other text goes through ToFloat.
  static float FromString(TokenType tokenType, CStringView text);
  static bool ReadsBackUntyped(float value);
};

template <>
struct Stringizer<Key32> {
  static CString ToString(Key32 value);
  /// A reference of eight hex digits is the key it spells; any other text
  /// gives its own key.
  static Key32 FromString(TokenType tokenType, CStringView text);
  static bool ReadsBackUntyped(Key32) { return false; }
};

template <>
struct Stringizer<CString> {
  static CString ToString(const CString& value);
  static CString FromString(TokenType tokenType, CStringView text);
  static bool ReadsBackUntyped(const CString&) { return true; }
};

template <>
struct Stringizer<Array<unsigned char>> {
  static CString ToString(const Array<unsigned char>& value);
  static Array<unsigned char> FromString(TokenType tokenType, CStringView text);
  static bool ReadsBackUntyped(const Array<unsigned char>&) { return true; }
};

/// The functions of a ValueType for T.
template <class T>
struct ValueFunctions {
  using Value = ObjectOf<T>;
  using Values = ObjectOf<Array<T>>;

  template <class Box, class... Arguments>
  static Item Make(Arguments&&... arguments) {
    return {Reference<Object>(new (Vantor::Heap(Vantor::Detail::GetTreeAllocator()))
                                  Box(std::forward<Arguments>(arguments)...)),
            RunTimeTypeIndex<Box>::value};
  }
  static Item TextToValue(TokenType tokenType, CStringView text) {
    return Make<Value>(Stringizer<T>::FromString(tokenType, text));
  }
  static Item TextsToArray(TokenType tokenType, const Array<CStringView>& texts) {
    Item item = Make<Values>();
    Array<T>& values = static_cast<Values&>(*item.template Get<0>()).GetValue();
    for (CStringView text : texts) values.Append(Stringizer<T>::FromString(tokenType, text));
    return item;
  }
  static CString ValueToText(Object& value) { return Stringizer<T>::ToString(static_cast<Value&>(value).GetValue()); }
  static CString ArrayToText(Object& array) {
    CString text;
    const Array<T>& values = static_cast<Values&>(array).GetValue();
    for (unsigned int i = 0; i < values.GetSize(); ++i) {
      if (i) text.Append(CStringView(", ", 2));
      text.Append(Stringizer<T>::ToString(values[i]).GetView());
    }
    return text;
  }
  static bool ValueNeedsType(Object& value) {
    return !Stringizer<T>::ReadsBackUntyped(static_cast<Value&>(value).GetValue());
  }
  /// An empty list has no text to tell its type by.
  static bool ArrayNeedsType(Object& array) {
    const Array<T>& values = static_cast<Values&>(array).GetValue();
    if (values.Empty()) return true;
    for (const T& value : values)
      if (!Stringizer<T>::ReadsBackUntyped(value)) return true;
    return false;
  }
};

/// The functions of a PropertySetType for nodes of type T.
template <std::derived_from<Data::Dynamic> T>
struct PropertySetFunctions {
  using Nodes = ObjectOf<Array<Reference<T>>>;

  static Item Create() {
    Vantor::Detail::Allocator& allocator = Vantor::Detail::GetTreeAllocator();
    return {Reference<Object>(new (Vantor::Heap(allocator)) T(allocator)),
            RunTimeTypeIndex<T>::value};
  }
  static Item CreateArray(const Array<Item>& items) {
    Nodes* nodes = new (Vantor::Heap(Vantor::Detail::GetTreeAllocator())) Nodes();
    Item array(Reference<Object>(nodes), RunTimeTypeIndex<Nodes>::value);
    for (const Item& item : items)
      if (item.Get<0>()->template IsA<T>())
        nodes->GetValue().Append(Reference<T>(static_cast<T*>(item.Get<0>().Get())));
    return array;
  }
  static unsigned int CountNodes(Object& array) { return static_cast<Nodes&>(array).GetValue().GetSize(); }
  static Data::Dynamic& NodeAt(Object& array, unsigned int index) {
    return *static_cast<Nodes&>(array).GetValue()[index];
  }
};

template <class T>
constexpr ValueType MakeValueType(CStringView name) {
  using F = ValueFunctions<T>;
  return {name,
          &RunTimeTypeIndex<typename F::Value>::value,
          &RunTimeTypeIndex<typename F::Values>::value,
          &F::TextToValue,
          &F::TextsToArray,
          &F::ValueToText,
          &F::ArrayToText,
          &F::ValueNeedsType,
          &F::ArrayNeedsType};
}

template <std::derived_from<Data::Dynamic> T>
constexpr PropertySetType MakePropertySetType(CStringView name) {
  using F = PropertySetFunctions<T>;
  return {name,
          &RunTimeTypeIndex<T>::value,
          &RunTimeTypeIndex<typename F::Nodes>::value,
          &F::Create,
          &F::CreateArray,
          &F::CountNodes,
          &F::NodeAt};
}

extern const PropertySetType kDynamic;
extern const ValueType kString;
extern const ValueType kInt32;
extern const ValueType kFloat32;
extern const ValueType kKey32;
extern const ValueType kArchive;

}  // namespace Vantor::File::PropertySheet
