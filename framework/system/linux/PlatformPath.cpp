/*
 * Converts a wide path to UTF-8, checking for zero characters first so a refused path leaves
 * platformPath untouched.
 */
#include "framework/system/linux/PlatformPath.h"

#include "framework/core/UTF8.h"

namespace Vantor::System::Linux {

bool ToPlatformPath(WStringView path, CString& platformPath) {
  for (wchar_t character : path)
    if (character == 0) return false;
  platformPath.Clear();
  EncodeUTF8(path, platformPath);
  return true;
}

}  // namespace Vantor::System::Linux
