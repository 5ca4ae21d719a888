/*
 * Reads and writes typed sheets through a schema of descriptors, held in two maps keyed by the key
 * of the type name. For a write, PrepareExport decides which type indexes may go without an
 * annotation, and Export then walks the schema rather than the node, asking for the entries of
 * each registered type. For a read, Builder picks a descriptor by annotation, or else by token
 * type, lets it create the item, and files the item in the node on top of the stack. Types must be
 * registered before either direction runs.
 */
#include "framework/core/file/PropertySheetTypedFormat.h"

#include "framework/core/file/Lines.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/PropertySheetText.h"

namespace Vantor::File::PropertySheet {

namespace {

using Token = Detail::Tokeniser::Token;

/// Whether entries of typeIndex carry their "@" type in this write.
bool IsAnnotated(const FormatImpl::ExportState& state, unsigned int typeIndex) {
  // A state that did not come from this format's PrepareExport has no set to consult, so
  // everything is annotated.
  if (!state.IsA<TypedFormat::ExportStateX>()) return true;
  const auto& untyped = static_cast<const TypedFormat::ExportStateX&>(state).untyped;
  return untyped.Search(typeIndex) == untyped.kNotFound;
}

}  // namespace

TypedFormat::TypedFormat() {
  Register(kDynamic);
  for (const ValueType* type : {&kKey32, &kInt32, &kFloat32, &kString, &kArchive}) Register(*type);
  // Token types not assigned here keep a null fallback, and an unannotated value of such a type
  // becomes the null item.
  mFallbacks[Token::kIdentifier] = &kKey32;
  mFallbacks[Token::kInteger] = &kInt32;
  mFallbacks[Token::kReal] = &kFloat32;
  mFallbacks[Token::kReference] = &kArchive;
  mFallbacks[Token::kSingleQuoted] = &kKey32;
  mFallbacks[Token::kDoubleQuoted] = &kString;
}

void TypedFormat::Register(const ValueType& type) {
  // Only the descriptor's address is stored, under the key of its name, so a second descriptor
  // with the same name takes the first one's place.
  mValueTypes.Retrieve(Key32(type.name)) = &type;
  AddSupportedType(*type.valueTypeIndex);
  AddSupportedType(*type.arrayTypeIndex);
}

void TypedFormat::Register(const PropertySetType& type) {
  mPropertySets.Retrieve(Key32(type.name)) = &type;
  AddSupportedType(*type.objectTypeIndex);
  AddSupportedType(*type.arrayTypeIndex);
}

void TypedFormat::OnSetProperty2(Address address, const void* value) {
  // The address includes the type index of bool, so the cast is reached only when the property was
  // set as a bool under this key.
  if (address == Address(RunTimeTypeIndex<bool>::value, kAnnotateKey)) mAnnotate = *static_cast<const bool*>(value);
}

// The set is left empty when annotating, which makes IsAnnotated true for each type. Otherwise it
// receives the single and the array index of each registered type; Retrieve is called just to
// insert the index.
Reference<FormatImpl::ExportState> TypedFormat::PrepareExport() const {
  Reference<ExportStateX> state(new (Vantor::Heap{}) ExportStateX());
  if (mAnnotate) return state;
  for (const auto& type : mPropertySets) {
    state->untyped.Retrieve(*type.value->objectTypeIndex);
    state->untyped.Retrieve(*type.value->arrayTypeIndex);
  }
  for (const auto& type : mValueTypes) {
    state->untyped.Retrieve(*type.value->valueTypeIndex);
    state->untyped.Retrieve(*type.value->arrayTypeIndex);
  }
  return state;
}

bool TypedFormat::Export(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state, Data::Encoder& encoder) const {
  bool wrote = false;
  // ExportValues stands left of the "||" on purpose: the other way round, the first entry written
  // would short-circuit the calls for the remaining types and lose their values.
  for (const auto& type : mValueTypes) wrote = ExportValues(*type.value, node, keyMap, state, encoder) || wrote;
  for (const auto& type : mPropertySets) ExportNodes(*type.value, node, keyMap, state, encoder);
  return wrote;
}

void TypedFormat::WriteEntryStart(Data::Encoder& encoder, const ExportState& state, CStringView typeName,
                                  bool annotated, Data::Dynamic& keyMap, Key32 key, CString& scratch) {
  Write(encoder, state.indent);
  if (annotated) {
    Write(encoder, "@");
    Write(encoder, typeName);
    Write(encoder, " ");
  }
  Write(encoder, MakeKey(keyMap, key, scratch));
}

bool TypedFormat::ExportValues(const ValueType& type, Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state,
                               Data::Encoder& encoder) const {
  bool wrote = false;
  const auto writeEntry = [&](Key32 key, bool annotated, CStringView open, const CString& text, CStringView close) {
    WriteEntryStart(encoder, state, type.name, annotated, keyMap, key, state.scratch);
    Write(encoder, open);
    Write(encoder, text);
    WriteLine(encoder, close);
    WriteLine(encoder, {});
    wrote = true;
  };
  const bool singlesAnnotated = IsAnnotated(state, *type.valueTypeIndex);
  PropertySheet::Format::ForEach(node, *type.valueTypeIndex, [&](Key32 key, Object& value) {
    // Even an unannotated write adds the type where the text alone would mislead. A Key32 written
    // as $07bd9e7c is a reference token, whose fallback is Data::Archive, so without "@Key32" it
    // would come back as four bytes.
    writeEntry(key, singlesAnnotated || type.valueNeedsType(value), ": ", type.valueToText(value), ";");
  });
  const bool arraysAnnotated = IsAnnotated(state, *type.arrayTypeIndex);
  PropertySheet::Format::ForEach(node, *type.arrayTypeIndex, [&](Key32 key, Object& array) {
    writeEntry(key, arraysAnnotated || type.arrayNeedsType(array), ": [", type.arrayToText(array), "];");
  });
  return wrote;
}

void TypedFormat::ExportNodes(const PropertySetType& type, Data::Dynamic& node, Data::Dynamic& keyMap,
                              ExportState& state, Data::Encoder& encoder) const {
  const auto writeKey = [&](Key32 key, bool annotated, CStringView close) {
    WriteEntryStart(encoder, state, type.name, annotated, keyMap, key, state.scratch);
    WriteLine(encoder, close);
  };
  const bool nodesAnnotated = IsAnnotated(state, *type.objectTypeIndex);
  PropertySheet::Format::ForEach(node, *type.objectTypeIndex, [&](Key32 key, Object& child) {
    // The test comes before the key is written, so a skipped child leaves no key without a body.
    if (!child.IsA<Data::Dynamic>()) return;
    writeKey(key, nodesAnnotated, ":");
    WriteNode(static_cast<Data::Dynamic&>(child), keyMap, state, encoder, ';');
  });
  const bool arraysAnnotated = IsAnnotated(state, *type.arrayTypeIndex);
  PropertySheet::Format::ForEach(node, *type.arrayTypeIndex, [&](Key32 key, Object& array) {
    const unsigned int count = type.countNodes(array);
    // Like every entry it ends with an empty line, which WriteNode may take
    // back: without one it would take the line's own end.
    if (count == 0) {
      // The annotation is forced here because "[]" offers no token to infer a type from;
      // CreateArray finds the node type by this name.
      writeKey(key, true, ": [];");
      WriteLine(encoder, {});
      return;
    }
    writeKey(key, arraysAnnotated, ":");
    Write(encoder, state.indent);
    WriteLine(encoder, "[");
    // The indent lives in the shared state and nested WriteNode calls use it, so each Append needs
    // its Pop before the closing bracket is written.
    state.indent.Append('\t');
    for (unsigned int i = 0; i < count; ++i) WriteNode(type.nodeAt(array, i), keyMap, state, encoder, ',');
    state.indent.Pop();
    Write(encoder, state.indent);
    WriteLine(encoder, "];");
    WriteLine(encoder, {});
  });
}

const ValueType* TypedFormat::FindValueType(CStringView name) const {
  const ValueType* const* found = mValueTypes.SearchValue(Key32(name), nullptr);
  return found ? *found : nullptr;
}

const PropertySetType* TypedFormat::FindPropertySetType(CStringView name) const {
  const PropertySetType* const* found = mPropertySets.SearchValue(Key32(name), nullptr);
  return found ? *found : nullptr;
}

const PropertySetType& TypedFormat::GetPropertySetType(CStringView name) const {
  const PropertySetType* type = FindPropertySetType(name);
  // A missing or unknown type name yields the default kind, so an object is still created and its
  // entries are not lost.
  return type ? *type : *mDefault;
}

const ValueType* TypedFormat::GetFallback(TokenType tokenType) const noexcept {
  // The bound is checked because token types past kComment have no slot in the table.
  return tokenType < sizeof mFallbacks / sizeof mFallbacks[0] ? mFallbacks[tokenType] : nullptr;
}

// ---- Builder

Item TypedFormat::Builder::CreateObject(Stack, CStringView type, CStringView) const {
  return mFormat.GetPropertySetType(type).create();
}

Item TypedFormat::Builder::CreateValue(Stack, CStringView type, TokenType tokenType, CStringView text) const {
  // The annotation outranks the token: "@Float32 x: 3;" gives the float 3, while "x: 3;" falls
  // back on the integer token and gives an Int32.
  const ValueType* valueType = mFormat.FindValueType(type);
  if (!valueType) valueType = mFormat.GetFallback(tokenType);
  return valueType ? valueType->textToValue(tokenType, text) : Item();
}

Item TypedFormat::Builder::CreateArray(Stack, CStringView type, TokenType tokenType, const Array<CStringView>& texts,
                                       bool) const {
  if (const ValueType* valueType = mFormat.FindValueType(type)) return valueType->textsToArray(tokenType, texts);
  if (texts.Empty()) {
    // "@Data::Dynamic list: [];" is how an empty array of nodes is written.
    const PropertySetType* nodes = mFormat.FindPropertySetType(type);
    return nodes ? nodes->createArray({}) : Item();
  }
  // One token type, that of the last element, decides for the whole list: [1, 2.5] ends in a real,
  // so both elements become Float32.
  const ValueType* fallback = mFormat.GetFallback(tokenType);
  return fallback ? fallback->textsToArray(tokenType, texts) : Item();
}

Item TypedFormat::Builder::CreateArray(Stack, CStringView type, const Array<Item>& items) const {
  // The descriptor filters the items by its own node type, so the array may be shorter than the
  // list that was read.
  return mFormat.GetPropertySetType(type).createArray(items);
}

void TypedFormat::Builder::Store(Stack stack, TokenType keyType, CStringView key, Item& item) const {
  Data::Dynamic& target = *stack[stack.GetSize() - 1];
  // A key map written out and read back merges into the key map rather than
  // replacing the one the read registers its names in.
  Data::Dynamic* keyMap = PropertySheet::Format::GetKeyMap(*stack[0]);
  Data::Dynamic* names = AsNode(item);
  // A stack of one means the entry sits directly under the root. The same name deeper down is an
  // ordinary child and is stored below, as is an item that is not a node.
  if (keyMap && names && names != keyMap && stack.GetSize() == 1 && PropertySheet::Format::IsKeyMapName(keyType, key)) {
    PropertySheet::Format::MergeKeyMap(*keyMap, *names);
    return;
  }
  // A reference key already spells the key, so $0a000000 is key 10, whereas other spellings are
  // turned into a key from their text. The item's type index completes the address.
  const Key32 name = keyType == Token::kReference ? KeyFromHex(key) : Key32(key);
  target.OnStoreObject(Address(item.Get<1>(), name), item.Get<0>());
}

}  // namespace Vantor::File::PropertySheet
