#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/script/Code.h"

#include <cstdint>

namespace Vantor::VM::Detail {

/// The cases of one "Switch8" or "Switch32": the array of the instruction
/// that switches, and its entries searched in order. The last entry is the
/// default, taken when no case matches, so a table holds at least one.
/// The executable keeps it alive among its referenced objects.
class SwitchTable : public Object {
  VANTOR_OBJECT_CLASS(SwitchTable, Object, "SwitchTable")
 public:
  struct Entry {
    unsigned int value = 0;
    /// A label key before linking, the target instruction's address after.
    std::uint64_t target = 0;
  };

  explicit SwitchTable(const Code& code) noexcept : mCode(&code) {}

  const Code& GetCode() const noexcept { return *mCode; }
  Array<Entry>& GetEntries() noexcept { return mEntries; }
  const Array<Entry>& GetEntries() const noexcept { return mEntries; }

 private:
  const Code* mCode;
  Array<Entry> mEntries;
};

}  // namespace Vantor::VM::Detail
