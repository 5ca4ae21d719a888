#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/gui/render/Geometry.h"
#include "framework/system/Canvas.h"

#include <cstddef>

namespace Vantor::GLX::Detail {

/// A drawable piece of a renderer bitmap: one rectangle of the canvas as a
/// textured graphic drawn over the unit square (a drawer maps it to any
/// destination with its transform), and that rectangle's size, the image's
/// natural size in logical units. The canvas is not held: it lives in the
/// resource pool's cache. Immutable; main thread.
class Image : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Image, Vantor::Object, "GLX::Detail::Image")
 public:
  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;

  /// The null canvas and graphic, 1 by 1.
  Image() noexcept;
  /// Holds graphic.
  Image(System::Canvas& canvas, System::Graphic& graphic, Size size) noexcept;
  /// The whole canvas, (0, 0) to its size.
  explicit Image(System::Canvas& canvas);
  /// The rectangle of canvas, in its logical units, sized as the rectangle.
  Image(System::Canvas& canvas, const Rect& rectangle);

  System::Canvas& GetCanvas() const noexcept { return *mCanvas; }
  System::Graphic& GetGraphic() const noexcept { return *mGraphic; }
  const Size& GetSize() const noexcept { return mSize; }
  /// Where the size lies in an image, for bindings that address it in place.
  static std::size_t GetSizeOffset() noexcept;

 private:
  System::Canvas* mCanvas;
  Reference<System::Graphic> mGraphic;
  Size mSize;
};

/// A new image of the whole bitmap of the resource name at density (0 reads
/// as 1), mipmapped: RetrieveBitmap, so the first retrieval of a name fixes
/// its density. A resource that is missing or does not decode gives the null
/// canvas at size 0 by 0. The caller takes the first reference.
Reference<Image> CreateImage(WStringView name, unsigned int density);

/// The same for encoded bytes held in memory, decoded under name: while the
/// pool opens it, a locator at the front of the pool's file system answers
/// every path with the bytes. The bitmap stays cached under name, so a later
/// retrieval of name reuses it and these bytes are not read again.
Reference<Image> CreateImage(WStringView name, ArrayViewOfType<const unsigned char> bytes, unsigned int density);

}  // namespace Vantor::GLX::Detail
