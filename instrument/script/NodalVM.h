#pragma once

#include "audio/network/Integral32.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Reference.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/Allocation.h"
#include "instrument/script/Events.h"

// The script library of the audio network: the names, constants, types and
// natives through which scripts see event streams, events, tables and their
// readers.

namespace Vantor::VM {

/// An uncounted reference to a T owned elsewhere, as 8 script bytes; its
/// script type's default refers to T's null object.
template <class T>
struct ObjectRef {
  T* object = nullptr;
};

}  // namespace Vantor::VM

namespace Vantor::VM::Detail {

// Network values are 4 bytes in script arrays.
template <>
struct KindOf<DSP::Integral32> {
  using Type = IntegralOfSize<4>;
};

}  // namespace Vantor::VM::Detail

namespace NodalVM {

/// A view of streams the processor owns: the inputs or outputs of its
/// connection. Owns nothing.
class Streams : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Streams, Vantor::Object, "Streams")

  Nodal::Core::Stream* const* streams = nullptr;
  unsigned int count = 0;
};

/// What a processor's setup function receives: its input and output views.
class ProcessData : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ProcessData, Vantor::Object, "ProcessData")

  /// Both referring to the null Streams (the library must be present).
  ProcessData() noexcept;
  explicit ProcessData(Streams& null) noexcept;

  Vantor::VM::ObjectRef<Streams> inputs;
  Vantor::VM::ObjectRef<Streams> outputs;
};

/// The kind of script context a binding environment serves, as bits.
using Domain = unsigned int;
inline constexpr Domain kDomainProgram = 1;
inline constexpr Domain kDomainInterface = 2;
inline constexpr Domain kDomainProcessor = 4;

/// The block's access token as scripts hold it: 8 opaque bytes, all zero
/// (writing nothing) unless the processor handed it over.
struct Access {
  AccessData* data = nullptr;
};
static_assert(sizeof(Access) == 8);

/// The script types BindCommon registered, for callers that add names of
/// their own. Entries of types not bound yet are null.
struct CommonTypes {
  const Vantor::VM::Detail::Type* stream = nullptr;
  const Vantor::VM::Detail::Type* eventStream = nullptr;
  const Vantor::VM::Detail::Type* event = nullptr;
  const Vantor::VM::Detail::Type* access = nullptr;
  const Vantor::VM::Detail::Type* integral = nullptr;
  const Vantor::VM::Detail::Type* integralArray = nullptr;
  const Vantor::VM::Detail::Type* component = nullptr;
  const Vantor::VM::Detail::Type* parameterSet = nullptr;
  const Vantor::VM::Detail::Type* properties = nullptr;
  const Vantor::VM::Detail::Type* parameter = nullptr;
};

/// The library object: while anybody holds it, the null objects of the
/// library's own types exist. The first call makes it, later ones return it
/// (unretained: a caller that keeps it retains it); after its last release
/// the next call makes it again, with fresh null objects.
Vantor::Object& AquireLibrary();
/// Whether the library exists now.
bool IsLibraryPresent() noexcept;
/// The library's null objects (the library is made when absent).
Event& GetNullEvent() noexcept;
Streams& GetNullStreams() noexcept;
/// The stream scripts get for an index out of range: empty, never written.
Nodal::EventStream& GetNullStream() noexcept;

/// The value type "ObjectRef@Properties" in the namespace of properties,
/// by default referring to null, cast to the description by "opCast".
const Vantor::VM::Detail::Type* BindPropertiesRef(Vantor::VM::Detail::Bindings& registry,
                                                  const Vantor::VM::Detail::Type& properties,
                                                  Nodal::Param::Properties* null);

/// Registers the names every domain receives, everything outside a nested
/// namespace in nameSpace. The domain is not looked at.
CommonTypes BindCommon(Domain domain, Vantor::VM::TBindings& environment, Vantor::Key32 nameSpace);
/// Registers the library for the domain: the common names, then those of a
/// processor (bit 4 set) or of a program. Logs "Bind Nodal" and the seconds
/// it took on the "VM" namespace, also when a registration fails.
void Bind(Domain domain, Vantor::VM::TBindings& environment);

}  // namespace NodalVM

namespace Vantor::VM::Detail {

/// The cross-context copy of a type that copies through its encoding: a
/// fresh object of the type for the target context, decoded from the
/// source's bytes.
Object* BinaryContextCopy(Context& target, Object& object, const Type& type);

}  // namespace Vantor::VM::Detail
