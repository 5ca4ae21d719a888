#include "framework/system/DebugPrint.h"

#include "framework/core/Hex.h"

namespace Vantor::Debug::Detail {

CStringView SkipTypeKeyword(CStringView name) noexcept {
  if (name.GetSize() < 7) return name;
  for (unsigned int space : {5u, 6u})
    if (name[space] == ' ') return {name.GetData() + space + 1, name.GetSize() - space - 1};
  return name;
}

CString DescribeObject(const Object& object) {
  const Object* address = &object;
  CString text = GetTypeName(object);
  text.Append(CStringView(" ("));
  text.Append(Data::BytesToHex({reinterpret_cast<const unsigned char*>(&address), sizeof address}, false).GetView());
  text.Append(')');
  return text;
}

}  // namespace Vantor::Debug::Detail
