/*
 * Adapts three file formats to the property editor by reading and writing the typed, keyed entries
 * of Data::Dynamic nodes. Child nodes and attributes sit in the same node under different type
 * indices. Keys are hashes, so names are stored apart: the text formats link the nodes of a
 * document to its key map, and the binary format keeps a name table in the node. Setting an
 * attribute updates those names too. Encode and Decode carry a whole tree as the format's own
 * packed bytes, and Decode then rebuilds what the bytes lack, the links or the property set nodes.
 */
#include "framework/ide/PropertyEditorBackEnds.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Hex.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Signal.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySheetContent.h"
#include "framework/core/file/PropertySet.h"
#include "framework/core/file/XML.h"

namespace Vantor::IDE::Detail {

namespace {

using Interface = PropertyEditor::Interface;
using Children = Interface::Children;
using Sheet = File::PropertySheet::Format;
using File::PropertySheet::Bytes;
using File::PropertySheet::kKeyMapKey;
using File::PropertySheet::String;

// These three indices are the type half of an Address: a child and an attribute may share a key
// without replacing each other.
unsigned int NodeType() noexcept { return RunTimeTypeIndex<Data::Dynamic>::value; }
unsigned int StringType() noexcept { return RunTimeTypeIndex<String>::value; }
unsigned int BytesType() noexcept { return RunTimeTypeIndex<Bytes>::value; }

/// One entry of a node, held.
struct Entry {
  Key32 key;
  Reference<Vantor::Object> value;
};

/// The entries of node filed under typeIndex, in key order, held: callers change the node meanwhile.
Array<Entry> EntriesOf(Data::Dynamic& node, unsigned int typeIndex) {
  Array<Entry> found;
  Sheet::ForEach(node, typeIndex,
                 [&found](Key32 key, Vantor::Object& value) { found.Append(Entry{key, Reference<Vantor::Object>(value)}); });
  return found;
}

// A newly made object can be passed straight in, since the local reference is its first.
void Store(Data::Dynamic& node, Address address, Vantor::Object& value) {
  Reference<Vantor::Object> stored(value);
  node.OnStoreObject(address, stored);
}

ArrayViewOfType<const unsigned char> BytesOf(CStringView text) {
  return {reinterpret_cast<const unsigned char*>(text.GetData()), text.GetSize()};
}

CStringView TextOf(ArrayViewOfType<const unsigned char> bytes) {
  return {reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()};
}

/// The key's four bytes in memory order as lower-case hex.
CString KeyToHex(Key32 key) {
  // 0x12345678 reads "78563412" on a little-endian machine.
  const unsigned int value = key.GetValue();
  return Data::BytesToHex({reinterpret_cast<const unsigned char*>(&value), sizeof value}, false);
}

Array<unsigned char> Copy(ArrayViewOfType<const unsigned char> bytes) {
  Array<unsigned char> copy;
  copy.Append(bytes);
  return copy;
}

bool IsNullNode(const Data::Dynamic& node) noexcept {
  // The null nodes are shared by the whole process, so Prepare and Decode must not write into
  // them; there are two because iPropertySheet's null is a PropertySet.
  return &node == Vantor::Detail::NullInstance<Data::Dynamic>::instance ||
         &node == Vantor::Detail::NullInstance<File::PropertySet>::instance;
}

/// The key map entry of node (a document root's), or null.
Data::Dynamic* OwnKeyMap(Data::Dynamic& node) { return Sheet::GetKeyMap(node); }

constinit PropertyEditorImpl::iXML gXML;
constinit PropertyEditorImpl::iPropertySheet gPropertySheet;
constinit PropertyEditorImpl::iBinary gBinary;

}  // namespace

PropertyEditor::Interface& PropertyEditor::kXML = gXML;
PropertyEditor::Interface& PropertyEditor::kPropertySheet = gPropertySheet;
PropertyEditor::Interface& PropertyEditor::kBinary = gBinary;

// ---- FileBackEnd

Reference<Vantor::Object> FileBackEnd::CreateListener(Data::Dynamic& node, const Callback& callback) const {
  // Only a property set can be listened to here; nodes from TextBackEnd::CreateNode are plain and
  // get the empty reference.
  if (!node.IsA<File::PropertySet>()) return Reference<Vantor::Object>();
  // The lambda holds its own copy of callback, which may be gone by the time the set signals; the
  // cast relies on Notification using the set's codes.
  return Reference<Vantor::Object>(new (Heap{}) SignalListener<unsigned int>(
      static_cast<File::PropertySet&>(node),
      [callback](unsigned int code) { callback(static_cast<Notification>(code)); }));
}

// ---- TextBackEnd

const Address TextBackEnd::kKeyMapLink{RunTimeTypeIndex<Reference<Data::Dynamic>>::value, kKeyMapKey};

// A document root owns its key map as an entry; nodes below reach it through the link. The link is
// filed under the type index of a Reference, not of a node, so walks over child nodes don't meet
// it.
Data::Dynamic* TextBackEnd::KeyMapOf(Data::Dynamic& node) {
  Vantor::Object* linked = nullptr;
  node.OnQueryObject(kKeyMapLink, linked);
  if (linked && linked->IsA<Data::Dynamic>()) return static_cast<Data::Dynamic*>(linked);
  return OwnKeyMap(node);
}

CString TextBackEnd::NameOf(Data::Dynamic& node, Key32 key) {
  if (Data::Dynamic* keyMap = KeyMapOf(node)) return CString(Sheet::GetString(*keyMap, key));
  // Without a key map the spelling is unknown, so the key itself is shown, as in "$78563412".
  CString name("$");
  name.Append(KeyToHex(key).GetView());
  return name;
}

void TextBackEnd::Link(Data::Dynamic& node, Data::Dynamic& keyMap, bool onlyNew) {
  // The key map is itself a node entry of the root, so the walk arrives at it; this test keeps it
  // from being linked to itself.
  if (&node == &keyMap) return;
  Vantor::Object* linked = nullptr;
  node.OnQueryObject(kKeyMapLink, linked);
  // With onlyNew, a subtree whose top already has this link is taken as done, which spares
  // SetChildren a walk through children that were there before.
  if (onlyNew && linked == &keyMap) return;
  if (linked != &keyMap) Store(node, kKeyMapLink, keyMap);
  for (const auto& child : EntriesOf(node, NodeType()))
    if (child.value->IsA<Data::Dynamic>()) Link(static_cast<Data::Dynamic&>(*child.value), keyMap, onlyNew);
}

void TextBackEnd::Prepare(Data::Dynamic& root) const {
  if (IsNullNode(root)) return;
  if (Data::Dynamic* keyMap = OwnKeyMap(root)) Link(root, *keyMap, false);
}

Data::Dynamic* TextBackEnd::CreateNode() const { return new (Heap{}) Data::Dynamic(); }

Children TextBackEnd::GetChildren(Data::Dynamic& node) const {
  Children children;
  Sheet::ForEach(node, NodeType(), [&children](Key32 key, Vantor::Object& value) {
    // The key map is stored like a child but is no part of the document's tree.
    if (key != kKeyMapKey && value.IsA<Data::Dynamic>())
      children.Append(Reference<Data::Dynamic>(static_cast<Data::Dynamic*>(&value)));
  });
  return children;
}

void TextBackEnd::SetChildren(Data::Dynamic& node, const Children& children) const {
  Data::Dynamic* const keyMap = KeyMapOf(node);
  for (const auto& entry : EntriesOf(node, NodeType()))
    if (entry.key != kKeyMapKey) node.OnRemoveObject(Address(NodeType(), entry.key));
  // In a document root the readers file the first child right after the key
  // map, so a packed tree reads back with its keys, and packs the same again.
  Data::Dynamic* const ownKeyMap = OwnKeyMap(node);
  unsigned int position = ownKeyMap ? kKeyMapKey.GetValue() + 1 : 0;
  for (const Reference<Data::Dynamic>& child : children) {
    if (!child.Get() || child.Get() == ownKeyMap) continue;
    // Positions run 0, 1, 2 and so on in a node without a key map of its own, or from the key
    // map's key + 1 in a root. The key map's own key is skipped, since a child stored there would
    // be taken for the key map.
    if (Key32(position) == kKeyMapKey) ++position;
    Store(node, Address(NodeType(), Key32(position++)), *child);
    if (keyMap) Link(*child, *keyMap, true);
  }
}

void TextBackEnd::RemoveAttribute(Data::Dynamic& node, Type, CStringView name) const {
  node.OnRemoveObject(Address(StringType(), Key32(name)));
}

void TextBackEnd::SetAttribute(Data::Dynamic& node, Type, CStringView name,
                               ArrayViewOfType<const unsigned char> value) const {
  // The entry's address holds just the hash of name, so the spelling has to be registered for
  // NameOf to give it back.
  if (Data::Dynamic* keyMap = KeyMapOf(node)) Sheet::RegisterKey(*keyMap, name);
  const Address address(StringType(), Key32(name));
  Vantor::Object* existing = nullptr;
  node.OnQueryObject(address, existing);
  // The value keeps the spelling it was read with (a number stays one), and
  // a new one is spelled as its text reads.
  if (existing && existing->IsA<String>()) {
    CString text(TextOf(value));
    static_cast<String*>(existing)->GetValue().Swap(text);
    return;
  }
  Store(node, address, *File::PropertySheet::MakeBareValue(TextOf(value)));
}

Array<Interface::Attribute> TextBackEnd::GetAttributes(Data::Dynamic& node) const {
  Array<Attribute> attributes;
  Sheet::ForEach(node, StringType(), [&](Key32 key, Vantor::Object& value) {
    if (!value.IsA<String>()) return;
    const CString& text = static_cast<String&>(value).GetValue();
    attributes.Append(Attribute(kCString, NameOf(node, key), Copy(BytesOf(text.GetView()))));
  });
  return attributes;
}

void TextBackEnd::Encode(const Data::Dynamic& root, Data::Encoder& encoder) const {
  Array<unsigned char> bytes;
  // Formats read through the entry hooks, which are not const.
  GetFormat().OnPack(const_cast<Data::Dynamic&>(root), bytes);
  Data::Encode(encoder, bytes.GetView());
}

void TextBackEnd::Decode(Data::Dynamic& root, Data::Decoder& decoder) const {
  ArrayViewOfType<const unsigned char> bytes;
  Data::Decode(decoder, bytes);
  // Checked before the reset, so bad input leaves root as it was.
  if (decoder.IsFailed() || IsNullNode(root)) return;
  const File::Format& format = GetFormat();
  format.OnReset(root);
  format.OnUnpack(bytes, root, File::ErrorHandler());
  // The nodes just unpacked have no link to the key map yet; without one, NameOf would show their
  // keys as hex.
  Prepare(root);
}

// ---- iXML, iPropertySheet

Data::Dynamic& PropertyEditorImpl::iXML::GetNull() const { return *Vantor::Detail::NullInstance<Data::Dynamic>::instance; }

const File::Format& PropertyEditorImpl::iXML::GetFormat() const { return File::kXML; }

Data::Dynamic& PropertyEditorImpl::iPropertySheet::GetNull() const {
  return *Vantor::Detail::NullInstance<File::PropertySet>::instance;
}

const File::Format& PropertyEditorImpl::iPropertySheet::GetFormat() const { return File::PropertySheet::kStringFormat; }

// ---- iBinary

using iBinary = PropertyEditorImpl::iBinary;

Data::Dynamic& iBinary::GetNull() const { return *Vantor::Detail::NullInstance<Data::Dynamic>::instance; }

// A property set rather than a plain node, so that CreateListener can watch it.
Data::Dynamic* iBinary::CreateNode() const { return new (Heap{}) File::PropertySet(File::ibinary); }

iBinary::Names iBinary::GetNames(Data::Dynamic& node) {
  Names names;
  const Bytes* table = Data::Detail::Setter<Array<unsigned char>>::Find(node, Address(BytesType(), kNameTableKey));
  if (!table) return names;
  Data::Decoder decoder(table->GetValue().GetView());
  Data::Decode(decoder, names);
  return names;
}

// The table is stored as a byte entry like any attribute, which is why the attribute methods have
// to pass over kNameTableKey.
void iBinary::SetNames(Data::Dynamic& node, const Names& names) {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  Data::Encode(encoder, names);
  Store(node, Address(BytesType(), kNameTableKey), *new (Heap{}) Bytes(std::move(bytes)));
}

// A child's key is the hash of its id attribute's text, or the empty key without one.
Key32 iBinary::IdKeyOf(Data::Dynamic& child) {
  const Bytes* id = Data::Detail::Setter<Array<unsigned char>>::Find(child, Address(BytesType(), File::PropertySheet::kIdKey));
  return id ? Key32(TextOf(id->GetValue().GetView())) : Key32();
}

Children iBinary::GetChildren(Data::Dynamic& node) const {
  Children children;
  // Plain levels too: a set decoded or pasted holds its levels as plain
  // nodes, which would otherwise vanish from the tree.
  Sheet::ForEach(node, NodeType(), [&children](Key32, Vantor::Object& value) {
    if (value.IsA<Data::Dynamic>()) children.Append(Reference<Data::Dynamic>(static_cast<Data::Dynamic*>(&value)));
  });
  return children;
}

void iBinary::SetChildren(Data::Dynamic& node, const Children& children) const {
  // Read first and written back last, so the node ends up with a name table even if it had none.
  const Names names = GetNames(node);
  for (const auto& entry : EntriesOf(node, NodeType())) node.OnRemoveObject(Address(NodeType(), entry.key));
  for (const Reference<Data::Dynamic>& child : children)
    if (child.Get()) Store(node, Address(NodeType(), IdKeyOf(*child)), *child);
  SetNames(node, names);
}

void iBinary::RemoveAttribute(Data::Dynamic& node, Type, CStringView name) const {
  // The name table is no attribute: losing it would lose every name.
  if (Key32(name) == kNameTableKey) return;
  node.OnRemoveObject(Address(BytesType(), Key32(name)));
}

void iBinary::SetAttribute(Data::Dynamic& node, Type, CStringView name,
                           ArrayViewOfType<const unsigned char> value) const {
  const Key32 key(name);
  if (key == kNameTableKey) return;
  Store(node, Address(BytesType(), key), *new (Heap{}) Bytes(Copy(value)));
  // Reads the table, sets one name and stores the table whole; without the name, GetAttributes
  // would show the key in hex.
  Names names = GetNames(node);
  names.Retrieve(key) = CString(name);
  SetNames(node, names);
}

Array<Interface::Attribute> iBinary::GetAttributes(Data::Dynamic& node) const {
  const Names names = GetNames(node);
  Array<Attribute> attributes;
  Sheet::ForEach(node, BytesType(), [&](Key32 key, Vantor::Object& value) {
    if (key == kNameTableKey || !value.IsA<Bytes>()) return;
    // A key with no name in the table is shown as bare hex, without the "$" the text formats use.
    const CString* name = names.SearchValue(key, static_cast<const CString*>(nullptr));
    attributes.Append(Attribute(kCString, name ? *name : KeyToHex(key), static_cast<Bytes&>(value).GetValue()));
  });
  return attributes;
}

void iBinary::Encode(const Data::Dynamic& root, Data::Encoder& encoder) const {
  Array<unsigned char> bytes;
  File::ibinary.OnPack(const_cast<Data::Dynamic&>(root), bytes);
  Data::Encode(encoder, bytes.GetView());
}

// Replaces the plain nodes below node with property sets, which CreateListener needs; node itself
// is left as it is.
void iBinary::MakeSets(Data::Dynamic& node) {
  // The format nests at most BinaryPropertySetFormat::kMaxDepth levels, which bounds the recursion.
  for (const auto& entry : EntriesOf(node, NodeType())) {
    if (!entry.value->IsA<Data::Dynamic>()) continue;
    Data::Dynamic& level = static_cast<Data::Dynamic&>(*entry.value);
    // Deepest levels first: when level's entries are copied to its set, the children among them
    // are already sets.
    MakeSets(level);
    if (level.IsA<File::PropertySet>()) continue;
    Reference<File::PropertySet> set(new (Heap{}) File::PropertySet(File::ibinary));
    for (const auto& item : level.GetEntries()) Store(*set, item.key, *item.value);
    Store(node, Address(NodeType(), entry.key), *set);
  }
}

void iBinary::Decode(Data::Dynamic& root, Data::Decoder& decoder) const {
  ArrayViewOfType<const unsigned char> bytes;
  Data::Decode(decoder, bytes);
  if (decoder.IsFailed() || IsNullNode(root)) return;
  // Unpacked aside, so a failed unpack returns before root is reset.
  Data::Dynamic decoded;
  if (!File::ibinary.OnUnpack(bytes, decoded, File::ErrorHandler())) return;
  MakeSets(decoded);
  File::ibinary.OnReset(root);
  // root stays the same object, since the editor knows nodes by identity; just its entries are
  // replaced.
  for (const auto& entry : decoded.GetEntries()) Store(root, entry.key, *entry.value);
}

}  // namespace Vantor::IDE::Detail
