#pragma once

#include "framework/core/Object.h"
#include "framework/core/file/PropertySheetInterface.h"
#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/core/file/PropertySheetTypedFormat.h"

// The file library: one process-wide object that owns the null objects of
// the file layer (the null Data::Dynamic, byte array, array of strings,
// folder lock, tokeniser token, RIFF writer and chunk, file system and
// locator) and the two property-sheet formats, and keeps alive the library
// it was acquired for. Their addresses are fixed from start-up, but the
// objects exist only while the file library does: acquire it before relying
// on any of them, as the shell does when it starts.
//
// The RIFF, XML and binary property-set formats (kRIFF, kXML, ibinary) and
// the null property set are static and need no library.

namespace Vantor::File {

/// The file library, built by the first call (and the first after its last
/// release) with library as the object it keeps alive; later calls ignore
/// the argument. The caller retains the result and releases it when done.
/// Main thread.
Object& AquireLibrary(Object& library);

}  // namespace Vantor::File

namespace Vantor::File::PropertySheet {

/// The untyped property-sheet format; it exists while the file library does.
extern const StringFormat& kStringFormat;
/// The typed property-sheet format; it exists while the file library does.
extern const TypedFormat& kStandardFormat;
/// The builder of the typed format, for readers that take an Interface.
extern const Interface& kStandard;

}  // namespace Vantor::File::PropertySheet
