/*
 * Turns the tokeniser's callbacks into calls on a builder, with a parser object for each scope
 * that opens. Plain values collect as views in mValues and closed scopes as items in mItems, until
 * StoreEntry has the builder make one item of them and store it in the current object. A
 * DynamicParser puts its node on the shared stack when constructed and pops it when destroyed, so
 * inner parsers must go before outer ones. Values of several tokens are spans over the sheet text,
 * which must stay in place during the read.
 */
#include "framework/core/file/PropertySheetParser.h"

#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/PropertySheetText.h"

#include <cstring>

namespace Vantor::File::PropertySheet {

namespace {

using Token = Detail::Tokeniser::Token;

// Both pointers must lie in the same text, with to not before from: a negative distance would wrap
// to a huge size.
CStringView Span(const char* from, const char* to) noexcept { return {from, static_cast<unsigned int>(to - from)}; }

bool IsNumber(Token::Type type) noexcept { return type == Token::kInteger || type == Token::kReal; }

bool StartsKey(Token::Type type) noexcept {
  return type == Token::kIdentifier || type == Token::kInteger || type == Token::kReference ||
         type == Token::kSingleQuoted;
}

template <class Parser, class... Arguments>
Parser& MakeParser(ReadState& read, Arguments&&... arguments) {
  return *new (Vantor::Heap(read.allocator)) Parser(read, std::forward<Arguments>(arguments)...);
}

}  // namespace

// ---- CommonParser

CommonParser::CommonParser(ReadState& read, const Interface& builder, State state)
    : mRead(read), mBuilder(builder), mState(state), mValues(read.allocator), mItems(read.allocator) {}

void CommonParser::Fail(unsigned int line, const char* message) {
  // The handlers see lines only; the column stays at the line's start.
  throw Detail::Tokeniser::Error(line, CString(message), 0u);
}

CStringView CommonParser::TokenText(Token::Type type, CStringView text) {
  if (type != Token::kSingleQuoted && type != Token::kDoubleQuoted) return text;
  const char quote = type == Token::kSingleQuoted ? '\'' : '"';
  // The tokeniser lets a quote inside a quoted text only as a pair.
  if (!text.GetSize() || !std::memchr(text.GetData(), quote, text.GetSize())) return text;
  return mRead.unquoted.Append(Unquote(text, quote))->GetView();
}

void CommonParser::OnListValue(unsigned int line, Token::Type type, CStringView text) {
  switch (mState) {
    case kValue:
      mValues.Append(TokenText(type, text));
      // Kept apart from the view because TokenText may return a copy, while lengthening needs a
      // position in the sheet.
      mValueStart = text.begin();
      mValueType = type;
      mState = kAfterValue;
      return;
    // The "-" is already the last element, so it is replaced, not added to: "-" then "5" leaves
    // the single value "-5", typed as a number.
    case kAfterMinus:
      if (!IsNumber(type)) Fail(line + 1, kErrorExpectedValue);
      mValues.GetLast() = Span(mValueStart, text.end());
      mValueType = type;
      mState = kAfterValue;
      return;
    default:
      // A further token joins the value and leaves mValueType alone: "Arial Black" is one value
      // with the type of "Arial".
      ExtendValue(text.end());
  }
}

void CommonParser::OnListSymbol(unsigned int line, char symbol, CStringView text) {
  if (mState != kValue || symbol != '-') Fail(line, kErrorUnexpectedSymbol);
  mValues.Append(text);
  mValueStart = text.begin();
  mState = kAfterMinus;
}

void CommonParser::ExtendValue(const char* end) {
  // After a scope has closed, the state is kAfterValue although there may be no plain value to
  // lengthen.
  if (mValues.Contains()) mValues.GetLast() = Span(mValueStart, end);
}

Detail::Tokeniser::Callbacks& CommonParser::Open(unsigned int line, char opener, CStringView type, CStringView name) {
  if (opener == '(') {
    if (mState != kAfterValue) Fail(line + 1, kErrorExpectedDelimiter);
    // mValueType outlives its value, so the list is checked too: in "x: a; y: {} (" the type is
    // still that of "a" but mValues is empty.
    if (mValues.Empty() || mValueType != Token::kIdentifier) Fail(line + 1, kErrorExpectedFunction);
    Item arguments(Reference<Object>(new (Vantor::Heap{}) Data::Dynamic()), RunTimeTypeIndex<Data::Dynamic>::value);
    return MakeParser<DynamicParser>(mRead, mBuilder, arguments);
  }
  if (mState != kValue) Fail(line + 1, kErrorExpectedValue);
  // Set before the child takes over, so that this parser expects a separator once the scope
  // closes.
  mState = kAfterValue;
  if (opener == '[') return MakeParser<ArrayParser>(mRead, mBuilder);
  // Made before the child parser exists, so the top of the stack is still the object that will
  // contain the new one.
  const Item item = mBuilder.CreateObject(GetStack(), type, name);
  return MakeParser<DynamicParser>(mRead, mBuilder.GetInterface(item), item);
}

void CommonParser::Close(unsigned int line, char closer, Callbacks& child, CStringView type, bool typed,
                         bool forgetAll) {
  // The closer alone tells the child's class, so these casts must mirror the choice made in Open:
  // an ArrayParser for "[", a DynamicParser otherwise.
  if (closer == '}') {
    mItems.Append(static_cast<DynamicParser&>(child).GetItem());
  } else if (closer == ']') {
    mItems.Append(ArrayItem(line, type, typed, static_cast<ArrayParser&>(child)));
  } else {
    // The arguments' parser is still alive and its node on the stack; the
    // call belongs to the object below.
    const Stack stack = GetStack();
    Item call = mBuilder.CreateObject({stack.GetData(), stack.GetSize() - 1}, type, mValues.GetLast(),
                                      static_cast<DynamicParser&>(child).GetNode());
    // The function's name is still the last plain value. StoreEntry looks at plain values before
    // items, so a name left here would be stored in place of the call.
    if (forgetAll)
      mValues.Clear();
    else
      mValues.Pop();
    mItems.Append(std::move(call));
  }
}

Item CommonParser::ArrayItem(unsigned int line, CStringView type, bool typed, const CommonParser& child) const {
  // This is the enclosing list, not the array's: "x: a, [b];" fails here because "a" is still
  // pending.
  if (mValues.Contains()) Fail(line + 1, kErrorParseError);
  // A "-" that no number followed would otherwise pass for a value.
  if (child.mState == kAfterMinus) Fail(line + 1, kErrorExpectedValue);
  // A typed array of objects keeps its objects: only an array without any
  // takes the plain path, where the type says what the empty list is.
  if (child.mValues.Contains() || (typed && child.mItems.Empty()))
    return mBuilder.CreateArray(GetStack(), type, child.mValueType, child.mValues, true);
  return mBuilder.CreateArray(GetStack(), type, child.mItems);
}

// ---- DynamicParser

DynamicParser::DynamicParser(ReadState& read, const Interface& builder, const Item& item)
    : CommonParser(read, builder, kEntry), mItem(item), mNode(AsNode(item)) {
  if (!mNode) {
    mOwnNode = new (Vantor::Heap{}) Data::Dynamic();
    mNode = mOwnNode.Get();
  }
  // The stack holds a bare pointer; mItem or mOwnNode keeps the node alive until the destructor
  // pops it.
  mRead.stack.Append(mNode);
}

DynamicParser::~DynamicParser() { mRead.stack.Pop(); }

Detail::Tokeniser::Callbacks& DynamicParser::OnPush(unsigned int line, char opener) {
  // An opener cannot continue a type name, so in "@Button: {" the colon turns out to be the one
  // that ends an empty key.
  EndTypeColon(nullptr, 0);
  if (mState == kTypeColons) Fail(line + 1, kErrorUnexpectedSymbol);
  return Open(line, opener, mType, mKey);
}

void DynamicParser::OnPop(unsigned int line, char closer, Callbacks& child) {
  Close(line, closer, child, mType, mTyped, true);
}

void DynamicParser::OnValue(unsigned int line, Token::Type type, CStringView text) {
  EndTypeColon(nullptr, 0);
  switch (mState) {
    case kEntry:
    case kAfterType:
      StartKey(line, type, text);
      return;
    case kAfterAt:
      mTyped = true;
      mTypeToken = type;
      mTypeStart = text.begin();
      mTypeEnd = text.end();
      mType = TokenText(type, text);
      mState = kAfterType;
      return;
    case kTypeColons:
      // For "@Data::Dynamic", mTypeEnd stands just behind the second colon, so "Dynamic" must
      // begin exactly there. The type is then spanned again from "Data", and going back to
      // kAfterType lets another "::" follow.
      if (type != Token::kIdentifier || text.begin() != mTypeEnd) Fail(line + 1, kErrorUnexpectedSymbol);
      mTypeEnd = text.end();
      mType = Span(mTypeStart, mTypeEnd);
      mState = kAfterType;
      return;
    case kInKey:
      mKey = Span(mKeyStart, text.end());
      return;
    default:
      OnListValue(line, type, text);
  }
}

void DynamicParser::OnSymbol(unsigned int line, CStringView text) {
  const char symbol = text[0];
  // Has to run before the switch: in "@T:-5;" the "-" first moves the state to kValue and is then
  // read as the start of a value.
  EndTypeColon(text.begin(), symbol);
  switch (mState) {
    case kEntry:
      if (symbol != '@') Fail(line, kErrorUnexpectedSymbol);
      mState = kAfterAt;
      return;
    case kAfterAt:
      Fail(line, kErrorUnexpectedSymbol);
    case kAfterType:
    case kInKey:
    case kTypeColon:
    case kTypeColons:
      OnKeySymbol(line, symbol, text);
      return;
    case kAfterValue:
      break;
    default:
      OnListSymbol(line, symbol, text);
      return;
  }
  switch (symbol) {
    case ',':
    case '>':
      mState = kValue;
      return;
    case '-':
    case '.':
      ExtendValue(text.end());
      return;
    case ';':
      // The order matters, since StoreEntry still needs the type and key that ForgetEntry clears.
      StoreEntry(line);
      ForgetEntry();
      mState = kEntry;
      return;
    case '|':
      if (mTyped) Fail(line + 1, kErrorExpectedDelimiter);
      // Type and key stay, so "x: a | b;" stores "a" and then "b", both under "x".
      StoreEntry(line);
      mState = kValue;
      return;
    default:
      Fail(line, kErrorUnexpectedSymbol);
  }
}

void DynamicParser::OnKeySymbol(unsigned int line, char symbol, CStringView text) {
  switch (mState) {
    case kAfterType:
      if (symbol != ':') Fail(line + 1, kErrorUnexpectedSymbol);
      // The colon may already be the separator of an entry without a key; if it proves part of the
      // type, StartKey or a later colon sets the key anew.
      mKey = {};
      mKeyType = Token::kRoot;
      // A quoted type, or a blank before the colon, rules out a qualified name, and the value
      // follows at once.
      mState = mTypeToken == Token::kIdentifier && text.begin() == mTypeEnd ? kTypeColon : kValue;
      mTypeEnd = text.end();
      return;
    case kTypeColon:
      mTypeEnd = text.end();
      mState = kTypeColons;
      return;
    case kTypeColons:
      Fail(line + 1, kErrorUnexpectedSymbol);
    default:
      if (symbol == '-') {
        mKey = Span(mKeyStart, text.end());
        return;
      }
      if (symbol != ':') Fail(line, kErrorExpectedColon);
      mState = kValue;
  }
}

void DynamicParser::EndTypeColon(const char* at, char symbol) {
  // Only a second colon directly behind the first keeps the state; "@T: :" falls to kValue, where
  // the colon is refused.
  if (mState == kTypeColon && !(symbol == ':' && at == mTypeEnd)) mState = kValue;
}

void DynamicParser::StartKey(unsigned int line, Token::Type type, CStringView text) {
  if (!StartsKey(type)) Fail(line, kErrorExpectedID);
  mKeyType = type;
  mKeyStart = text.begin();
  // The key may still grow: "border", "-", "width" are spanned from mKeyStart into "border-width".
  mKey = TokenText(type, text);
  mState = kInKey;
}

void DynamicParser::StoreEntry(unsigned int line) {
  const Stack stack = GetStack();
  Item item;
  // Plain values win over items. "x: 5;" gives one value, "x: 1, 2;" an unbracketed array typed by
  // its last value, and "x: [1, 2];" arrives as a single finished item.
  if (mValues.GetSize() == 1)
    item = mBuilder.CreateValue(stack, mType, mValueType, mValues[0]);
  else if (mValues.GetSize() > 1)
    item = mBuilder.CreateArray(stack, mType, mValueType, mValues, false);
  else if (mItems.GetSize() == 1)
    item = mItems[0];
  else if (mItems.GetSize() > 1)
    item = mBuilder.CreateArray(stack, mType, mItems);
  else
    Fail(line + 1, kErrorExpectedValues);
  // A reference spells a key, not a name, and the empty key names nothing.
  if (mKeyType != Token::kReference && !mKey.Empty()) PropertySheet::Format::RegisterKey(mRead.keyMap, mKey);
  mBuilder.Store(stack, mKeyType, mKey, item);
  // Both lists go: objects left behind by a list that mixed them with plain
  // values would otherwise become part of the next entry.
  mValues.Clear();
  mItems.Clear();
}

void DynamicParser::ForgetEntry() noexcept {
  // The type and key positions may stay stale, as they are set again before they are next read.
  mTyped = false;
  mTypeToken = Token::kRoot;
  mType = {};
  mKey = {};
  mKeyType = Token::kRoot;
}

// ---- ArrayParser

void ArrayParser::OnSymbol(unsigned int line, CStringView text) {
  // A comma needs a value before it, so "[,]" and "[a,,b]" fail, while "[a,]" passes because
  // ArrayItem accepts a child left in kValue. Unlike in an entry, "-" and "." after a value are
  // refused.
  if (mState == kAfterValue && text[0] == ',') {
    mState = kValue;
    return;
  }
  OnListSymbol(line, text[0], text);
}

}  // namespace Vantor::File::PropertySheet
