#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Singleton.h"
#include "framework/core/SystemAllocator.h"

namespace Vantor {

/// The core library: owns the standard allocator and the process's empty
/// strings (the null instances of the string types). Built by the first
/// AquireLibrary (or the first use of the standard allocator), ended when its
/// last reference goes, when it reports leaks, and built again on demand.
class Library : public Object {
  VANTOR_OBJECT_CLASS(Library, Object, "Library")
 public:
  Library();
  ~Library() override;

  Detail::Allocator& GetAllocator() noexcept { return mAllocator; }
  const unsigned char* GetInitialised() const noexcept { return &mInitialised; }

 private:
  Detail::SystemAllocator mAllocator;
  unsigned char mInitialised = 0;
  ObjectOf<CString> mEmptyString;
  ObjectOf<WString> mEmptyWideString;
};

/// The core library, built when needed; the caller gets no retain.
Library& AquireLibrary();

/// The address of the library's initialised byte (1 while it is built).
const unsigned char* IsInitalised() noexcept;
extern const unsigned char* kIsInitalised;

}  // namespace Vantor
