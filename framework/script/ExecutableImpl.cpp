#include "framework/script/ExecutableImpl.h"

#include "framework/script/Error.h"
#include "framework/script/SwitchTable.h"

#include <cstring>

namespace Vantor::VM {

namespace {

constexpr char kInternalError[] = "internal error";

/// The bytes of one layout record.
unsigned int RecordSize(const Detail::LinkLayout& layout) noexcept {
  return 4 + layout.image.GetSize() + 4 * layout.slots.GetSize();
}

void PutU16(unsigned char* at, unsigned int value) noexcept {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

/// Writes the record at at; returns the byte after it.
unsigned char* WriteRecord(unsigned char* at, const Detail::LinkLayout& layout) noexcept {
  PutU16(at, layout.image.GetSize());
  PutU16(at + 2, layout.slots.GetSize());
  if (layout.image.GetSize()) std::memcpy(at + 4, layout.image.GetData(), layout.image.GetSize());
  unsigned char* slot = at + 4 + layout.image.GetSize();
  for (const Detail::LinkLayout::Slot& entry : layout.slots) {
    PutU16(slot, entry.offset);
    PutU16(slot + 2, entry.typeIndex);
    slot += 4;
  }
  return slot;
}

}  // namespace

Executable::Executable(const Detail::Bindings& registry) noexcept : mRegistry(registry) { registry.Retain(); }

Executable::~Executable() { mRegistry.Release(); }

Reference<Detail::ExecutableImpl> Executable::Create(const Detail::Bindings& registry) {
  return Reference<Detail::ExecutableImpl>(new (Heap{}) Detail::ExecutableImpl(registry));
}

namespace Detail {

ExecutableImpl::ExecutableImpl(const Bindings& registry) : Executable(registry), mLayouts(4u) {
  mGlobalLayout = mLayouts.GetData();
  mMainCode.Reserve(kMainCodeReserve);
}

ExecutableImpl::~ExecutableImpl() {
  while (mReferenced.GetSize()) mReferenced.Pop();
}

Range<Executable::ScriptFunctions> ExecutableImpl::GetScriptFunctions(Tuple<Key32, Key32> name) const {
  const std::uint64_t key = MakeSymbolKey(name.Get<0>(), name.Get<1>());
  const unsigned int begin = mFunctions.InsertionPoint(key);
  unsigned int end = begin;
  while (end < mFunctions.GetSize() && mFunctions[end].key == key) ++end;
  return {mFunctions, begin, end};
}

ScriptFunction& ExecutableImpl::AddScriptFunction(Key32 nameSpace, Key32 name) {
  ScriptFunction& function = *mFunctions.Insert(MakeSymbolKey(nameSpace, name));
  function.nameSpace = nameSpace;
  function.name = name;
  return function;
}

void ExecutableImpl::AddReferencedObject(Object& object) { mReferenced.Append(Reference<Object>(object)); }

void ExecutableImpl::Link(const LinkLayout& global, ArrayViewOfType<const FunctionLayout> functions) {
  Instruction quit;
  quit.line = kQuitLine;
  quit.opcode = Opcode::Quit;
  mMainCode.Append(quit);
  PackLayouts(global, functions);
  const Bindings& registry = GetBindings();
  ResolveExternalObjects(mMainCode);
  Optimise::Call(registry, mMainCode);
  Finalise::Call(registry, mMainCode);
  for (auto& entry : mFunctions) {
    ScriptFunction& function = entry.value;
    function.executable = this;
    ResolveExternalObjects(function.code);
    Optimise::Call(registry, function.code);
    Finalise::Call(registry, function.code);
  }
  ResolveSwitchTables();
  mLinked = true;
}

void ExecutableImpl::MakeHarmless() {
  mFunctions.Clear();
  while (mReferenced.GetSize()) mReferenced.Pop();
  Instruction quit;
  quit.line = kQuitLine;
  quit.opcode = Opcode::Quit;
  mMainCode.Clear();
  mMainCode.Append(quit);
  mLayouts.Clear();
  mLayouts.SetSize(4);
  mLayouts.Wipe();
  mGlobalLayout = mLayouts.GetData();
  mLinked = false;
  if (GetSourcePaths().Empty()) GetSourcePaths().Append(WString());
}

void ExecutableImpl::PackLayouts(const LinkLayout& global, ArrayViewOfType<const FunctionLayout> functions) {
  // Sized once, so the record addresses handed out below stay valid.
  unsigned int total = RecordSize(global);
  for (const FunctionLayout& entry : functions) total += RecordSize(*entry.layout);
  mLayouts.Clear();
  mLayouts.SetSize(total);
  unsigned char* at = mLayouts.GetData();
  mGlobalLayout = at;
  at = WriteRecord(at, global);
  for (const FunctionLayout& entry : functions) {
    entry.function->frameLayout = at;
    at = WriteRecord(at, *entry.layout);
  }
}

void ExecutableImpl::ResolveExternalObjects(Code& code) const {
  for (Instruction& instruction : code) {
    if (instruction.opcode != Opcode::PushExternalObject) continue;
    const Bindings::Name name{Key32(static_cast<unsigned int>(instruction.b)),
                              Key32(static_cast<unsigned int>(instruction.b >> 32))};
    const auto found = GetBindings().GetExternalObjects(name, 1);
    // A key left in place would be taken for an object's address.
    if (found.Empty()) FAIL(instruction.GetSource(), kErrorStageLink, CString(kInternalError));
    instruction.SetPointer(found[0].object);
  }
}

void ExecutableImpl::ResolveSwitchTables() const {
  for (const Reference<Object>& object : mReferenced) {
    if (!object->IsA<SwitchTable>()) continue;
    SwitchTable& table = static_cast<SwitchTable&>(*object);
    const Code& code = table.GetCode();
    for (SwitchTable::Entry& entry : table.GetEntries()) {
      const Instruction* target = nullptr;
      for (unsigned int i = 0; i < code.GetSize() && !target; ++i)
        if (code[i].opcode == Opcode::Marker &&
            static_cast<unsigned int>(code[i].b) == static_cast<unsigned int>(entry.target))
          target = code.GetData() + i + 1;
      if (!target) {
        Source source;
        for (const Instruction& instruction : code)
          if ((instruction.opcode == Opcode::Switch8 || instruction.opcode == Opcode::Switch32) &&
              instruction.GetPointer<SwitchTable>() == &table)
            source = instruction.GetSource();
        FAIL(source, kErrorStageLink, CString(kInternalError));
      }
      entry.target = reinterpret_cast<std::uintptr_t>(target);
    }
  }
}

}  // namespace Detail
}  // namespace Vantor::VM
