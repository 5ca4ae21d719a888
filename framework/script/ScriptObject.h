#pragma once

#include "framework/script/Bindings.h"
#include "framework/script/Circular.h"
#include "framework/script/ContainerType.h"

#include <type_traits>

namespace Vantor::VM::Detail {

/// What the compiler knows of a script class's storage: the initial data
/// area (declared values, the types' default bytes, and the shared null
/// object's address in each object member) and one slot per object member.
struct ScriptLayout {
  struct Slot {
    unsigned short offset = 0;
    const Type* type = nullptr;
    /// Makes the member's initial object, as a type's factory does.
    ObjectFactory create = nullptr;
  };
  Array<unsigned char> data;
  Array<Slot> slots;
};

/// An instance of a class declared in a script: a header and the data area
/// that holds its members, in one block. The class's layout record, its
/// type's default bytes, is one packed block (little-endian, unaligned):
///
///   bytes     field
///   2         data size D
///   2         slot count N
///   D         default data
///   N x 18    per slot: offset (2), type record (8), creation function (8)
class ScriptObject : public Object {
  VANTOR_OBJECT_CLASS(ScriptObject, Object, "VM::Detail::ScriptObject")
 public:
  /// Registers the class: its kind, class record, factory, layout, members
  /// (offsets from the start of the data area, moved in) and, for a class
  /// with members, "opCreate" and the codec and copy its members allow.
  static Type* RegisterType(Bindings& registry, Key32 nameSpace, CStringView name, Array<Member>&& members,
                            const ScriptLayout& layout);
};

/// The run-time type id seed of a script-defined type: djb2 over the
/// namespace key, the name key and each member's type id, as 32-bit words.
unsigned int GenerateRTTID(Key32 nameSpace, Key32 name, const Array<Member>& members) noexcept;

/// The instance of kind 1 to 4: the class record, for kinds 2 to 4 the
/// retained type and its layout, for kind 4 the tracking part, then the data.
template <unsigned int kKind>
class ScriptObjectImpl final : public ScriptObject, private std::conditional_t<kKind == 4, Circular, Untracked> {
  using Tracking = std::conditional_t<kKind == 4, Circular, Untracked>;

 public:
  /// Bytes before the data area; member offsets count from the object's start.
  static constexpr unsigned int HeaderSize() noexcept;
  /// The factory: default data, a new object in each slot; not retained.
  static Reference<Object> Create(Context& context, const Type& type);
  /// "opCreate": takes every member's value off the stack into a new object.
  static void CreateFromInitaliserList(const ExternalFunction& function, Context& context);
  static void Encode(const Type& type, const Object& object, Data::Encoder& encoder);
  static Reference<Object> Decode(Context& context, const Type& type, Object& object, Data::Decoder& decoder);
  /// A new object in target with copies of the member objects; null when
  /// one of them cannot be copied.
  static Object* ThreadSafeCopy(Context& target, Object& object, const Type& type);

  ScriptObjectImpl(Context& context, const Type& type) noexcept;
  ~ScriptObjectImpl() override;

  const ObjectClass& GetClass() const noexcept override { return *mClass; }
  bool OnReleaseData(void* data) override;

  unsigned char* GetData() noexcept { return reinterpret_cast<unsigned char*>(static_cast<Object*>(this)) + HeaderSize(); }

 private:
  /// A new instance with its header, the data area not yet written.
  static ScriptObjectImpl& Allocate(Context& context, const Type& type);
  /// A new instance of default data and slot objects, with no count yet.
  static ScriptObjectImpl& Build(Context& context, const Type& type);

  const ObjectClass* mClass;
  /// Retained by kinds 2 to 4; its default bytes are the layout record.
  const Type* mType;
};

template <unsigned int kKind>
constexpr unsigned int ScriptObjectImpl<kKind>::HeaderSize() noexcept {
  return sizeof(ScriptObjectImpl);
}

}  // namespace Vantor::VM::Detail
