#pragma once

#include "framework/core/Address.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"
#include "framework/core/file/Format.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/ide/PropertyEditorImpl.h"

// The property editor's back ends over trees read from files. Every entry of
// a node sits at (type index << 32 | key); the three layouts:
//
//   back end        children                     attributes                   names
//   --------------  ---------------------------  ---------------------------  ------------------------------
//   iXML            Data::Dynamic entries, key   String entries (boxed        the document's key map, which
//   iPropertySheet  order, but the key map       CString), key = djb2 of      each node holds by a counted
//                   (the root's "keymap" entry)  the name                     reference (the link, below)
//   iBinary         the child levels             Bytes entries but the name   the node's name table under
//                   (Data::Dynamic entries):     table                        kNameTableKey
//                   property sets it made, and
//                   the plain levels of sets
//                   decoded or pasted
//
// Every attribute is reported as kCString and found by the key of its name
// alone; the type given to SetAttribute and RemoveAttribute is ignored. A
// text node that knows no key map shows a key as "$" and its four bytes in
// memory order as lower-case hex; iBinary shows a key missing from the name
// table the same way without the "$".
//
// The key map is no child: an edit of the root's children that re-stored it
// under a position key would write the sheet back without names. Each node
// holds the map at kKeyMapLink (the address the property-sheet reader files
// it at in the root); the map itself holds no link, so there is no cycle.
//
// The name table of a binary node, as Data::Encode writes a Sequence from
// Key32 to CString (little-endian):
//
//   field         width  content
//   ------------  -----  ------------------------------------
//   count         4      the number of names
//   per name      -      key (4), byte count (2), the bytes
//
// Undo and redo restore what Encode packed: the root in its own format
// (kXML, kStringFormat, ibinary) as one byte array. Decode empties the root
// and reads the bytes back into it: text trees are linked again, binary
// levels become property sets again.

namespace Vantor::IDE::Detail {

/// What the three file back ends share: listeners on property sets, flags 6.
class FileBackEnd : public PropertyEditor::Interface {
 public:
  /// A listener of a File::PropertySet node, passing its codes on; the null object for any other node.
  Reference<Vantor::Object> CreateListener(Data::Dynamic& node, const Callback& callback) const override;
  unsigned int GetFlags() const override { return 6; }
};

/// The two text trees: children by position, texts as attributes, names
/// through the document's key map.
class TextBackEnd : public FileBackEnd {
 public:
  /// Where every node holds the document's key map.
  static const Address kKeyMapLink;

  /// The format the tree was read with, which packs it for undo.
  virtual const File::Format& GetFormat() const = 0;

  /// Links every node below root, root included, to the root's key map.
  void Prepare(Data::Dynamic& root) const override;
  /// A new empty node on the standard allocator.
  Data::Dynamic* CreateNode() const override;
  /// Child i goes under the key i (in a document root, the key map's key + 1
  /// + i, where the readers file them); the key map stays at its key, and a
  /// child that knows no key map yet is linked to the node's.
  void SetChildren(Data::Dynamic& node, const Children& children) const override;
  Children GetChildren(Data::Dynamic& node) const override;
  void RemoveAttribute(Data::Dynamic& node, Type type, CStringView name) const override;
  /// Stores value as the text under the name's key and registers the name in the node's key map.
  void SetAttribute(Data::Dynamic& node, Type type, CStringView name,
                    ArrayViewOfType<const unsigned char> value) const override;
  Array<Attribute> GetAttributes(Data::Dynamic& node) const override;
  /// The root packed by the format, as one byte array.
  void Encode(const Data::Dynamic& root, Data::Encoder& encoder) const override;
  /// Empties root and reads what Encode packed into it, then links it again.
  void Decode(Data::Dynamic& root, Data::Decoder& decoder) const override;

  /// The key map node's names come from: its link, else its own (a document
  /// root's); null when it knows none.
  static Data::Dynamic* KeyMapOf(Data::Dynamic& node);
  /// The name of key in node: from its key map (empty when the map lacks
  /// it), or "$" and the key's bytes as hex when the node knows no map.
  static CString NameOf(Data::Dynamic& node, Key32 key);

 private:
  /// Links node and its descendants to keyMap; with onlyNew, stops at
  /// nodes already linked to it.
  static void Link(Data::Dynamic& node, Data::Dynamic& keyMap, bool onlyNew);
};

/// XML documents (File::kXML); the null node is the null Data::Dynamic.
class PropertyEditorImpl::iXML final : public TextBackEnd {
 public:
  Data::Dynamic& GetNull() const override;
  const File::Format& GetFormat() const override;
};

/// "#propertysheet" text (File::PropertySheet::kStringFormat); the null node is the null File::PropertySet.
class PropertyEditorImpl::iPropertySheet final : public TextBackEnd {
 public:
  Data::Dynamic& GetNull() const override;
  const File::Format& GetFormat() const override;
};

/// Binary property sets (File::ibinary): the nodes it makes are property
/// sets (so they can be listened to), children are filed by the key of
/// their "id" bytes, names live in each node's name table.
class PropertyEditorImpl::iBinary final : public FileBackEnd {
 public:
  using Names = Sequence<Key32, CString>;

  /// The name table's entry, a Bytes entry like the attributes.
  static constexpr Key32 kNameTableKey{0x0C7A2EFDu};

  Data::Dynamic& GetNull() const override;
  /// A new empty property set in the binary format.
  Data::Dynamic* CreateNode() const override;
  /// Each child goes under djb2 of its "id" bytes (5381 without one), so
  /// children come back in key order and a later equal "id" replaces an
  /// earlier child; the node always holds a name table afterwards.
  void SetChildren(Data::Dynamic& node, const Children& children) const override;
  Children GetChildren(Data::Dynamic& node) const override;
  void RemoveAttribute(Data::Dynamic& node, Type type, CStringView name) const override;
  /// Stores exactly the bytes under the name's key and records the name.
  void SetAttribute(Data::Dynamic& node, Type type, CStringView name,
                    ArrayViewOfType<const unsigned char> value) const override;
  Array<Attribute> GetAttributes(Data::Dynamic& node) const override;
  /// The root packed by ibinary, as one byte array.
  void Encode(const Data::Dynamic& root, Data::Encoder& encoder) const override;
  /// Replaces root's levels and bytes with what Encode packed, each level a
  /// property set again; damaged bytes leave root as it was.
  void Decode(Data::Dynamic& root, Data::Decoder& decoder) const override;

  /// node's name table; what of it decodes when it is damaged, empty when there is none.
  static Names GetNames(Data::Dynamic& node);
  static void SetNames(Data::Dynamic& node, const Names& names);
  /// The key a child is filed under: djb2 of its "id" bytes.
  static Key32 IdKeyOf(Data::Dynamic& child);
  /// Makes every plain child level below node a property set in the binary format.
  static void MakeSets(Data::Dynamic& node);
};

}  // namespace Vantor::IDE::Detail
