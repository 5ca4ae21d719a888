#pragma once

#include "framework/core/file/PropertySheetInterface.h"

// The builders the property-sheet reader calls for a style sheet. Values
// become objects by the token kind of the value:
//
//   value written as                         stored object
//   ---------------------------------------  ----------------------------------
//   a word, or 'single-quoted'               ObjectOf<Key32>: its key
//   a number                                 ObjectOf<Array<float>>, one element
//   "double-quoted"                          ObjectOf<CString>: the text
//   a list or [array] of words               ObjectOf<Array<Key32>>
//   a list or [array] of numbers             ObjectOf<Array<float>>
//   a list or [array] of "texts"             ObjectOf<Array<CString>>
//   an [array] of blocks                     ObjectOf<Array<Reference<Data::Dynamic>>>
//   anything else                            nothing: the entry is not stored
//
// A list takes the kind of its last value. Each is stored in the enclosing
// node under (its type index << 32 | key of the name), through the node's
// OnStoreObject.

namespace Vantor::GLX::Detail {

/// What both builders share: the values, and storing them.
class StyleValueBuilder : public File::PropertySheet::Interface {
  VANTOR_OBJECT_CLASS(StyleValueBuilder, File::PropertySheet::Interface, "GLX::Detail::StyleValueBuilder")
 public:
  using Item = File::PropertySheet::Item;
  using Stack = File::PropertySheet::Stack;

  Item CreateArray(Stack stack, CStringView type, TokenType tokenType, const Array<CStringView>& texts,
                   bool bracketed) const override;
  Item CreateArray(Stack stack, CStringView type, const Array<Item>& items) const override;
  Item CreateValue(Stack stack, CStringView type, TokenType tokenType, CStringView text) const override;
  void Store(Stack stack, TokenType keyType, CStringView key, Item& item) const override;
};

/// Reads the contents of style nodes: blocks become child styles (reused
/// when the parent has one of that id), state styles, resource blocks or
/// data blocks by their kind. Begins only on a Style.
class StyleSheetParser final : public StyleValueBuilder {
  VANTOR_OBJECT_CLASS(StyleSheetParser, StyleValueBuilder, "GLX::Detail::StyleSheetParser")
 public:
  bool Begin(Data::Dynamic& root) const override;
  Item CreateObject(Stack stack, CStringView type, CStringView name) const override;
  /// Itself for a style, the resource parser for any other block.
  const Interface& GetInterface(const Item& item) const override;
};

/// Reads the contents of resource and data blocks: every block inside is a
/// plain data block.
class ResourceParser final : public StyleValueBuilder {
  VANTOR_OBJECT_CLASS(ResourceParser, StyleValueBuilder, "GLX::Detail::ResourceParser")
 public:
  bool Begin(Data::Dynamic&) const override { return true; }
  Item CreateObject(Stack stack, CStringView type, CStringView name) const override;
};

}  // namespace Vantor::GLX::Detail
