#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Tokeniser.h"

// How the text formats lay a tree out in a Data::Dynamic. Every child is
// filed under the type index of its value type and the Key32 of its name.
//
//   child                         filed under
//   ----------------------------  ---------------------------------------------
//   key map (a Data::Dynamic)     Data::Dynamic, "keymap", in the root: a String
//                                 of each name used in the tree under its key,
//                                 so that writers turn keys back into names
//   named object                  Data::Dynamic, the key of its name
//   ordered object                Data::Dynamic, 0 for the first, then one
//                                 above the largest key of the node's objects
//                                 (in a root: after the key map); its name is
//                                 kept in its "id" String
//   type annotation of an object  String, "type"
//   text                          String (a boxed narrow string)
//   bytes                         Bytes (a boxed byte array)

namespace Vantor::File::PropertySheet {

using String = ObjectOf<CString>;
using Strings = ObjectOf<Array<CString>>;
using Nodes = ObjectOf<Array<Reference<Data::Dynamic>>>;
using Bytes = ObjectOf<Array<unsigned char>>;

inline constexpr Key32 kKeyMapKey{"keymap"};
inline constexpr Key32 kIdKey{"id"};
inline constexpr Key32 kTypeKey{"type"};
inline constexpr Key32 kTagKey{"tag"};

/// The tree helpers every text format of the framework shares. All but the
/// first take the key map first.
class Format {
 public:
  /// The root's key map, made empty on the standard allocator and filed when
  /// there is none; its names are removed and the default names (keymap, id,
  /// type, tag) registered.
  static Data::Dynamic& InitaliseKeyMap(Data::Dynamic& root);
  /// The root's key map, or null when it has none.
  static Data::Dynamic* GetKeyMap(Data::Dynamic& root);

  /// Files name under its key in the key map; returns the key.
  static Key32 RegisterKey(Data::Dynamic& keyMap, CStringView name);
  /// Registers every String of names that is filed under the key of its
  /// own text, the form of a key map written out and read back; any other
  /// entry would name a key falsely and is left out.
  static void MergeKeyMap(Data::Dynamic& keyMap, Data::Dynamic& names);

  /// Whether an entry's key is the name "keymap" (not a reference to its key).
  static bool IsKeyMapName(Detail::Tokeniser::Token::Type keyType, CStringView key) noexcept;

  /// Registers name and files child in parent under its key; returns child.
  static Data::Dynamic& AddChild2(Data::Dynamic& keyMap, Data::Dynamic& parent, CStringView name, Data::Dynamic& child);
  /// Files child as parent's next ordered object, with name (when not empty)
  /// as its "id"; the key map is not used. Returns child.
  static Data::Dynamic& AddChildOrdered2(Data::Dynamic& keyMap, Data::Dynamic& parent, CStringView name,
                                         Data::Dynamic& child);

  /// Registers name and swaps text with the content of node's String under
  /// it (made when absent): the caller gets the former content back.
  static void SetAttribute(Data::Dynamic& keyMap, Data::Dynamic& node, CStringView name, CString& text);
  /// The same for node's Bytes under name.
  static void SetBinary(Data::Dynamic& keyMap, Data::Dynamic& node, CStringView name, Array<unsigned char>& bytes);

  /// The text of node's String under key; empty when there is none.
  static CStringView GetString(Data::Dynamic& node, Key32 key);
  /// The key the next ordered object of parent gets.
  static Key32 GetNextOrderedKey(Data::Dynamic& parent);

  /// Calls visit(key, object) for every child of node filed under typeIndex,
  /// in key order. visit must not change node.
  template <class Visit>
  static void ForEach(Data::Dynamic& node, unsigned int typeIndex, Visit&& visit) {
    const Data::Dynamic::Entries& entries = node.GetEntries();
    for (unsigned int i = entries.InsertionPoint(Address(typeIndex, kZeroKey));
         i < entries.GetSize() && entries[i].key.GetTypeIndex() == typeIndex; ++i)
      visit(entries[i].key.GetKey(), *entries[i].value);
  }
};

}  // namespace Vantor::File::PropertySheet
