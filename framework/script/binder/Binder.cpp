/*
 * Joins a message and a type name into one text and raises it.
 */
#include "framework/script/binder/Bind.h"

namespace Vantor::VM::Detail {

Argument FailBind(CStringView message, CStringView typeName) {
  CString text;
  text.Append(message);
  text.Append(typeName);
  FAIL<Argument>(Source{}, "Bind", std::move(text));
}

}  // namespace Vantor::VM::Detail
