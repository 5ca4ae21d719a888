#include "framework/core/Library.h"

namespace Vantor {

namespace Detail {
Allocator* kStandardAllocator = nullptr;
}

const unsigned char* kIsInitalised = nullptr;

Library::Library()
    : mAllocator(), mInitialised((Detail::kStandardAllocator = &mAllocator, 1)),
      mEmptyString(mAllocator), mEmptyWideString(mAllocator) {
  kIsInitalised = &mInitialised;
  Detail::NullInstance<CString>::instance = &mEmptyString;
  Detail::NullInstance<WString>::instance = &mEmptyWideString;
  Detail::NullInstance<ObjectOf<CString>>::instance = &mEmptyString;
  Detail::NullInstance<ObjectOf<WString>>::instance = &mEmptyWideString;
}

Library::~Library() { mInitialised = 0; }

Library& AquireLibrary() { return Detail::The<Library>::Aquire(); }

const unsigned char* IsInitalised() noexcept { return kIsInitalised; }

namespace Detail {

Allocator& GetGlobalAllocator() noexcept {
  if (!The<Library>::IsAwake()) AquireLibrary();
  return *kStandardAllocator;
}

}  // namespace Detail

}  // namespace Vantor
