#include "framework/script/binder/Binder.h"

namespace Vantor::VM::Detail {

void FailBind(CStringView message, CStringView typeName) {
  CString text;
  text.Append(message);
  text.Append(typeName);
  FAIL(Source{}, "Bind", std::move(text));
}

}  // namespace Vantor::VM::Detail
