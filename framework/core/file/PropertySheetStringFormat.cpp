#include "framework/core/file/PropertySheetStringFormat.h"

#include "framework/core/file/Lines.h"
#include "framework/core/file/PropertySheetContent.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/TreeAlloc.h"
#include "framework/core/file/PropertySheetText.h"

#include <cstring>
#include <utility>

namespace Vantor::File::PropertySheet {

namespace {

using Token = Detail::Tokeniser::Token;

constexpr Key32 kInheritKey{"inherit"};

/// How a plain value was written in the text it was read from.
enum class Spelling : unsigned char { kBare, kSingleQuoted, kDoubleQuoted };

/// A String with the spelling of the value it was read from; a list:
/// several values joined by ", ". Filed as a String, and a String to every
/// reader. The spelling is the class (SpelledAs), so a value takes no more
/// room than a plain String: a sheet holds many.
class SpelledString : public String {
  VANTOR_OBJECT_CLASS(SpelledString, String, "File::PropertySheet::SpelledString")

 public:
  template <class... Arguments>
  explicit SpelledString(Arguments&&... arguments) : String(std::forward<Arguments>(arguments)...) {}

  virtual Spelling GetSpelling() const noexcept = 0;
  virtual bool IsList() const noexcept = 0;
};

template <Spelling kSpelling, bool kList>
class SpelledAs final : public SpelledString {
  VANTOR_OBJECT_CLASS(SpelledAs, SpelledString, "File::PropertySheet::SpelledAs")

 public:
  using SpelledString::SpelledString;

  Spelling GetSpelling() const noexcept override { return kSpelling; }
  bool IsList() const noexcept override { return kList; }
};

/// A Strings array with the spelling of its last element, the one readers
/// that tell values by spelling go by; that too is its class.
class SpelledStrings : public Strings {
  VANTOR_OBJECT_CLASS(SpelledStrings, Strings, "File::PropertySheet::SpelledStrings")

 public:
  explicit SpelledStrings(Vantor::Detail::Allocator& allocator) : Strings(allocator) {}

  virtual Spelling GetSpelling() const noexcept = 0;
};

template <Spelling kSpelling>
class StringsSpelledAs final : public SpelledStrings {
  VANTOR_OBJECT_CLASS(StringsSpelledAs, SpelledStrings, "File::PropertySheet::StringsSpelledAs")

 public:
  using SpelledStrings::SpelledStrings;

  Spelling GetSpelling() const noexcept override { return kSpelling; }
};

/// A write without the key map block (PackContent).
class ContentState final : public FormatImpl::ExportState {
  VANTOR_OBJECT_CLASS(ContentState, FormatImpl::ExportState, "File::PropertySheet::ContentState")
};

/// A new value of the tree being read, filed as Filed, on the read's tree
/// allocator; what the value holds (a node's entries, a string's bytes)
/// goes there too.
template <class T, class Filed = T, class... Arguments>
Item MakeItem(Arguments&&... arguments) {
  Vantor::Detail::Allocator& allocator = Vantor::Detail::GetTreeAllocator();
  T* made = new (Vantor::Heap(allocator))
      T(std::forward<Arguments>(arguments)..., allocator);
  return {Reference<Object>(made), RunTimeTypeIndex<Filed>::value};
}

Detail::CharClass ClassOf(char c) noexcept {
  const auto byte = static_cast<unsigned char>(c);
  return byte < Detail::kChar2Type.size() ? Detail::kChar2Type[byte] : Detail::kClassInvalid;
}

/// A String of the tree being read, spelled as the reader found it.
template <class Text>
Item MakeSpelledItem(Token::Type type, bool list, Text&& text) {
  switch (type) {
    case Token::kSingleQuoted:
      if (list) return MakeItem<SpelledAs<Spelling::kSingleQuoted, true>, String>(std::forward<Text>(text));
      return MakeItem<SpelledAs<Spelling::kSingleQuoted, false>, String>(std::forward<Text>(text));
    case Token::kDoubleQuoted:
      return MakeItem<SpelledAs<Spelling::kDoubleQuoted, false>, String>(std::forward<Text>(text));
    default:
      return MakeItem<SpelledAs<Spelling::kBare, false>, String>(std::forward<Text>(text));
  }
}

/// An empty Strings array of the tree being read, spelled as its last element.
Item MakeSpelledArray(Token::Type type) {
  switch (type) {
    case Token::kSingleQuoted:
      return MakeItem<StringsSpelledAs<Spelling::kSingleQuoted>, Strings>();
    case Token::kDoubleQuoted:
      return MakeItem<StringsSpelledAs<Spelling::kDoubleQuoted>, Strings>();
    default:
      return MakeItem<StringsSpelledAs<Spelling::kBare>, Strings>();
  }
}

bool IsWordByte(char c) noexcept { return ClassOf(c) == Detail::kClassLetter || ClassOf(c) == Detail::kClassDigit; }

/// Whether piece, written bare, reads back as itself: a word or a number, or
/// "-" and a number, lengthened by words, numbers, "-", "." and blanks (the
/// reader keeps the span from its first token to its last).
bool IsBarePiece(CStringView piece) noexcept {
  const unsigned int size = piece.GetSize();
  if (size == 0 || piece[size - 1] == ' ') return false;
  unsigned int i = 1;
  if (piece[0] == '-') {
    if (size < 2 || ClassOf(piece[1]) != Detail::kClassDigit) return false;
  } else if (!IsWordByte(piece[0])) {
    return false;
  }
  for (; i < size; ++i)
    if (!IsWordByte(piece[i]) && piece[i] != '-' && piece[i] != '.' && piece[i] != ' ') return false;
  return true;
}

/// Calls visit with each piece of text between ", " separators.
template <class Visit>
void ForEachPiece(CStringView text, Visit&& visit) {
  unsigned int start = 0;
  for (unsigned int i = 0; i + 1 < text.GetSize(); ++i) {
    if (text[i] != ',' || text[i + 1] != ' ') continue;
    visit(CStringView(text.GetData() + start, i - start));
    start = i + 2;
    ++i;
  }
  visit(CStringView(text.GetData() + start, text.GetSize() - start));
}

/// Whether a String's text, written bare, reads back as itself: one
/// reference ("$" and a word, which the reader gives back with its "$"), or
/// bare pieces joined by ", ", which the reader joins the same way.
bool IsBareValue(CStringView text) noexcept {
  if (!text.Empty() && text[0] == '$') {
    for (unsigned int i = 1; i < text.GetSize(); ++i)
      if (!IsWordByte(text[i])) return false;
    return true;
  }
  bool bare = true;
  ForEachPiece(text, [&bare](CStringView piece) { bare = bare && IsBarePiece(piece); });
  return bare;
}

/// The text of a String as written: in the spelling it was read with while
/// its text allows, else as ToQuotedString writes it.
CStringView ValueText(Object& value, CString& scratch) {
  const CString& text = static_cast<String&>(value).GetValue();
  if (!value.IsA<SpelledString>()) return StringFormat::ToQuotedString(text, scratch);
  const auto& spelled = static_cast<SpelledString&>(value);
  scratch.Clear();
  switch (spelled.GetSpelling()) {
    case Spelling::kBare:
      if (IsBareValue(text)) return text;
      break;
    case Spelling::kDoubleQuoted:
      AppendQuoted(scratch, text, '"');
      return scratch;
    case Spelling::kSingleQuoted:
      // A joined list of names is written as a list of names again.
      if (!spelled.IsList()) {
        AppendQuoted(scratch, text, '\'');
        return scratch;
      }
      ForEachPiece(text, [&scratch](CStringView piece) {
        if (!scratch.Empty()) scratch.Append(CStringView(", "));
        AppendQuoted(scratch, piece, '\'');
      });
      return scratch;
  }
  return StringFormat::ToQuotedString(text, scratch);
}

/// The spelling array's elements are written in: the one it was read
/// with, unless its last element, whose spelling readers go by, cannot be
/// written bare; then every element is quoted, so that the text reads back
/// with the spelling it was written in. Null for an array read without one.
const Spelling* ArraySpelling(Strings& array, Spelling& scratch) {
  if (!array.IsA<SpelledStrings>()) return nullptr;
  scratch = static_cast<SpelledStrings&>(array).GetSpelling();
  const Array<CString>& texts = array.GetValue();
  if (scratch == Spelling::kBare && texts.Contains() && !IsBarePiece(texts.GetLast()))
    scratch = Spelling::kDoubleQuoted;
  return &scratch;
}

/// The text of an array element as written in spelling (null: as
/// ToQuotedString writes it).
CStringView ElementText(const Spelling* spelling, CStringView element, CString& scratch) {
  if (!spelling) return StringFormat::ToQuotedString(element, scratch);
  scratch.Clear();
  switch (*spelling) {
    case Spelling::kBare:
      if (IsBarePiece(element)) return element;
      break;
    case Spelling::kDoubleQuoted:
      AppendQuoted(scratch, element, '"');
      return scratch;
    case Spelling::kSingleQuoted:
      AppendQuoted(scratch, element, '\'');
      return scratch;
  }
  return StringFormat::ToQuotedString(element, scratch);
}

/// Whether child is written under its "id": only when the key map holds
/// that name, for the reader registers every name it reads and would
/// otherwise change the key map of an unchanged sheet. Never "keymap" at the
/// top (top: child of the root), which the reader takes for the key map: such
/// an object used to vanish into it after one write and read.
bool IsNamedById(Data::Dynamic& child, Data::Dynamic& keyMap, bool top) {
  const CStringView id = PropertySheet::Format::GetString(child, kIdKey);
  if (id.Empty() || (top && PropertySheet::Format::IsKeyMapName(Token::kIdentifier, id))) return false;
  const CStringView known = PropertySheet::Format::GetString(keyMap, Key32(id));
  return known.GetSize() == id.GetSize() && std::memcmp(known.GetData(), id.GetData(), id.GetSize()) == 0;
}

/// The name of a child object: its "id" when it is named by it; none for an
/// entry that had no key (a typed object the key map has no name for); else
/// its key's name.
CStringView ChildName(Data::Dynamic& child, Data::Dynamic& keyMap, bool top, Key32 key, CString& scratch) {
  if (IsNamedById(child, keyMap, top)) {
    const CStringView id = PropertySheet::Format::GetString(child, kIdKey);
    if (IsWord(id)) return id;
    scratch.Clear();
    AppendQuoted(scratch, id, '\'');
    return scratch;
  }
  if (!PropertySheet::Format::GetString(child, kTypeKey).Empty() &&
      PropertySheet::Format::GetString(keyMap, key).Empty())
    return {};
  return FormatImpl::MakeKey(keyMap, key, scratch);
}

/// A type annotation as written: bare when it reads back as one, else quoted.
CStringView TypeText(CStringView type, CString& scratch) {
  if (IsTypeName(type)) return type;
  scratch.Clear();
  AppendQuoted(scratch, type, '"');
  return scratch;
}

}  // namespace

StringFormat::StringFormat() {
  AddSupportedType(RunTimeTypeIndex<Data::Dynamic>::value);
  AddSupportedType(RunTimeTypeIndex<Nodes>::value);
  AddSupportedType(RunTimeTypeIndex<String>::value);
  AddSupportedType(RunTimeTypeIndex<Strings>::value);
}

CStringView StringFormat::ToQuotedString(CStringView value, CString& scratch) {
  scratch.Clear();
  if (IsWord(value)) return value;
  AppendQuoted(scratch, value, '"');
  return scratch;
}

bool StringFormat::Export(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state,
                          Data::Encoder& encoder) const {
  bool wrote = false;
  ExportStrings(node, keyMap, state, encoder, wrote);
  ExportStringArrays(node, keyMap, state, encoder, wrote);
  ExportNodeArrays(node, keyMap, state, encoder);
  ExportChildren(node, keyMap, state, encoder);
  return wrote;
}

void StringFormat::ExportStrings(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state, Data::Encoder& encoder,
                                 bool& wrote) const {
  const auto write = [&](Key32 key, Object& value) {
    Write(encoder, state.indent);
    Write(encoder, MakeKey(keyMap, key, state.scratch));
    Write(encoder, ": ");
    Write(encoder, ValueText(value, state.scratch));
    WriteLine(encoder, ";");
    WriteLine(encoder, {});
    wrote = true;
  };
  // A style sheet copies the inherited style where the directive stands, over
  // the values before it: in key order a "size" came first and lost to the
  // base's. Sheets write it first, so it goes first.
  Object* inherit = nullptr;
  node.OnQueryObject(Address::Of<String>(kInheritKey), inherit);
  if (inherit) write(kInheritKey, *inherit);
  PropertySheet::Format::ForEach(node, RunTimeTypeIndex<String>::value, [&](Key32 key, Object& value) {
    if (key == kTypeKey || key == kInheritKey || (key == kIdKey && &node != state.keepId)) return;
    write(key, value);
  });
}

void StringFormat::ExportStringArrays(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state,
                                      Data::Encoder& encoder, bool& wrote) const {
  PropertySheet::Format::ForEach(node, RunTimeTypeIndex<Strings>::value, [&](Key32 key, Object& value) {
    const Array<CString>& texts = static_cast<Strings&>(value).GetValue();
    Spelling held;
    const Spelling* spelling = ArraySpelling(static_cast<Strings&>(value), held);
    Write(encoder, state.indent);
    Write(encoder, MakeKey(keyMap, key, state.scratch));
    wrote = true;
    if (texts.Empty()) {
      WriteLine(encoder, ": [];");
      WriteLine(encoder, {});
      return;
    }
    WriteLine(encoder, ":");
    Write(encoder, state.indent);
    WriteLine(encoder, "[");
    for (unsigned int i = 0; i < texts.GetSize(); ++i) {
      Write(encoder, state.indent);
      Write(encoder, "\t");
      Write(encoder, ElementText(spelling, texts[i], state.scratch));
      WriteLine(encoder, i + 1 < texts.GetSize() ? CStringView(",") : CStringView());
    }
    Write(encoder, state.indent);
    WriteLine(encoder, "];");
    WriteLine(encoder, {});
  });
}

void StringFormat::ExportNodeArrays(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state,
                                    Data::Encoder& encoder) const {
  PropertySheet::Format::ForEach(node, RunTimeTypeIndex<Nodes>::value, [&](Key32 key, Object& value) {
    const Array<Reference<Data::Dynamic>>& nodes = static_cast<Nodes&>(value).GetValue();
    Write(encoder, state.indent);
    // Plain "[]" reads back as an empty Strings array; the annotation makes
    // the reader keep it an array of objects.
    if (nodes.Empty()) {
      Write(encoder, "@Data::Dynamic ");
      Write(encoder, MakeKey(keyMap, key, state.scratch));
      WriteLine(encoder, ": [];");
      WriteLine(encoder, {});
      return;
    }
    Write(encoder, MakeKey(keyMap, key, state.scratch));
    WriteLine(encoder, ":");
    Write(encoder, state.indent);
    WriteLine(encoder, "[");
    state.indent.Append('\t');
    for (const Reference<Data::Dynamic>& element : nodes) {
      if (!element.Get()) continue;
      state.keepId = element.Get();
      WriteNode(*element, keyMap, state, encoder, ',');
    }
    state.indent.Pop();
    Write(encoder, state.indent);
    WriteLine(encoder, "];");
    WriteLine(encoder, {});
  });
}

void StringFormat::ExportChildren(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state,
                                  Data::Encoder& encoder) const {
  PropertySheet::Format::ForEach(node, RunTimeTypeIndex<Data::Dynamic>::value, [&](Key32 key, Object& value) {
    if (!value.IsA<Data::Dynamic>()) return;
    Data::Dynamic& child = static_cast<Data::Dynamic&>(value);
    // The key map's own "id" and "type" are names like any other.
    const bool names = &child == &keyMap;
    if (names && state.IsA<ContentState>()) return;
    const CStringView type = names ? CStringView() : PropertySheet::Format::GetString(child, kTypeKey);
    Write(encoder, state.indent);
    if (!type.Empty()) {
      Write(encoder, "@");
      Write(encoder, TypeText(type, state.scratch));
    }
    // Only the root's entries are written without indentation.
    const bool top = state.indent.Empty();
    const CStringView name =
        names ? MakeKey(keyMap, key, state.scratch) : ChildName(child, keyMap, top, key, state.scratch);
    if (!type.Empty() && !name.Empty()) Write(encoder, " ");
    Write(encoder, name);
    WriteLine(encoder, ":");
    state.keepId = names || IsNamedById(child, keyMap, top) ? nullptr : &child;
    WriteNode(child, keyMap, state, encoder, ';');
  });
}

// ---- Builder

Item StringFormat::Builder::CreateObject(Stack, CStringView type, CStringView) const {
  Item item = MakeItem<Data::Dynamic>();
  if (!type.Empty()) Data::Detail::Setter<CString>::Set(*AsNode(item), kTypeKey, CString(type));
  return item;
}

Item StringFormat::Builder::CreateValue(Stack, CStringView, TokenType tokenType, CStringView text) const {
  if (tokenType != Token::kReference) return MakeSpelledItem(tokenType, false, text);
  CString reference("$");
  reference.Append(text);
  return MakeSpelledItem(tokenType, false, std::move(reference));
}

Item StringFormat::Builder::CreateArray(Stack, CStringView type, TokenType tokenType, const Array<CStringView>& texts,
                                        bool bracketed) const {
  // An empty typed array is one of objects, as with the item form below.
  if (texts.Empty() && !type.Empty()) return MakeItem<Nodes>();
  if (!bracketed && tokenType != Token::kDoubleQuoted) {
    CString joined;
    for (unsigned int i = 0; i < texts.GetSize(); ++i) {
      if (i) joined.Append(CStringView(", "));
      joined.Append(texts[i]);
    }
    return MakeSpelledItem(tokenType, true, std::move(joined));
  }
  Item item = MakeSpelledArray(tokenType);
  Array<CString>& strings = static_cast<Strings&>(*item.Get<0>()).GetValue();
  for (CStringView text : texts) strings.Append(CString(text, strings.GetAllocator()));
  return item;
}

Item StringFormat::Builder::CreateArray(Stack, CStringView type, const Array<Item>& items) const {
  bool nodes = items.Contains() || !type.Empty();
  for (const Item& item : items) nodes = nodes && AsNode(item);
  if (!nodes) return MakeItem<Strings>();
  Item array = MakeItem<Nodes>();
  Array<Reference<Data::Dynamic>>& elements = static_cast<Nodes&>(*array.Get<0>()).GetValue();
  for (const Item& item : items) elements.Append(Reference<Data::Dynamic>(AsNode(item)));
  return array;
}

void StringFormat::Builder::Store(Stack stack, TokenType keyType, CStringView key, Item& item) const {
  Data::Dynamic& target = *stack[stack.GetSize() - 1];
  if (Data::Dynamic* child = AsNode(item)) {
    // Looked up for objects only: the root of a large sheet holds every
    // top-level object, and most entries are plain values.
    Data::Dynamic* keyMap = PropertySheet::Format::GetKeyMap(*stack[0]);
    // The key map a writer wrote out: its names go back into the key map
    // instead of piling up as one more child with every round trip.
    if (keyMap && stack.GetSize() == 1 && PropertySheet::Format::IsKeyMapName(keyType, key)) {
      PropertySheet::Format::MergeKeyMap(*keyMap, *child);
      return;
    }
    // A reference spells the key an object had, not a name to keep.
    const CStringView name = keyType == Token::kReference ? CStringView() : key;
    PropertySheet::Format::AddChildOrdered2(keyMap ? *keyMap : target, target, name, *child);
    return;
  }
  const Key32 name = keyType == Token::kReference ? KeyFromHex(key) : Key32(key);
  target.OnStoreObject(Address(item.Get<1>(), name), item.Get<0>());
}

void PackContent(Data::Dynamic& root, Array<unsigned char>& bytes) {
  // Its own format object: the shared one lives only as long as the file library.
  const StringFormat format;
  bytes.Clear();
  Data::Dynamic noNames;
  Data::Dynamic* keyMap = PropertySheet::Format::GetKeyMap(root);
  ContentState state;
  // The root is written under no name, so its "id" (a style sheet's) goes out as an entry.
  state.keepId = &root;
  Data::Encoder encoder(bytes);
  format.Export(root, keyMap ? *keyMap : noNames, state, encoder);
}

Reference<String> MakeBareValue(CStringView text) {
  return Reference<String>(
      new (Vantor::Heap{}) SpelledAs<Spelling::kBare, false>(text, Vantor::Detail::GetGlobalAllocator()));
}

}  // namespace Vantor::File::PropertySheet
