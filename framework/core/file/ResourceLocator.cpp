#include "framework/core/file/ResourceLocator.h"

#include "framework/core/Constants.h"
#include "framework/core/resources/Extract.h"
#include "framework/core/resources/Item.h"

namespace Vantor::File {

namespace {

constexpr Key32 kResourcesKey{"Resources"};

WStringView FileNameOf(WStringView path) noexcept {
  unsigned int start = path.GetSize();
  while (start > 0 && path[start - 1] != L'/') --start;
  return {path.GetData() + start, path.GetSize() - start};
}

/// The stream over an item's content: the stored bytes in place when they
/// are the content, a decoder over the extracted content otherwise. The
/// null stream when a packed item does not unpack to its size.
InStream OpenItem(const Resources::Item& item) {
  if (!item.IsPacked() && !item.IsScrambled()) return ReadMemory(item.GetData());
  Array<unsigned char> content = Resources::Extract(item);
  if (item.IsPacked() && content.GetSize() != item.GetUnpackedSize()) return InStream();
  return InStream(new (Vantor::Heap{}) ResourceDecoder(std::move(content)));
}

}  // namespace

ResourceLocator::ResourceLocator() noexcept : Locator(kResourcesKey) {}

bool ResourceLocator::OnOpen(WString& path, InStream& stream, std::uint64_t& time) const {
  if (ClimbsOut(path)) return false;
  const WStringView name = FileNameOf(path);
  if (name.Empty()) return false;
  // Key32 of wide text hashes each full code point.
  const Resources::Item* item = Resources::Item::Retrieve(Key32(name));
  if (!item) return false;
  InStream opened = OpenItem(*item);
  // A damaged item is reported as not found rather than as an empty file.
  if (!opened.file->Status()) return false;
  stream = std::move(opened);
  path = WString(name);
  time = static_cast<std::uint64_t>(kBuildTime);
  return true;
}

void ResourceLocator::OnGetProperty2(Address address, void* value) {
  if (address == Address::Of<WStringView>(Key32())) *static_cast<WStringView*>(value) = WStringView(L"ResourceLocator");
}

Reference<FileSystem::Locator> CreateResourceLocator() { return new (Vantor::Heap{}) ResourceLocator(); }

}  // namespace Vantor::File
