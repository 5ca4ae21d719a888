#include "services/nimbus/LocalMetaData.h"

#include "audio/network/DocumentModule.h"
#include "audio/network/PresetFile.h"
#include "framework/core/ByteOrder.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Path.h"
#include "framework/system/AudioPlugin.h"
#include "instrument/engine/GlobalNotification.h"
#include "services/nimbus/Entry.h"
#include "services/nimbus/MetaDataFile.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/MetaData.h"

#include <cmath>
#include <cstring>

namespace Plexa::Nimbus {

namespace {

using Bytes = Vantor::ArrayViewOfType<const unsigned char>;
using Quarry::DataType;

/// A file's path in pieces: folder (ending in "/"), name and extension.
struct FilePath {
  explicit FilePath(Vantor::WStringView path) {
    const auto split = Vantor::File::SplitFilename(path);
    folder = split.Get<0>();
    const auto parts = Vantor::File::SplitExtension(split.Get<1>());
    name = parts.Get<0>();
    extension = parts.Get<1>();
  }

  Vantor::Key32 GetKey() const { return GetEntryKey(name, extension); }

  Vantor::WStringView folder;
  Vantor::WStringView name;
  Vantor::WStringView extension;
};

void SetText(Vantor::Data::Dynamic& record, DataType type, Vantor::Key32 key, Vantor::WStringView text) {
  Vantor::CString bytes;
  Vantor::EncodeUTF8(text, bytes);
  Quarry::SetMetaData(record, type, key, bytes.GetView(), false);
}

Vantor::WString GetText(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  Vantor::WString text;
  if (const Vantor::Array<unsigned char>* field = Quarry::FindField(record, key))
    Vantor::DecodeUTF8({reinterpret_cast<const char*>(field->GetData()), field->GetSize()}, text);
  return text;
}

void RemoveField(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  record.OnRemoveObject(Vantor::Address::Of<Quarry::Field>(key));
}

bool SameIgnoringCase(Vantor::WStringView a, Vantor::WStringView b) {
  if (a.GetSize() != b.GetSize()) return false;
  const Vantor::FoldedMatch same;
  for (unsigned int i = 0; i < a.GetSize(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

/// Hands a copy of metadata to every running instance whose module has the
/// document at path open.
void UpdateOpenDocuments(Vantor::WStringView path, Bytes metadata) {
  for (Vantor::System::Instance& host : Vantor::System::Instance::GetList()) {
    if (!host.IsA<Vantor::System::AudioPlugin>()) continue;
    Nodal::Module* module = nullptr;
    static_cast<Vantor::System::AudioPlugin&>(host).GetClient().OnGetProperty2(
        Vantor::Address::Of<Nodal::Module>(kInstanceModuleProperty), &module);
    if (!module || !SameIgnoringCase(module->GetFileName().GetView(), path)) continue;
    Vantor::Reference<Vantor::Object> copy(new (Vantor::Heap{}) Quarry::Field(Vantor::Array<unsigned char>(metadata)));
    module->GetPropertySet().OnStoreObject(Vantor::Address::Of<Quarry::Field>(Quarry::kMetaData), copy);
  }
}

/// Stores metadata in the preset document at path; false when it is none
/// or could not be saved.
bool WritePreset(Vantor::File::FileSystem& files, Vantor::WStringView path, Bytes metadata, bool& isPreset) {
  Nodal::Detail::PresetFile preset;
  isPreset = preset.Open(files, path, true);
  if (!isPreset) return false;
  Vantor::Reference<Vantor::Object> bytes(new (Vantor::Heap{}) Quarry::Field(Vantor::Array<unsigned char>(metadata)));
  preset.GetProperties().OnStoreObject(Vantor::Address::Of<Quarry::Field>(Quarry::kMetaData), bytes);
  return preset.Save(path);
}

}  // namespace

void GetFileTypes(const Quarry::Database& database, Quarry::Local::FileTypes& types) {
  for (const Vantor::CStringView type : GetFileTypes(database)) {
    Vantor::WString wide;
    Vantor::DecodeUTF8(type, wide);
    types.Insert(std::move(wide));
  }
}

bool ReadMetaData(const Quarry::Database& database, Vantor::File::FileSystem& files, Vantor::WStringView path,
                  Vantor::Array<unsigned char>& metadata) {
  const FilePath file(path);
  Vantor::Array<unsigned char> bytes;
  FindFolderEntry(file.folder, file.GetKey(), bytes);
  if (database.GetClassKey() != kFolderFilesClass) ReadFileMetaData(files, path, bytes);
  const Vantor::Reference<Vantor::Data::Dynamic> record = Quarry::DecodeMetaData(bytes.GetView());
  SetText(*record, DataType::kCString, kPath, file.folder);
  SetText(*record, DataType::kCString, kName, file.name);
  SetText(*record, DataType::kEnum, kFileType, file.extension);
  metadata = Quarry::EncodeMetaData(*record);
  return true;
}

bool UpdateMetaData(const Quarry::Database& database, Vantor::File::FileSystem& files,
                    const ORV::Database::Table::RecordType& row, Bytes metadata) {
  const Vantor::Reference<Vantor::Data::Dynamic> fields = Quarry::RecordToMetaData(row);
  const Vantor::WString folder = GetText(*fields, kPath);
  const Vantor::WString name = GetText(*fields, kName);
  Vantor::WString type;
  const Vantor::CString narrowType =
      GetFileType(database, row, Quarry::Database::GetColumnByID(row.GetTable(), kFileType));
  Vantor::DecodeUTF8(narrowType.GetView(), type);
  const Vantor::Key32 key = GetEntryKey(name.GetView(), type.GetView());
  if (database.GetClassKey() == kFolderFilesClass) return WriteFolderEntry(folder.GetView(), key, metadata);

  Vantor::WString path = folder;
  path.Append(name.GetView());
  path.Append(L'.');
  path.Append(type.GetView());
  bool isPreset = false;
  const bool written =
      WritePreset(files, path.GetView(), metadata, isPreset) || (!isPreset && WriteFolderEntry(folder.GetView(), key, metadata));
  // A document that kept its old record keeps its editors' copies too.
  if (written) UpdateOpenDocuments(path.GetView(), metadata);
  return written;
}

Vantor::Array<unsigned char> GetPresetMetaData(Vantor::File::FileSystem& files, Vantor::WStringView path) {
  Vantor::Array<unsigned char> bytes;
  ReadFileMetaData(files, path, bytes);
  return bytes;
}

void ReadFileMetaData(Vantor::File::FileSystem& files, Vantor::WStringView path, Vantor::Array<unsigned char>& bytes) {
  Nodal::Detail::PresetFile preset;
  if (!preset.Open(files, path, false)) return;
  if (const Quarry::Field* stored =
          Vantor::Data::Detail::Setter<Quarry::Field>::Get(preset.GetProperties(), Quarry::kMetaData))
    bytes = stored->GetValue();
}

Vantor::Reference<Vantor::Data::Dynamic> GetSampleMetaData(Vantor::WStringView path) {
  const FilePath file(path);
  Vantor::Array<unsigned char> bytes;
  FindFolderEntry(file.folder, file.GetKey(), bytes);
  return Quarry::DecodeMetaData(bytes.GetView());
}

bool SetSampleInfo(DSP::Sample& sample, const SampleInfo& info) {
  const Vantor::WStringView path = sample.GetName().GetView();
  // A sample made in memory has no file to write to, and keeps what it knows.
  if (FilePath(path).folder.Empty()) return false;
  const Vantor::Reference<Vantor::Data::Dynamic> record = GetSampleMetaData(path);
  if (info.tempo != 0.0f && !std::isnan(info.tempo))
    Quarry::SetMetaData(*record, DataType::kFloat32, kTempoField, info.tempo, false);
  else
    RemoveField(*record, kTempoField);
  if (info.loopEnd != 0) {
    unsigned char loop[8];
    Vantor::Detail::StoreLittleEndian(loop, static_cast<std::uint32_t>(info.loopStart));
    Vantor::Detail::StoreLittleEndian(loop + 4, static_cast<std::uint32_t>(info.loopEnd));
    Quarry::SetField(*record, DataType::kBinary, kLoopField, Bytes(loop, 8), false);
  } else {
    RemoveField(*record, kLoopField);
  }
  const FilePath file(path);
  const Vantor::Array<unsigned char> bytes = Quarry::EncodeMetaData(*record);
  const bool written = WriteFolderEntry(file.folder, file.GetKey(), bytes.GetView());
  sample.OnRemoveObject(SampleInfo::AddressOf());
  return written;
}

Vantor::CString GetFileType(const Quarry::Database& database, const ORV::Database::Table::RecordType& row,
                            const ORV::Database::Column* column) {
  if (column) return Vantor::CString(Quarry::GetEnum(row, *column));
  const Vantor::Array<Vantor::CStringView> types = GetFileTypes(database);
  return types.Empty() ? Vantor::CString() : Vantor::CString(types[0]);
}

}  // namespace Plexa::Nimbus
