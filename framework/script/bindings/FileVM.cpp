#include "framework/script/bindings/FileVM.h"

#include "framework/core/Conversions.h"
#include "framework/core/file/Constants.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/ScriptPath.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/binder/Tuple.h"
#include "framework/script/bindings/FileNamespace.h"
#include "framework/script/bindings/Thread.h"
#include "framework/system/Files.h"
#include "framework/system/Library.h"
#include "framework/system/Services.h"
#include "framework/system/Task.h"
#include "framework/system/Volumes.h"

#include <cstring>

namespace Vantor::SystemVM {

using VM::Context;
using VM::Detail::Argument;
using VM::Detail::Bindings;
using VM::Detail::ExternalFunction;
using VM::Detail::kGlobalNamespace;
using VM::Detail::Type;
using Strings = VM::DynamicArray<VM::String>;
/// Array@Tuple@(String,String), by the key of its instance name; a tuple of
/// Strings is non-circular, which picks the kind of the array.
using Volumes = VM::Detail::TemplateOf<VM::DynamicArray<VM::NonCircularObject>, Key32::kEmpty, 3281350649u>;

constexpr Key32 kPairName{2234173658u};

Globals::Globals() {
  constexpr System::Path kFolders[] = {System::kFolderCaches, System::kFolderDesktop, System::kFolderSharedData,
                                       System::kFolderUserData, System::kFolderDocuments};
  for (unsigned int i = 0; i < 5; ++i) mStrings[i].SetText(System::GetPath(kFolders[i]).GetView());
  mStrings[kEOL].SetText(ToWString(File::kEOL).GetView());
  mStrings[kStroke].SetText(ToWString(File::kStroke).GetView());
}

Globals::~Globals() = default;

namespace {

Array<WString> TextsOf(Strings& strings) {
  Array<WString> texts;
  for (unsigned int i = 0; i < strings.GetSize(); ++i) texts.Append(strings.GetElement(i).GetText());
  return texts;
}

/// A new String of text, or the null String when text is empty.
VM::String& StringOrNull(WString&& text) {
  if (text.Empty()) return *Vantor::Detail::NullInstance<VM::String>::instance;
  return *new (Heap{}) VM::String(std::move(text));
}

// --- Task ---------------------------------------------------------------------

Reference<System::Task> CreateProcess(VM::String& path, Strings& arguments) {
  const Array<WString> texts = TextsOf(arguments);
  return System::Task::Create(path.GetText().GetView(), texts.GetView(), System::kPriorityNormal, true);
}

unsigned char IsBusy(System::Task& task) { return task.IsBusy() ? 1 : 0; }
void Terminate(System::Task& task) { task.Terminate(); }

// --- Volumes and panels ----------------------------------------------------------

/// Stores text in the object member of tuple at the member's offset.
void SetMember(Object& tuple, const Type& type, Key32 member, VM::String& text) {
  for (const VM::Detail::Member& field : type.members) {
    if (field.name != member) continue;
    auto* slot = reinterpret_cast<unsigned char*>(&tuple) + field.variable.GetOffset();
    Object* old;
    std::memcpy(&old, slot, sizeof(old));
    text.Retain();
    Object* pointer = &text;
    std::memcpy(slot, &pointer, sizeof(pointer));
    old->Release();
  }
}

Volumes& GetVolumes(const ExternalFunction& function, Context& context) {
  const Type* pair;
  std::memcpy(&pair, function.payload.GetData(), sizeof(pair));
  const Reference<System::Volumes> volumes = System::Volumes::Create();
  Array<Reference<Object>> tuples;
  bool flag = false;
  WString path;
  WString name;
  while (volumes->GetNext(flag, path, name)) {
    Reference<Object> tuple = pair->factory(context, *pair);
    tuple->SetOwner(context.GetId());
    SetMember(*tuple, *pair, VM::Detail::kTupleMembers[0], *new (Heap{}) VM::String(path.GetView()));
    SetMember(*tuple, *pair, VM::Detail::kTupleMembers[1], *new (Heap{}) VM::String(name.GetView()));
    tuples.Append(std::move(tuple));
  }
  auto& array =
      VM::DynamicArray<VM::NonCircularObject>::CreateWithSize(context, *function.result.type, tuples.GetSize());
  for (unsigned int i = 0; i < tuples.GetSize(); ++i) array.Set(i, *tuples[i]);
  return Volumes::Of(array);
}

VM::String& ShowFileDialog(unsigned char save, VM::String& title, Strings& extensions, VM::String& path) {
  const Array<WString> texts = TextsOf(extensions);
  return StringOrNull(
      GLX::ShowFileDialog(save != 0, title.GetText().GetView(), texts.GetView(), path.GetText().GetView()));
}

VM::String& ShowFolderDialog(VM::String& title, VM::String& path) {
  return StringOrNull(GLX::ShowFolderDialog(title.GetText().GetView(), path.GetText().GetView()));
}

// --- File-system functions: every path by the rule of ScriptPath.h ---------------

/// 1 when path is reached and call answers true for where it leads.
template <class Call>
unsigned char OnReached(Context& context, VM::String& path, Call call) {
  const WString reached = FileVM::Reach(context, path.GetText().GetView());
  return !reached.Empty() && call(reached.GetView()) ? 1 : 0;
}

unsigned char CreateDirectory(const ExternalFunction&, Context& context, VM::String& path) {
  return OnReached(context, path, [](WStringView at) { return System::CreateDirectory(at); });
}
unsigned char Exists(const ExternalFunction&, Context& context, VM::String& path) {
  return OnReached(context, path, [](WStringView at) { return System::Exists(at); });
}
unsigned char Delete(const ExternalFunction&, Context& context, VM::String& path) {
  return OnReached(context, path, [](WStringView at) { return System::Delete(at); });
}
unsigned char Rename(const ExternalFunction&, Context& context, VM::String& from, VM::String& to) {
  const WString target = FileVM::Reach(context, to.GetText().GetView());
  if (target.Empty()) return 0;
  return OnReached(context, from, [&target](WStringView at) { return System::Rename(at, target.GetView()); });
}
bool Launch(const WString& target) { return System::Launch(target.GetView()); }

template <auto F>
void BindPlain(Bindings& registry, Key32 nameSpace, CStringView name, const VM::Detail::Description& description) {
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&VM::Detail::ConvertedFnWrapper<F>::Call>::kEntry, nameSpace, name,
                   description);
}

template <auto F>
void BindAsMethod(Bindings& registry, Key32 nameSpace, CStringView name, const VM::Detail::Description& description) {
  const ExternalFunction& function =
      VM::Detail::Bind(registry, VM::Detail::NativeOf<F>::kEntry, nameSpace, name, description);
  const_cast<ExternalFunction&>(function).flags |= ExternalFunction::kMethod;
}

/// Registers a native with function data.
template <auto F>
const ExternalFunction& BindWithData(Bindings& registry, Key32 nameSpace, CStringView name,
                                     ArrayViewOfType<const Argument> templateArguments,
                                     ArrayViewOfType<const unsigned char> payload,
                                     const VM::Detail::Description& description) {
  const VM::Detail::NativeEntry& entry = VM::Detail::NativeOf<F>::kEntry;
  const VM::Detail::Signature signature = entry.signature(registry);
  return VM::Detail::Describe(
      registry.RegisterFunction(entry.fast != nullptr, entry.GetBinder(), nameSpace, name, ExternalFunction::Standard,
                                signature.result, signature.GetParameters(), templateArguments, payload),
      description);
}

/// The registry's Globals, made and filed on the first request.
Globals& AquireGlobals(Bindings& registry) {
  const Address address(Globals::kObjectType.GetTypeIndex(), Key32());
  Object* found = nullptr;
  registry.OnQueryObject(address, found);
  if (found) return static_cast<Globals&>(*found);
  Reference<Object> made(new (Heap{}) Globals());
  Globals& globals = static_cast<Globals&>(*made);
  registry.OnStoreObject(address, made);
  return globals;
}

void RegisterString(Bindings& registry, Key32 nameSpace, CStringView name, VM::String& text, const char* description) {
  registry.SetStaticString(Key32(name), name);
  VM::Detail::Describe(registry.RegisterExternalObject(registry.GetString(), nameSpace, name, text, true), description);
}

}  // namespace

}  // namespace Vantor::SystemVM

namespace Vantor::FileVM {

using namespace SystemVM;

void Bind(File::ResourcePool& pool, VM::TBindings& environment, const Type*) {
  Bindings& registry = environment;
  const Key32 file = environment.RegisterNamespace(CString("File"));
  const Key32 system = environment.RegisterNamespace(CString("System"));
  const Type* const strings[] = {registry.GetString()};
  VM::Detail::InstantiateTemplateContainer<Strings>(environment, "Array", VM::Detail::ViewOf(strings));

  const Type* task = VM::Detail::Describe(
      registry.RegisterObjectType(System::Task::kObjectType, system, "Task", false, false, nullptr, {}, {}),
      "A process the script started.");
  registry.StoreNullObject(task->id, *Vantor::Detail::NullInstance<System::Task>::instance);
  const Argument taskArgument[] = {Argument(task)};
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateProcess>::kEntry, system, "opCreate",
                   VM::Detail::ViewOf(taskArgument),
                   {"path, arguments", "Starts the program at path with the arguments."});
  BindAsMethod<&IsBusy>(registry, system, "IsBusy", {"", "1 while the process runs, else 0."});
  BindAsMethod<&Terminate>(registry, system, "Terminate", {"", "Ends the process."});

  Globals& globals = AquireGlobals(registry);
  RegisterString(registry, system, "kPathTemp", globals.Get(Globals::kTemp), "The caches folder.");
  RegisterString(registry, system, "kPathDesktop", globals.Get(Globals::kDesktop), "The desktop folder.");
  RegisterString(registry, system, "kPathApplicationData", globals.Get(Globals::kApplicationData),
                 "The folder of every user's application data.");
  RegisterString(registry, system, "kPathUserData", globals.Get(Globals::kUserData),
                 "The folder of the user's application data.");
  RegisterString(registry, system, "kPathUserDocuments", globals.Get(Globals::kUserDocuments),
                 "The user's documents folder.");

  // A range looks into the live table, which the instantiation below changes.
  const auto found = registry.GetTypes({kGlobalNamespace, kPairName}, 1);
  if (found.Empty()) VM::Detail::FailBind("unknown argument type ", "Tuple@(String,String)");
  const Type* pairType = found[0].Get();
  const Type* const pairs[] = {pairType};
  VM::Detail::InstantiateTemplateContainer<VM::DynamicArray<VM::NonCircularObject>>(environment, "Array",
                                                                                    VM::Detail::ViewOf(pairs));
  unsigned char pairData[sizeof(pairType)];
  std::memcpy(pairData, &pairType, sizeof(pairType));
  BindWithData<&GetVolumes>(registry, system, "GetVolumes", {}, VM::Detail::ViewOf(pairData),
                            {"", "The mounted volumes: each its folder (ending \"/\") as a and its name as b."});
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&ShowFileDialog>::kEntry, system, "ShowFileDialog",
                   {"save, title, extensions, path",
                    "The file the user picks in an open (or, save not 0, a save) dialog; empty when cancelled."});
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&ShowFolderDialog>::kEntry, system, "ShowFolderDialog",
                   {"title, path", "The folder the user picks; empty when cancelled."});
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateDirectory>::kEntry, system, "CreateDirectory",
                   {"path", "Makes the folder at path, whose parent exists; 1 when it made it."});
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&Exists>::kEntry, system, "Exists",
                   {"path", "1 when a file or folder is at path."});
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&Delete>::kEntry, system, "Delete",
                   {"path", "Removes the file, or empty folder, at path; 1 when it did."});
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&Rename>::kEntry, system, "Rename",
                   {"from, to", "Moves or renames a file or folder; 1 when it did."});
  BindPlain<&Launch>(registry, system, "Launch",
                     {"target", "Opens target with the desktop's application, a web address in the browser."});

  const Type* thread =
      VM::Detail::Describe(registry.RegisterObjectType(Thread::kObjectType, system, "Thread", false, false,
                                                       &VM::Detail::Ctr<Thread, true>::Create, {}, {}),
                           "A script function running in the background, in a context of its own.");
  const Argument threadArgument[] = {Argument(thread)};
  File::ResourcePool* pointer = &pool;
  unsigned char poolData[sizeof(pointer)];
  std::memcpy(poolData, &pointer, sizeof(pointer));
  BindWithData<&Thread::Create>(
      registry, system, "opCreate", VM::Detail::ViewOf(threadArgument), VM::Detail::ViewOf(poolData),
      {"path, function, argument", "Runs function of the script at path with a copy of argument, in the background."});
  const unsigned char none[4] = {};
  const ExternalFunction& output =
      BindWithData<&Thread::GetOutput>(registry, system, "GetOutput", {}, VM::Detail::ViewOf(none),
                                       {"", "A copy of what the function answered; null until it has."});
  const_cast<ExternalFunction&>(output).flags |= ExternalFunction::kMethod;

  RegisterString(registry, file, "kEOL", globals.Get(Globals::kEOL), "The end of a line: one line feed.");
  RegisterString(registry, file, "kStroke", globals.Get(Globals::kStroke), "The folder separator, \"/\".");
  BindFileNamespace(environment, file);
}

}  // namespace Vantor::FileVM
