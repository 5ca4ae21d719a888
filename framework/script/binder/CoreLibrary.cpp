#include "framework/script/binder/CoreLibrary.h"

#include "framework/core/Conversions.h"
#include "framework/core/Hex.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/WholeFile.h"
#include "framework/script/Budget.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/RequestLimit.h"
#include "framework/script/binder/Allocation.h"
#include "framework/script/binder/BuiltIns.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/binder/Map.h"
#include "framework/script/binder/ObjectOf.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/PrintGate.h"
#include "framework/system/primitives/DebugHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Vantor::VM {

// Every output: a script's own lines belong in the IDE's log file too.
Debug::Namespace log_client("VM/Script", Debug::kAllOutputs);

namespace Detail {
namespace {

using Byte = unsigned char;

constexpr Description kPrint{"value",
                             "Writes value as one line of the script log, after the main file's name in brackets."};
constexpr Description kPrintFloat{
    "value",
    "Writes value with 2 decimals as one line of the script log, after the main file's name in brackets; from "
    "10^12 on with all its digits (3.4e38 as 340282346638528859811704183484516925440.00), inf and nan as such."};
constexpr Description kSetFiltered{
    "target, value", "Stores value into the variable target unless it holds those bits; 1 when it stored."};

constexpr char kSquareBracketOpen[] = "[";
constexpr char kSquareBracketClose[] = "] ";
constexpr char kColon[] = ":";

void Dbg() noexcept { System::DebugBreak(""); }
Key32 TypeId(Object& object) noexcept { return object.GetClass().GetKey(); }

/// A new String of the characters, its capacity exactly their count; its
/// key computed from them.
Reference<String> NewString(WStringView text) {
  ChargeWork(std::uint64_t{text.GetSize()} * sizeof(wchar_t));
  return Reference<String>(new (Heap{}) String(WString(text)));
}

/// Where pattern next occurs in text from index from, or the text's size;
/// the characters compared are charged as work.
unsigned int Find(WStringView text, WStringView pattern, unsigned int from) {
  WorkMeter meter;
  for (unsigned int at = from; at + pattern.GetSize() <= text.GetSize(); ++at) {
    const wchar_t* differs = std::mismatch(pattern.begin(), pattern.end(), text.begin() + at).first;
    if (differs == pattern.end()) return at;
    meter.Add(static_cast<std::uint64_t>(differs - pattern.begin() + 1) * sizeof(wchar_t));
  }
  return text.GetSize();
}

// Positions and counts are read as unsigned, so a negative one is very large.
unsigned int Limit(int value, unsigned int length) noexcept {
  return std::min(static_cast<unsigned int>(value), length);
}
WStringView Slice(const String& s, unsigned int start, unsigned int count) noexcept {
  return {s.GetText().GetData() + start, count};
}

Reference<String> Left(String& s, int n) { return NewString(Slice(s, 0, Limit(n, s.GetText().GetSize()))); }
Reference<String> Right(String& s, int n) {
  const unsigned int length = s.GetText().GetSize();
  const unsigned int count = Limit(n, length);
  return NewString(Slice(s, length - count, count));
}
Reference<String> Mid(String& s, int start, int count) {
  const unsigned int length = s.GetText().GetSize();
  const unsigned int from = Limit(start, length);
  return NewString(Slice(s, from, Limit(count, length - from)));
}
/// Puts object, with one count, into the member of the object tuple; the
/// object there before gives its count back.
void StoreMember(Object& tuple, const Member& member, Reference<String>&& object) noexcept {
  unsigned char* at =
      reinterpret_cast<unsigned char*>(&tuple) + static_cast<unsigned short>(member.variable.GetOffset());
  Object* previous;
  std::memcpy(&previous, at, sizeof previous);
  Object* next = object.Get();
  next->Retain();
  std::memcpy(at, &next, sizeof next);
  previous->Release();
}

/// A new pair of the first n characters ("a") and the rest ("b"), made by
/// the result type's factory in the calling context.
Reference<Object> SpliceVM(const ExternalFunction& function, Context& context, String& s, int n) {
  const Type& pair = *function.result.type;
  Reference<Object> tuple = pair.factory(context, pair);
  const unsigned int length = s.GetText().GetSize();
  const unsigned int cut = Limit(n, length);
  StoreMember(*tuple, pair.members[0], NewString(Slice(s, 0, cut)));
  StoreMember(*tuple, pair.members[1], NewString(Slice(s, cut, length - cut)));
  return tuple;
}

Reference<String> Trim(String& s) {
  const WString& text = s.GetText();
  unsigned int begin = 0;
  unsigned int end = text.GetSize();
  while (begin < end && static_cast<unsigned int>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned int>(text[end - 1]) <= 32) --end;
  return NewString(Slice(s, begin, end - begin));
}
Byte StringSearch(String& text, String& pattern, int start) {
  const unsigned int length = text.GetText().GetSize();
  const unsigned int size = pattern.GetText().GetSize();
  const auto from = static_cast<unsigned int>(start);
  if (from > length || size > length - from) return 0;
  return Find(text.GetText().GetView(), pattern.GetText().GetView(), from) + size <= length;
}

// By length, not by key: a non-empty text may hash to the empty key.
Byte opCast_StringToBool(String& s) noexcept { return !s.GetText().Empty(); }
Key32 opCast_StringToKey32(String& s) noexcept { return s.GetKey(); }
int StringToInt32(String& s) noexcept { return ToInt(s.GetText().GetView()); }
float StringToFloat32(String& s) noexcept { return ToFloat(s.GetText().GetView()); }
template <class T>
Reference<String> IntToString(T value) {
  return NewString(ToWString(static_cast<int>(value)).GetView());
}
/// Magnitudes from here on have more integer digits than ToCString writes.
constexpr float kFixedPointLimit = 1e12f;
/// Decimals written at most.
constexpr int kMostDecimals = 8;

/// value as ToCString writes it with decimals, but a magnitude ToCString would
/// hold at 999999999999 with all its digits: a Float32 that large is whole,
/// so its decimals are zeros. Infinities and NaN by name.
CString FloatText(float value, int decimals) {
  if (std::fabs(value) < kFixedPointLimit) return ToCString(value, static_cast<unsigned int>(decimals));
  if (std::isnan(value)) return CString("nan");
  if (std::isinf(value)) return CString(value < 0 ? "-inf" : "inf");
  // At most 39 digits, a sign, a point and 8 decimals.
  char text[64];
  const int shown = decimals < 0 ? kMostDecimals : std::min(decimals, kMostDecimals);
  const int length = std::snprintf(text, sizeof text, "%.*f", shown, static_cast<double>(value));
  return CString(CStringView(text, static_cast<unsigned int>(length)));
}

Reference<String> Float32ToString(float value, int decimals) {
  return NewString(ToWString(FloatText(value, decimals).GetView()).GetView());
}
// The key's bytes in memory order as hex; the String keeps the key itself so
// casting it back gives the key it came from.
Reference<String> Key32ToString(Key32 key) {
  const unsigned int value = key.GetValue();
  const CString hex = Data::BytesToHex({reinterpret_cast<const Byte*>(&value), sizeof value}, false);
  return Reference<String>(new (Heap{}) String(WString(ToWString(hex.GetView()).GetView()), key));
}

/// "[main file name] " and the value, on "VM/Script".
void PrintLine(Context& context, CStringView value) {
  const Array<WString>& paths = context.GetExecutable().GetSourcePaths();
  CString line{CStringView(kSquareBracketOpen)};
  if (!paths.Empty()) line.Append(ToCString(File::SplitFilename(paths[0].GetView()).Get<1>()).GetView());
  line.Append(CStringView(kSquareBracketClose));
  line.Append(value);
  // The audio thread takes no lock and writes to no terminal: a processor's lines go to the log alone.
  if (context.IsRealTime()) return Debug::Detail::Print(log_client, Debug::kLogTrace, line.GetView());
  Debug::GetScriptPrintGate().Take(log_client, line.GetView());
}

void PrintString(const ExternalFunction&, Context& context, String& text) {
  PrintLine(context, ToCString(text.GetText().GetView()).GetView());
}
void PrintByte(const ExternalFunction&, Context& context, Byte value) {
  PrintLine(context, ToCString(static_cast<int>(value)).GetView());
}
void PrintInt(const ExternalFunction&, Context& context, int value) {
  PrintLine(context, ToCString(value).GetView());
}
void PrintFloat(const ExternalFunction&, Context& context, float value) {
  PrintLine(context, FloatText(value, 2).GetView());
}
void PrintType(const ExternalFunction&, Context& context, Object& object) {
  const ObjectClass& record = object.GetClass();
  CString text{CStringView(record.GetName())};
  text.Append(CStringView(kColon));
  text.Append(ToCString(record.GetTypeIndex()).GetView());
  text.Append(CStringView(kColon));
  const Object* address = &object;
  text.Append(Data::BytesToHex({reinterpret_cast<const Byte*>(&address), sizeof address}, false).GetView());
  PrintLine(context, text.GetView());
}

Reference<String> GetSource(const ExternalFunction&, Context& context) {
  return NewString(context.GetCurrentSource().GetView());
}

using StringArray = DynamicArray<String>;

/// One new String per source path, the main file first.
StringArray& GetSources(const ExternalFunction& function, Context& context) {
  const Array<WString>& paths = context.GetExecutable().GetSourcePaths();
  StringArray& sources = StringArray::CreateWithSize(context, *function.result.type, paths.GetSize());
  for (unsigned int i = 0; i < paths.GetSize(); ++i) sources.Set(i, *NewString(paths[i].GetView()));
  return sources;
}

/// How many pieces Explode cuts text into: one per occurrence of separator,
/// and one for a rest that is not empty.
std::uint64_t CountPieces(WStringView text, WStringView separator) {
  if (separator.Empty()) return text.Empty() ? 0 : 1;
  std::uint64_t pieces = 0;
  unsigned int start = 0;
  for (unsigned int at = Find(text, separator, 0); at < text.GetSize(); at = Find(text, separator, start)) {
    ++pieces;
    start = at + separator.GetSize();
  }
  return pieces + (start < text.GetSize() ? 1 : 0);
}

/// The pieces between occurrences of separator, empty ones kept but not an
/// empty last one; an empty separator leaves the text whole.
StringArray& Split(const ExternalFunction& function, Context& context, String& text, String& separator) {
  const WStringView whole = text.GetText().GetView();
  const WStringView between = separator.GetText().GetView();
  // Each piece is a String of its own: a text of many separators asks for
  // far more than its length. Checked before anything is made; the array's
  // growth (to twice its slots) then stays within the limit too.
  CheckRequest(CountPieces(whole, between), sizeof(String) + 2 * sizeof(Object*));
  StringArray& pieces = StringArray::CreateWithSize(context, *function.result.type, 0);
  Array<WStringView> parts;
  for (WStringView part : Explode(whole, between, parts)) pieces.Push(&context, *NewString(part));
  return pieces;
}

/// The text of an element; an element that is no String counts as empty.
WStringView TextOf(Object& element) noexcept {
  const WString* text = CastString(element);
  return text ? text->GetView() : WStringView();
}

/// The elements with separator between each two; no elements give the null
/// String.
Reference<String> Merge(StringArray& parts, String& separator) {
  const unsigned int count = parts.GetSize();
  if (count == 0) return Reference<String>(Vantor::Detail::NullInstance<String>::instance);
  const WStringView between = separator.GetText().GetView();
  // Counted wide: a long separator between many elements may pass 32 bits.
  std::uint64_t length = std::uint64_t{between.GetSize()} * (count - 1);
  for (unsigned int i = 0; i < count; ++i) length += TextOf(parts.Get(i)).GetSize();
  CheckRequest(length, sizeof(wchar_t));
  if (length == 0) return NewString(WStringView());
  WString text(0u);
  text.Reserve(static_cast<unsigned int>(length));
  for (unsigned int i = 0; i < count; ++i) {
    if (i) text.Append(between);
    text.Append(TextOf(parts.Get(i)));
  }
  return Reference<String>(new (Heap{}) String(std::move(text)));
}

/// A String being built grows in place (String::Join).
Reference<String> Join(const ExternalFunction&, Context& context, ArrayViewOfType<Object* const> parts) {
  return String::Join(parts, context.IsBuildingString());
}

/// Three lines per type in key order: its name, its kind and flags, a blank.
CString ListTypes(const Bindings& registry) {
  static constexpr const char* kFlagNames[] = {"DefaultCtr", "Assignable", "Nullable", "Non-Circular", "Threadsafe",
                                               ""};
  CString text;
  for (const auto& item : registry.GetTypeTable()) {
    const Type& type = *item.value;
    if (type.nameSpace != kGlobalNamespace) {
      text.Append(registry.GetStaticString(type.nameSpace));
      text.Append(CStringView("::"));
    }
    text.Append(type.GetName());
    text.Append('\n');
    text.Append(CStringView(type.IsObjectType() ? "object" : "value"));
    for (unsigned int bit = 0; bit < 6; ++bit) {
      if (!(type.flags & 1u << bit)) continue;
      text.Append(' ');
      text.Append(CStringView(kFlagNames[bit]));
    }
    text.Append('\n');
    text.Append('\n');
  }
  return text;
}

void Dump(const ExternalFunction&, Context& context, Key32 selector, String& path) {
  const CString text = selector == Key32("types") ? ListTypes(context.GetExecutable().GetBindings()) : CString();
  File::Save(path.GetText().GetView(), {reinterpret_cast<const Byte*>(text.GetData()), text.GetSize()});
}

/// Stores value unless the target holds the same bits; 1 when it stored.
/// Unsigned, so -0.0 over 0.0 is a change and a NaN over itself is not.
template <class T>
Byte IntegralSetFiltered(T& target, T value) noexcept {
  if (target == value) return 0;
  target = value;
  return 1;
}

template <class T>
void RegisterSetFiltered(Bindings& registry, Key32 nameSpace, CStringView name, const Type& type) {
  const Argument parameters[] = {Argument(&type, 1), Argument(&type)};
  Describe(registry.RegisterFunction(true, reinterpret_cast<BinderEntry>(&FastBinder<&IntegralSetFiltered<T>>::Call),
                                     nameSpace, name, ExternalFunction::Standard, Argument(registry.GetUInt8()),
                                     ViewOf(parameters), {}, {}),
           kSetFiltered);
}

void RegisterConstant(TBindings& environment, const char* name, Byte value, const char* description) {
  const Byte bytes[] = {value};
  Describe(environment.RegisterConstValue(environment->GetUInt8(), kGlobalNamespace, name, ViewOf(bytes)), description);
}

void RegisterQuote(Bindings& registry) {
  String& quote = AquireLibrary().GetQuoteString();
  CStringView name = registry.AquireStaticString(CString(CStringView("kDoubleQuote")));
  Describe(registry.RegisterExternalObject(registry.GetString(), kGlobalNamespace, name, quote, true),
           "A String of one double quote.");
}

void BindCasts(Bindings& registry) {
  const Argument toByte[] = {Argument(registry.GetUInt8())};
  Bind(registry, NativeOf<&opCast_StringToBool>::kEntry, kGlobalNamespace, "opCast", ViewOf(toByte),
       {"s", "1 when s is not empty."});
  const Argument toKey[] = {Argument(registry.GetKey32())};
  Bind(registry, NativeOf<&opCast_StringToKey32>::kEntry, kGlobalNamespace, "opCast", ViewOf(toKey),
       {"s", "The key of s: the key of the same name."});
  gStringToKey32.store(&FastBinder<&opCast_StringToKey32>::Call, std::memory_order_relaxed);
}

void BindSplice(Bindings& registry, const Type& pair) {
  const Argument parameters[] = {Argument(registry.GetString()), Argument(registry.GetInt32())};
  Describe(registry.RegisterFunction(false, reinterpret_cast<BinderEntry>(&Binder<&SpliceVM>::Call), kGlobalNamespace,
                                     "Splice", ExternalFunction::Standard, Argument(&pair), ViewOf(parameters), {}, {}),
           {"s, n", "s cut after n characters: the first n as a, the rest as b."});
}

void BindStrings(TBindings& environment) {
  Bindings& registry = environment;
  const Type* const strings[] = {registry.GetString(), registry.GetString()};
  InstantiateTemplateContainer<StringArray>(environment, "Array", {strings, 1});
  const Type* pair = environment.InstantiateTemplateType({kGlobalNamespace, Key32("Tuple")}, ViewOf(strings));
  Bind<&GetSource>(registry, "GetSource", {"", "The path of the source file of the code that calls it."});
  Bind<&GetSources>(registry, "GetSources", {"", "The paths of the program's source files, the main one first."});
  Bind<&Split>(
      registry, "Split",
      {"text, separator", "The pieces of text between the separators; empty ones kept, but an empty last one."});
  Bind<&Merge>(registry, "Merge", {"parts, separator", "The parts joined, with separator between each two."});
  Bind<&Left>(registry, "Left", {"s, n", "The first n characters of s (all of them for a negative n)."});
  Bind<&Mid>(registry, "Mid", {"s, start, count", "The count characters of s from index start."});
  Bind<&Right>(registry, "Right", {"s, n", "The last n characters of s."});
  if (pair) BindSplice(registry, *pair);
  Bind<&Trim>(registry, "Trim", {"s", "s without the blanks and control characters at its ends."});
  Bind<&StringSearch>(registry, "Search",
                      {"text, pattern, start", "1 when pattern occurs in text at index start or after, else 0."});
  BindCasts(registry);
  Bind<&StringToInt32>(registry, "ToInt32",
                       {"s", "The whole number s reads as: its digits before a \".\"; 0 for none."});
  Bind<&StringToFloat32>(registry, "ToFloat32", {"s", "The number s reads as; 0 for none."});
  Bind<&IntToString<Byte>>(registry, "ToString", {"value", "value in decimal digits."});
  Bind<&IntToString<int>>(registry, "ToString", {"value", "value in decimal digits."});
  Bind<&Key32ToString>(registry, "ToString",
                       {"key", "The key's four bytes as 8 hex digits; cast back to Key32 it is the key again."});
  Bind<&Float32ToString>(registry, "ToString",
                         {"value, decimals",
                          "value in digits, rounded to decimals mod 10 places and written with at most 8 after the "
                          "point; from 10^12 on with all its digits, inf and nan as such."});
  const Argument string(registry.GetString());
  gStringJoin.store(BindVaradic<&Join>(registry, "Join", string, string, kGlobalNamespace,
                                       {"strings", "The strings one after the other."})
                        .binder,
                    std::memory_order_relaxed);
  Bind<&Dump>(registry, "Dump", {"selector, path", "With 'types', writes every script type into the file at path."});
}

}  // namespace

void InstantiateSetFiltered(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::ArgumentList,
                            TBindings::ArgumentList argumentTypes) {
  if (argumentTypes.GetSize() != 2) return;
  const Type* first = argumentTypes[0].type;
  const Type* second = argumentTypes[1].type;
  if (!first || !second || first->IsObjectType() || second->IsObjectType()) return;
  Bindings& registry = environment;
  switch (first->size) {
    case 1: RegisterSetFiltered<unsigned char>(registry, nameSpace, name, *first); break;
    case 4: RegisterSetFiltered<unsigned int>(registry, nameSpace, name, *first); break;
    case 8: RegisterSetFiltered<unsigned long long>(registry, nameSpace, name, *first); break;
    default: break;
  }
}

}  // namespace Detail

void BindCore(TBindings& environment) {
  using namespace Detail;
  Bindings& registry = environment;
  Bind<&Dbg>(registry, "dbg", {"", "Stops in the debugger, when one is attached."});
  RegisterBuiltIns(registry);
  RegisterQuote(registry);
  RegisterConstant(environment, "true", 1, "1, the truth of a condition that holds.");
  RegisterConstant(environment, "false", 0, "0, the truth of a condition that does not hold.");
  Bind<&TypeId>(registry, "typeid", {"object", "The key of the object's class."});
  for (const char* name : {"Allocation", "Array", "Map", "value", "a", "b", "c", "d", "e", "f", "g", "h"})
    registry.SetStaticString(Key32(name), CStringView(name));
  BindAllocation(environment);
  BindDynamicArray(environment);
  BindMap(environment);
  BindObjectOf(environment);
  RegisterTuple(environment);
  const Argument open[] = {Argument(nullptr, 1), Argument(nullptr)};
  Describe(environment.RegisterTemplateFunction(kGlobalNamespace, "SetFiltered", 0, ViewOf(open),
                                                &InstantiateSetFiltered, ExternalFunction::Standard),
           kSetFiltered);
  Bind<&PrintType>(registry, "PrintType",
                   {"object", "Writes the object's class name, class index and address to the script log."});
  Bind<&PrintString>(registry, "Print", kPrint);
  Bind<&PrintByte>(registry, "Print", kPrint);
  Bind<&PrintInt>(registry, "Print", kPrint);
  Bind<&PrintFloat>(registry, "Print", kPrintFloat);
  BindStrings(environment);
}

}  // namespace Vantor::VM
