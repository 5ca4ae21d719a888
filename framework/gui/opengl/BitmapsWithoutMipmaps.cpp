#include "framework/gui/opengl/Bitmap.h"

// The four bitmap variants without mipmaps; the other four build in BitmapsWithMipmaps.cpp.

namespace Vantor::System::Common {

template class OpenGL::Bitmap<false, false, false>;
template class OpenGL::Bitmap<true, false, false>;
template class OpenGL::Bitmap<false, true, false>;
template class OpenGL::Bitmap<true, true, false>;

}  // namespace Vantor::System::Common
