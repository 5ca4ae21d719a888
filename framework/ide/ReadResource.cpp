/*
 * Fetches a resource's raw bytes by path, trying resource pools before a file system. ReadResource
 * asks each available pool through ReadPooled, then falls back to ReadFromFileSystem. Both helpers
 * hold the file system's lock while they look up the path and read the stream to its end.
 */
#include "framework/ide/ReadResource.h"

#include "framework/core/ObjectOf.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/ide/client/GlobalImpl.h"

namespace Vantor::IDE::Detail {

namespace {

using Bytes = ObjectOf<Array<unsigned char>>;

/// The pooled raw bytes of path in pool; false when the pool holds none.
bool ReadPooled(File::ResourcePool& pool, WStringView path, Array<unsigned char>& bytes) {
  const File::FileSystem::Lock lock(pool.GetFileSystem());
  File::ResourcePool::Token* token = pool.Query(lock, RunTimeTypeIndex<Bytes>::value, path);
  // A pooled object of another type counts as a miss, which keeps the static_cast below valid.
  if (!token || !token->object.Get() || !token->object->IsA<Bytes>()) return false;
  File::InStream stream = File::ReadMemory(static_cast<Bytes&>(*token->object));
  bytes = File::ReadToEnd(stream);
  return true;
}

Array<unsigned char> ReadFromFileSystem(File::FileSystem& fileSystem, WStringView path) {
  const File::FileSystem::Lock lock(fileSystem);
  WString copy(path);
  std::uint64_t time = 0;
  Key32 locator;
  File::InStream stream = fileSystem.Open(lock, copy, time, locator);
  return File::ReadToEnd(stream);
}

}  // namespace

Array<unsigned char> ReadResource(WStringView path) {
  Array<unsigned char> bytes;
  GlobalImpl* global = GlobalImpl::GetRunning();
  if (global && ReadPooled(global->GetResourcePool(), path, bytes)) return bytes;
  const bool desktop = GLX::Core::Desktop::Exists();
  if (desktop && ReadPooled(GLX::Core::desktop->GetResourcePool(), path, bytes)) return bytes;
  // With an IDE running, its file system has the last word: the desktop's is not tried, even when
  // this read yields no bytes.
  if (global) return ReadFromFileSystem(global->GetResourcePool().GetFileSystem(), path);
  if (desktop) return ReadFromFileSystem(GLX::Core::desktop->GetResourcePool().GetFileSystem(), path);
  return bytes;
}

}  // namespace Vantor::IDE::Detail
