#pragma once

#include "framework/core/Dynamic.h"
#include "framework/script/Circular.h"
#include "framework/script/TBindings.h"

// The "Dynamic" store of scripts and the "Data" namespace.
//
// An entry of a store lives at the address (type index of its stored type) ×
// 2^32 + its Key32 name. The stored type of an object type is the type
// itself; a value type V is stored boxed, as "ObjectOf@V", so a script and
// native code (Data::Detail::Setter) reading or writing a Float32 under one
// key meet in the same box.
//
// "Store" appends values to a byte array and "Restore" reads them back from
// its front, without header, count or tag:
//
//   value                 bytes
//   plain value           its value size, as it lies in memory (little-endian)
//   object with encoder   what its type's encoder writes (boxes: the value;
//                         arrays and maps: their counted byte forms)

namespace Vantor::VM {
class Context;
}

namespace Vantor::DataVM {

/// A store owned by a script context: linked into its tracking list, so the
/// context's end clears it and breaks the cycles that run through it.
class Dynamic final : public Data::Dynamic, public VM::Detail::Circular {
 public:
  explicit Dynamic(VM::Context& context);
  ~Dynamic() override = default;

  /// The creation function of the "Dynamic" type: a new tracked store.
  static Reference<Object> Create(VM::Context& context, const VM::Detail::Type& type);
};

/// Registers the store type "Dynamic", its template functions ("Clear",
/// "opSet", "opGet", "Query", "opCreateMap"), the iterator template
/// "Dynamic::Iterator", "Array@UInt8" and the "Data" namespace ("Store",
/// "Restore", "HexToBytes", "BytesToHex"), in that order. Returns the
/// "Dynamic" type. Call once per environment, right after BindCore.
const VM::Detail::Type* Bind(VM::TBindings& environment);

/// The copy of a store into another context: a new store there holding each
/// entry that its own type's copy lets cross; every other entry is left out
/// with one "cross-context copy failed" line on VM::log.
Object* CopyStore(VM::Context& target, Object& source, const VM::Detail::Type& type);

/// Copies object into target by the copy of the script type target's
/// registry holds for its class; the framework null object, with one
/// "cross-context copy failed" line on VM::log, when there is none or it
/// yields nothing.
Reference<Object> CopyToContext(VM::Context& target, Object& object);

}  // namespace Vantor::DataVM
