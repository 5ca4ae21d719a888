#include "framework/script/compiler/Scope.h"

namespace Vantor::VM::Detail {

// The expression forms (operators, assignments, declarations, calls and
// literals) build on these entries; a compiler without them reads no
// expression, so every expression statement is "expected statement".

const Type* CompilerImpl::ParseExpression(Source&, Token*&, Scope&, const Type*) { return nullptr; }

bool CompilerImpl::ParseVariableDeclaration(Source&, Token*&, Scope&) { return false; }

}  // namespace Vantor::VM::Detail
