#pragma once

#include "framework/core/file/PropertySheetFormatImpl.h"

namespace Vantor::File::PropertySheet {

/// The untyped flavour: every plain value is kept as text. A value becomes a
/// String (several values joined by ", " into one), a bracketed or
/// double-quoted list a Strings array, an object an ordered child named by
/// its "id", an array of objects a Nodes array. The IDE's property editor
/// and the style sheets read and write with it.
class StringFormat final : public FormatImpl {
  VANTOR_OBJECT_CLASS(StringFormat, FormatImpl, "File::PropertySheet::StringFormat")
 public:
  /// Supports Data::Dynamic, boxed bools, String, Strings and Nodes.
  StringFormat();

  const Interface& GetBuilder() const override { return mBuilder; }
  /// Writes a node's Strings (but "id" and "type"; "inherit" first), Strings
  /// arrays, Nodes arrays and child objects, in that order, each group in key
  /// order; true
  /// when it wrote a String or Strings entry. A root's key map is written as
  /// the child keymap, which a later read merges back into the key map.
  bool Export(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state, Data::Encoder& encoder) const override;

  /// The text of a value as written: "" for empty text, a word as it is,
  /// anything else double-quoted with its quotes doubled (into scratch).
  static CStringView ToQuotedString(CStringView value, CString& scratch);

 private:
  class Builder final : public Interface {
    VANTOR_OBJECT_CLASS(Builder, Interface, "File::PropertySheet::StringFormat::Builder")
   public:
    bool Begin(Data::Dynamic&) const override { return true; }
    Item CreateObject(Stack stack, CStringView type, CStringView name) const override;
    Item CreateArray(Stack stack, CStringView type, TokenType tokenType, const Array<CStringView>& texts,
                     bool bracketed) const override;
    Item CreateArray(Stack stack, CStringView type, const Array<Item>& items) const override;
    Item CreateValue(Stack stack, CStringView type, TokenType tokenType, CStringView text) const override;
    void Store(Stack stack, TokenType keyType, CStringView key, Item& item) const override;
  };

  void ExportStrings(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state, Data::Encoder& encoder,
                     bool& wrote) const;
  void ExportStringArrays(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state, Data::Encoder& encoder,
                          bool& wrote) const;
  void ExportNodeArrays(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state, Data::Encoder& encoder) const;
  void ExportChildren(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state, Data::Encoder& encoder) const;

  Builder mBuilder;
};

}  // namespace Vantor::File::PropertySheet
