// "Data::Restore" of any bytes into a Float32, an ObjectOf@Int32 box, an
// Array@Int32, a Map@(Int32, Int32) and a UInt8, in that order. The binder
// never reads past the array's bytes, drops exactly what it read from the
// front, and leaves every variable holding an object of its type.

#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/binder/fuzz/FuzzProgram.h"
#include "framework/script/bindings/DataVM.h"

#include <cstddef>
#include <cstring>

namespace {

using namespace Vantor;
using namespace Vantor::VM::Detail;
using Bytes = VM::DynamicArray<unsigned char>;

struct Setup : VM::Fuzz::FuzzProgram {
  Setup() {
    DataVM::Bind(*environment);
    Bindings& registry = *environment;
    byteArray = Instance("Array", {registry.GetUInt8()});
    box = registry.GetTypes({kGlobalNamespace, Key32("ObjectOf@Int32")}, 1)[0].Get();
    array = Instance("Array", {registry.GetInt32()});
    map = Instance("Map", {registry.GetInt32(), registry.GetInt32()});
    // The order here must match the order of the pushes in the fuzz entry, since the binder is
    // called directly with nothing in between to match arguments to parameters.
    const Argument arguments[] = {Argument(byteArray), Argument(registry.GetFloat32()), Argument(box), Argument(array),
                                  Argument(map),       Argument(registry.GetUInt8())};
    const Key32 data("Data");
    // Restore is a template, so it is instantiated for these argument types first; the lookup
    // below takes element 0 and relies on that instance being registered.
    for (const auto& entry : environment->GetTemplateFunctions({data, Key32("Restore")}))
      entry.value.instantiator(*environment, data, "Restore", {}, ViewOf(arguments));
    restore = &registry.GetExternalFunctions({data, Key32("Restore")}, 1)[0];
    Link();
  }

  const Type* byteArray = nullptr;
  const Type* box = nullptr;
  const Type* array = nullptr;
  const Type* map = nullptr;
  const ExternalFunction* restore = nullptr;
};

template <class T>
void PushValue(ValueStack& stack, const T& value) {
  Push(stack, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  // One environment and context serve all inputs, so the value stack is shared between runs and
  // each run must leave it as it found it.
  static Setup setup;
  VM::Context& context = *setup.context;
  Reference<Object> bytes = setup.byteArray->factory(context, *setup.byteArray);
  auto& input = static_cast<Bytes&>(*bytes);
  // An empty input may come with a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (size) std::memcpy(input.Extend(static_cast<unsigned int>(size)), data, size);

  float value = 0.5f;
  unsigned char flag = 9;
  // The object variables start as new objects, each holding one count.
  const Type* types[3] = {setup.box, setup.array, setup.map};
  Object* objects[3];
  for (unsigned int i = 0; i < 3; ++i) {
    Reference<Object> made = types[i]->factory(context, *types[i]);
    // The local reference gives up its count at the end of the pass; this extra one keeps the
    // object alive for the raw pointer in objects.
    made->Retain();
    objects[i] = made.Get();
  }

  ValueStack& stack = context.GetStack();
  const unsigned int base = stack.GetSize();
  // The pushed pointer carries a count of its own, because bytes keeps its count and the array is
  // still read after the call.
  bytes->Retain();
  PushValue(stack, bytes.Get());
  PushValue(stack, static_cast<void*>(&value));
  // Iterating by reference pushes the address of the slot in objects itself, so an object the
  // binder puts there is the one checked and released below.
  for (Object*& object : objects) PushValue(stack, static_cast<void*>(&object));
  PushValue(stack, static_cast<void*>(&flag));
  reinterpret_cast<ContextBinderEntry>(setup.restore->binder)(*setup.restore, context);

  Fuzz::Check(stack.GetSize() == base, "Restore left arguments on the stack");
  Fuzz::Check(input.GetSize() <= size, "Restore grew the array");
  // With 10 bytes given and 6 left, read is 4 and the 6 left must equal the input from offset 4
  // on. The check above rules out a wrap in this subtraction.
  const std::size_t read = size - input.GetSize();
  Fuzz::Check(
      read == 0 || std::memcmp(input.GetSize() ? input.GetView() : data + size, data + read, input.GetSize()) == 0,
      "the bytes left are not the input's tail");
  for (unsigned int i = 0; i < 3; ++i) {
    Fuzz::Check(objects[i]->GetClass().GetTypeIndex() == types[i]->objectClass->GetTypeIndex(),
                "a variable holds an object of another type");
    // Drops the count of whatever object the slot holds now, which need not be the one made above.
    objects[i]->Release();
  }
  if (size < 4) Fuzz::Check(value == 0.5f, "a Float32 was read from fewer than 4 bytes");
  return 0;
}
