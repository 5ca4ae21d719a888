#pragma once

#include "framework/script/TBindings.h"

namespace Vantor::VM::Detail {

/// The most type arguments a tuple takes: one per member name "a" to "h".
inline constexpr unsigned int kMaxTupleMembers = 8;

/// The member names of tuple instances, in element order: the keys of "a" to "h".
inline constexpr Key32 kTupleMembers[kMaxTupleMembers] = {Key32("a"), Key32("b"), Key32("c"), Key32("d"),
                                                          Key32("e"), Key32("f"), Key32("g"), Key32("h")};

/// Registers the template type "Tuple" (global namespace, at most eight
/// type arguments) with InstantiateTupleType as its instantiator.
void RegisterTuple(TBindings& environment);

/// Registers the tuple over the type arguments under (nameSpace, name).
/// The members lie one after the other in argument order, without
/// alignment; an object member takes 8 bytes (its reference):
///
///   Tuple@(UInt8,Int32)      a at 0 (1 byte), b at 1 (4 bytes), 3 zero bytes: 8
///   Tuple@(String,String)    a at 0, b at 8 of the tuple's data: 16
///
/// The total is rounded up to a power of two (1 without members). With
/// every member a value the tuple is a value type of that size, its id made
/// by GenerateRTTID; with an object member it is a script object type whose
/// instances start with a new object in each object member. An object
/// member whose type cannot be created, or a value tuple larger than a
/// type's size can say, registers nothing.
void InstantiateTupleType(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::TypeList arguments);

}  // namespace Vantor::VM::Detail
