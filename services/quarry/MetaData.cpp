/*
 * Builds, reads and packs metadata records, which are property sets whose fields are boxed byte
 * arrays. The functions here reach a field through FieldAddress, so what one stores another finds.
 * The setters either store a new box or remove the field, which keeps "absent" distinct from
 * "empty", and EncodeMetaData and DecodeMetaData carry a whole record to bytes and back.
 */
#include "services/quarry/MetaData.h"

#include "framework/core/StringHelpers.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/system/primitives/Clock.h"
#include "services/quarry/Coders.h"
#include "services/quarry/Session.h"
#include "shell/tether/UnixTimestamp.h"

namespace Quarry {

namespace {

Vantor::Address FieldAddress(Vantor::Key32 key) noexcept { return Vantor::Address::Of<Field>(key); }

}  // namespace

// The result points into the box the record holds, so don't keep it across a store or removal of
// the same field.
const Vantor::Array<unsigned char>* FindField(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  Vantor::Object* found = nullptr;
  record.OnQueryObject(FieldAddress(key), found);
  return found && found->IsA<Field>() ? &static_cast<Field*>(found)->GetValue() : nullptr;
}

bool CheckRelevance(Vantor::Data::Dynamic& description, Vantor::Key32 key) {
  // The pieces below are views into this text, so it has to outlive the loop.
  const Vantor::CString names =
      Vantor::Data::Detail::Setter<Vantor::CString>::Get(description, kRelevance, Vantor::CString());
  for (const Vantor::CStringView name : Vantor::Explode<char>(names.GetView(), ';'))
    if (Vantor::Key32(name) == key) return true;
  return false;
}

void SetField(Vantor::Data::Dynamic& record, DataType type, Vantor::Key32 key,
              Vantor::ArrayViewOfType<const unsigned char> bytes, bool force) {
  // With force, an empty value is stored as a field without bytes, and FindField then returns an
  // empty array, not null.
  if (!IsFixedWidth(type) && bytes.Empty() && !force) {
    record.OnRemoveObject(FieldAddress(key));
    return;
  }
  Vantor::Reference<Vantor::Object> field(new (Vantor::Heap{}) Field(bytes));
  record.OnStoreObject(FieldAddress(key), field);
}

// As a plain function this is preferred to the list template, which would store the bytes of the
// views themselves and not their text. The tags are encoded straight into the new box, which is
// dropped again if there is nothing to store and force is not set.
void SetMetaData(Vantor::Data::Dynamic& record, DataType, Vantor::Key32 key,
                 Vantor::ArrayViewOfType<const Vantor::CStringView> tags, bool force) {
  Vantor::Reference<Vantor::Object> field(new (Vantor::Heap{}) Field());
  const bool present = Detail::EncodeTags(tags, static_cast<Field&>(*field).GetValue(), {});
  if (!present && !force) {
    record.OnRemoveObject(FieldAddress(key));
    return;
  }
  record.OnStoreObject(FieldAddress(key), field);
}

void SetMetaData(Vantor::Data::Dynamic& record, DataType type, Vantor::Key32 key,
                 const Vantor::Array<Vantor::CStringView>& tags, bool force) {
  SetMetaData(record, type, key, tags.GetView(), force);
}

void SetStandardFields(Vantor::Data::Dynamic& record) {
  Detail::SetStandardFields(record, Session::GetUserID(), Vantor::System::GetTime());
}

// The owner and the creation time are written once, the modification time on every call. A record
// of user 5 saved by user 9 keeps owner 5, but with user 0 an owner already set is removed.
void Detail::SetStandardFields(Vantor::Data::Dynamic& record, std::uint32_t user, std::int64_t unixTime) {
  if (user == 0)
    record.OnRemoveObject(FieldAddress(kOwner));
  else if (!FindField(record, kOwner))
    SetMetaData(record, DataType::kUInt32, kOwner, user, false);
  const std::uint32_t now = tether::Detail::FromUnixTimestamp(static_cast<std::uint64_t>(unixTime));
  if (!FindField(record, kCreated)) SetMetaData(record, DataType::kDate32, kCreated, now, false);
  SetMetaData(record, DataType::kDate32, kModified, now, false);
}

Vantor::Array<unsigned char> EncodeMetaData(Vantor::Data::Dynamic& record) {
  Vantor::Array<unsigned char> bytes;
  Vantor::File::ibinary.OnPack(record, bytes);
  return bytes;
}

// The outcome of unpacking is not reported; a caller can only tell from the fields that are there.
Vantor::Reference<Vantor::Data::Dynamic> DecodeMetaData(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  Vantor::Reference<Vantor::Data::Dynamic> record(new (Vantor::Heap{}) Vantor::Data::Dynamic());
  Vantor::File::ibinary.OnReset(*record);
  Vantor::File::ibinary.OnUnpack(bytes, *record, Vantor::File::ErrorHandler());
  return record;
}

}  // namespace Quarry
