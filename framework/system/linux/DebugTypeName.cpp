/*
 * Gets an object's type name from RTTI and demangles it into readable form.
 */
#include "framework/system/DebugPrint.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace Vantor::Debug {

CString GetTypeName(const Object& object) {
  const char* mangled = typeid(object).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // An undemangleable name is still a name.
  CString name(Detail::SkipTypeKeyword(CStringView(status == 0 ? demangled : mangled)));
  // The demangler's buffer comes from malloc; on failure it is null, which free ignores.
  std::free(demangled);
  return name;
}

}  // namespace Vantor::Debug
