/*
 * Keeps a list of recent paths for each class id in the settings, oldest first. Store reads the
 * list, moves the path to the end, trims the front and writes the list back, with Encode and
 * Decode translating between strings and bytes. The block holds a 4-byte count, then for each
 * entry a 2-byte length and that many 2-byte units, low byte first. Decode takes a block whole or
 * not at all, so a damaged one reads as an empty list.
 */
#include "instrument/ui/RecentFiles.h"

#include "framework/core/NullInstance.h"
#include "framework/core/file/PropertySet.h"
#include "instrument/ui/Editor.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <cstdint>

namespace Plexa::RecentFiles {

namespace {

using Vantor::WString;
using Setter = Vantor::Data::Detail::Setter<Vantor::Data::Dynamic>;

/// Reads little-endian fields from the front of bytes; a read past the end fails it for good.
class Reader {
 public:
  explicit Reader(Vantor::ArrayViewOfType<const unsigned char> bytes) : mBytes(bytes) {}

  std::uint32_t Read(unsigned int size) {
    // mAt never passes the size, so the subtraction can't wrap, as mAt + size could.
    if (mFailed || mBytes.GetSize() - mAt < size) {
      mFailed = true;
      return 0;
    }
    std::uint32_t value = 0;
    // The bytes 0x34, 0x12 give 0x34 | 0x12 << 8, which is 0x1234.
    for (unsigned int i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(mBytes[mAt + i]) << (8 * i);
    mAt += size;
    return value;
  }
  bool IsFailed() const noexcept { return mFailed; }
  bool AtEnd() const noexcept { return mAt == mBytes.GetSize(); }

 private:
  Vantor::ArrayViewOfType<const unsigned char> mBytes;
  unsigned int mAt = 0;
  bool mFailed = false;
};

void Write(Vantor::Array<unsigned char>& bytes, std::uint32_t value, unsigned int size) {
  for (unsigned int i = 0; i < size; ++i) bytes.Append(static_cast<unsigned char>(value >> (8 * i)));
}

Vantor::Data::Dynamic& RetrieveLists(Vantor::Data::Dynamic& settings) {
  // Makes the container on first use, even when the caller merely wants to read.
  if (Vantor::Data::Dynamic* lists = Setter::Get(settings, Editor::kRecentKey)) return *lists;
  Vantor::Reference<Vantor::Data::Dynamic> lists(new (Vantor::Heap{}) Vantor::Data::Dynamic());
  Setter::Set(settings, Editor::kRecentKey, *lists);
  return *lists;
}

}  // namespace

Vantor::Array<WString> Decode(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  Reader reader(bytes);
  const std::uint32_t count = reader.Read(4);
  // Checked before the loop, so a damaged count can't drive it beyond kMaxEntries rounds.
  if (reader.IsFailed() || count > kMaxEntries) return {};
  Vantor::Array<WString> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    WString& entry = *entries.Append(WString());
    const std::uint32_t length = reader.Read(2);
    for (std::uint32_t unit = 0; unit < length && !reader.IsFailed(); ++unit)
      entry.Append(static_cast<wchar_t>(reader.Read(2)));
  }
  // Bytes left over mean the lengths did not fit the data, so they reject the block just as a
  // short read does.
  if (reader.IsFailed() || !reader.AtEnd()) return {};
  return entries;
}

Vantor::Array<unsigned char> Encode(Vantor::ArrayViewOfType<const WString> entries) {
  Vantor::Array<unsigned char> bytes;
  Write(bytes, entries.GetSize(), 4);
  for (const WString& entry : entries) {
    Write(bytes, entry.GetSize(), 2);
    for (const wchar_t c : entry) Write(bytes, static_cast<std::uint32_t>(c) & 0xFFFFu, 2);
  }
  return bytes;
}

Vantor::Array<WString> Read(Vantor::Data::Dynamic& settings, Vantor::Key32 classId) {
  const ORV::Bytes* list = ORV::FindSetting(RetrieveLists(settings), classId);
  return list ? Decode(list->GetValue().GetView()) : Vantor::Array<WString>();
}

void Store(Vantor::Data::Dynamic& settings, Vantor::Key32 classId, Vantor::WStringView path) {
  if (path.Empty()) return;
  Vantor::Array<WString> entries = Read(settings, classId);
  const WString added(path);
  // With A, B, C stored, adding A again gives B, C, A: a path appears once, at its latest place.
  entries.RemoveEvery(added);
  entries.Append(added);
  // The oldest entries are at the front, so the surplus is cut there.
  if (entries.GetSize() > kMaxEntries) entries.Remove(0, entries.GetSize() - kMaxEntries);
  Vantor::Data::Dynamic& lists = RetrieveLists(settings);
  ORV::StoreSetting(lists, classId, Encode(entries.GetView()));
  // Stored again so that the settings hear of the change and are written.
  Setter::Set(settings, Editor::kRecentKey, lists);
}

Vantor::Data::Dynamic& GetSettings() {
  // Without a library the null property set stands in, so callers get a reference in either case.
  if (!ORV::Library::Exists()) return *Vantor::Detail::NullOf<Vantor::File::PropertySet>();
  return ORV::global->GetSettings();
}

}  // namespace Plexa::RecentFiles
