#include "framework/ide/EditedResourceLocator.h"

#include "framework/core/Decoder.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"

#include <cstring>

namespace Vantor::IDE::Detail {

namespace {

using Bytes = ObjectOf<Array<unsigned char>>;

constexpr WStringView kData{L"IDE/Resource/Data", 17};
constexpr WStringView kTime{L"IDE/Resource/Time", 17};
constexpr WStringView kPath{L"IDE/Resource/Path", 17};

/// The entry of prefix for the resource name, or null.
Bytes* FindEntry(Data::Dynamic& settings, WStringView prefix, WStringView name) {
  WString text(prefix);
  text.Append(name);
  return Data::Detail::Setter<Array<unsigned char>>::Find(settings, Address::Of<Bytes>(Key32(text.GetView())));
}

std::uint64_t ReadTime(const Bytes* entry) {
  std::uint64_t time = 0;
  if (entry && entry->GetValue().GetSize() >= sizeof time) std::memcpy(&time, entry->GetValue().GetData(), sizeof time);
  return time;
}

}  // namespace

EditedResourceLocator::EditedResourceLocator(Data::Dynamic& settings) noexcept
    : Locator(Key32("IDE")), mSettings(settings) {}

bool EditedResourceLocator::OnOpen(WString& path, File::InStream& stream, std::uint64_t& time) const {
  const Bytes* link = FindEntry(mSettings, kPath, path);
  if (Bytes* data = FindEntry(mSettings, kData, path)) {
    time = ReadTime(FindEntry(mSettings, kTime, path));
    stream = File::ReadMemory(*data);
    if (link) Data::Detail::Packer<WString>::Unpack(link->GetValue(), path);
    return true;
  }
  if (!link) return false;
  WString linked;
  Data::Detail::Packer<WString>::Unpack(link->GetValue(), linked);
  if (!System::GetFileTime(linked, time)) return false;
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
