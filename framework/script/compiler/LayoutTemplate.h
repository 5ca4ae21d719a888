#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/script/ExecutableImpl.h"

namespace Vantor::VM::Detail {

/// One storage area as the compiler builds it, the globals of a compilation
/// or the frame of one script function: the initial bytes and the object
/// slots that the link step packs (LinkLayout), and the names registered in
/// it. Member layouts of script classes use the class parser's own record.
///
///   image    the area's initial bytes; its length is the area's size
///   slots    per object reference: its offset and its type's registry index
///   symbols  per name, in order of registration: type index << 16 | offset,
///            and the name interned in the registry
template <bool kMembers>
class LayoutTemplateImpl final : public Object {
 public:
  struct Symbol {
    unsigned int word = 0;
    CStringView name;
  };

  /// Offsets are kept in 16 bits and read back signed: no area is larger.
  static constexpr unsigned int kMaxSize = 32767;

  LinkLayout layout;
  Array<Symbol> symbols;
};

}  // namespace Vantor::VM::Detail
