/*
 * Gathers the pieces of a compiled program and links them into a form that can run. Functions,
 * main code and referenced objects are added first; Link then packs the storage layouts into one
 * byte store, takes the code arrays through external objects, optimiser and finaliser, and after
 * that resolves the switch tables. Linking leaves raw addresses in instructions, switch entries
 * and frame layouts, so neither the code arrays nor the layout store may be resized afterwards.
 * MakeHarmless resets the program to a single "Quit" when a build fails.
 */
#include "framework/script/ExecutableImpl.h"

#include "framework/script/Error.h"
#include "framework/script/SwitchTable.h"

#include <algorithm>
#include <cstring>

namespace Vantor::VM {

namespace {

constexpr char kInternalError[] = "internal error";

/// The bytes of one layout record.
unsigned int RecordSize(const Detail::LinkLayout& layout) noexcept {
  // Four bytes of header, the image, and four bytes per slot: a 12-byte image with 2 slots takes 4
  // + 12 + 8 = 24 bytes.
  return 4 + layout.image.GetSize() + 4 * layout.slots.GetSize();
}

void PutU16(unsigned char* at, unsigned int value) noexcept {
  // Written byte by byte because an image of odd length leaves the slots at an odd address. 0x1234
  // becomes 34 12; bits above the low 16 are dropped.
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

/// The instruction after each "Marker" of one code array, by the marker's
/// label: searched per switch entry, so that resolving a switch of n cases
/// costs n log n, not n times the length of the code.
class MarkerIndex {
 public:
  /// Indexes code unless it is the array indexed last.
  void Build(const Detail::Code& code) {
    // Just the address is compared, so the indexed array must neither change nor go away between
    // two calls.
    if (&code == mCode) return;
    mCode = &code;
    mMarkers.Clear();
    for (unsigned int i = 0; i < code.GetSize(); ++i)
      if (code[i].opcode == Opcode::Marker) mMarkers.Append({static_cast<unsigned int>(code[i].b), i});
    // Stable, so that of two markers of one label the first is found.
    std::stable_sort(mMarkers.begin(), mMarkers.end(),
                     [](const Marker& a, const Marker& b) { return a.label < b.label; });
  }

  /// The instruction after the first marker of label, or null.
  const Detail::Instruction* Find(unsigned int label) const {
    const auto at = std::lower_bound(mMarkers.begin(), mMarkers.end(), label,
                                     [](const Marker& marker, unsigned int key) { return marker.label < key; });
    // The search stops at the first label not below the one wanted: with labels 3 and 7, asking
    // for 5 lands on 7, which the comparison turns into null.
    if (at == mMarkers.end() || at->label != label) return nullptr;
    return mCode->GetData() + at->position + 1;
  }

 private:
  struct Marker {
    unsigned int label;
    unsigned int position;
  };

  const Detail::Code* mCode = nullptr;
  Array<Marker> mMarkers;
};

/// Where the instruction that switches by table stands in code.
Source SourceOfSwitch(const Detail::Code& code, const Detail::SwitchTable& table) {
  for (const Detail::Instruction& instruction : code)
    if ((instruction.opcode == Opcode::Switch8 || instruction.opcode == Opcode::Switch32) &&
        instruction.GetPointer<Detail::SwitchTable>() == &table)
      return instruction.GetSource();
  return {};
}

}  // namespace

Executable::Executable(const Detail::Bindings& registry) noexcept : mRegistry(registry) { registry.Retain(); }

Executable::~Executable() { mRegistry.Release(); }

Reference<Detail::ExecutableImpl> Executable::Create(const Detail::Bindings& registry) {
  return Reference<Detail::ExecutableImpl>(new (Heap{}) Detail::ExecutableImpl(registry));
}

namespace Detail {

// The four bytes are the header of a record without image or slots, which gives mGlobalLayout
// something to point at before Link.
ExecutableImpl::ExecutableImpl(const Bindings& registry) : Executable(registry), mLayouts(4u) {
  mGlobalLayout = mLayouts.GetData();
  mMainCode.Reserve(kMainCodeReserve);
}

// Emptied in the body, while the functions and the main code still exist; members are destroyed
// after it.
ExecutableImpl::~ExecutableImpl() {
  while (mReferenced.GetSize()) mReferenced.Pop();
}

Range<Executable::ScriptFunctions> ExecutableImpl::GetScriptFunctions(Tuple<Key32, Key32> name) const {
  const std::uint64_t key = MakeSymbolKey(name.Get<0>(), name.Get<1>());
  // For an unknown key this is the place where it would go, and the loop ends at once with begin
  // equal to end, an empty range.
  const unsigned int begin = mFunctions.InsertionPoint(key);
  unsigned int end = begin;
  while (end < mFunctions.GetSize() && mFunctions[end].key == key) ++end;
  return {mFunctions, begin, end};
}

Range<Executable::ScriptFunctions> ExecutableImpl::GetScriptFunctionsNamed(Key32 name) const {
  // The name fills the upper 32 bits of a key, so namespace 0 gives the lowest key of the name:
  // for name 5 the run starts at 0x500000000 and ends before 0x600000000.
  const std::uint64_t first = MakeSymbolKey(Key32(0u), name);
  const unsigned int begin = mFunctions.InsertionPoint(first);
  unsigned int end = begin;
  while (end < mFunctions.GetSize() && (mFunctions[end].key >> 32) == name.GetValue()) ++end;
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
  // Added before the labels are resolved, so a jump to a marker at the end of the main code lands
  // on this instruction.
  mMainCode.Append(quit);
  PackLayouts(global, functions);
  const Bindings& registry = GetBindings();
  ResolveExternalObjects(mMainCode);
  // The optimiser runs before Finalise, which turns labels into addresses within the array; these
  // would go stale if instructions moved later.
  Optimise::Call(registry, mMainCode);
  Finalise::Call(registry, mMainCode);
  for (auto& entry : mFunctions) {
    ScriptFunction& function = entry.value;
    function.executable = this;
    function.SummariseArguments();
    ResolveExternalObjects(function.code);
    Optimise::Call(registry, function.code);
    Finalise::Call(registry, function.code);
  }
  ResolveSwitchTables();
  // Last: the maps name the instructions as they run, their targets resolved.
  MapStacks();
  mDirect.Fill(registry);
  // Set after the steps that can throw, so a link that fails midway leaves operator bool false.
  mLinked = true;
}

void ExecutableImpl::MapStacks() {
  const StackMap::FastNatives natives = StackMap::FindFastNatives(GetBindings());
  mMainStackMap.Build(mMainCode, natives);
  for (auto& entry : mFunctions) entry.value.stackMap.Build(entry.value.code, natives);
}

void ExecutableImpl::MakeHarmless() {
  mFunctions.Clear();
  while (mReferenced.GetSize()) mReferenced.Pop();
  Instruction quit;
  quit.line = kQuitLine;
  quit.opcode = Opcode::Quit;
  mMainCode.Clear();
  mMainCode.Append(quit);
  mMainStackMap = StackMap();
  mLayouts.Clear();
  mLayouts.SetSize(4);
  mLayouts.Wipe();
  // Taken again because resizing may have moved the bytes; the wiped header reads as image length
  // 0 and 0 slots.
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
    // The operand holds two 32-bit keys: 0x0000000700000005 splits into 5 and 7. An address
    // overwrites it below, so an array can pass through here just once.
    const Bindings::Name name{Key32(static_cast<unsigned int>(instruction.b)),
                              Key32(static_cast<unsigned int>(instruction.b >> 32))};
    const auto found = GetBindings().GetExternalObjects(name, 1);
    // A key left in place would be taken for an object's address.
    if (found.Empty()) FAIL(instruction.GetSource(), kErrorStageLink, CString(kInternalError));
    instruction.SetPointer(found[0].object);
  }
}

void ExecutableImpl::ResolveSwitchTables() const {
  Array<SwitchTable*> tables;
  for (const Reference<Object>& object : mReferenced)
    if (object->IsA<SwitchTable>()) tables.Append(static_cast<SwitchTable*>(object.Get()));
  // By code array, so that each array is indexed once.
  std::stable_sort(tables.begin(), tables.end(),
                   [](const SwitchTable* a, const SwitchTable* b) { return &a->GetCode() < &b->GetCode(); });
  MarkerIndex index;
  for (SwitchTable* table : tables) {
    const Code& code = table->GetCode();
    index.Build(code);
    for (SwitchTable::Entry& entry : table->GetEntries()) {
      // Until now target holds a label; the address written below replaces it, so the tables can
      // be resolved just once.
      const Instruction* target = index.Find(static_cast<unsigned int>(entry.target));
      if (!target) FAIL(SourceOfSwitch(code, *table), kErrorStageLink, CString(kInternalError));
      entry.target = reinterpret_cast<std::uintptr_t>(target);
    }
  }
}

}  // namespace Detail
}  // namespace Vantor::VM
