/*
 * Keeps the program's one reference to the file library in a pointer that is null while none is
 * held, so Hold and LetGo may each be repeated.
 */
#include "framework/core/file/tests/FileLibraryEnvironment.h"

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"

namespace Vantor::File::Testing {

namespace {

Object* gLibrary = nullptr;

// Registered during static initialisation, before main; GoogleTest owns the environment from then
// on.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new FileLibraryEnvironment);

}  // namespace

void FileLibraryEnvironment::Hold() {
  if (gLibrary) return;
  gLibrary = &AquireLibrary(Vantor::AquireLibrary());
  gLibrary->Retain();
}

void FileLibraryEnvironment::LetGo() {
  if (!gLibrary) return;
  gLibrary->Release();
  gLibrary = nullptr;
}

}  // namespace Vantor::File::Testing
