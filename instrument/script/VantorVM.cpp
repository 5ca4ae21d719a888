#include "instrument/script/VantorVM.h"

#include "framework/script/Executable.h"
#include "framework/script/Log.h"
#include "framework/script/ScriptFunction.h"
#include "framework/script/Stack.h"
#include "framework/script/compiler/Build.h"
#include "framework/system/DebugPrint.h"
#include "instrument/script/NodalVM.h"
#include "instrument/script/PlexaVM.h"

namespace Plexa::Engine {

using Vantor::Key32;
using Vantor::Object;
using Vantor::Reference;
using Vantor::VM::Context;
using Vantor::VM::Detail::ScriptFunction;

namespace {

/// The program's `Object OnInvoke(Key32, Object)`, or null.
const ScriptFunction* FindInvokeHandler(const Context& context) {
  const Vantor::VM::Executable& executable = context.GetExecutable();
  const Vantor::VM::Detail::Bindings& registry = executable.GetBindings();
  const Vantor::VM::Detail::Type* object = registry.GetObject();
  const Vantor::VM::Detail::Type* key = registry.GetKey32();
  for (const auto& entry :
       executable.GetScriptFunctions({Vantor::VM::Detail::kGlobalNamespace, Key32(VantorVM::kInvokeHandler)})) {
    const ScriptFunction& function = entry.value;
    if (function.result.type != object || function.parameters.GetSize() != 2) continue;
    if (function.parameters[0].type == key && function.parameters[1].type == object) return &function;
  }
  return nullptr;
}

/// The copy of object for target, or the null object after the log line.
Reference<Object> CrossOrNull(Context& target, Object& object) {
  const Reference<Object, false> copy = PlexaVM::CopyIntoContext(target, object);
  if (copy.Get()) return Reference<Object>(copy.Get());
  PlexaVM::LogCopyFailed();
  return Reference<Object>();
}

}  // namespace

VantorVM::VantorVM(Nodal::Core::Access& access, Key32 key) : DynamicComponentOf(access, key, kNotPersistent) {}

VantorVM::~VantorVM() { DropProgram(); }

bool VantorVM::OnReleaseData(void* data) {
  DropProgram();
  return DynamicComponentOf::OnReleaseData(data);
}

void VantorVM::DropProgram() {
  // Stored values belong to the main context: they go before it does.
  mProperties.Clear();
  mInvoke = nullptr;
  mContext = Reference<Context>();
  mBindings = Reference<Vantor::VM::TBindings>();
}

void VantorVM::SetProgram(Vantor::WStringView path, const Vantor::VM::TBindings& program,
                          Vantor::VM::Compiler& compiler, Vantor::IDE::Client& client) {
  DropProgram();
  Reference<Vantor::VM::TBindings> bindings = program.Clone();
  PlexaVM::BindContextSpecific(NodalVM::kDomainProgram, *bindings, *this);
  mContext = Vantor::VM::Detail::BuildAndRunImpl(path, compiler, *bindings, *(*bindings)->GetVoid(), client);
  mBindings = std::move(bindings);
  mInvoke = FindInvokeHandler(*mContext);
}

Reference<Object> VantorVM::opInvoke(Key32 key, Object& object) {
  if (!mInvoke) return Reference<Object>();
  // The handler may replace the program; the context lives to the call's end.
  const Reference<Context> context = mContext;
  Vantor::VM::Detail::ValueStack& stack = context->GetStack();
  const unsigned int before = stack.GetSize();
  Vantor::VM::Detail::Push(stack, key.GetValue());
  object.Retain();
  Vantor::VM::Detail::Push(stack, &object);
  if (!context->DoCall(*mInvoke) || stack.GetSize() < before + sizeof(Object*)) {
    stack.SetSizeForOverwrite(before);
    return Reference<Object>();
  }
  // The stack's count on the answer passes to the reference, so an object
  // the handler made for the answer outlives the call.
  Object* answer = Vantor::VM::Detail::Pop<Object*>(stack);
  stack.SetSizeForOverwrite(before);
  Reference<Object> result(answer);
  answer->Release();
  return result;
}

Reference<Object> VantorVM::opInvokeFromUI(Context& caller, Key32 key, Object& object) {
  if (!mInvoke) return Reference<Object>();
  const Reference<Context> context = mContext;
  const Reference<Object> argument = CrossOrNull(*context, object);
  const Reference<Object> answer = opInvoke(key, *argument);
  return CrossOrNull(caller, *answer);
}

}  // namespace Plexa::Engine

namespace PlexaVM {

Vantor::Reference<Vantor::Object, false> CopyIntoContext(Vantor::VM::Context& target, Vantor::Object& object) {
  const Vantor::VM::Detail::Bindings& registry = target.GetExecutable().GetBindings();
  const Vantor::VM::Detail::Type* type = registry.GetTypeByRTTID(object.GetClass().GetTypeIndex());
  if (!type || !type->threadSafeCopy) return Vantor::Reference<Vantor::Object, false>();
  return Vantor::Reference<Vantor::Object, false>(type->threadSafeCopy(target, object, *type));
}

void LogCopyFailed() {
  Vantor::Debug::Detail::Print(Vantor::VM::log, Vantor::Debug::kLogFailure,
                               Vantor::CStringView("cross-context copy failed"));
}

}  // namespace PlexaVM
