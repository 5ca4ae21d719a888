#include "framework/core/file/PropertySheetStringFormat.h"

#include "framework/core/file/Lines.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/TreeAlloc.h"
#include "framework/core/file/PropertySheetText.h"

#include <cstring>

namespace Vantor::File::PropertySheet {

namespace {

using Token = Detail::Tokeniser::Token;

/// A new value of the tree being read, on the read's tree allocator; what
/// the value holds (a node's entries, a string's bytes) goes there too.
template <class T, class... Arguments>
Item MakeItem(Arguments&&... arguments) {
  Vantor::Detail::Allocator& allocator = Vantor::Detail::GetTreeAllocator();
  T* made = new (Vantor::Heap(allocator))
      T(std::forward<Arguments>(arguments)..., allocator);
  return {Reference<Object>(made), RunTimeTypeIndex<T>::value};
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
  PropertySheet::Format::ForEach(node, RunTimeTypeIndex<String>::value, [&](Key32 key, Object& value) {
    if (key == kTypeKey || (key == kIdKey && &node != state.keepId)) return;
    Write(encoder, state.indent);
    Write(encoder, MakeKey(keyMap, key, state.scratch));
    Write(encoder, ": ");
    Write(encoder, ToQuotedString(static_cast<String&>(value).GetValue(), state.scratch));
    WriteLine(encoder, ";");
    WriteLine(encoder, {});
    wrote = true;
  });
}

void StringFormat::ExportStringArrays(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state,
                                      Data::Encoder& encoder, bool& wrote) const {
  PropertySheet::Format::ForEach(node, RunTimeTypeIndex<Strings>::value, [&](Key32 key, Object& value) {
    const Array<CString>& texts = static_cast<Strings&>(value).GetValue();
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
      Write(encoder, ToQuotedString(texts[i], state.scratch));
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
  if (tokenType != Token::kReference) return MakeItem<String>(text);
  CString reference("$");
  reference.Append(text);
  return MakeItem<String>(std::move(reference));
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
    return MakeItem<String>(std::move(joined));
  }
  Item item = MakeItem<Strings>();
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
  Data::Dynamic* keyMap = PropertySheet::Format::GetKeyMap(*stack[0]);
  if (Data::Dynamic* child = AsNode(item)) {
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

}  // namespace Vantor::File::PropertySheet
