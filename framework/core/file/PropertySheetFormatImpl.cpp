#include "framework/core/file/PropertySheetFormatImpl.h"

#include "framework/core/Conversions.h"
#include "framework/core/TreeAlloc.h"
#include "framework/core/file/Lines.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/PropertySheetErrorRecord.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/PropertySheetParser.h"
#include "framework/core/file/PropertySheetText.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Profiler.h"

namespace Vantor::File::PropertySheet {

namespace {

using Detail::Tokeniser;

/// Logs how long a read took, however it ends.
class ReadTimer {
 public:
  ReadTimer() noexcept : mStart(Debug::Detail::GetHighResTime()) {}
  ReadTimer(const ReadTimer&) = delete;
  ReadTimer& operator=(const ReadTimer&) = delete;
  ~ReadTimer() {
    Debug::Detail::Print(File::log, Debug::kLogTrace, "Parse PropertySheet",
                         ToCString(Debug::Detail::GetHighResTime() - mStart, 3));
  }

 private:
  double mStart;
};

void Report(const ErrorHandler& errors, unsigned int line, CStringView message) {
  errors.OnError(ErrorRecord::Encode(line, message).GetView());
}

}  // namespace

FormatImpl::FormatImpl() {
  AddSupportedType(RunTimeTypeIndex<Data::Dynamic>::value);
  AddSupportedType(RunTimeTypeIndex<ObjectOf<bool>>::value);
}

bool FormatImpl::SupportsType(unsigned int typeIndex) const {
  return mSupported.Search(typeIndex) != decltype(mSupported)::kNotFound;
}

void FormatImpl::OnReset(Data::Dynamic& target) const {
  for (const auto& type : mSupported) target.RemoveAll(type.key);
}

bool FormatImpl::OnUnpack(ArrayViewOfType<const unsigned char> bytes, Data::Dynamic& target,
                          const ErrorHandler& errors) const {
  const ReadTimer timer;
  // What the builder makes lives on one allocator of the tree's own.
  const Vantor::Detail::TreeAlloc::Scope treeAllocator;
  const Reference<Data::Dynamic> keyMap(PropertySheet::Format::InitaliseKeyMap(target));
  const Reference<Vantor::Detail::Allocator> parsers(
      Vantor::Detail::CreateAllocator(Vantor::Detail::kRecycleAllocatorKind));
  ReadState read(*parsers, *keyMap);
  Tokeniser tokeniser;
  tokeniser.SetDoubledQuotes(true);
  const Interface& builder = GetBuilder();
  DynamicParser root(read, builder, Item(Reference<Object>(target), RunTimeTypeIndex<Data::Dynamic>::value));
  if (!builder.Begin(target)) {
    Report(errors, 0, CommonParser::kErrorUnsupportedType);
    return false;
  }
  Reference<Object> keyMapHeld(*keyMap);
  target.OnStoreObject(Address(RunTimeTypeIndex<Reference<Data::Dynamic>>::value, kKeyMapKey), keyMapHeld);
  try {
    tokeniser.Parse({reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()}, root);
  } catch (const Tokeniser::Error& error) {
    Report(errors, error.Get<0>(), error.Get<1>().GetView());
    return false;
  }
  builder.End(target);
  return true;
}

bool FormatImpl::OnPack(Data::Dynamic& source, Array<unsigned char>& bytes) const {
  bytes.Clear();
  const Reference<ExportState> state = PrepareExport();
  // Without a key map every name is written as its key.
  Data::Dynamic noNames;
  Data::Dynamic* keyMap = PropertySheet::Format::GetKeyMap(source);
  Data::Encoder encoder(bytes);
  // The root is written under no name, so its "id" (a style sheet's) goes out as an entry.
  state->keepId = &source;
  Export(source, keyMap ? *keyMap : noNames, *state, encoder);
  return true;
}

Reference<FormatImpl::ExportState> FormatImpl::PrepareExport() const {
  return Reference<ExportState>(new (Vantor::Heap{}) ExportState());
}

void FormatImpl::WriteNode(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state, Data::Encoder& encoder,
                           char terminator) const {
  Write(encoder, state.indent);
  WriteLine(encoder, "{");
  // The reader opens at most Tokeniser::kMaxDepth scopes, and a node's
  // entries may open two more (an array and its objects). Deeper content,
  // a tree that holds itself for one, is left out rather than written as
  // text that no reader takes or as a walk that never ends.
  if (state.indent.GetSize() + 2 < Tokeniser::kMaxDepth) {
    state.indent.Append('\t');
    if (Export(node, keyMap, state, encoder)) encoder.GetTarget().Pop();
    state.indent.Pop();
  }
  Write(encoder, state.indent);
  const char closing[] = {'}', terminator};
  WriteLine(encoder, {closing, 2});
  WriteLine(encoder, {});
}

CStringView FormatImpl::MakeKey(Data::Dynamic& keyMap, Key32 key, CString& scratch) {
  const CStringView name = PropertySheet::Format::GetString(keyMap, key);
  scratch.Clear();
  // A name that hashes to another key would read back under that key.
  if (name.Empty() || Key32(name) != key) {
    scratch.Append('$');
    AppendKeyHex(scratch, key);
    return scratch;
  }
  if (IsWord(name)) return name;
  AppendQuoted(scratch, name, '\'');
  return scratch;
}

}  // namespace Vantor::File::PropertySheet
