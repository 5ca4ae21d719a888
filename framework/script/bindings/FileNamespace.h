#pragma once

#include "framework/core/file/Format.h"
#include "framework/script/TBindings.h"

// The "File" namespace after its two string constants "kEOL" and "kStroke",
// registered in this order (a "Bind" error ends it where it is raised):
//
//   step  registers
//   1     "DecodeUTF8", "EncodeUTF8"
//   2     looks up Array<UInt8> and Array<String>; Tuple<Array<String>, Array<String>>
//   3     "GetFileSize", "List", "Open", "Save", "Copy", "ResolveRelativePath",
//         "CreatePath", "SplitFilename", "SplitExtension", "CheckExtension",
//         "SetExtension"
//   4     the value type "Format" (8 bytes, FormatRef; default: the standard
//         property-sheet format)
//   5     Array<Dynamic>
//   6     "kKeyMap" (Key32 of "keymap"), "kStandardPropertySheet",
//         "kStringPropertySheet", "kXML", "kBinary", "kRIFF"
//   7     Array<Int32>, Array<Float32>, Array<Key32>
//   8     "EncodeFormat" (data: the type indices of Array<Dynamic>,
//         Array<String>, Array<UInt8>, 12 bytes), "DecodeFormat" (data: the
//         three types, 24 bytes)
//
// Needs the core library and the Data bindings ("Dynamic", Array<UInt8>)
// bound first.

namespace Vantor::FileVM {

/// Registers the steps above into the namespace file.
void BindFileNamespace(VM::TBindings& environment, Key32 file);

/// Publishes format as a further "Format" constant name of nameSpace; format
/// must outlive every script that uses it. Null, registering nothing and
/// with one line on VM::log, in an environment without "Format".
const VM::TBindings::Constant* RegisterFormat(VM::TBindings& environment, const File::Format& format,
                                              Key<unsigned int> nameSpace, ArrayViewOfType<const char> name);

}  // namespace Vantor::FileVM
