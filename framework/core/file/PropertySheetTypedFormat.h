#pragma once

#include "framework/core/Sequence.h"
#include "framework/core/file/PropertySheetFormatImpl.h"
#include "framework/core/file/PropertySheetValueType.h"

namespace Vantor::File::PropertySheet {

/// The typed flavour: values are read into and written from the value types
/// and node kinds of its schema (PropertySheetValueType.h). A value without
/// a known "@" type takes the type its token suggests: identifier Key32,
/// integer Int32, real Float32, reference Data::Archive, single-quoted Key32,
/// double-quoted String. Objects are filed under the keys of their names.
/// The documentation tools and the script file bindings read and write
/// typed sheets.
class TypedFormat final : public FormatImpl {
  VANTOR_OBJECT_CLASS(TypedFormat, FormatImpl, "File::PropertySheet::TypedFormat")
 public:
  /// The state of one write: the type indexes written without "@" type.
  class ExportStateX final : public ExportState {
    VANTOR_OBJECT_CLASS(ExportStateX, ExportState, "File::PropertySheet::TypedFormat::ExportStateX")
   public:
    Sequence<unsigned int, Vantor::Detail::Null, StandardCompare, true> untyped;
  };

  /// The property (a bool) that makes every entry carry its "@" type.
  static constexpr Key32 kAnnotateKey{0x57F7F6A7u};

  /// Registers kDynamic and the value types Key32, Int32, Float32, String
  /// and Data::Archive.
  TypedFormat();

  /// Adds a type to the schema, before the format is used; the descriptor
  /// must outlive the format.
  void Register(const ValueType& type);
  void Register(const PropertySetType& type);

  const Interface& GetBuilder() const override { return mBuilder; }
  /// Takes the annotation switch (kAnnotateKey); ignores every other property.
  void OnSetProperty2(Address address, const void* value) override;
  bool IsAnnotating() const noexcept { return mAnnotate; }

  Reference<ExportState> PrepareExport() const override;
  /// Writes every value of a registered type, the value types in their key
  /// order and each in key order, singles before arrays; then the nodes and
  /// arrays of nodes. True when a value entry was written.
  bool Export(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state, Data::Encoder& encoder) const override;

 private:
  class Builder final : public Interface {
    VANTOR_OBJECT_CLASS(Builder, Interface, "File::PropertySheet::TypedFormat::Builder")
   public:
    explicit Builder(const TypedFormat& format) noexcept : mFormat(format) {}

    bool Begin(Data::Dynamic&) const override { return true; }
    Item CreateObject(Stack stack, CStringView type, CStringView name) const override;
    Item CreateArray(Stack stack, CStringView type, TokenType tokenType, const Array<CStringView>& texts,
                     bool bracketed) const override;
    Item CreateArray(Stack stack, CStringView type, const Array<Item>& items) const override;
    /// Calls are not kept: the null item.
    Item CreateObject(Stack, CStringView, CStringView, Data::Dynamic&) const override { return {}; }
    Item CreateValue(Stack stack, CStringView type, TokenType tokenType, CStringView text) const override;
    void Store(Stack stack, TokenType keyType, CStringView key, Item& item) const override;

   private:
    const TypedFormat& mFormat;
  };

  const ValueType* FindValueType(CStringView name) const;
  const PropertySetType* FindPropertySetType(CStringView name) const;
  /// The property-set type of name, or the default.
  const PropertySetType& GetPropertySetType(CStringView name) const;
  const ValueType* GetFallback(TokenType tokenType) const noexcept;

  /// The start of an entry: the indent, the "@" type when annotated, the key.
  static void WriteEntryStart(Data::Encoder& encoder, const ExportState& state, CStringView typeName, bool annotated,
                              Data::Dynamic& keyMap, Key32 key, CString& scratch);
  bool ExportValues(const ValueType& type, Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state,
                    Data::Encoder& encoder) const;
  void ExportNodes(const PropertySetType& type, Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state,
                   Data::Encoder& encoder) const;

  Sequence<Key32, const PropertySetType*> mPropertySets;
  Sequence<Key32, const ValueType*> mValueTypes;
  const PropertySetType* mDefault = &kDynamic;
  /// The value type of a value without a known "@" type, by token type.
  const ValueType* mFallbacks[Detail::Tokeniser::Token::kComment + 1] = {};
  bool mAnnotate = false;
  Builder mBuilder{*this};
};

}  // namespace Vantor::File::PropertySheet
