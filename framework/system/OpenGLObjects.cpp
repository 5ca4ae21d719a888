#include "framework/system/OpenGLObjects.h"

namespace Vantor::System::Common::OpenGL {

void Objects::Generate(int count, unsigned int* names) noexcept {
  // A count of 0 brings a buffer with no first slot to write.
  if (count > 0 && names) names[0] = 1;
}

void Objects::Delete(int, const unsigned int*) noexcept {}

// The lists free their storage as members, after the names are deleted.
Objects::~Objects() { deleteNames(static_cast<int>(freeNames.GetSize()), freeNames.GetData()); }

}  // namespace Vantor::System::Common::OpenGL
