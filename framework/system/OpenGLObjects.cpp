#include "framework/system/OpenGLObjects.h"

namespace Vantor::System::Common {

void OpenGLObjects::Generate(int count, unsigned int* names) noexcept {
  // A count of 0 brings a buffer with no first slot to write.
  if (count > 0 && names) names[0] = 1;
}

void OpenGLObjects::Delete(int, const unsigned int*) noexcept {}

// The lists free their storage as members, after the names are deleted.
OpenGLObjects::~OpenGLObjects() { deleteNames(static_cast<int>(freeNames.GetSize()), freeNames.GetData()); }

unsigned int OpenGLObjects::Take() {
  if (freeNames.Empty()) {
    unsigned int name = 0;
    generateNames(1, &name);
    return name;
  }
  const unsigned int name = freeNames.GetLast();
  freeNames.Pop();
  return name;
}

}  // namespace Vantor::System::Common
