/*
 * Holds the parts of the property editor that need no data: the base back end's do-nothing
 * answers, the table of type names, the null back end and the factory. A back end overrides just
 * the operations it supports and inherits the rest, GetNull being the one it must supply. Create
 * hides the implementing class from callers.
 */
#include "framework/ide/PropertyEditor.h"

#include "framework/core/NullInstance.h"
#include "framework/ide/PropertyEditorImpl.h"

namespace Vantor::IDE::Detail {

using Interface = PropertyEditor::Interface;

// ObjectsInterface inherits this one: the empty reference means that no change of its nodes is
// reported.
Reference<Vantor::Object> Interface::CreateListener(Data::Dynamic&, const Callback&) const {
  return Reference<Vantor::Object>();
}
unsigned int Interface::GetFlags() const { return 0; }
void Interface::GetTypes(Array<Type>&) const {}
void Interface::Prepare(Data::Dynamic&) const {}
Data::Dynamic* Interface::CreateNode() const { return nullptr; }
void Interface::SetChildren(Data::Dynamic&, const Children&) const {}
Interface::Children Interface::GetChildren(Data::Dynamic&) const { return Children(); }
void Interface::RemoveAttribute(Data::Dynamic&, Type, CStringView) const {}
void Interface::SetAttribute(Data::Dynamic&, Type, CStringView, ArrayViewOfType<const unsigned char>) const {}
Array<Interface::Attribute> Interface::GetAttributes(Data::Dynamic&) const { return Array<Attribute>(); }
void Interface::Encode(const Data::Dynamic&, Data::Encoder&) const {}
void Interface::Decode(Data::Dynamic&, Data::Decoder&) const {}

namespace {

constexpr CStringView Narrow(const char* text, unsigned int length) { return CStringView(text, length); }
constexpr WStringView Wide(const wchar_t* text, unsigned int length) { return WStringView(text, length); }

/// The empty editor's back end: nothing but the null node.
class NullInterface final : public Interface {
 public:
  Data::Dynamic& GetNull() const override { return *Vantor::Detail::NullInstance<Data::Dynamic>::instance; }
};

// Constant-initialised, so the reference gNullInterface is usable from static initialisers in
// other units.
constinit NullInterface gNull;

}  // namespace

// Indexed by Type, so the order must follow the enum: entry 4 is "F32" for kFloat32.
const TypeName kTypeNames[Interface::kNumTypes] = {
    {Narrow("U8", 2), Wide(L"UInt8", 5)},       {Narrow("U16", 3), Wide(L"UInt16", 6)},
    {Narrow("U32", 3), Wide(L"UInt32", 6)},     {Narrow("U64", 3), Wide(L"UInt64", 6)},
    {Narrow("F32", 3), Wide(L"Float32", 7)},    {Narrow("Bin", 3), Wide(L"Binary", 6)},
    {Narrow("K32", 3), Wide(L"Key32", 5)},      {Narrow("CStr", 4), Wide(L"CString", 7)},
};

Interface& gNullInterface = gNull;

PropertyEditor& PropertyEditor::Create(bool nodeEditing, bool attributeEditing) {
  return *new (Heap{}) PropertyEditorImpl(nodeEditing, attributeEditing);
}

}  // namespace Vantor::IDE::Detail
