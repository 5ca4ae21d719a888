/*
 * Registers the script template "Allocation" and, for each element type it is instantiated over, a
 * concrete type with its natives. Instantiate::Call picks a storage kind from the element's flags
 * or size and hands over to RegisterInstance for that kind. The default bytes packed there are
 * what AllocationImpl::TraitsOf later unpacks, so the two must agree on the layout.
 */
#include "framework/script/binder/Allocation.h"

namespace Vantor::VM::Detail {

namespace {

constexpr char kSize[] = "size";

/// Registers the instance type of one kind and its natives.
template <class Kind>
void RegisterInstance(TBindings& environment, Key32 nameSpace, CStringView name, const Type& element) {
  using Impl = AllocationImpl<Kind>;
  using Stored = Allocation<Kind>;
  Bindings& registry = environment;
  registry.AquireStaticString(CString(CStringView(kSize)));
  // Make stamps this record on each allocation, so GetClass tells instances over different element
  // types apart even when they share one C++ class.
  const ObjectClass& record = registry.AquireObjectRTTI(Object::kObjectType, 0, nameSpace, name);
  unsigned char defaults[8] = {};
  unsigned int defaultSize = 0;
  if constexpr (Stored::kObjects) {
    // The bytes hold the element type's address and take no count on it, so the type must outlive
    // every use of them.
    const Type* pointer = &element;
    std::memcpy(defaults, &pointer, sizeof(pointer));
    defaultSize = sizeof(pointer);
  } else {
    // Slot size first, then the bytes serialised per element: with 16 and 12, three elements
    // encode as 2 + 3 * 12 = 38 bytes.
    defaults[0] = element.size;
    defaults[1] = element.dataSize;
    defaultSize = 2;
  }
  // Used twice: as the type's default value, read by CreateNull and Decode, and as the payload of
  // "opCreate", read by CreateWithSize.
  const ArrayViewOfType<const unsigned char> data(defaults, defaultSize);
  Array<Member> members;
  // Scripts read the count straight from the object at this offset, which has to fit a short.
  members.Append(Member{Key32(kSize), Variable{registry.GetInt32(),
                                               Variable::MakeWord(Variable::kMember,
                                                                  static_cast<short>(Stored::CountOffset()), true)}});
  const Type* type = registry.RegisterObjectType(record, nameSpace, name, (element.flags & Type::kNonCircular) != 0,
                                                 (element.flags & Type::kThreadsafe) != 0, &Impl::CreateNull, data,
                                                 std::move(members));
  const Argument self(type);
  const Argument int32(registry.GetInt32());
  const Argument value(&element);
  const Argument sizeParameter[] = {int32};
  // Not a fast binder, because CreateWithSize takes its function record and context first. It
  // finds the type to make through the result, which must therefore be self.
  Describe(registry.RegisterFunction(false, reinterpret_cast<BinderEntry>(&Binder<&Impl::CreateWithSize>::Call),
                                     kGlobalNamespace, "opCreate", ExternalFunction::Standard, self,
                                     ViewOf(sizeParameter), {&self, 1}, data),
           {"size", "An allocation of size elements (1 to 65535), each the element type's null."});
  const auto method = [&](BinderEntry binder, const char* method, const Argument& result,
                          ArrayViewOfType<const Argument> parameters, const Description& description) {
    const ExternalFunction& function = registry.RegisterFunction(true, binder, type->nameSpace, method,
                                                                 ExternalFunction::Standard, result, parameters, {}, {});
    // RegisterFunction takes no flags, so the method flag is added afterwards.
    const_cast<ExternalFunction&>(function).flags |= ExternalFunction::kMethod;
    Describe(function, description);
  };
  const Argument one[] = {self};
  const Argument indexed[] = {self, int32};
  const Argument stored[] = {self, int32, value};
  method(reinterpret_cast<BinderEntry>(&FastBinder<&Impl::GetSize>::Call), "GetSize", int32, ViewOf(one),
         {"", "How many elements the allocation holds."});
  method(reinterpret_cast<BinderEntry>(&FastBinder<&Impl::Wipe>::Call), "Wipe", Argument(registry.GetVoid()),
         ViewOf(one), {"", "Makes every element the element type's null (zero for values)."});
  // The index is taken as unsigned: -1 reaches the last of 8 elements (4294967295 % 8 = 7) but
  // slot 5 of 10.
  method(reinterpret_cast<BinderEntry>(&FastBinder<&Impl::Get>::Call), "opGet", value, ViewOf(indexed),
         {"index", "The element at index, wrapping around the size."});
  method(reinterpret_cast<BinderEntry>(&FastBinder<&Impl::Set>::Call), "opSet", Argument(registry.GetVoid()),
         ViewOf(stored), {"index, element", "Stores element at index, wrapping around the size."});
  // Object kinds have no AllocationSerializer, so their encode and decode stay as registration
  // left them.
  if constexpr (!Stored::kObjects) {
    Type& writable = const_cast<Type&>(*type);
    writable.encode = &AllocationSerializer<Kind, false>::Encode;
    writable.decode = &AllocationSerializer<Kind, false>::Decode;
  }
}

using Registrar = void (*)(TBindings&, Key32, CStringView, const Type&);

/// The registrar of each value kind, in the order of kValueSlotSizes.
template <std::size_t... I>
constexpr std::array<Registrar, sizeof...(I)> MakeValueRegistrars(std::index_sequence<I...>) noexcept {
  // One registrar per entry of kValueSlotSizes, so an index from FindValueKind selects the
  // matching instantiation.
  return {&RegisterInstance<IntegralOfSize<kValueSlotSizes[I]>>...};
}
constexpr std::array<Registrar, kValueKindCount> kValueRegistrars =
    MakeValueRegistrars(std::make_index_sequence<kValueKindCount>{});

}  // namespace

void Instantiate::Call(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::TypeList arguments) {
  if (arguments.GetSize() != 1 || !arguments[0]) return;
  const Type& element = *arguments[0];
  if (element.IsObjectType()) {
    // Non-circular elements cannot form cycles, so their allocations skip the context's cycle
    // tracking.
    if (element.flags & Type::kNonCircular)
      RegisterInstance<NonCircularObject>(environment, nameSpace, name, element);
    else
      RegisterInstance<Object>(environment, nameSpace, name, element);
    return;
  }
  // A size of 4 gives kind 1; a size of 12 gives -1 and registers nothing. The sign test must come
  // before the cast to unsigned.
  const int kind = FindValueKind(element.size);
  if (kind >= 0) kValueRegistrars[static_cast<unsigned int>(kind)](environment, nameSpace, name, element);
}

void BindAllocation(TBindings& environment) {
  Bindings& registry = environment;
  const CStringView name = registry.AquireStaticString(CString(CStringView("Allocation")));
  Describe(environment.RegisterTemplateType(kGlobalNamespace, name, 1, &Instantiate::Call),
           "A fixed number of elements of TYPE: the storage arrays share.");
}

}  // namespace Vantor::VM::Detail
