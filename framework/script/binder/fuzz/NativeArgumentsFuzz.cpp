// The core library's natives over any arguments: the first two bytes choose
// one native of the environment (the core library with arrays, maps,
// allocations and boxes of several element types), the rest become its
// arguments as its parameter types read them: value bytes as they come,
// variables by address, Strings of the bytes, objects decoded from the bytes
// or made by their type's creation function, and a variadic native's count.
// Whatever the arguments, the native returns with exactly its result on the
// stack or refuses with a run-time error, under a small request limit.

#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/Error.h"
#include "framework/script/RequestLimit.h"
#include "framework/script/Stack.h"
#include "framework/script/binder/fuzz/FuzzProgram.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using namespace Vantor;
using namespace Vantor::VM::Detail;
using Vantor::VM::Context;
using Vantor::VM::String;

/// What one native may allocate for the fuzzer.
constexpr std::uint64_t kRequestLimit = 1 << 20;
/// The most further arguments a variadic native gets.
constexpr unsigned int kMaxVariadic = 8;
/// Natives left out: a debugger break, a file written anywhere, log lines.
constexpr const char* kLeftOut[] = {"dbg", "Dump", "Print", "PrintType"};

/// The fuzz bytes, taken from the front.
class Bytes {
 public:
  Bytes(const unsigned char* data, std::size_t size) noexcept : mAt(data), mEnd(data + size) {}

  /// count bytes into target, zeros once the input is used up.
  void Take(unsigned char* target, std::size_t count) noexcept {
    const std::size_t available = std::min<std::size_t>(count, static_cast<std::size_t>(mEnd - mAt));
    if (available) std::memcpy(target, mAt, available);
    std::memset(target + available, 0, count - available);
    mAt += available;
  }
  unsigned char Byte() noexcept {
    unsigned char value = 0;
    Take(&value, 1);
    return value;
  }
  /// The next count bytes (fewer at the end) as a view; they are used up.
  ArrayViewOfType<const unsigned char> Slice(std::size_t count) noexcept {
    const std::size_t available = std::min<std::size_t>(count, static_cast<std::size_t>(mEnd - mAt));
    const ArrayViewOfType<const unsigned char> slice(mAt, static_cast<unsigned int>(available));
    mAt += available;
    return slice;
  }

 private:
  const unsigned char* mAt;
  const unsigned char* mEnd;
};

struct Setup : VM::Fuzz::FuzzProgram {
  Setup() {
    VM::SetRequestLimit(kRequestLimit);
    Bindings& registry = *environment;
    const Type* values[] = {registry.GetInt32(), registry.GetUInt8(), registry.GetFloat32(), registry.GetKey32(),
                            registry.GetString(), registry.GetObject()};
    for (const Type* value : values) {
      const Type* array = Instance("Array", {value});
      Instance("Array", {array});
      Instance("Allocation", {value});
      Instance("Map", {registry.GetInt32(), value});
      Instance("Map", {registry.GetKey32(), value});
      if (!value->IsObjectType()) Instance("ObjectOf", {value});
    }
    for (const auto& entry : registry.GetExternalFunctionTable()) {
      const ExternalFunction& function = entry.value;
      const bool leftOut = std::any_of(std::begin(kLeftOut), std::end(kLeftOut),
                                       [&](const char* name) { return function.name == Key32(name); });
      const bool typed = std::all_of(function.parameters.begin(), function.parameters.end(),
                                     [](const Argument& parameter) { return parameter.type != nullptr; });
      if (!leftOut && typed) natives.push_back(&function);
    }
    Link();
  }

  std::vector<const ExternalFunction*> natives;
};

/// An object of type for an argument, with one count: a String of the
/// bytes, an object decoded from them or made by the type's creation
/// function, else the type's null object.
Object* MakeObject(Context& context, const Type& type, Bytes& bytes) {
  const unsigned int length = bytes.Byte();
  const ArrayViewOfType<const unsigned char> material = bytes.Slice(length);
  Reference<Object> made;
  if (&type == static_cast<const Bindings&>(context.GetExecutable().GetBindings()).GetString()) {
    WString text;
    for (unsigned char byte : material) text.Append(static_cast<wchar_t>(static_cast<signed char>(byte)));
    made = new (Heap{}) String(std::move(text));
  } else if (type.factory) {
    made = type.factory(context, type);
    if (type.decode) {
      Data::Decoder decoder(material);
      made = type.decode(context, type, *made, decoder);
    }
  } else {
    made = context.GetNull(&type);
  }
  made->Retain();
  return made.Get();
}

/// Pushes one argument of parameter; a variable by address points into
/// variables, which outlives the call.
void PushArgument(Context& context, const Argument& parameter, Bytes& bytes,
                  std::vector<std::vector<unsigned char>>& variables) {
  ValueStack& stack = context.GetStack();
  const Type& type = *parameter.type;
  if (parameter.byAddress) {
    std::vector<unsigned char>& variable = variables.emplace_back(std::max<unsigned int>(type.size, 8));
    bytes.Take(variable.data(), type.size);
    Push(stack, static_cast<void*>(variable.data()));
  } else if (type.IsObjectType()) {
    Push(stack, MakeObject(context, type, bytes));
  } else {
    const unsigned int top = stack.GetSize();
    stack.SetSizeForOverwrite(top + type.size);
    bytes.Take(stack.GetData() + top, type.size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static Setup& setup = *new Setup();
  if (size < 2 || size > 4096) return 0;
  const ExternalFunction& native = *setup.natives[(data[0] | data[1] << 8) % setup.natives.size()];
  Bytes bytes(data + 2, size - 2);
  Reference<Context> context = setup.executable->CreateContext();
  ValueStack& stack = context->GetStack();
  const unsigned int before = stack.GetSize();
  std::vector<std::vector<unsigned char>> variables;
  variables.reserve(2 * kMaxVariadic + 8);

  const unsigned int parameters = native.parameters.GetSize();
  const bool variadic = native.GetSubType() != ExternalFunction::Standard;
  unsigned int count = parameters;
  if (variadic && parameters) {
    count = bytes.Byte() % (kMaxVariadic + 1);
    if (native.GetSubType() == ExternalFunction::Alternating) count &= ~1u;
  }
  for (unsigned int i = 0; i < count; ++i)
    PushArgument(*context, native.parameters[parameters ? i % parameters : 0], bytes, variables);
  if (variadic) Push(stack, static_cast<std::uint32_t>(count));

  try {
    if (native.fast)
      reinterpret_cast<FastBinderEntry>(native.binder)(stack);
    else
      reinterpret_cast<ContextBinderEntry>(native.binder)(native, *context);
  } catch (const VM::Error& error) {
    // A refusal: the binder gave the arguments back.
    Fuzz::Check(std::strcmp(error.GetStage().GetData(), VM::kErrorStageRuntime) == 0, "a native raised no run-time error");
    Fuzz::Check(stack.GetSize() == before, "a refusing native left bytes on the stack");
    return 0;
  }
  const Type* result = native.result.type;
  const unsigned int resultSize = result ? result->size : 0;
  Fuzz::Check(stack.GetSize() == before + resultSize, "a native left other than its result on the stack");
  if (result && result->IsObjectType()) Pop<Object*>(stack)->Release();
  stack.SetSizeForOverwrite(before);
  return 0;
}
