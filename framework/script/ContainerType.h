#pragma once

#include "framework/script/Type.h"

namespace Vantor::VM::Detail {

/// The storage kind of an object that stores script values (a script
/// object's members, a function object's bound values):
///
///   kind  values                 references to types that are           copy for another context
///   0     none                   -                                      -
///   1     plain bytes            none                                   the object itself
///   2     bytes and references   all Non-Circular and Threadsafe        the object itself
///   3     bytes and references   all Non-Circular, not all Threadsafe   a new object
///   4     bytes and references   one or more not Non-Circular (tracked) a new object
enum ContainerType : unsigned char { kNoValues = 0, kPlain = 1, kShared = 2, kCopied = 3, kTracked = 4 };

/// The kind by four facts about the stored values: bit 0 there is one,
/// bit 1 one is an object, bit 2 all are Threadsafe, bit 3 all are
/// Non-Circular (with none, bits 2 and 3 are set).
inline constexpr ContainerType kContainerType[16] = {
    kNoValues, kPlain, kTracked, kTracked, kNoValues, kPlain, kTracked, kTracked,
    kNoValues, kPlain, kCopied,  kCopied,  kNoValues, kPlain, kShared,  kShared};

/// The kind of values of these types.
template <class Types, class TypeOf>
ContainerType ChooseContainerType(const Types& values, TypeOf typeOf) noexcept {
  unsigned int index = 4 | 8;
  for (const auto& value : values) {
    const Type& type = *typeOf(value);
    index |= 1;
    if (type.IsObjectType()) index |= 2;
    if (!(type.flags & Type::kThreadsafe)) index &= ~4u;
    if (!(type.flags & Type::kNonCircular)) index &= ~8u;
  }
  return kContainerType[index];
}

}  // namespace Vantor::VM::Detail
