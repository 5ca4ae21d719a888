#include "services/nimbus/MetaDataFile.h"

#include "framework/core/ByteOrder.h"
#include "framework/core/ByteTables.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/WholeFile.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"
#include "framework/system/FolderLock.h"

#include <mutex>

namespace Plexa::Nimbus {

namespace {

using Bytes = Vantor::ArrayViewOfType<const unsigned char>;

constexpr unsigned int kHeaderSize = 12;
/// Key and length before each value.
constexpr unsigned int kEntryHeadSize = 8;

/// The writers of this process, one at a time: the folder lock orders them
/// too, this keeps them from waiting on the system for each other.
std::mutex gWriters;

enum class FileState {
  kWhole,
  kDamaged,
  /// Something other than a file has the name: nothing to read or replace.
  kNoFile,
};

/// Calls visit(key, value) for each entry of a file's bytes that lies
/// inside them (MetaDataFile.h). True when the bytes read whole.
template <class Visit>
bool WalkFolderMetaData(Bytes bytes, Visit&& visit) {
  const unsigned int size = bytes.GetSize();
  if (size == 0) return true;
  if (size < kHeaderSize) return false;
  const unsigned char* data = bytes.GetData();
  if (Vantor::Detail::LoadLittleEndian<std::uint32_t>(data) != kMetaDataFileHeader) return false;
  if (Vantor::Detail::LoadLittleEndian<std::uint32_t>(data + 4) != kMetaDataFileVersion) return false;
  const std::uint32_t count = Vantor::Detail::LoadLittleEndian<std::uint32_t>(data + 8);
  // Each entry takes at least its key and length.
  const std::uint32_t possible = (size - kHeaderSize) / kEntryHeadSize;
  const std::uint32_t readable = count < possible ? count : possible;
  unsigned int at = kHeaderSize;
  for (std::uint32_t entry = 0; entry < readable; ++entry) {
    if (size - at < kEntryHeadSize) return false;
    const std::uint32_t key = Vantor::Detail::LoadLittleEndian<std::uint32_t>(data + at);
    const std::uint32_t length = Vantor::Detail::LoadLittleEndian<std::uint32_t>(data + at + 4);
    at += kEntryHeadSize;
    if (length > size - at) return false;
    visit(Vantor::Key32(key), Bytes(data + at, length));
    at += length;
  }
  return readable == count && at == size;
}

/// The bytes of the file at path, read without any stream lock: writers
/// replace the file in one step, so there is no half file to meet. False
/// when something other than a readable file of at most
/// kMaxMetaDataFileSize has the name; no file reads as empty bytes.
bool ReadBytes(Vantor::WStringView path, Vantor::Array<unsigned char>& bytes, bool& isFile) {
  bytes.Clear();
  isFile = true;
  if (!Vantor::System::Exists(path)) return true;
  if (Vantor::System::IsFolder(path)) {
    isFile = false;
    return false;
  }
  const Vantor::Reference<Vantor::System::File> file = Vantor::System::File::CreateRead(path, false);
  if (!file->Status()) return false;
  const std::uint64_t size = file->GetSize();
  if (size > kMaxMetaDataFileSize) return false;
  bytes.SetSize(static_cast<unsigned int>(size));
  bytes.SetSize(file->Read(bytes.GetData(), static_cast<unsigned int>(size)));
  return true;
}

/// Reads folder's file at path into entries.
FileState ReadFile(Vantor::WStringView path, FolderMetaData& entries) {
  entries = FolderMetaData();
  Vantor::Array<unsigned char> bytes;
  bool isFile = true;
  if (!ReadBytes(path, bytes, isFile)) return isFile ? FileState::kDamaged : FileState::kNoFile;
  return Detail::DecodeFolderMetaData(bytes.GetView(), entries) ? FileState::kWhole : FileState::kDamaged;
}

/// Writes bytes to a new file beside path and puts it in path's place.
bool Replace(Vantor::WStringView path, Bytes bytes) {
  const Vantor::WString fresh = Vantor::File::MakeNameBeside(path);
  {
    const Vantor::Reference<Vantor::System::File> file = Vantor::System::File::CreateWrite(fresh.GetView(), false);
    if (!file->Status()) return false;
    file->Write(bytes.GetData(), bytes.GetSize());
    file->Sync();
    // A stream keeps no error of its own: a failed write shows as a short file.
    if (file->GetSize() != bytes.GetSize()) {
      Vantor::System::Delete(fresh.GetView());
      return false;
    }
  }
  if (Vantor::System::Replace(fresh.GetView(), path)) return true;
  Vantor::System::Delete(fresh.GetView());
  return false;
}

}  // namespace

Vantor::Key32 GetEntryKey(Vantor::WStringView name, Vantor::WStringView extension) {
  Vantor::WString text(name);
  text.Append(L'.');
  for (const wchar_t c : extension) {
    const std::uint32_t code = static_cast<std::uint32_t>(c);
    text.Append(code < 256 ? static_cast<wchar_t>(Vantor::Detail::kLowerCase[code]) : c);
  }
  return Vantor::Key32(text.GetView());
}

Vantor::Key32 GetEntryKey(Vantor::WStringView fileName) {
  const auto parts = Vantor::File::SplitExtension(Vantor::File::SplitFilename(fileName).Get<1>());
  return GetEntryKey(parts.Get<0>(), parts.Get<1>());
}

Vantor::WString GetMetaDataPath(Vantor::WStringView folder) {
  Vantor::WString path(folder);
  path.Append(kMetaDataFileName);
  return path;
}

void ReadFolderMetaData(Vantor::WStringView folder, FolderMetaData& entries) {
  entries = FolderMetaData();
  if (folder.Empty()) return;
  ReadFile(GetMetaDataPath(folder).GetView(), entries);
}

bool FindFolderEntry(Vantor::WStringView folder, Vantor::Key32 key, Vantor::Array<unsigned char>& value) {
  if (folder.Empty()) return false;
  Vantor::Array<unsigned char> bytes;
  bool isFile = true;
  if (!ReadBytes(GetMetaDataPath(folder).GetView(), bytes, isFile)) return false;
  bool found = false;
  // A key met twice is the last one's, as in the map a full read builds.
  WalkFolderMetaData(bytes.GetView(), [&](Vantor::Key32 entryKey, Bytes entryValue) {
    if (entryKey != key) return;
    value = Vantor::Array<unsigned char>(entryValue);
    found = true;
  });
  return found;
}

bool WriteFolderEntry(Vantor::WStringView folder, Vantor::Key32 key, Bytes value) {
  if (folder.Empty()) return false;
  const std::lock_guard<std::mutex> writers(gWriters);
  const Vantor::System::FolderLock lock(folder);
  if (!lock.IsLocked()) return false;
  const Vantor::WString path = GetMetaDataPath(folder);
  FolderMetaData entries;
  const FileState state = ReadFile(path.GetView(), entries);
  if (state == FileState::kNoFile) return false;
  if (state == FileState::kDamaged) {
    // What did not read is the user's still: it goes aside, not away.
    Vantor::WString damaged(folder);
    damaged.Append(kDamagedMetaDataFileName);
    if (!Vantor::System::Replace(path.GetView(), damaged.GetView())) return false;
  }
  entries.Retrieve(key) = Vantor::Array<unsigned char>(value);
  const Vantor::Array<unsigned char> bytes = Detail::EncodeFolderMetaData(entries);
  return Replace(path.GetView(), bytes.GetView());
}

namespace Detail {

bool DecodeFolderMetaData(Bytes bytes, FolderMetaData& entries) {
  return WalkFolderMetaData(bytes, [&entries](Vantor::Key32 key, Bytes value) {
    entries.Retrieve(key) = Vantor::Array<unsigned char>(value);
  });
}

Vantor::Array<unsigned char> EncodeFolderMetaData(const FolderMetaData& entries) {
  Vantor::Array<unsigned char> bytes;
  const auto append = [&bytes](std::uint32_t word) {
    unsigned char little[4];
    Vantor::Detail::StoreLittleEndian(little, word);
    bytes.Append(Bytes(little, 4));
  };
  append(kMetaDataFileHeader);
  append(kMetaDataFileVersion);
  append(entries.GetSize());
  // The sequence keeps its keys in ascending order, as the file wants them.
  for (const auto& entry : entries) {
    append(entry.key.GetValue());
    append(entry.value.GetSize());
    bytes.Append(entry.value.GetView());
  }
  return bytes;
}

}  // namespace Detail

}  // namespace Plexa::Nimbus
