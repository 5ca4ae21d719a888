/*
 * Builds the names of template instances and the printable signatures of functions, and completes
 * the type record of a value box. Both text builders qualify type names the same way, and each
 * writes a separator after every list entry, then repairs the end.
 */
#include "framework/script/TBindings.h"

namespace Vantor::VM::Detail {

namespace {

/// "namespace::name", or the name alone when the namespace has no text.
void AppendQualified(CString& text, CStringView nameSpace, CStringView name) {
  if (nameSpace.GetSize()) {
    text.Append(nameSpace);
    text.Append(CStringView("::"));
  }
  text.Append(name);
}

}  // namespace

CString MakeTemplateName(const TBindings& environment, CStringView name, TBindings::TypeList arguments) {
  CString text(name);
  text.Append('@');
  auto append = [&](const Type* type) {
    // A null adds nothing, but its comma still follows in a list: Int32 and null give
    // "Fn@(Int32,)".
    if (type) AppendQualified(text, environment.GetNamespaceString(type->nameSpace), type->GetName());
  };
  if (arguments.GetSize() == 1) {
    append(arguments[0]);
    return text;
  }
  if (arguments.GetSize() == 0) return text;
  text.Append('(');
  for (const Type* argument : arguments) {
    append(argument);
    text.Append(',');
  }
  // Overwrites the last comma; the early returns above ensure there is one.
  text[text.GetSize() - 1] = ')';
  return text;
}

CString GetFunctionSignature(const Bindings& registry, const Function& function) {
  CString text;
  const Type* result = function.result.type;
  if (!result) return text;
  AppendQualified(text, registry.GetStaticString(result->nameSpace), result->GetName());
  text.Append(' ');
  AppendQualified(text, registry.GetStaticString(function.nameSpace), function.text);
  text.Append('(');
  for (const Argument& parameter : function.parameters) {
    if (parameter.type) AppendQualified(text, registry.GetStaticString(parameter.type->nameSpace), parameter.type->GetName());
    text.Append(CStringView(", "));
  }
  const bool further = function.kind == Function::kExternalFunction &&
                       static_cast<const ExternalFunction&>(function).GetSubType() != ExternalFunction::Standard;
  // The "..." uses the separator already written. Without it the last ", " goes, but an empty list
  // has none, and shrinking would eat the "(".
  if (further)
    text.Append(CStringView("..."));
  else if (function.parameters.GetSize())
    text.Shrink(2);
  text.Append(')');
  return text;
}

void RegisterObjectOf(Bindings& registry, const Type& box, const Type* element, unsigned int offset) {
  Type& type = const_cast<Type&>(box);
  type.templateKey = MakeSymbolKey(kGlobalNamespace, Key32("ObjectOf"));
  // The offset must fit a signed 16-bit field; 16 gives the word 0x100002, member storage and
  // writable.
  type.members.Append({Key32("value"), {element, Variable::MakeWord(Variable::kMember, static_cast<short>(offset), false)}});
  type.flags |= Type::kNonCircular | Type::kThreadsafe;
  // CopyForContext compares against this very function to decide whether to try a clone during a
  // ThreadCrossing.
  type.threadSafeCopy = TrivialThreadSafeCopy;
  const Argument boxes[] = {{&box}, {&box}};
  const Argument elements[] = {{element}};
  // The cast takes one box and reads element->size, so element must not be null.
  registry.RegisterIntrinsic(Opcode::PushMemberByValue, offset, element->size, "opCast", {element}, {boxes, 1},
                             ViewOf(elements));
  registry.RegisterIntrinsic(Opcode::intrinsicObjectInequal, 0, 0, "opInequal", {registry.GetBool()}, ViewOf(boxes),
                             {});
}

}  // namespace Vantor::VM::Detail
