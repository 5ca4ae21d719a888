/*
 * Loads a script program into the component, calls its handlers on the main thread and turns its
 * update's answer into what the audio thread runs. SetProgram tears the old program down, drops
 * its state and lets Load build the new one, run its initialiser and look up the optional
 * handlers. OnRefresh then calls the update handler and packs its answer with the processor's
 * functions into a fresh ProcessData, or picks the bypass. Handler pointers point into the current
 * context, so they are cleared whenever that context goes. An aborted program is dropped by
 * DropAborted, after which the next refresh bypasses.
 */
#include "audio/network/EventStream.h"
#include "audio/network/Pin.h"
#include "audio/network/Transaction.h"
#include "framework/core/Dynamic.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Path.h"
#include "framework/script/Budget.h"
#include "framework/script/Executable.h"
#include "framework/script/Library.h"
#include "framework/script/Log.h"
#include "framework/script/ScriptFunction.h"
#include "framework/script/Stack.h"
#include "framework/script/String.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/compiler/Build.h"
#include "instrument/script/PlexaVM.h"
#include "instrument/script/VantorVMImpl.h"

#include <cstring>
#include <initializer_list>

namespace Plexa::Engine {

using Vantor::Key32;
using Vantor::Object;
using Vantor::Reference;
using Vantor::VM::Context;
using Vantor::VM::Detail::ScriptFunction;
using Vantor::VM::Detail::Type;

namespace {

/// Whether a parameter or result of type has the type wanted; a byte array
/// may be a template instance tied to the same native class.
bool Matches(const Type* type, const Type* wanted) {
  if (type == wanted) return true;
  // Two distinct types that both carry the plain Object class do not match here; Object itself
  // matches only as the very same type.
  return type && wanted && type->objectClass && type->objectClass == wanted->objectClass &&
         wanted->objectClass != &Object::kObjectType;
}

/// Calls a handler that takes nothing and leaves nothing.
void CallVoid(Context& context, const ScriptFunction& function, Vantor::File::ResourcePool& pool) {
  Vantor::VM::Detail::ValueStack& stack = context.GetStack();
  // The size is put back even after an aborted call, so leftovers of a failed handler never pile
  // up on the context's stack.
  const unsigned int before = stack.GetSize();
  VantorVMImpl::CallHandler(context, function, pool);
  stack.SetSizeForOverwrite(before);
}

/// The object a call left on the stack, holding the stack's count; null
/// when the call failed.
Reference<Object> TakeObject(Context& context, const ScriptFunction& function, unsigned int before,
                             Vantor::File::ResourcePool& pool) {
  // The caller measures before ahead of pushing its arguments, so a failed call drops them along
  // with any partial result. The size test keeps Pop from reading below that mark when nothing was
  // returned.
  Vantor::VM::Detail::ValueStack& stack = context.GetStack();
  if (!VantorVMImpl::CallHandler(context, function, pool) || stack.GetSize() < before + sizeof(Object*)) {
    stack.SetSizeForOverwrite(before);
    return Reference<Object>();
  }
  Object* answer = Vantor::VM::Detail::Pop<Object*>(stack);
  stack.SetSizeForOverwrite(before);
  // The reference takes its own count before the stack's is released; the other way round, an
  // object held only by the stack would be destroyed first.
  Reference<Object> result(answer);
  answer->Release();
  return result;
}

Vantor::WString FileNameOf(Vantor::WStringView path) {
  const Vantor::WStringView name = Vantor::File::SplitFilename(path).Get<1>();
  return Vantor::WString(name);
}

}  // namespace

// Overloads of one name are tried in turn, and the first whose result and parameters all fit is
// returned. A null wanted type fits nothing, so a type the registry lacks gives a missing handler,
// not a loose match. The pointer belongs to the context's executable and must not outlive it.
const ScriptFunction* FindHandler(const Context& context, Key32 name, const Type* result,
                                  std::initializer_list<const Type*> parameters) {
  if (!context.IsValid() || !result) return nullptr;
  for (const auto& entry : context.GetExecutable().GetScriptFunctions({Vantor::VM::Detail::kGlobalNamespace, name})) {
    const ScriptFunction& function = entry.value;
    if (!Matches(function.result.type, result) || function.parameters.GetSize() != parameters.size()) continue;
    bool same = true;
    unsigned int i = 0;
    for (const Type* wanted : parameters) {
      // The index stays in range because the parameter counts were compared above. Parameters
      // taken by address are refused: callers push plain values and object pointers.
      const Vantor::VM::Detail::Argument& parameter = function.parameters[i++];
      same = same && wanted && !parameter.byAddress && Matches(parameter.type, wanted);
    }
    if (same) return &function;
  }
  return nullptr;
}

bool VantorVMImpl::CallHandler(Context& context, const ScriptFunction& function, Vantor::File::ResourcePool& pool) {
  // Validity is read before the call, so an abort is published once, by the call that caused it,
  // and not again by calls on a context already aborted.
  const bool valid = context.IsValid();
  if (context.DoCall(function)) return true;
  if (valid) Vantor::VM::Detail::PublishRunError(pool, context);
  return false;
}

void VantorVMImpl::Changed() {
  GetModule().MarkRecompile();
  Notify();
}

void VantorVMImpl::Teardown() {
  if (mTornDown || !mContext->IsValid()) return;
  // Set before the handler runs, so a handler that causes another teardown does not run a second
  // time. Load clears the flag for the next program.
  mTornDown = true;
  const Vantor::VM::Detail::Bindings& registry = mContext->GetExecutable().GetBindings();
  // The temporary reference keeps the context alive until the handler returns, even if mContext is
  // replaced meanwhile.
  if (const ScriptFunction* teardown = FindHandler(*mContext, Key32(kTeardownHandler), registry.GetVoid(), {}))
    CallVoid(*Reference<Context>(mContext), *teardown, mShared->GetPool());
}

void VantorVMImpl::OnClose() { Teardown(); }

void VantorVMImpl::DropAborted() {
  // The null context means no program is loaded. Without that test, every tick without a program
  // could mark a recompile and notify again. The program's path is kept, so Reload can still build
  // it anew.
  if (mContext->IsValid() || &*mContext == &Vantor::VM::AquireLibrary().GetNullContext()) return;
  ClearProgramState();
  // The context goes before its bindings.
  mContext = Reference<Context>();
  mProgramBindings = Reference<Vantor::VM::TBindings>();
  Changed();
}

// Acts only when a declaration is stored: it is removed from the module, and the host is then
// given four zero bytes in its place.
void VantorVMImpl::ResetIO() {
  const Type* type = mShared->GetByteArrayType();
  if (!type) return;
  const Vantor::Address address(type->objectClass->GetTypeIndex(), kIODeclarationKey);
  Object* stored = nullptr;
  GetModule().OnQueryObject(address, stored);
  if (!stored) return;
  GetModule().OnRemoveObject(address);
  static constexpr unsigned char kNone[4] = {};
  mHost->OnSetIO(Vantor::ArrayViewOfType<const unsigned char>(kNone, 4));
}

void VantorVMImpl::ClearProgramState() {
  mProcessorPath.Clear();
  mProcessorContext = Reference<Context>();
  mProcessorBindings = Reference<Vantor::VM::TBindings>();
  // These point to functions inside the contexts, so they are nulled before SetProgram or
  // DropAborted lets the program's context go.
  mUpdate = mInvoke = mStore = mRestore = mPrepare = mBlock = nullptr;
  mViews.Clear();
  mProperties.Clear();
}

// Each handler here is optional, and a missing one stays null, which its caller tests for. Without
// a byte array type, neither storing nor restoring is possible.
void VantorVMImpl::FindHandlers() {
  const Vantor::VM::Detail::Bindings& registry = mContext->GetExecutable().GetBindings();
  const Type* object = registry.GetObject();
  const Type* bytes = mShared->GetByteArrayType();
  mUpdate = FindHandler(*mContext, Key32(kUpdateHandler), object, {});
  mInvoke = FindHandler(*mContext, Key32(kInvokeHandler), object, {registry.GetKey32(), object});
  mStore = bytes ? FindHandler(*mContext, Key32(kStoreHandler), registry.GetInt32(), {bytes}) : nullptr;
  mRestore = bytes ? FindHandler(*mContext, Key32(kRestoreHandler), registry.GetVoid(), {registry.GetInt32(), bytes})
                   : nullptr;
}

void VantorVMImpl::RegisterProgramNames(Vantor::VM::TBindings& bindings) {
  Vantor::VM::Detail::Bindings& registry = bindings;
  const Key32 global = Vantor::VM::Detail::kGlobalNamespace;
  Vantor::VM::Bind<&SetViewNative>(registry, global, "SetView",
                                   {"self, key, title, script",
                                    "Declares the view key: a window titled title above the editor's, whose "
                                    "content the script beside the program answers from its OnCreateView."});
  Vantor::VM::Bind<&SetProcessorNative>(registry, global, "SetProcessor",
                                        {"self, path, prepare, block",
                                         "Names the processor: the script at path beside the program, its prepare "
                                         "function run after each refresh and its block function once per block."});
  // A method of the component's type: self.Update().
  const Type* component = registry.GetTypeByRTTID(VantorVM::kObjectType.GetTypeIndex());
  // Update goes into the namespace of the component's type, or into the global one if that type is
  // not registered.
  const Vantor::VM::Detail::ExternalFunction& update = Vantor::VM::Bind<&UpdateNative>(
      registry, component ? component->nameSpace : global, "Update",
      {"", "Reports a change of the component: the engine refreshes, and OnUpdate answers again."});
  const_cast<Vantor::VM::Detail::ExternalFunction&>(update).flags |= Vantor::VM::Detail::ExternalFunction::kMethod;
}

Reference<Vantor::VM::TBindings> VantorVMImpl::MakeProgramBindings(const Vantor::VM::TBindings& program) {
  // The names are bound to a clone, so what belongs to this one component stays out of the
  // interface passed in.
  Reference<Vantor::VM::TBindings> bindings = program.Clone();
  PlexaVM::BindContextSpecific(NodalVM::kDomainProgram, *bindings, *this);
  RegisterProgramNames(*bindings);
  return bindings;
}

void VantorVMImpl::SetProgram(const Vantor::WString& path) {
  // Setting the same path again does nothing, which is why Reload clears mProgramPath first.
  if (path == mProgramPath) return;
  SetProgram(path, mShared->GetInterface(), mShared->GetCompiler(), *mClient1);
}

void VantorVMImpl::SetProgram(const Vantor::WString& path, const Vantor::VM::TBindings& program,
                              Vantor::VM::Compiler& compiler, Vantor::IDE::Client& client) {
  const Vantor::WString name = FileNameOf(path.GetView());
  Vantor::WString description(L"Open ");
  description.Append(name.GetView());
  // The record's before-image holds the old path, so that undo reopens the old program.
  const Record record(*this, description.GetView());
  // Must be set before Load: a SetProcessor call made by the new program resolves its path against
  // this one.
  mProgramPath = path;
  mRefused = Refused();

  // Runs while the old context and its bindings still exist, since the handler belongs to them.
  Teardown();
  client.SetGroup(name.GetView());
  client.ClearFiles();
  mClient2->ClearFiles();
  ClearProgramState();
  // The old program's context goes before its bindings.
  mContext = Reference<Context>();
  mProgramBindings = Reference<Vantor::VM::TBindings>();
  // What the old program declared is not the next one's: a next program
  // that declares no event output gives it back.
  ResetIO();
  // An empty path unloads: nothing is compiled, so nothing is reported.
  if (!path.Empty()) Load(path, program, compiler, client);
  // Forces the next OnProcess<true> to see a changed signature and choke held notes. Inputs with
  // uids 7 and 9 give 7 * 33 + 9 = 240, which differs from 0.
  mSignature = 0;
  Changed();
}

void VantorVMImpl::Load(const Vantor::WString& path, const Vantor::VM::TBindings& program,
                        Vantor::VM::Compiler& compiler, Vantor::IDE::Client& client) {
  Reference<Vantor::VM::TBindings> bindings = MakeProgramBindings(program);
  mTornDown = false;
  mContext = Vantor::VM::Detail::BuildAndRunImpl(path.GetView(), compiler, *bindings, *(*bindings)->GetVoid(), client,
                                                 Vantor::VM::kMainThreadBudgets);
  mProgramBindings = std::move(bindings);

  const Vantor::VM::Detail::Bindings& registry = mContext->GetExecutable().GetBindings();
  // Without this handler the others are not looked up at all, so a program that only has an update
  // handler stays bypassed.
  if (const ScriptFunction* initialise = FindHandler(*mContext, Key32(kInitialiseHandler), registry.GetVoid(), {})) {
    CallVoid(*Reference<Context>(mContext), *initialise, compiler.GetResourcePool());
    // If the initialiser aborted, the context is dropped before FindHandlers runs, so no pointer
    // into the aborted program is kept.
    DropAborted();
    DeclareIO();
    FindHandlers();
  } else if (mContext->IsValid() && !client.GetError(path.GetView())) {
    // A program that did not compile, or whose global code aborted, has
    // had its error said: no handler of it can be found.
    Vantor::VM::Detail::PublishBindError(compiler.GetResourcePool(), path.GetView(),
                                         Vantor::CString("void OnInitalise() not found"));
  }
}

void VantorVMImpl::DeclareIO() {
  const Type* type = mShared->GetByteArrayType();
  if (!type) return;
  Object* stored = nullptr;
  GetModule().OnQueryObject(Vantor::Address(type->objectClass->GetTypeIndex(), kIODeclarationKey), stored);
  if (!stored || !stored->IsA<Bytes>()) return;
  Bytes& io = static_cast<Bytes&>(*stored);
  // Resized to exactly four, so the reads below stay in range whatever length the script stored.
  io.Resize(nullptr, 4);
  const unsigned char bytes[4] = {io.Get(0).bytes[0], io.Get(1).bytes[0], io.Get(2).bytes[0], io.Get(3).bytes[0]};
  mHost->OnSetIO(Vantor::ArrayViewOfType<const unsigned char>(bytes, 4));
}

// The result has two parts: the returned number, and the bytes the handler leaves in mBytes for
// the caller to read. Zero is also the answer when there is no handler or the call fails.
int VantorVMImpl::Store() const {
  if (!mStore || !mBytes.Get()) return 0;
  const Reference<Context> context = mContext;
  Bytes& bytes = static_cast<Bytes&>(*mBytes);
  bytes.Resize(nullptr, 0);
  Vantor::VM::Detail::ValueStack& stack = context->GetStack();
  const unsigned int before = stack.GetSize();
  // The argument on the stack needs a count of its own, apart from the one mBytes holds.
  bytes.Retain();
  Vantor::VM::Detail::Push(stack, static_cast<Object*>(&bytes));
  int number = 0;
  if (CallHandler(*context, *mStore, mShared->GetPool()) && stack.GetSize() >= before + sizeof number)
    number = Vantor::VM::Detail::Pop<int>(stack);
  stack.SetSizeForOverwrite(before);
  return number;
}

// The caller fills mBytes first. True means that a handler was there and was called, not that it
// completed.
bool VantorVMImpl::Restore(int number) {
  if (!mRestore || !mBytes.Get()) return false;
  const Reference<Context> context = mContext;
  Vantor::VM::Detail::ValueStack& stack = context->GetStack();
  const unsigned int before = stack.GetSize();
  Vantor::VM::Detail::Push(stack, number);
  mBytes->Retain();
  Vantor::VM::Detail::Push(stack, mBytes.Get());
  CallHandler(*context, *mRestore, mShared->GetPool());
  stack.SetSizeForOverwrite(before);
  return true;
}

// Carries the state across a rebuild: if Store returns 2 and leaves three bytes, the new program's
// restore handler gets 2 and those three bytes. The state is dropped if the new program has no
// such handler.
void VantorVMImpl::Reload() {
  int number = 0;
  Vantor::Array<unsigned char> held;
  const bool stored = mStore != nullptr;
  if (stored) {
    number = Store();
    const Bytes& bytes = static_cast<const Bytes&>(*mBytes);
    // Copied out because mBytes is one shared buffer, which any Store call during the switch would
    // empty.
    for (unsigned int i = 0; i < bytes.GetSize(); ++i) held.Append(bytes.Get(i).bytes[0]);
  }
  const Vantor::WString path = mProgramPath;
  mProgramPath.Clear();
  SetProgram(path);
  if (stored && mRestore) {
    Bytes& bytes = static_cast<Bytes&>(*mBytes);
    bytes.Resize(nullptr, 0);
    if (!held.Empty()) std::memcpy(bytes.Extend(held.GetSize()), held.GetData(), held.GetSize());
    Restore(number);
  }
  Notify();
}

Reference<Object> VantorVMImpl::opInvoke(Key32 key, Object& object) {
  if (!mInvoke) return Reference<Object>();
  // The handler may replace the program; the context lives to the call's end.
  const Reference<Context> context = mContext;
  Vantor::VM::Detail::ValueStack& stack = context->GetStack();
  const unsigned int before = stack.GetSize();
  Vantor::VM::Detail::Push(stack, key.GetValue());
  object.Retain();
  Vantor::VM::Detail::Push(stack, &object);
  Reference<Object> answer = TakeObject(*context, *mInvoke, before, mShared->GetPool());
  // If the handler replaced the program, mContext is already another one and the context called
  // here needs no dropping.
  if (context.Get() == mContext.Get()) DropAborted();
  return answer;
}

Reference<Object> VantorVMImpl::opInvokeFromUI(Context& caller, Key32 key, Object& object) {
  if (!mInvoke) return Reference<Object>();
  const Reference<Context> context = mContext;
  // The caller and the program run in separate contexts, so the argument is crossed into the
  // program's context and the answer back into the caller's.
  const Reference<Object> argument = PlexaVM::CrossOrNull(*context, object);
  const Reference<Object> answer = opInvoke(key, *argument);
  return PlexaVM::CrossOrNull(caller, *answer);
}

void VantorVMImpl::OnRefresh(ProcessFn& function, Reference<Object>& data) {
  ReserveEventOutputs();
  mProcess = Reference<ProcessData>();
  // A program whose update aborts hands its processor nothing: the
  // processor waits, bypassed, for the next tick to drop the program.
  Reference<Object> state;
  if (mEnabled && mUpdate && mBlock) {
    const Reference<Context> context = mContext;
    state = TakeObject(*context, *mUpdate, context->GetStack().GetSize(), mShared->GetPool());
  }
  // Tested again because the update handler may have changed things: a SetProcessor call clears
  // mBlock and may not find a new one, and an abort invalidates the context.
  if (!mEnabled || !mUpdate || !mBlock || !mContext->IsValid()) {
    function = &OnBypass<true>;
    mHost->BindBypass(function);
    data = Reference<Object>();
    return;
  }
  Reference<ProcessData> process(new (Vantor::Heap{}) ProcessData());
  process->context = mProcessorContext;
  process->prepare = mPrepare;
  process->block = mBlock;
  process->component = this;
  // The key record lives in the component, not in ProcessData, so held notes are still known after
  // a refresh replaces the data.
  process->access.keyboard = &mKeys;
  process->streams.inputs.object = &process->inputs;
  process->streams.outputs.object = &process->outputs;
  const Nodal::Core::Module& module = GetModule();
  // Sized here so that HandOn can copy the inputs without allocating on the audio thread.
  process->passed.SetSize(module.GetInputs().GetCount());
  for (const Nodal::Core::Module::PinList* pins : {&module.GetInputs(), &module.GetOutputs()})
    for (const Nodal::Core::Pin& pin : *pins) {
      Nodal::Core::Stream& stream = pin.GetStream();
      if (stream.IsA<Nodal::EventStream>()) process->events.Append(&static_cast<Nodal::EventStream&>(stream));
    }
  // The processor has its own context, so the update's answer must be crossed into it before
  // prepare receives it.
  process->state = PlexaVM::CrossOrNull(*mProcessorContext, *state);
  // Half a frame's length in milliseconds: at 48000 Hz, 0.5 * 1000 / 48000 is about 0.0104, so a
  // block of 512 frames gets about 5.33 ms. The rate is read at each refresh.
  process->budgetPerFrame = BlockBudgetPerFrame();
  // The component and the engine share this one object, which lets CheckFailures see the failed
  // flag set on the audio thread.
  mProcess = process;
  function = &OnProcess<true>;
  data = Reference<Object>(process.Get());
}

void VantorVMImpl::SetViewNative(VantorVM& vm, Key32 key, Vantor::VM::String& text, Vantor::VM::String& narrow) {
  auto& self = static_cast<VantorVMImpl&>(vm);
  Views& views = self.mViews;
  // Declaring a key again replaces its view and moves it to the end: A, B, C becomes B, C, A.
  // Walking backwards keeps a removal from shifting entries not yet visited.
  for (unsigned int i = views.GetSize(); i-- > 0;)
    if (views[i].key == key) views.Remove(i);
  View view;
  view.key = key;
  view.text = text.GetText();
  Vantor::EncodeUTF8(narrow.GetText().GetView(), view.narrow);
  views.Append(std::move(view));
  self.Notify();
}

void VantorVMImpl::SetProcessorNative(VantorVM& vm, Vantor::VM::String& path, Vantor::VM::String& prepare,
                                      Vantor::VM::String& block) {
  Vantor::CString prepareName;
  Vantor::CString blockName;
  // The function names are needed in UTF-8, the form SetProcessor keeps and makes its lookup keys
  // from; the path stays wide.
  Vantor::EncodeUTF8(prepare.GetText().GetView(), prepareName);
  Vantor::EncodeUTF8(block.GetText().GetView(), blockName);
  static_cast<VantorVMImpl&>(vm).SetProcessor(path.GetText(), prepareName.GetView(), blockName.GetView());
}

// Calls no handler itself: the update handler runs in the refresh that follows, so a script may
// call this from within a handler without recursion.
void VantorVMImpl::UpdateNative(VantorVM& vm) { static_cast<VantorVMImpl&>(vm).Changed(); }

}  // namespace Plexa::Engine
