// The script value decoders over any bytes. The String decoder reads only
// inside the input, consumes nothing or exactly one count and its
// characters, and what it decodes encodes back to the bytes it consumed.
// Script objects of every kind, with nested class and String members, read
// only inside the input; decoded in full they encode back to the bytes they
// consumed, and cut they fail the decoder and encode back to bytes that
// decode to themselves.

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/Library.h"
#include "framework/script/ScriptObject.h"
#include "framework/script/String.h"

#include <cstring>
#include <vector>

namespace {

using namespace Vantor;
using VM::Detail::Type;

/// A class of these members, in order, with default data and slots made by
/// the member types' factories.
Type* Class(VM::Detail::Bindings& registry, const char* name, std::vector<const Type*> types) {
  Array<VM::Detail::Member> members;
  VM::Detail::ScriptLayout layout;
  for (const Type* type : types) {
    const unsigned int offset = layout.data.GetSize();
    members.Append(
        {Key32(name),
         {type, VM::Detail::Variable::MakeWord(VM::Detail::Variable::kMember, static_cast<short>(offset), false)}});
    layout.data.SetSize(offset + type->size);
    if (!type->IsObjectType()) continue;
    const Object* null = &Vantor::Detail::gNullObject;
    std::memcpy(layout.data.GetData() + offset, &null, 8);
    layout.slots.Append({static_cast<unsigned short>(offset), type, type->factory});
  }
  return VM::Detail::ScriptObject::RegisterType(registry, VM::Detail::kGlobalNamespace, name, std::move(members),
                                                layout);
}

/// Classes of kinds 1, 2 and 4 (a String member, a nested class, a member
/// of a type that may form cycles, here the kind 4 class itself nested).
struct Classes {
  Classes() {
    VM::Detail::Bindings& r = *registry;
    const Type* int32 = r.GetInt32();
    const Type* string = r.GetString();
    plain = Class(r, "Plain", {int32, r.GetFloat32()});
    named = Class(r, "Named", {string, int32, string});
    nested = Class(r, "Nested", {plain, int32, named, string});
    tracked = Class(r, "Tracked", {int32, named, r.GetKey32()});
    // A member without "Non-Circular" makes the outer class tracked.
    const_cast<Type*>(tracked)->flags &= static_cast<unsigned char>(~Type::kNonCircular);
    cyclic = Class(r, "Cyclic", {int32, tracked, string, int32});
    executable = VM::Executable::Create(r);
    executable->Link({}, {});
    context = executable->CreateContext();
  }

  Reference<VM::Detail::Bindings> registry = VM::Detail::Bindings::Create();
  Type* plain;
  Type* named;
  Type* nested;
  Type* tracked;
  Type* cyclic;
  Reference<VM::Detail::ExecutableImpl> executable;
  Reference<VM::Context> context;
};

void DecodeObjects(const std::vector<unsigned char>& input) {
  static Classes classes;
  for (const Type* type : {classes.plain, classes.named, classes.nested, classes.cyclic}) {
    const Reference<Object> object = type->factory(*classes.context, *type);
    Data::Decoder decoder(ArrayViewOfType<const unsigned char>(input.data(), static_cast<unsigned int>(input.size())));
    type->decode(*classes.context, *type, *object, decoder);
    const auto consumed = static_cast<std::size_t>(decoder.GetCursor() - input.data());
    Fuzz::Check(consumed <= input.size(), "reads stay inside the input");
    Array<unsigned char> again;
    Data::Encoder encoder(again);
    type->encode(*type, *object, encoder);
    if (!decoder.IsFailed()) {
      Fuzz::Check(
          consumed == again.GetSize() && (consumed == 0 || std::memcmp(again.GetData(), input.data(), consumed) == 0),
          "a whole object encodes back to its bytes");
      continue;
    }
    const Reference<Object> copy = type->factory(*classes.context, *type);
    Data::Decoder reread(again.GetView());
    type->decode(*classes.context, *type, *copy, reread);
    Array<unsigned char> third;
    Data::Encoder thirdEncoder(third);
    type->encode(*type, *copy, thirdEncoder);
    Fuzz::Check(!reread.IsFailed() && third == again, "a cut object holds only what it decoded and its defaults");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static VM::Library& library = []() -> VM::Library& {
    VM::Library& l = VM::AquireLibrary();
    l.Retain();
    return l;
  }();
  // A copy of exactly the input, so the sanitizer sees a read past its end.
  std::vector<unsigned char> input(data, data + size);
  Data::Decoder decoder(ArrayViewOfType<const unsigned char>(input.data(), static_cast<unsigned int>(size)));
  while (!decoder.AtEnd()) {
    const unsigned char* before = decoder.GetCursor();
    const Reference<VM::String> text = VM::DecodeString(decoder);
    const std::size_t consumed = static_cast<std::size_t>(decoder.GetCursor() - before);
    Fuzz::Check(!decoder.IsFailed(), "a short input never fails the decoder");
    if (consumed == 0) {
      Fuzz::Check(text.Get() == &library.GetEmptyString(), "nothing consumed gives the null String");
      break;
    }
    Fuzz::Check(consumed == 2 + 2 * text->GetText().GetSize(), "one count and its characters");
    Fuzz::Check(text->GetKey() == Key32(text->GetText().GetView()), "the key is the text's");
    Array<unsigned char> again;
    Data::Encoder encoder(again);
    VM::EncodeString(encoder, text->GetText().GetView());
    Fuzz::Check(
        !encoder.IsFailed() && again.GetSize() == consumed && std::memcmp(again.GetData(), before, consumed) == 0,
        "a decoded String encodes back to its bytes");
  }
  DecodeObjects(input);
  return 0;
}
