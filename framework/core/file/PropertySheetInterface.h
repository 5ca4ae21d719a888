#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/core/Tokeniser.h"
#include "framework/core/Tuple.h"

namespace Vantor::File::PropertySheet {

/// A value built from a sheet: the object and the run-time type index it is
/// filed under. The null item is the null object with type index 0.
using Item = Tuple<Reference<Object>, unsigned int>;

/// The objects from the root to the one whose entries are being read; the
/// last is the current object.
using Stack = ArrayViewOfType<Data::Dynamic*>;

/// The builder a sheet's reader calls: it turns the entries of a sheet into
/// objects and files them. Every text is a view into the sheet (or into the
/// reader's copy of a quoted text whose doubled quotes it halved), valid for
/// the call only. Builders are shared and keep no state of their own between
/// calls; a read's state is in its arguments.
class Interface : public Object {
  VANTOR_OBJECT_CLASS(Interface, Object, "File::PropertySheet::Interface")
 public:
  /// The token type of a value or key: 4 identifier, 5 integer, 6 real,
  /// 7 reference (its text without the "$"), 8 single-quoted, 9 double-quoted;
  /// 0 for a key left out after a type annotation.
  using TokenType = Detail::Tokeniser::Token::Type;

  /// Before the first entry; false refuses the sheet.
  virtual bool Begin(Data::Dynamic& root) const = 0;
  /// After a read that succeeded.
  virtual void End(Data::Dynamic&) const {}
  /// The object of a "{", from the entry's type annotation and key (both
  /// empty inside an array).
  virtual Item CreateObject(Stack stack, CStringView type, CStringView name) const = 0;
  /// The builder of the entries inside item's object.
  virtual const Interface& GetInterface(const Item&) const { return *this; }
  /// A value list of plain values (bracketed false) or an array of them
  /// (bracketed true); tokenType is that of the last value.
  virtual Item CreateArray(Stack stack, CStringView type, TokenType tokenType, const Array<CStringView>& texts,
                           bool bracketed) const = 0;
  /// A value list or an array of objects, arrays and calls.
  virtual Item CreateArray(Stack, CStringView, const Array<Item>&) const { return {}; }
  /// A call: name followed by entries in parentheses, read into arguments.
  virtual Item CreateObject(Stack, CStringView, CStringView, Data::Dynamic&) const { return {}; }
  /// A single plain value.
  virtual Item CreateValue(Stack stack, CStringView type, TokenType tokenType, CStringView text) const = 0;
  /// Files item under the key in the current object, the last of stack.
  virtual void Store(Stack stack, TokenType keyType, CStringView key, Item& item) const = 0;
};

/// The Data::Dynamic item holds, as object items do; null for any other.
inline Data::Dynamic* AsNode(const Item& item) noexcept {
  Object* object = item.Get<0>().Get();
  return object->IsA<Data::Dynamic>() ? static_cast<Data::Dynamic*>(object) : nullptr;
}

}  // namespace Vantor::File::PropertySheet
