#include "framework/script/bindings/FormatConversion.h"

#include "framework/core/Conversions.h"
#include "framework/core/ObjectOf.h"
#include "framework/script/Context.h"
#include "framework/script/Executable.h"
#include "framework/script/Log.h"
#include "framework/script/String.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/system/DebugPrint.h"

#include <cstring>

namespace Vantor::FileVM {

using VM::Context;
using VM::Detail::Type;

namespace {

using Text = ObjectOf<CString>;
using Texts = ObjectOf<Array<CString>>;
using Nodes = ObjectOf<Array<Reference<Data::Dynamic>>>;
using StringArray = VM::DynamicArray<VM::String>;
using DynamicArray = VM::DynamicArray<Data::Dynamic>;

template <class T>
unsigned int IndexOf() noexcept {
  return RunTimeTypeIndex<T>::value;
}

// Conversion runs on the calling thread alone; the depth of the Convert
// calls on it bounds the nesting a cycle of stores would make endless.
thread_local unsigned int tDepth = 0;

struct DepthScope {
  DepthScope() noexcept { ++tDepth; }
  ~DepthScope() { --tDepth; }
};

template <class T, class... Arguments>
Reference<Object> New(Arguments&&... arguments) {
  return Reference<Object>(new (Heap{}) T(std::forward<Arguments>(arguments)...));
}

Reference<VM::String> Widen(const CString& text) {
  return Reference<VM::String>(new (Heap{}) VM::String(ToWString(text.GetView())));
}

void Log(CStringView text) { Debug::Detail::Print(VM::log, Debug::kLogFailure, text); }

}  // namespace

Reference<Data::Dynamic> Convert(const ConversionTable& table, Data::Dynamic& source, Context* context) {
  const DepthScope depth;
  Reference<Data::Dynamic> converted(context ? static_cast<Data::Dynamic*>(new (Heap{}) DataVM::Dynamic(*context))
                                             : new (Heap{}) Data::Dynamic());
  if (tDepth > kMaxConversionDepth) return converted;
  for (const auto& entry : source.GetEntries()) {
    const Converter* converter = table.SearchValue(entry.key.GetTypeIndex(), static_cast<const Converter*>(nullptr));
    if (!converter) continue;
    Converted result = (*converter)(*entry.value);
    converted->OnStoreObject(Address(result.typeIndex, entry.key.GetKey()), result.object);
  }
  return converted;
}

template <class T>
void ScalarToVantor(ConversionTable& table) {
  table.Retrieve(IndexOf<ObjectOf<T>>()) = Converter([](Object& box) { return Converted{Reference<Object>(&box), IndexOf<ObjectOf<T>>()}; });
  table.Retrieve(IndexOf<VM::DynamicArray<T>>()) = Converter([](Object& object) {
    auto& array = static_cast<VM::DynamicArray<T>&>(object);
    const unsigned int size = array.GetSize();
    Array<T> values(size);
    if (size) std::memcpy(static_cast<void*>(values.GetData()), array.GetView(), size * sizeof(T));
    return Converted{New<ObjectOf<Array<T>>>(std::move(values)), IndexOf<ObjectOf<Array<T>>>()};
  });
}

template <class T>
void ScalarToVM(ConversionTable& table, Context& context) {
  table.Retrieve(IndexOf<ObjectOf<T>>()) = Converter([](Object& box) { return Converted{Reference<Object>(&box), IndexOf<ObjectOf<T>>()}; });
  const Type* arrayType = context.GetExecutable().GetBindings().GetTypeByRTTID(IndexOf<VM::DynamicArray<T>>());
  if (!arrayType || arrayType->objectClass != &VM::DynamicArray<T>::kObjectType) return;
  table.Retrieve(IndexOf<ObjectOf<Array<T>>>()) = Converter([&context, arrayType](Object& object) {
    const Array<T>& values = static_cast<ObjectOf<Array<T>>&>(object).GetValue();
    auto& array = VM::DynamicArray<T>::CreateWithSize(context, *arrayType, values.GetSize());
    Reference<Object> made(&array);
    if (values.GetSize()) std::memcpy(array.GetView(), values.GetData(), values.GetSize() * sizeof(T));
    return Converted{std::move(made), arrayType->id};
  });
}

template void ScalarToVantor<unsigned char>(ConversionTable&);
template void ScalarToVantor<int>(ConversionTable&);
template void ScalarToVantor<Key32>(ConversionTable&);
template void ScalarToVantor<float>(ConversionTable&);
template void ScalarToVM<unsigned char>(ConversionTable&, Context&);
template void ScalarToVM<int>(ConversionTable&, Context&);
template void ScalarToVM<Key32>(ConversionTable&, Context&);
template void ScalarToVM<float>(ConversionTable&, Context&);

void MakeEncodeTable(ConversionTable& table, unsigned int arrayOfDynamic, unsigned int arrayOfString) {
  const ConversionTable* self = &table;
  table.Retrieve(IndexOf<Data::Dynamic>()) = Converter([self](Object& object) {
    return Converted{Convert(*self, static_cast<Data::Dynamic&>(object), nullptr), IndexOf<Data::Dynamic>()};
  });
  table.Retrieve(IndexOf<VM::String>()) = Converter([](Object& object) {
    return Converted{New<Text>(ToCString(static_cast<VM::String&>(object).GetText().GetView())), IndexOf<Text>()};
  });
  table.Retrieve(arrayOfDynamic) = Converter([self](Object& object) {
    auto& array = static_cast<DynamicArray&>(object);
    Reference<Object> made = New<Nodes>();
    Array<Reference<Data::Dynamic>>& nodes = static_cast<Nodes&>(*made).GetValue();
    nodes.Reserve(array.GetSize());
    for (unsigned int i = 0; i < array.GetSize(); ++i) nodes.Append(Convert(*self, array.GetElement(i), nullptr));
    return Converted{std::move(made), IndexOf<Nodes>()};
  });
  table.Retrieve(arrayOfString) = Converter([](Object& object) {
    auto& array = static_cast<StringArray&>(object);
    Reference<Object> made = New<Texts>();
    Array<CString>& texts = static_cast<Texts&>(*made).GetValue();
    texts.Reserve(array.GetSize());
    for (unsigned int i = 0; i < array.GetSize(); ++i) texts.Append(ToCString(array.GetElement(i).GetText().GetView()));
    return Converted{std::move(made), IndexOf<Texts>()};
  });
  ScalarToVantor<unsigned char>(table);
  ScalarToVantor<int>(table);
  ScalarToVantor<Key32>(table);
  ScalarToVantor<float>(table);
}

void MakeDecodeTable(ConversionTable& table, Context& context, const Type* arrayOfDynamic, const Type* arrayOfString) {
  const ConversionTable* self = &table;
  Context* in = &context;
  table.Retrieve(IndexOf<Data::Dynamic>()) = Converter([self, in](Object& object) {
    return Converted{Convert(*self, static_cast<Data::Dynamic&>(object), in), IndexOf<Data::Dynamic>()};
  });
  table.Retrieve(IndexOf<Text>()) = Converter([](Object& object) {
    return Converted{Widen(static_cast<Text&>(object).GetValue()), IndexOf<VM::String>()};
  });
  if (arrayOfDynamic)
    table.Retrieve(IndexOf<Nodes>()) = Converter([self, in, arrayOfDynamic](Object& object) {
      const Array<Reference<Data::Dynamic>>& nodes = static_cast<Nodes&>(object).GetValue();
      DynamicArray& array = DynamicArray::CreateWithSize(*in, *arrayOfDynamic, nodes.GetSize());
      Reference<Object> made(&array);
      for (unsigned int i = 0; i < nodes.GetSize(); ++i) array.Set(i, *Convert(*self, *nodes[i], in));
      return Converted{std::move(made), arrayOfDynamic->id};
    });
  if (arrayOfString)
    table.Retrieve(IndexOf<Texts>()) = Converter([in, arrayOfString](Object& object) {
      const Array<CString>& texts = static_cast<Texts&>(object).GetValue();
      StringArray& array = StringArray::CreateWithSize(*in, *arrayOfString, texts.GetSize());
      Reference<Object> made(&array);
      for (unsigned int i = 0; i < texts.GetSize(); ++i) array.Set(i, *Widen(texts[i]));
      return Converted{std::move(made), arrayOfString->id};
    });
  ScalarToVM<unsigned char>(table, context);
  ScalarToVM<int>(table, context);
  ScalarToVM<Key32>(table, context);
  ScalarToVM<float>(table, context);
}

Array<unsigned char> EncodeData(const File::Format& format, Data::Dynamic& data, unsigned int arrayOfDynamic,
                                unsigned int arrayOfString) {
  ConversionTable table;
  MakeEncodeTable(table, arrayOfDynamic, arrayOfString);
  Reference<Data::Dynamic> converted = Convert(table, data, nullptr);
  Array<unsigned char> bytes;
  if (!format.OnPack(*converted, bytes)) {
    Log("EncodeFormat: the format could not pack the data");
    bytes.Clear();
  }
  return bytes;
}

Reference<Data::Dynamic> DecodeData(const File::Format& format, ArrayViewOfType<const unsigned char> bytes,
                                    Context& context, const Type* arrayOfDynamic, const Type* arrayOfString) {
  Data::Dynamic decoded;
  format.OnReset(decoded);
  const File::ErrorHandler quiet;
  if (!format.OnUnpack(bytes, decoded, quiet)) {
    Log("DecodeFormat: the format could not unpack the bytes");
    return Reference<Data::Dynamic>(new (Heap{}) DataVM::Dynamic(context));
  }
  ConversionTable table;
  MakeDecodeTable(table, context, arrayOfDynamic, arrayOfString);
  return Convert(table, decoded, &context);
}

}  // namespace Vantor::FileVM
