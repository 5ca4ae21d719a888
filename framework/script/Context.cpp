#include "framework/script/Context.h"

#include "framework/script/Error.h"
#include "framework/script/Executable.h"

namespace Vantor::VM {

namespace {

/// Every context made in the process; a context's id is its low half.
volatile unsigned int gContextCount = 0;

}  // namespace

Context::Context(const Executable& executable) noexcept
    : mExecutable(executable), mId(static_cast<unsigned short>(System::AtomicIncrement(gContextCount))) {
  executable.Retain();
  mVariadic.Reserve(kVariadicRoom);
}

Context::~Context() { mExecutable.Release(); }

Address Context::ErrorAddress() noexcept { return Address(RunTimeTypeIndex<Error>::value, Key32("error")); }

Object* Context::GetError() {
  Object* error = nullptr;
  OnQueryObject(ErrorAddress(), error);
  return error;
}

}  // namespace Vantor::VM
