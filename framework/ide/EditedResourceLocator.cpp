/*
 * Keeps edited and linked resources as entries in a settings store and serves them back when a
 * resource is opened. Two sides meet in that store: free functions write or remove entries through
 * the running Global, and the locator's OnOpen reads them. Both build their keys with KeyOf, so a
 * change to a prefix or to the packing must hold for both. A function that changes what OnOpen
 * would find asks for a reload once the settings are up to date. Without a running Global these
 * functions return early.
 */
#include "framework/ide/EditedResourceLocator.h"

#include "framework/core/Decoder.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/ide/client/GlobalImpl.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"

#include <cstring>

namespace Vantor::IDE::Detail {

namespace {

using Bytes = ObjectOf<Array<unsigned char>>;

// The lengths are counted by hand and exclude the terminator; a wrong count would change every key
// made from the prefix.
constexpr WStringView kData{L"IDE/Resource/Data", 17};
constexpr WStringView kTime{L"IDE/Resource/Time", 17};
constexpr WStringView kPath{L"IDE/Resource/Path", 17};
constexpr WStringView kFolder{L"IDE/Resource/Folder", 19};

/// The key of prefix followed by the resource name, over its 32-bit characters.
Key32 KeyOf(WStringView prefix, WStringView name) {
  // No separator goes between the parts: the Data key of "a.png" is the hash of
  // "IDE/Resource/Dataa.png".
  WString text(prefix);
  text.Append(name);
  return Key32(text.GetView());
}

/// The entry of prefix for the resource name, or null.
Bytes* FindEntry(Data::Dynamic& settings, WStringView prefix, WStringView name) {
  return Data::Detail::Setter<Array<unsigned char>>::Find(settings, Address::Of<Bytes>(KeyOf(prefix, name)));
}

std::uint64_t ReadTime(const Bytes* entry) {
  std::uint64_t time = 0;
  // Copied rather than cast, since a byte array need not be aligned for a 64-bit read; the size
  // test keeps the copy inside the entry.
  if (entry && entry->GetValue().GetSize() >= sizeof time) std::memcpy(&time, entry->GetValue().GetData(), sizeof time);
  return time;
}

}  // namespace

EditedResourceLocator::EditedResourceLocator(Data::Dynamic& settings) noexcept
    : Locator(Key32("IDE")), mSettings(settings) {}

bool EditedResourceLocator::OnOpen(WString& path, File::InStream& stream, std::uint64_t& time) const {
  // Looked up first because path is both the key and an output: once Unpack overwrites it below,
  // the entries for the name can no longer be found.
  const Bytes* link = FindEntry(mSettings, kPath, path);
  if (Bytes* data = FindEntry(mSettings, kData, path)) {
    time = ReadTime(FindEntry(mSettings, kTime, path));
    stream = File::ReadMemory(*data);
    if (link) Data::Detail::Packer<WString>::Unpack(link->GetValue(), path);
    return true;
  }
  if (!link) return false;
  // A separate string keeps path as the name asked for, and a missing file returns before stream
  // is set.
  WString linked;
  Data::Detail::Packer<WString>::Unpack(link->GetValue(), linked);
  if (!System::GetFileStamp(linked, time)) return false;
  stream = File::InStream(System::File::CreateRead(linked, true));
  return true;
}

void EditedResourceLocator::OnGetProperty2(Address address, void* value) {
  if (address == Address::Of<WStringView>(Key32())) *static_cast<WStringView*>(value) = WStringView(L"IDE", 3);
}

Reference<File::FileSystem::Locator> CreateEditedResourceLocator(Data::Dynamic& settings) {
  return new (Vantor::Heap{}) EditedResourceLocator(settings);
}

}  // namespace Vantor::IDE::Detail

namespace Vantor::IDE {

using Detail::Bytes;
using Detail::FindEntry;
using Detail::kData;
using Detail::KeyOf;
using Detail::kFolder;
using Detail::kPath;
using Detail::kTime;

bool HasEditedResource(WStringView name) {
  const GlobalImpl* global = GlobalImpl::GetRunning();
  if (!global) return false;
  const Bytes* data = FindEntry(global->GetSettings(), kData, name);
  return data && !data->GetValue().Empty();
}

WString GetResourceLocalPath(WStringView name) {
  WString path(name);
  const GlobalImpl* global = GlobalImpl::GetRunning();
  if (!global) return path;
  if (const Bytes* link = FindEntry(global->GetSettings(), kPath, name))
    Data::Detail::Packer<WString>::Unpack(link->GetValue(), path);
  return path;
}

void DiscardEditedResource(WStringView name) {
  GlobalImpl* global = GlobalImpl::GetRunning();
  if (!global) return;
  Data::Dynamic& settings = global->GetSettings();
  // The Folder entry stays, so the next save of name still starts where the last one went.
  for (WStringView prefix : {kData, kTime, kPath}) settings.OnRemoveObject(Address::Of<Bytes>(KeyOf(prefix, name)));
  // The resource's time now comes from the next locator, so the pass reloads it.
  global->RequestReload();
}

void LinkResource(WStringView name, WStringView path) {
  GlobalImpl* global = GlobalImpl::GetRunning();
  if (!global) return;
  Data::Detail::Setter<Array<unsigned char>>::Set(global->GetSettings(), KeyOf(kPath, name), PackUnits(path));
  global->RequestReload();
}

void SaveResource(WStringView name, ArrayViewOfType<const unsigned char> bytes, GLX::FilePanel& panel) {
  GlobalImpl* global = GlobalImpl::GetRunning();
  if (!global) return;
  // The dialog remembers its folder under a key of its own: under the link's
  // key, the folder would become the file the locator serves for name.
  const WString types[] = {WString(File::GetExtension(name))};
  const WString chosen = GLX::ShowFileDialog(global->GetSettings(), KeyOf(kFolder, name), true, WStringView(L"Save", 4),
                                             ArrayViewOfType<const WString>(types, 1), name, panel);
  if (chosen.Empty() || !File::Save(chosen.GetView(), bytes)) return;
  // Saved and left unlinked, the file would be somewhere the program never reads; an edited copy kept
  // beside it would go on winning over it.
  Data::Dynamic& settings = global->GetSettings();
  // The Path entry is not removed here, because LinkResource overwrites it and then requests one
  // reload for all three changes.
  for (WStringView prefix : {kData, kTime}) settings.OnRemoveObject(Address::Of<Bytes>(KeyOf(prefix, name)));
  LinkResource(name, chosen.GetView());
}

Array<unsigned char> PackUnits(WStringView text) {
  Array<unsigned char> bytes;
  bytes.Reserve(text.GetSize() * 2);
  for (wchar_t character : text) {
    // Low byte first: U+20AC becomes AC 20, and 'A' becomes 41 00.
    const auto unit = static_cast<std::uint32_t>(character);
    bytes.Append(static_cast<unsigned char>(unit & 0xFF));
    bytes.Append(static_cast<unsigned char>((unit >> 8) & 0xFF));
  }
  return bytes;
}

}  // namespace Vantor::IDE
