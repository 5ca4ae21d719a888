#pragma once

#include "framework/core/file/PropertySheetInterface.h"

// The reader of a sheet: one parser per open scope, driven by the callback
// form of the tokeniser, calling a builder (Interface) for what it reads.
//
// States of a parser and what moves it on (a DynamicParser reads entries and
// starts in kEntry; an ArrayParser reads the elements of "[" and only ever is
// in kValue to kAfterValue):
//
//   state            value token                      symbol
//   ---------------  -------------------------------  ----------------------------------------------
//   kEntry           identifier, integer, reference,  "@": kAfterAt
//                    single-quoted: the key, kInKey
//   kAfterAt         any: the type annotation,        -
//                    kAfterType
//   kAfterType       as in kEntry                     ":": empty key, kValue (kTypeColon when it
//                                                     touches an identifier type)
//   kTypeColon       as in kValue                     ":" touching the first: kTypeColons; else as
//                                                     in kValue
//   kTypeColons      identifier touching the colons:  -
//                    lengthens the type, kAfterType
//   kInKey           lengthens the key                "-": lengthens the key; ":": kValue
//   kValue           a new plain value, kAfterValue   "-": a new value begun by it, kAfterMinus
//   kAfterMinus      integer or real: kAfterValue     -
//   kAfterValue      lengthens the last plain value   "," ">": kValue; "-" ".": lengthen the last
//                                                     plain value; ";": store, kEntry; "|": store,
//                                                     keep the key, kValue (arrays: "," only)
//
// Anything else throws (line, message). "{" and "[" open in kValue, "(" (a
// call) after an identifier value; after any scope the parser is in
// kAfterValue. kTypeColon and kTypeColons read qualified type names such as
// @Data::Dynamic, which the typed writer writes.

namespace Vantor::File::PropertySheet {

class ArrayParser;
class DynamicParser;

/// What the parsers of one read share.
struct ReadState {
  ReadState(Vantor::Detail::Allocator& parsers, Data::Dynamic& names) noexcept : allocator(parsers), keyMap(names) {}

  /// Where the nested parsers and their arrays live.
  Vantor::Detail::Allocator& allocator;
  /// The objects from the root to the current one.
  Array<Data::Dynamic*> stack;
  Data::Dynamic& keyMap;
  /// Copies of quoted texts whose doubled quotes were halved; the views
  /// handed to builders point into them until the read ends.
  Array<CString> unquoted;
};

/// The part every parser shares: the plain values and items of the value
/// list being read, and what opens and closes scopes.
class CommonParser : public Detail::Tokeniser::Callbacks {
  VANTOR_OBJECT_CLASS(CommonParser, Detail::Tokeniser::Callbacks, "File::PropertySheet::CommonParser")
 public:
  using Token = Detail::Tokeniser::Token;

  static constexpr char kErrorExpectedID[] = "expected id";
  static constexpr char kErrorExpectedValue[] = "expected value";
  static constexpr char kErrorExpectedDelimiter[] = "expected , or ;";
  static constexpr char kErrorUnexpectedSymbol[] = "unexpected symbol";
  static constexpr char kErrorUnsupportedType[] = "unsupported type";
  static constexpr char kErrorParseError[] = "parse error";
  static constexpr char kErrorExpectedType[] = "expected type";
  static constexpr char kErrorExpectedColon[] = "expected :";
  static constexpr char kErrorExpectedFunction[] = "Expected function name";
  static constexpr char kErrorExpectedValues[] = "expected value(s)";

  /// Comments and preprocessor lines ("#propertysheet") are skipped.
  void OnPreprocessor(unsigned int, CStringView) override {}
  void OnComment(unsigned int, CStringView) override {}

  /// Throws the tokeniser's (line, message) failure.
  [[noreturn]] static void Fail(unsigned int line, const char* message);

 protected:
  enum State : unsigned char {
    kEntry,
    kAfterAt,
    kAfterType,
    kInKey,
    kValue,
    kAfterMinus,
    kAfterValue,
    kTypeColon,
    kTypeColons,
  };

  CommonParser(ReadState& read, const Interface& builder, State state);

  Stack GetStack() const noexcept { return {mRead.stack.GetData(), mRead.stack.GetSize()}; }

  /// The text of a token as builders get it: a quoted text with its doubled
  /// quotes halved (into a copy only when it holds any).
  CStringView TokenText(Token::Type type, CStringView text);

  /// Value tokens and symbols in kValue, kAfterMinus and kAfterValue.
  void OnListValue(unsigned int line, Token::Type type, CStringView text);
  void OnListSymbol(unsigned int line, char symbol, CStringView text);
  void ExtendValue(const char* end);

  /// Opens a scope in this parser; type and name are those of the entry.
  Callbacks& Open(unsigned int line, char opener, CStringView type, CStringView name);
  /// Takes the item of the scope child read; forgetAll drops every pending
  /// plain value after a call, not just the call's name.
  void Close(unsigned int line, char closer, Callbacks& child, CStringView type, bool typed, bool forgetAll);

  ReadState& mRead;
  const Interface& mBuilder;
  State mState;
  /// The token type of the last plain value started.
  Token::Type mValueType = Token::kRoot;
  /// Where the last plain value starts in the sheet; lengthening it spans
  /// from here.
  const char* mValueStart = nullptr;
  Array<CStringView> mValues;
  Array<Item> mItems;

 private:
  Item ArrayItem(unsigned int line, CStringView type, bool typed, const CommonParser& child) const;
};

/// Reads the entries of an object into the item it fills, which is on the
/// stack while the parser lives.
class DynamicParser final : public CommonParser {
  VANTOR_OBJECT_CLASS(DynamicParser, CommonParser, "File::PropertySheet::DynamicParser")
 public:
  DynamicParser(ReadState& read, const Interface& builder, const Item& item);
  ~DynamicParser() override;

  Callbacks& OnPush(unsigned int line, char opener) override;
  void OnPop(unsigned int line, char closer, Callbacks& child) override;
  void OnValue(unsigned int line, Token::Type type, CStringView text) override;
  void OnSymbol(unsigned int line, CStringView text) override;

  const Item& GetItem() const noexcept { return mItem; }
  /// The node the entries go to: the item's, or a node of the parser's own
  /// when the builder made something else, so that nothing lands nowhere.
  Data::Dynamic& GetNode() const noexcept { return *mNode; }

 private:
  void OnKeySymbol(unsigned int line, char symbol, CStringView text);
  void StartKey(unsigned int line, Token::Type type, CStringView text);
  void StoreEntry(unsigned int line);
  /// Leaves kTypeColon for kValue unless symbol continues a qualified type.
  void EndTypeColon(const char* at, char symbol);
  void ForgetEntry() noexcept;

  Item mItem;
  Reference<Data::Dynamic, false> mOwnNode;
  Data::Dynamic* mNode;
  bool mTyped = false;
  Token::Type mTypeToken = Token::kRoot;
  const char* mTypeStart = nullptr;
  /// The end of the type text, or of the colons that may continue it.
  const char* mTypeEnd = nullptr;
  CStringView mType;
  Token::Type mKeyType = Token::kRoot;
  const char* mKeyStart = nullptr;
  CStringView mKey;
};

/// Reads the elements of an array.
class ArrayParser final : public CommonParser {
  VANTOR_OBJECT_CLASS(ArrayParser, CommonParser, "File::PropertySheet::ArrayParser")
 public:
  ArrayParser(ReadState& read, const Interface& builder) : CommonParser(read, builder, kValue) {}

  Callbacks& OnPush(unsigned int line, char opener) override { return Open(line, opener, {}, {}); }
  void OnPop(unsigned int line, char closer, Callbacks& child) override {
    Close(line, closer, child, {}, false, false);
  }
  void OnValue(unsigned int line, Token::Type type, CStringView text) override { OnListValue(line, type, text); }
  void OnSymbol(unsigned int line, CStringView text) override;
};

}  // namespace Vantor::File::PropertySheet
