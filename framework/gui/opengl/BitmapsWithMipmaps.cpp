#include "framework/gui/opengl/Bitmap.h"

// The four bitmap variants with mipmaps; the other four build in BitmapsWithoutMipmaps.cpp.

namespace Vantor::System::Common {

template class OpenGL::Bitmap<false, false, true>;
template class OpenGL::Bitmap<true, false, true>;
template class OpenGL::Bitmap<false, true, true>;
template class OpenGL::Bitmap<true, true, true>;

}  // namespace Vantor::System::Common
