#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/binder/tests/EmptyExecutable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Vantor::VM::Detail {

/// An environment holding the core library, template instances made in it,
/// a context over what is registered, and the natives called on its stack.
class CoreFixture : public ::testing::Test {
 protected:
  using Byte = unsigned char;
  using Bytes = std::vector<Byte>;

  CoreFixture() : mLibrary(&AquireLibrary()), mEnvironment(TBindings::Create()) { BindCore(*mEnvironment); }

  Bindings& Registry() const { return *mEnvironment; }

  const Type* Instance(const char* name, std::initializer_list<const Type*> arguments) {
    return mEnvironment->InstantiateTemplateType({kGlobalNamespace, Key32(name)},
                                                 {arguments.begin(), static_cast<unsigned int>(arguments.size())});
  }

  const Type* TypeNamed(const char* name) const {
    const auto found = Registry().GetTypes({kGlobalNamespace, Key32(name)}, 1);
    return found.Empty() ? nullptr : found[0].Get();
  }

  /// A value type of size bytes, all zero by default.
  const Type* ValueType(unsigned int id, const char* name, unsigned int size) {
    const Array<Byte> zeros(size);
    return Registry().RegisterValueType(id, kGlobalNamespace, name, zeros.GetView(), {});
  }

  /// A context over everything registered so far.
  Context& NewContext() {
    mContext = nullptr;
    mExecutable = LinkEmptyExecutable(Registry());
    mContext = mExecutable->CreateContext();
    return *mContext;
  }

  /// The native of that name whose first parameter is type, with count parameters.
  const ExternalFunction* Find(const Type* type, const char* name, unsigned int count) const {
    for (const auto& item : Registry().GetExternalFunctions({type->nameSpace, Key32(name)}, 1))
      if (item.value.parameters.GetSize() == count && item.value.parameters[0].type == type) return &item.value;
    return nullptr;
  }

  /// Runs a native on the context's stack, through its binder kind.
  void Call(const ExternalFunction& function) {
    if (function.fast)
      reinterpret_cast<FastBinderEntry>(function.binder)(mContext->GetStack());
    else
      reinterpret_cast<ContextBinderEntry>(function.binder)(function, *mContext);
  }

  /// Pushes a counted reference to object, as a script argument holds one.
  void PushObject(Object& object) {
    object.Retain();
    Push(mContext->GetStack(), &object);
  }

  /// The object result on top of the stack, its count taken over.
  Reference<Object> PopObject() {
    Object* object = Pop<Object*>(mContext->GetStack());
    Reference<Object> held(object);
    object->Release();
    return held;
  }

  static Bytes Encoded(const Type* type, const Object& object) {
    Array<Byte> bytes;
    Data::Encoder encoder(bytes);
    type->encode(*type, object, encoder);
    EXPECT_FALSE(encoder.IsFailed());
    return Bytes(bytes.begin(), bytes.end());
  }

  /// Decodes bytes into object; consumed is set to the bytes read.
  Reference<Object> Decoded(const Type* type, Object& object, const Bytes& bytes, std::size_t& consumed) {
    Data::Decoder decoder(ArrayViewOfType<const Byte>(bytes.data(), static_cast<unsigned int>(bytes.size())));
    Reference<Object> result = type->decode(*mContext, *type, object, decoder);
    consumed = static_cast<std::size_t>(decoder.GetCursor() - bytes.data());
    return result;
  }

  Reference<Object> mLibrary;
  Reference<TBindings> mEnvironment;
  Reference<ExecutableImpl> mExecutable;
  Reference<Context> mContext;
};

}  // namespace Vantor::VM::Detail
