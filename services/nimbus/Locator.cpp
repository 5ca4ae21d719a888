#include "services/nimbus/Locator.h"

#include "audio/network/Document.h"
#include "audio/network/FileFormat.h"
#include "framework/core/ByteOrder.h"
#include "framework/core/Conversions.h"
#include "framework/core/Encoder.h"
#include "framework/core/Hex.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/core/file/MemoryWriter.h"
#include "framework/core/file/PropertySet.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Session.h"

namespace Plexa::Nimbus {

namespace {

using Bytes = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

/// The locator's name.
constexpr Vantor::WStringView kLocatorName{L"Nimbus", 6};
/// Hex digits of one id: four bytes.
constexpr unsigned int kIdDigits = 8;

void AppendID(Vantor::WString& path, std::uint32_t id) {
  unsigned char bytes[4];
  Vantor::Detail::StoreLittleEndian(bytes, id);
  path.Append(L'/');
  path.Append(Vantor::ToWString(Vantor::Data::BytesToHex({bytes, 4}, false).GetView()).GetView());
}

/// The 32-bit cell of record in the column with id, or 0 without one.
std::uint32_t GetWord(const ORV::Database::Table::RecordType& record, Vantor::Key32 id) {
  const ORV::Database::Column* column = Quarry::Database::GetColumnByID(record.GetTable(), id);
  if (!column || column->GetWidth() != 4) return 0;
  return Vantor::Detail::LoadLittleEndian<std::uint32_t>(record.GetField(*column));
}

void AppendText(Vantor::WString& path, Vantor::CStringView utf8) {
  Vantor::WString text;
  Vantor::DecodeUTF8(utf8, text);
  path.Append(text.GetView());
}

bool IsHexDigit(wchar_t c) noexcept {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

/// The value of one id part, or false when it is no id.
bool ReadID(Vantor::WStringView part, std::uint32_t& value) {
  if (part.GetSize() < kIdDigits) return false;
  for (const wchar_t c : part)
    if (!IsHexDigit(c)) return false;
  const Vantor::Array<unsigned char> bytes =
      Vantor::Data::HexToBytes(Vantor::ToCString(Vantor::WStringView(part.GetData(), kIdDigits)).GetView());
  if (bytes.GetSize() < 4) return false;
  value = Vantor::Detail::LoadLittleEndian<std::uint32_t>(bytes.GetData());
  return true;
}

/// The document format of preload documents: its chunk is the payload.
class Preloader final : public Nodal::Detail::iFileFormat {
 public:
  explicit Preloader(const Vantor::Array<unsigned char>& payload) : mPayload(payload) {}

  Vantor::Key32 OnGetClassID() const override { return Locator::kPreloadClass; }
  Vantor::WStringView OnGetFileExtension() const override { return {}; }
  std::uint32_t OnEncodeChunk(Vantor::Data::Encoder& encoder) const override {
    encoder.Write(mPayload.GetData(), mPayload.GetSize());
    return 1;
  }
  void OnResetComponents() override {}
  bool OnDecodeChunk(std::uint32_t, Vantor::Data::Decoder&, bool, Vantor::WString&) override { return false; }
  bool OnImportChunk(Vantor::Key32, std::uint32_t, Vantor::Data::Decoder&, bool, Vantor::WString&) override {
    return false;
  }
  bool OnImport(Vantor::WStringView, Vantor::WString&) override { return false; }

 private:
  const Vantor::Array<unsigned char>& mPayload;
};

}  // namespace

Locator::Locator() : Vantor::File::FileSystem::Locator(Vantor::Key32(kNamespace)) {}

Vantor::WString Locator::MakeCloudPath(const Quarry::Database& database, const ORV::Database::Table::RecordType& record,
                                       Vantor::Key32 chunk) {
  Vantor::WString path(kCld);
  AppendID(path, database.GetClassKey().GetValue());
  AppendID(path, GetWord(record, Quarry::kUniqueIDColumn));
  AppendID(path, chunk.GetValue());
  const ORV::Database::Table& table = record.GetTable();
  const ORV::Database::Column* name = Quarry::Database::GetColumnByID(table, kName);
  const ORV::Database::Column* type = Quarry::Database::GetColumnByID(table, kFileType);
  if (!name || !type) return path;
  const Vantor::Reference<Vantor::Data::Dynamic> fields = Quarry::RecordToMetaData(record);
  const Vantor::Array<unsigned char>* text = Quarry::FindField(*fields, kName);
  path.Append(L'/');
  if (text) AppendText(path, {reinterpret_cast<const char*>(text->GetData()), text->GetSize()});
  path.Append(L'.');
  AppendText(path, Quarry::GetEnum(record, *type));
  return path;
}

Vantor::Reference<Vantor::ObjectOf<Vantor::Array<unsigned char>>> Locator::PreparePreload(
    const Quarry::Database& database, const ORV::Database::Table::RecordType& record, Vantor::WStringView path) {
  Vantor::Array<unsigned char> payload;
  {
    Vantor::Data::Encoder encoder(payload);
    Vantor::WStringView extension;
    for (unsigned int at = path.GetSize(); at > 0; --at)
      if (path[at - 1] == L'.') {
        extension = Vantor::WStringView(path.GetData() + at, path.GetSize() - at);
        break;
      }
    Vantor::Data::Encode(encoder, extension);
    Vantor::Data::Encode(encoder, database.GetClassKey().GetValue());
    Vantor::Data::Encode(encoder, GetWord(record, Quarry::kUniqueIDColumn));
    Vantor::Data::Encode(encoder, GetWord(record, kPins));
    Vantor::Data::Encode(encoder, GetWord(record, kVstID));
  }
  Vantor::Reference<Bytes> document(new (Vantor::Heap{}) Bytes());
  Vantor::File::OutStream stream = Vantor::File::WriteMemory(*document);
  const Vantor::File::PropertySet properties;
  Nodal::Detail::SavePreset(Preloader(payload), properties, stream);
  return document;
}

void Locator::OnGetProperty2(Vantor::Address address, void* value) {
  if (address == Vantor::Address::Of<Vantor::WStringView>(Vantor::Key32()))
    *static_cast<Vantor::WStringView*>(value) = kLocatorName;
}

bool Locator::OnOpen(Vantor::WString& path, Vantor::File::InStream& stream, std::uint64_t& time) const {
  Detail::CloudPath ids;
  if (!Detail::ParseCloudPath(path.GetView(), ids) || ids.chunk != kContent.GetValue()) return false;
  if (!Quarry::Session::IsAwake()) return false;
  const Quarry::Database& database =
      Quarry::session->Retrieve(Vantor::Key32(kNamespace), Vantor::Key32(ids.database));
  const Vantor::WString file = database.GetChunkPath(ids.record, kContent);
  Vantor::Reference<Vantor::System::File> opened = Vantor::System::File::CreateRead(file.GetView(), false);
  const std::uint64_t size = opened->GetSize();
  stream = Vantor::File::InStream(std::move(opened), size);
  time = 0;
  if (size != 0) {
    Vantor::System::GetFileTime(file.GetView(), time);
    // A reader that reopens the file by its path, as one of a preset with
    // embedded samples (a Monolith) does, finds the chunk file.
    path = file;
    return true;
  }
  const ORV::Database::Table::RecordType record = Quarry::GetRecordByUniqueID(database.GetTable(), ids.record);
  if (record.IsValid()) stream = Vantor::File::ReadMemory(*PreparePreload(database, record, path.GetView()));
  return true;
}

namespace Detail {

bool ParseCloudPath(Vantor::WStringView path, CloudPath& parsed) {
  const unsigned int prefix = Locator::kCld.GetSize();
  if (path.GetSize() <= prefix) return false;
  for (unsigned int i = 0; i < prefix; ++i)
    if (path[i] != Locator::kCld[i]) return false;
  // The separator after the prefix is skipped unread.
  const Vantor::WStringView rest(path.GetData() + prefix + 1, path.GetSize() - prefix - 1);
  std::uint32_t ids[3];
  unsigned int found = 0;
  for (unsigned int start = 0; found < 3 && start < rest.GetSize(); ++found) {
    unsigned int end = start;
    while (end < rest.GetSize() && rest[end] != L'/') ++end;
    if (!ReadID(Vantor::WStringView(rest.GetData() + start, end - start), ids[found])) return false;
    start = end + 1;
  }
  if (found < 3) return false;
  parsed.database = ids[0];
  parsed.record = ids[1];
  parsed.chunk = ids[2];
  return true;
}

}  // namespace Detail

}  // namespace Plexa::Nimbus
