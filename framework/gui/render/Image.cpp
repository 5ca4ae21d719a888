/*
 * Builds images, each a canvas pointer, a counted graphic and a logical size, from a canvas, a
 * resource name or bytes in memory. The canvas constructors delegate down to the one that stores
 * the three fields, cutting one texture on the way. The in-memory CreateImage puts a temporary
 * locator into the pool's file system and then runs the by-name one, so both share one retrieval
 * path.
 */
#include "framework/gui/render/Image.h"

#include "framework/core/AutoNull.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/render/GLXBitmap.h"
#include "framework/gui/render/RetrieveBitmap.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/NullInstances.h"

namespace Vantor::GLX::Detail {

namespace {

Vantor::Detail::AutoNullInPlace<kLibraryKey, Image> gNullImage(kNullRankRenderer);

/// The one texture of a graphic: rectangle of canvas over the unit square.
System::Graphic& TextureOf(System::Canvas& canvas, const Rect& rectangle) {
  const Rect unit{0, 0, 1, 1};
  return canvas.CreateTextures(&rectangle, &unit, 1);
}

Rect WholeOf(const System::Canvas& canvas) {
  const System::Size<int>& size = canvas.GetSize();
  return {0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
}

/// Answers every path with the bytes it holds, as a file read from memory.
class ImageLocator final : public File::FileSystem::Locator {
 public:
  explicit ImageLocator(ArrayViewOfType<const unsigned char> bytes) noexcept : Locator(kGLXMagic), mBytes(bytes) {}

  bool OnOpen(WString&, File::InStream& stream, std::uint64_t& time) const override {
    stream = File::ReadMemory(mBytes);
    time = 0;
    return true;
  }

 private:
  ArrayViewOfType<const unsigned char> mBytes;
};

}  // namespace

// The getters dereference without a test, so an empty image points at the null instances and not
// at nothing.
Image::Image() noexcept
    : mCanvas(Vantor::Detail::NullInstance<System::Canvas>::instance),
      mGraphic(*Vantor::Detail::NullInstance<System::Graphic>::instance),
      mSize{1, 1} {}

Image::Image(System::Canvas& canvas, System::Graphic& graphic, Size size) noexcept
    : mCanvas(&canvas), mGraphic(graphic), mSize(size) {}

Image::Image(System::Canvas& canvas) : Image(canvas, WholeOf(canvas)) {}

// The position goes into the texture alone: a rectangle {16, 0, 32, 8} gives an image of size 32
// by 8.
Image::Image(System::Canvas& canvas, const Rect& rectangle)
    : Image(canvas, TextureOf(canvas, rectangle), Size{rectangle.width, rectangle.height}) {}

// An image is not standard layout; its fields still lie at fixed offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
std::size_t Image::GetSizeOffset() noexcept { return offsetof(Image, mSize); }
#pragma GCC diagnostic pop

Reference<Image> CreateImage(WStringView name, unsigned int density) {
  return new (Vantor::Heap{}) Image(*RetrieveBitmap(name, density, true));
}

Reference<Image> CreateImage(WStringView name, ArrayViewOfType<const unsigned char> bytes, unsigned int density) {
  // Without a desktop there is no pool to attach a locator to, so the bytes go unused and the name
  // alone decides.
  if (!Core::Desktop::Exists()) return CreateImage(name, density);
  File::FileSystem& files = Core::desktop->GetResourcePool().GetFileSystem();
  const File::FileSystem::Lock lock(files);
  const Reference<File::FileSystem::Locator> locator(new (Vantor::Heap{}) ImageLocator(bytes));
  locator->Attach(lock, true);
  // Declared last, so destroyed first: the retrieval below has finished by then, and the locator
  // and the lock still exist while it is undone.
  const File::FileSystem::ScopedLocator attached(*locator, lock);
  return CreateImage(name, density);
}

}  // namespace Vantor::GLX::Detail
