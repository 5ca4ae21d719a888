/*
 * The text of a style sheet becomes a tree of styles, resource blocks and boxed values through
 * these callbacks. CreateObject makes or finds the node for a block, CreateValue and CreateArray
 * box what stands after a name, and Store hands such an item to the innermost node of the stack.
 * An item pairs the object with its type index, and that index becomes part of the address it is
 * stored at. GetInterface picks the callbacks by node, so style rules apply inside styles only.
 * New objects come from the tree allocator.
 */
#include "framework/gui/library/StyleSheetParser.h"

#include "framework/core/Conversions.h"
#include "framework/core/TreeAlloc.h"
#include "framework/core/file/PropertySheetText.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Style.h"

namespace Vantor::GLX::Detail {

namespace {

using Token = File::Detail::Tokeniser::Token;
using Item = File::PropertySheet::Item;

constexpr Key32 kStyleKind{"Style"};
constexpr Key32 kStateKind{"State"};
constexpr Key32 kResourceKinds[3] = {"Font", "Bitmap", "VectorSet"};

/// What a value of the token type becomes.
enum class ValueKind { kKey, kNumber, kText, kNone };

// Quoted and bare words fall together, so hover and 'hover' give the same key.
ValueKind KindOf(Token::Type type) noexcept {
  switch (type) {
    case Token::kIdentifier:
    case Token::kSingleQuoted:
      return ValueKind::kKey;
    case Token::kInteger:
    case Token::kReal:
      return ValueKind::kNumber;
    case Token::kDoubleQuoted:
      return ValueKind::kText;
    default:
      return ValueKind::kNone;
  }
}

/// A new T of the tree being read, on the read's allocator, as item.
template <class T, class... Arguments>
T& Make(Item& item, Arguments&&... arguments) {
  T* made = new (Vantor::Heap(Vantor::Detail::GetTreeAllocator())) T(std::forward<Arguments>(arguments)...);
  // The item takes the first reference; the returned T& is good only while something still holds
  // the object.
  item = Item(Reference<Vantor::Object>(made), RunTimeTypeIndex<T>::value);
  return *made;
}

/// A new boxed array of the tree being read, its elements on the read's allocator too.
template <class Value>
Array<Value>& MakeArray(Item& item) {
  return Make<ObjectOf<Array<Value>>>(item, Vantor::Detail::GetTreeAllocator()).GetValue();
}

// One converter call per text: "8,0" reserves two places and appends 8 and 0 as floats.
template <class Value, class Convert>
Item MakeArray(const Array<CStringView>& texts, Convert convert) {
  Item item;
  Array<Value>& values = MakeArray<Value>(item);
  values.Reserve(texts.GetSize());
  for (CStringView text : texts) values.Append(convert(text, values.GetAllocator()));
  return item;
}

// The converters share one signature so that MakeArray can call each alike; only texts need the
// allocator, for their characters.
Key32 KeyOf(CStringView text, Vantor::Detail::Allocator&) { return Key32(text); }
float NumberOf(CStringView text, Vantor::Detail::Allocator&) { return ToFloat(text); }
CString TextOf(CStringView text, Vantor::Detail::Allocator& allocator) { return CString(text, allocator); }

bool IsResourceKind(Key32 kind) noexcept {
  for (Key32 resource : kResourceKinds)
    if (kind == resource) return true;
  return false;
}

/// A block that is not a style: a resource block of its kind or a plain data block.
Item MakeBlock(Key32 kind) {
  Vantor::Detail::Allocator& allocator = Vantor::Detail::GetTreeAllocator();
  Data::Dynamic* block = IsResourceKind(kind) ? new (Vantor::Heap(allocator)) PreCompiledResource(kind, allocator)
                                              : new (Vantor::Heap(allocator)) Data::Dynamic(allocator);
  // Resource blocks carry the type index of Data::Dynamic too, so "@Font Small" and a plain data
  // block named Small have the same address.
  return Item(Reference<Vantor::Object>(block), RunTimeTypeIndex<Data::Dynamic>::value);
}

}  // namespace

Item StyleValueBuilder::CreateArray(Stack, CStringView, TokenType tokenType, const Array<CStringView>& texts,
                                    bool) const {
  switch (KindOf(tokenType)) {
    case ValueKind::kKey:
      return MakeArray<Key32>(texts, KeyOf);
    case ValueKind::kNumber:
      return MakeArray<float>(texts, NumberOf);
    case ValueKind::kText:
      return MakeArray<CString>(texts, TextOf);
    default:
      return {};
  }
}

Item StyleValueBuilder::CreateArray(Stack, CStringView, const Array<Item>& items) const {
  // "[]" names no element type; read as texts, it is the empty layer list a
  // style clears its inherited layers with.
  if (items.Empty()) return MakeArray<CString>(Array<CStringView>(), TextOf);
  Item item;
  Array<Reference<Data::Dynamic>>& blocks = MakeArray<Reference<Data::Dynamic>>(item);
  // Elements that are not nodes are skipped, so the result can be shorter than items.
  for (const Item& element : items)
    if (Data::Dynamic* block = File::PropertySheet::AsNode(element)) blocks.Append(Reference<Data::Dynamic>(block));
  return item;
}

Item StyleValueBuilder::CreateValue(Stack, CStringView, TokenType tokenType, CStringView text) const {
  Item item;
  switch (KindOf(tokenType)) {
    case ValueKind::kKey:
      Make<ObjectOf<Key32>>(item, Key32(text));
      return item;
    case ValueKind::kNumber:
      // A single number is stored as an array of one, so "32" and "8,0" have the same type and are
      // found the same way. Keys and texts are boxed singly, the form StyleSheet::OnStoreObject
      // tests for in id and include.
      MakeArray<float>(item).Append(ToFloat(text));
      return item;
    case ValueKind::kText:
      Make<ObjectOf<CString>>(item, text, Vantor::Detail::GetTreeAllocator());
      return item;
    default:
      return {};
  }
}

void StyleValueBuilder::Store(Stack stack, TokenType keyType, CStringView key, Item& item) const {
  // Type 0 marks the empty item that a value of an unhandled token kind gives; nothing is stored
  // for it.
  if (item.Get<1>() == 0) return;
  // A reference spells a key in hex ("$00000000"), not a name.
  const Key32 name = keyType == Token::kReference ? File::PropertySheet::KeyFromHex(key) : Key32(key);
  // The call is virtual, which lets a StyleSheet at the top of the stack take include and id for
  // itself.
  stack[stack.GetSize() - 1]->OnStoreObject(Address(item.Get<1>(), name), item.Get<0>());
}

bool StyleSheetParser::Begin(Data::Dynamic& root) const { return root.IsA<Style>(); }

Item StyleSheetParser::CreateObject(Stack stack, CStringView type, CStringView name) const {
  const Key32 kind(type);
  const bool styled = type.Empty() || kind == kStyleKind || kind == kStateKind;
  Data::Dynamic& parent = *stack[stack.GetSize() - 1];
  // The elements of an array have no name: they are data blocks.
  if (!styled || (type.Empty() && name.Empty()) || !parent.IsA<Style>()) return MakeBlock(kind);
  Style& style = static_cast<Style&>(parent);
  const Key32 id(name);
  // Told before the search, so that misses can show this id by name whether the node is new or
  // reused.
  library->GetStyleMisses().Name(id, name);
  if (Style* existing = style.FindChild(id))
    return Item(Reference<Vantor::Object>(existing), RunTimeTypeIndex<Style>::value);
  Vantor::Detail::Allocator& allocator = Vantor::Detail::GetTreeAllocator();
  // The child takes its parent's scale, which carries the sheet's scale down to each new style.
  Reference<Vantor::Object> child =
      kind == kStateKind
          ? Reference<Vantor::Object>(Style::CreateState(style.GetScale(), id, allocator))
          : Reference<Vantor::Object>(new (Vantor::Heap(allocator)) Style(style.GetScale(), id, allocator));
  // OnStoreObject takes its reference by mutable reference and may empty it, so a second one is
  // passed and child stays valid for the returned item.
  Reference<Vantor::Object> stored(child);
  style.OnStoreObject(Address::Of<Style>(id), stored);
  return Item(std::move(child), RunTimeTypeIndex<Style>::value);
}

// Below a resource or data block the resource parser takes over, whatever kinds the blocks there
// name.
const File::PropertySheet::Interface& StyleSheetParser::GetInterface(const Item& item) const {
  if (item.Get<0>()->IsA<Style>()) return *this;
  return library->GetResourceParser();
}

// Kind and name are ignored: with the empty key as kind, even "@Font" in here gives a plain data
// block.
Item ResourceParser::CreateObject(Stack, CStringView, CStringView) const { return MakeBlock(Key32()); }

}  // namespace Vantor::GLX::Detail
