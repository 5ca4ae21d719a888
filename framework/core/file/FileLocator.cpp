#include "framework/core/file/FileLocator.h"

#include "framework/core/file/Path.h"
#include "framework/system/Files.h"

namespace Vantor::File {

namespace {

constexpr Key32 kIdProperty{"id"};
constexpr Key32 kValueProperty{"value"};

/// A file to open: something is there and it is not a folder, which would
/// give a stream that reads nothing and end the search.
bool IsFile(WStringView path) { return System::Exists(path) && !System::IsFolder(path); }

void SetName(Address address, void* value, const wchar_t* name) {
  if (address == Address::Of<WStringView>(Key32())) *static_cast<WStringView*>(value) = WStringView(name);
}

}  // namespace

bool FileLocator::OnOpen(WString& path, InStream& stream, std::uint64_t& time) const {
  if (ClimbsOut(path)) return false;
  return OpenFile(path, stream, time);
}

void FileLocator::OnGetProperty2(Address address, void* value) { SetName(address, value, L"FileLocator"); }

bool FileLocator::OpenFile(WStringView path, InStream& stream, std::uint64_t& time) {
  if (!IsFile(path)) return false;
  stream = InStream(System::File::CreateRead(path, true));
  System::GetFileStamp(path, time);
  return true;
}

SearchPath::SearchPath(WStringView folder, Key32 id) : mFolder(folder), mId(id) {}

bool SearchPath::OnOpen(WString& path, InStream& stream, std::uint64_t& time) const {
  if (ClimbsOut(path)) return false;
  const WStringView name = path.GetView();
  // Ever longer tails, each after one more "/" from the right. Every
  // candidate is resolved inside the folder, never simply appended to it.
  for (unsigned int stroke = name.GetSize(); stroke-- > 0;) {
    if (name[stroke] != L'/') continue;
    const WStringView tail(name.GetData() + stroke + 1, name.GetSize() - stroke - 1);
    if (Take(ResolveInside(mFolder, tail), path, stream, time)) return true;
  }
  // An absolute name is refused here: the tails above were its part inside the folder.
  return Take(ResolveInside(mFolder, name), path, stream, time);
}

void SearchPath::OnGetProperty2(Address address, void* value) {
  FileLocator::OnGetProperty2(address, value);
  SetName(address, value, L"SearchPath");
  if (address == Address::Of<Key32>(kIdProperty)) *static_cast<Key32*>(value) = mId;
  if (address == Address::Of<WStringView>(kValueProperty)) *static_cast<WStringView*>(value) = mFolder.GetView();
}

bool SearchPath::Take(WStringView candidate, WString& path, InStream& stream, std::uint64_t& time) const {
  // Empty: refused by ResolveInside.
  if (candidate.Empty() || !OpenFile(candidate, stream, time)) return false;
  path = candidate;
  return true;
}

Reference<FileSystem::Locator> CreateStandardLocator() { return new (Vantor::Heap{}) FileLocator(); }

Reference<FileSystem::Locator> CreateSearchPath(WStringView folder, Key32 id) {
  if (folder.Empty()) return Reference<FileSystem::Locator>();
  return new (Vantor::Heap{}) SearchPath(folder, id);
}

}  // namespace Vantor::File
