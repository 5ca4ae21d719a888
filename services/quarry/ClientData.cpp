/*
 * Turns the client data of record tables and their columns into bytes and back, and builds the
 * structure of a new table. OnInitalise writes that structure from the schema being installed, or
 * with the uid column alone when there is none. Its helpers produce the same byte layout as the
 * EncodeClientData functions, and the DecodeClientData functions read both, so a change to the
 * order or width of a value has to be made in all three places. The schema itself travels as XML
 * text.
 */
#include "framework/core/StringHelpers.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/XML.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/Constants.h"
#include "services/quarry/Database.h"
#include "services/quarry/SessionImpl.h"
#include "services/quarry/TableData.h"
#include "services/quarry/TableIndexImpl.h"

namespace Quarry {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Dynamic;
using Vantor::Data::Encoder;
using Sheet = Vantor::File::PropertySheet::Format;

constexpr Vantor::Key32 kFlagsAttribute{"flags"};
// The lengths are counted by hand, 10 and 9 characters, and must follow any change to the text.
constexpr Vantor::CStringView kProperties{"Properties", 10};
constexpr Vantor::CStringView kStructure{"Structure", 9};

/// Adds label under its key unless the key is there; whether it was added.
bool AddLabel(ColumnData::Labels& labels, Vantor::CStringView label) {
  // Labels are told apart by key alone, so when the key is taken the text already there stays.
  const Vantor::Key32 key(label);
  if (labels.Search(key) != ColumnData::Labels::kNotFound) return false;
  labels.Insert(key, Vantor::CString(label));
  return true;
}

/// Calls visit(element) for every child element of node, in document order.
template <class Visit>
void ForEachElement(Dynamic& node, Visit&& visit) {
  Sheet::ForEach(node, Vantor::RunTimeTypeIndex<Dynamic>::value, [&](Vantor::Key32 key, Vantor::Object& child) {
    // The key map sits among the children but is not an element. The cast relies on the type index
    // above, which limits the walk to Dynamic children.
    if (key != Vantor::File::PropertySheet::kKeyMapKey) visit(static_cast<Dynamic&>(child));
  });
}

/// The table client data of schema (packed as XML text) with checksum,
/// revision 0 and sort column 0.
void WriteTableClientData(Encoder& encoder, Dynamic& schema, std::uint32_t checksum) {
  Vantor::Array<unsigned char> text;
  Vantor::File::kXML.OnPack(schema, text);
  // The order must match Database::Private::DecodeClientData, which checks the tag before it reads
  // the rest; the braces fix the two zeros at four bytes each.
  Vantor::Data::Detail::EncodeArgumentsR(encoder, Database::TableData::kTag, text, checksum, std::uint32_t{0},
                                         std::uint32_t{0});
}

/// A column record: id, raw width, then the column client data.
void WriteColumn(Encoder& encoder, const ColumnData& column) {
  // Used as a table index without a bounds check, so column must have a real type: WriteUniqueID
  // sets one, and WriteSchemaStructure leaves out elements of kNoType.
  const auto index = static_cast<unsigned int>(column.type);
  Vantor::Data::Detail::EncodeArgumentsR(encoder, Vantor::Key32(column.name.GetView()),
                                         SessionImpl::kRawDataTypes[index], SessionImpl::kDataTypes[index],
                                         column.name.GetView(), column.flags);
  if (column.HasLabels()) Vantor::Data::Encode(encoder, column.labels);
}

/// The column of the uid every record table has first.
void WriteUniqueID(Encoder& encoder) {
  // The column exists just to be encoded, so NullInstance supplies its table reference. AquireTag
  // must not be called on such a column, since it would modify that table.
  ColumnData uid(*Vantor::Detail::NullInstance<ORV::Database::Table>::instance);
  uid.type = DataType::kUInt32;
  uid.name = Vantor::CString(Vantor::CStringView("UniqueID", 8));
  uid.flags.Append(kSystemFlag);
  uid.flags.Append(kInternalFlag);
  WriteColumn(encoder, uid);
}

/// The column an element of the schema's structure defines; kNoType when
/// its tag names no type.
void ReadColumnElement(Dynamic& element, ColumnData& column) {
  column.type = SessionImpl::GetDataType(Vantor::Key32(Vantor::File::XML::GetTag(element).GetValue().GetView()));
  // Leaves name, flags and labels unset, so the caller has to test the type before using the
  // column.
  if (column.type == DataType::kNoType) return;
  column.name = Vantor::CString(Sheet::GetString(element, Vantor::File::PropertySheet::kIdKey));
  // An attribute of "a;b" gives two flags, the keys of "a" and "b".
  for (const Vantor::CStringView flag : Vantor::Explode<char>(Sheet::GetString(element, kFlagsAttribute), ';'))
    column.flags.Append(Vantor::Key32(flag));
  if (!column.HasLabels()) return;
  ForEachElement(element, [&column](Dynamic& label) {
    // A label listed twice is kept once. AddLabel, unlike AquireTag, touches no table.
    AddLabel(column.labels, Sheet::GetString(label, Vantor::File::PropertySheet::kIdKey));
  });
}

void WriteSchemaStructure(Encoder& encoder, const Dynamic& installing) {
  // The sheet and XML helpers take a mutable Dynamic; the schema is just read here.
  Dynamic& schema = const_cast<Dynamic&>(installing);
  WriteTableClientData(encoder, schema, 0);
  WriteUniqueID(encoder);
  Dynamic& structure = *Vantor::File::XML::GetChildByTag(Detail::GetSchemaRoot(schema), kStructure);
  ForEachElement(structure, [&encoder](Dynamic& element) {
    // A new column for each element, because ReadColumnElement appends and would otherwise carry
    // over the flags and labels of the one before.
    ColumnData column(*Vantor::Detail::NullInstance<ORV::Database::Table>::instance);
    ReadColumnElement(element, column);
    if (column.type != DataType::kNoType) WriteColumn(encoder, column);
  });
}

}  // namespace

// The schema OnInitalise builds from, null when there is none. The pointer does not own it, so the
// schema must outlive that call.
const Dynamic* Database::Private::st_schema = nullptr;

// Both pointers start at the empty schema itself, so they are valid before LocateElements has run.
Database::TableData::TableData() : checksum(SessionImpl::kNullSchemaHash), properties(&schema), structure(&schema) {}

// The pointers lead into the schema's own tree, so this must run again whenever the schema is
// replaced.
void Database::TableData::LocateElements() {
  Dynamic& root = Detail::GetSchemaRoot(schema);
  properties = Vantor::File::XML::GetChildByTag(root, kProperties);
  structure = Vantor::File::XML::GetChildByTag(root, kStructure);
}

Dynamic& Detail::GetSchemaRoot(Dynamic& schema) {
  Dynamic* root = nullptr;
  ForEachElement(schema, [&root](Dynamic& element) {
    // The walk cannot be stopped early, so the test keeps the first element. A schema without
    // elements, such as the empty one, is its own root.
    if (!root) root = &element;
  });
  return root ? *root : schema;
}

bool ColumnData::CheckFlag(Vantor::Key32 flag) const noexcept {
  for (const Vantor::Key32 held : flags)
    if (held == flag) return true;
  return false;
}

Vantor::Key32 ColumnData::AquireTag(Vantor::CStringView label) {
  // The table counts as modified just when the label is new; asking again for the same label
  // returns the same key and changes nothing.
  if (AddLabel(labels, label)) table->Modify();
  return Vantor::Key32(label);
}

Vantor::Reference<Vantor::Object> Database::OnCreateTableClientData(Table&, TableEncoder& encode,
                                                                    TableDecoder& decode) {
  // The functions capture nothing and find the data again through GetClientData, so their casts
  // depend on the table holding the TableData returned below.
  encode = [](const Table& table, Encoder& encoder) { Private::EncodeClientData(table, encoder); };
  decode = [](Table& table, Decoder& decoder) { return Private::DecodeClientData(table, decoder); };
  return Vantor::Reference<Vantor::Object>(new (Vantor::Heap{}) TableData());
}

Vantor::Reference<Vantor::Object> Database::OnCreateColumnClientData(Column& column, ColumnEncoder& encode,
                                                                     ColumnDecoder& decode) {
  encode = [](const Column& owner, Encoder& encoder) { Private::EncodeClientData(owner, encoder); };
  decode = [](Column& owner, Decoder& decoder) { return Private::DecodeClientData(owner, decoder); };
  // The column's data is given its table so that AquireTag can mark it modified.
  return Vantor::Reference<Vantor::Object>(new (Vantor::Heap{}) ColumnData(column.GetTable()));
}

Vantor::Reference<ORV::Database::TableIndex> Database::OnCreateTableIndex(Table&) {
  return Vantor::Reference<ORV::Database::TableIndex>(new (Vantor::Heap{}) TableIndexImpl());
}

Vantor::Array<unsigned char> Database::OnInitalise(Vantor::Key32) {
  Activity::Start(*this, kInitalising, true);
  Vantor::Array<unsigned char> structure;
  Encoder encoder(structure);
  if (Private::st_schema) {
    WriteSchemaStructure(encoder, *Private::st_schema);
    return structure;
  }
  Dynamic empty;
  // The same checksum a default TableData has, whereas an installed schema starts with 0.
  WriteTableClientData(encoder, empty, SessionImpl::kNullSchemaHash);
  WriteUniqueID(encoder);
  return structure;
}

void Database::Private::EncodeClientData(const Table& table, Encoder& encoder) {
  TableData& data = static_cast<TableData&>(table.GetClientData());
  Vantor::Array<unsigned char> text;
  Vantor::File::kXML.OnPack(data.schema, text);
  Vantor::Data::Detail::EncodeArgumentsR(encoder, TableData::kTag, text, data.checksum, data.revision, data.sortColumn);
}

bool Database::Private::DecodeClientData(Table& table, Decoder& decoder) {
  TableData& data = static_cast<TableData&>(table.GetClientData());
  std::uint32_t tag = 0;
  Vantor::Data::Decode(decoder, tag);
  // Tested before anything is stored, so data with another tag leaves the table's client data as
  // it was.
  if (tag != TableData::kTag) return false;
  Vantor::ArrayViewOfType<const unsigned char> text;
  Vantor::Data::Detail::DecodeArgumentsR(decoder, text, data.checksum, data.revision, data.sortColumn);
  // The schema is still the old one at this point, but checksum, revision and sort column may
  // already have been overwritten.
  if (decoder.IsFailed()) return false;
  // From here until LocateElements, properties and structure still refer to the tree from before
  // the reset and must not be used.
  Vantor::File::kXML.OnReset(data.schema);
  // Parse errors leave whatever the parser made of the text as the schema.
  Vantor::File::kXML.OnUnpack(text, data.schema, Vantor::File::ErrorHandler());
  data.LocateElements();
  return true;
}

void Database::Private::EncodeClientData(const Column& column, Encoder& encoder) {
  const ColumnData& data = static_cast<const ColumnData&>(column.GetClientData());
  const auto index = static_cast<unsigned int>(data.type);
  // A column of no type keeps its name and flags; its type key is the empty one.
  const Vantor::Key32 typeName = index < kDataTypeCount ? SessionImpl::kDataTypes[index] : Vantor::Key32();
  Vantor::Data::Detail::EncodeArgumentsR(encoder, typeName, data.name.GetView(), data.flags);
  if (data.HasLabels()) Vantor::Data::Encode(encoder, data.labels);
}

bool Database::Private::DecodeClientData(Column& column, Decoder& decoder) {
  ColumnData& data = static_cast<ColumnData&>(column.GetClientData());
  Vantor::Key32 typeName;
  Vantor::Data::Detail::DecodeArgumentsR(decoder, typeName, data.name, data.flags);
  // The type has to be set before HasLabels is asked: labels follow in the bytes just when the
  // encoder's column had them, and a wrong answer would misread what comes next.
  data.type = SessionImpl::GetDataType(typeName);
  if (data.HasLabels()) Vantor::Data::Decode(decoder, data.labels);
  // Failure is looked at once, at the end, so a column may be partly filled when this returns
  // false.
  return !decoder.IsFailed();
}

}  // namespace Quarry
