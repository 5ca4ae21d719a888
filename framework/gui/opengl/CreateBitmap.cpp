#include "framework/gui/opengl/CreateBitmapBinder.h"

#include "framework/gui/opengl/CheckGLError.h"

namespace Vantor::System::Common {

// The flags are read now: a renderer whose shader path failed makes bitmaps of the fixed-function variants.
System::Canvas& OpenGL::CreateBitmap(bool alpha, bool mipmap) {
  CheckGLError check("CreateBitmap");
  const unsigned int index = (flags & 3u) + (mipmap ? 4u : 0u);
  return *Private::CreateBitmapBinder::Table::kFunctions[index](*this, alpha);
}

}  // namespace Vantor::System::Common
