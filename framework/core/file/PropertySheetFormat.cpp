/*
 * Turns names into keys and files strings, byte arrays and child nodes under them in a
 * Data::Dynamic tree. Named stores register the name in the key map first, so that a writer can
 * turn the key back into text; ordered children bypass the map and carry their name in their own
 * "id". Text and byte changes go through Update, which edits the box and then stores it again.
 */
#include "framework/core/file/PropertySheetFormat.h"

#include <cstring>

namespace Vantor::File::PropertySheet {

namespace {

using NodeSetter = Data::Detail::Setter<Data::Dynamic>;
using TextSetter = Data::Detail::Setter<CString>;

/// Applies change to node's box of T under key (a new one holding T() when
/// there is none), then files the box: like the typed setters, every change
/// passes the node's store hook.
template <class T, class Change>
void Update(Data::Dynamic& node, Key32 key, Change&& change) {
  const Address address = Address::Of<ObjectOf<T>>(key);
  Object* found = nullptr;
  node.OnQueryObject(address, found);
  Reference<Object> box(found);
  // An object of another type found here counts as absent, which keeps the cast below valid.
  if (!found || !found->IsA<ObjectOf<T>>()) box = Data::Detail::Setter<T>::NewBox(node.GetEntries().GetAllocator());
  change(static_cast<ObjectOf<T>&>(*box).GetValue());
  node.OnStoreObject(address, box);
}

}  // namespace

Data::Dynamic& Format::InitaliseKeyMap(Data::Dynamic& root) {
  Data::Dynamic* keyMap = GetKeyMap(root);
  if (!keyMap) {
    keyMap = new (Vantor::Heap{}) Data::Dynamic();
    NodeSetter::Set(root, kKeyMapKey, *keyMap);
  }
  // Names left from an earlier use of this root go, while the map object itself stays filed.
  keyMap->RemoveAll(RunTimeTypeIndex<String>::value);
  for (const char* name : {"keymap", "id", "type", "tag"}) RegisterKey(*keyMap, name);
  return *keyMap;
}

Data::Dynamic* Format::GetKeyMap(Data::Dynamic& root) { return NodeSetter::Get(root, kKeyMapKey); }

Key32 Format::RegisterKey(Data::Dynamic& keyMap, CStringView name) {
  const Key32 key(name);
  // Most names recur; a name already there costs no allocation.
  const String* known = TextSetter::Find(keyMap, Address::Of<String>(key));
  // The text is compared as well as the key: when two names hash to one key, the later name
  // replaces the earlier.
  if (!known || !(known->GetValue() == name)) Update<CString>(keyMap, key, [name](CString& text) { text = name; });
  return key;
}

void Format::MergeKeyMap(Data::Dynamic& keyMap, Data::Dynamic& names) {
  ForEach(names, RunTimeTypeIndex<String>::value, [&keyMap](Key32 key, Object& name) {
    const CString& text = static_cast<String&>(name).GetValue();
    if (Key32(text.GetView()) == key) RegisterKey(keyMap, text.GetView());
  });
}

bool Format::IsKeyMapName(Detail::Tokeniser::Token::Type keyType, CStringView key) noexcept {
  constexpr char kName[] = "keymap";
  // sizeof counts the terminator, so the length must be 6; memcmp runs only after that test and
  // stays within key.
  return keyType != Detail::Tokeniser::Token::kReference && key.GetSize() == sizeof kName - 1 &&
         std::memcmp(key.GetData(), kName, key.GetSize()) == 0;
}

Data::Dynamic& Format::AddChild2(Data::Dynamic& keyMap, Data::Dynamic& parent, CStringView name, Data::Dynamic& child) {
  NodeSetter::Set(parent, RegisterKey(keyMap, name), child);
  return child;
}

Data::Dynamic& Format::AddChildOrdered2(Data::Dynamic&, Data::Dynamic& parent, CStringView name, Data::Dynamic& child) {
  // The id is set before the child is filed, so the parent's store hook meets a child that already
  // has its name.
  if (!name.Empty()) Update<CString>(child, kIdKey, [name](CString& id) { id = name; });
  NodeSetter::Set(parent, GetNextOrderedKey(parent), child);
  return child;
}

void Format::SetAttribute(Data::Dynamic& keyMap, Data::Dynamic& node, CStringView name, CString& text) {
  Update<CString>(node, RegisterKey(keyMap, name), [&text](CString& value) { value.Swap(text); });
}

void Format::SetBinary(Data::Dynamic& keyMap, Data::Dynamic& node, CStringView name, Array<unsigned char>& bytes) {
  Update<Array<unsigned char>>(node, RegisterKey(keyMap, name),
                               [&bytes](Array<unsigned char>& value) { value.Swap(bytes); });
}

CStringView Format::GetString(Data::Dynamic& node, Key32 key) {
  const String* text = TextSetter::Find(node, Address::Of<String>(key));
  return text ? text->GetValue().GetView() : CStringView();
}

Key32 Format::GetNextOrderedKey(Data::Dynamic& parent) {
  const unsigned int type = RunTimeTypeIndex<Data::Dynamic>::value;
  const Data::Dynamic::Entries& entries = parent.GetEntries();
  const unsigned int first = entries.InsertionPoint(Address(type, kZeroKey));
  // Entries sort by type index, then key, so first to end spans the parent's nodes and the last
  // holds the largest key. Keys 0, 1 and 5 give 6: gaps are not filled here.
  const unsigned int end = entries.InsertionPoint(Address(type + 1, kZeroKey));
  if (first == end) return kZeroKey;
  const unsigned int largest = entries[end - 1].key.GetKey().GetValue();
  if (largest != 0xFFFFFFFFu) return Key32(largest + 1);
  // One above the top key would wrap onto key 0 and replace that child:
  // take the lowest free key instead.
  unsigned int free = 0;
  // Keys are sorted and distinct, so the first position whose key differs from its count is the
  // lowest gap: 0, 1, 3, 0xFFFFFFFF gives 2.
  for (unsigned int i = first; i < end && entries[i].key.GetKey().GetValue() == free; ++i) ++free;
  return Key32(free);
}

}  // namespace Vantor::File::PropertySheet
