#pragma once

#include "framework/script/Instruction.h"
#include "framework/script/Unaligned.h"

namespace Vantor::VM::Detail {

/// A call's return record on the value stack, below the callee's layout
/// record address and frame (ContextImpl.h tables the whole stack):
///
///   offset  size  field
///   0       8     the calling instruction, where the return goes on
///   8       4     extra bytes to drop below the arguments on return
///   12      4     1 when those extra bytes hold a function object's
///                 reference, released once the call is over
///
/// A view: it reads the record where it lies and owns nothing.
class ReturnRecord {
 public:
  static constexpr unsigned int kCallOffset = 0;
  static constexpr unsigned int kExtraOffset = 8;
  static constexpr unsigned int kReleaseExtraOffset = 12;
  static constexpr unsigned int kSize = 16;

  /// Where the record of the frame whose image starts at frame begins:
  /// below the frame's layout record address.
  template <class Byte>
  static Byte* StartOf(Byte* frame) noexcept {
    return frame - 8 - kSize;
  }
  static ReturnRecord OfFrame(const unsigned char* frame) noexcept { return ReturnRecord(StartOf(frame)); }

  /// Where the record starts; the call's arguments lie below it.
  const unsigned char* GetStart() const noexcept { return mAt; }
  const Instruction* GetCall() const noexcept { return Load<const Instruction*>(mAt + kCallOffset); }
  unsigned int GetExtra() const noexcept { return Load<unsigned int>(mAt + kExtraOffset); }
  bool ReleasesExtra() const noexcept { return Load<unsigned int>(mAt + kReleaseExtraOffset) != 0; }

 private:
  explicit ReturnRecord(const unsigned char* at) noexcept : mAt(at) {}

  const unsigned char* mAt;
};

}  // namespace Vantor::VM::Detail
