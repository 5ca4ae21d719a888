#include "framework/gui/render/RetrieveBitmap.h"

#include "framework/core/file/ResourcePool.h"
#include "framework/gui/render/OpenBitmap.h"
#include "framework/gui/tree/Desktop.h"

#include <cstring>

namespace Vantor::GLX::Detail {

namespace {

// What the pool hands its loader for a bitmap token: the density, then the
// mipmap flag.
//
//   offset  size  field
//   0       4     density, unsigned, host order
//   4       1     mipmap: 0 or 1
constexpr unsigned int kParameterSize = 5;

/// The bitmap of the token's bytes, at the density and mipmapping its
/// parameters ask for.
Reference<Vantor::Object> LoadBitmap(File::ResourcePool::Token& token, File::InStream& stream) {
  unsigned int density = 1;
  bool mipmap = false;
  if (token.data.GetSize() == kParameterSize) {
    std::memcpy(&density, token.data.GetData(), sizeof density);
    mipmap = token.data[4] != 0;
  }
  const Array<unsigned char> bytes = File::ReadToEnd(stream);
  return Reference<Vantor::Object>(OpenBitmap(bytes.GetView(), density, mipmap));
}

}  // namespace

System::Canvas* RetrieveBitmap(WStringView name, unsigned int density, bool mipmap) {
  if (!Core::Desktop::Exists()) return Vantor::Detail::NullInstance<System::Canvas>::instance;
  unsigned char parameters[kParameterSize];
  std::memcpy(parameters, &density, sizeof density);
  parameters[4] = mipmap ? 1 : 0;
  File::ResourcePool& pool = Core::desktop->GetResourcePool();
  const File::FileSystem::Lock lock(pool.GetFileSystem());
  const File::ResourcePool::Token& token = pool.RetrieveToken(
      lock, &LoadBitmap, RunTimeTypeIndex<System::Canvas>::value, name, {parameters, kParameterSize});
  return Cast<System::Canvas>(token.object.Get());
}

}  // namespace Vantor::GLX::Detail
