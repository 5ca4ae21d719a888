#pragma once

#include "framework/core/Dynamic.h"
#include "framework/script/String.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/bindings/FormatConversion.h"

// The natives of the "File" namespace. Paths are script Strings with "/" as
// the separator; extensions are written without their dot. None raises a
// script error: failure shows as 0, an empty String or an empty array.
// Natives taking the record and the context read their result type (and
// the function data named) from the record; object results are new and not
// yet counted, or counted references, as the binders take them.

namespace Vantor::FileVM {

using Bytes = VM::DynamicArray<unsigned char>;
using StringArray = VM::DynamicArray<VM::String>;
using VM::Context;
using VM::Detail::ExternalFunction;

/// A new script byte array of arrayType in context holding a copy of
/// bytes, storage only when there are any; not yet counted.
Bytes& CreateArchive(Context& context, const VM::Detail::Type& arrayType, ArrayViewOfType<const unsigned char> bytes);

/// The bytes as UTF-8, by the framework's codec (U+FFFD for every
/// malformed part).
Reference<VM::String> DecodeUTF8(const ExternalFunction& function, Context& context, Bytes& bytes);
/// The UTF-8 form of the text, without terminator.
Bytes& EncodeUTF8(const ExternalFunction& function, Context& context, VM::String& text);

/// The size of the file opened for reading; 0 when it cannot be opened, and
/// for files of 2 GiB or more, which an Int32 cannot count.
int GetFileSize(const ExternalFunction& function, Context& context, VM::String& path);
/// (sub-folders, files) of the folder, one level, no hidden entries, each
/// sorted by code units and holding a name once. Function data: the
/// Array<String> type. An empty path gives the tuple as created; a folder
/// that cannot be listed two empty arrays.
Reference<Object> List(const ExternalFunction& function, Context& context, VM::String& folder);
/// The whole file, looked for beside the running script first, then by
/// the path itself; empty when neither opens or it holds 2 GiB or more.
/// These natives take every path by the rule of ScriptPath.h: a path it
/// refuses gives 0, an empty array or the tuple as created.
Bytes& Open(const ExternalFunction& function, Context& context, VM::String& path);
/// 1 when the file holds exactly bytes afterwards; otherwise the old file
/// stays as it was.
unsigned char Save(const ExternalFunction& function, Context& context, VM::String& path, Bytes& bytes);
/// 1 when to holds a copy of from; 0, to untouched, when from cannot be read.
unsigned char Copy(const ExternalFunction& function, Context& context, VM::String& from, VM::String& to);
Reference<VM::String> ResolveRelativePath(VM::String& base, VM::String& relative);
/// Makes every missing folder along the path; 1 when it exists afterwards.
unsigned char CreatePath(const ExternalFunction& function, Context& context, VM::String& path);
/// (folder part with its last "/", file name) when kExtension is false;
/// (text before the last "." of the whole path, text after it) when true.
template <bool kExtension>
Reference<Object> SplitFilename(const ExternalFunction& function, Context& context, VM::String& path);
/// 1 when the text after the path's last "." equals one of extensions,
/// units below 256 compared folded to lower case.
unsigned char CheckExtension(VM::String& path, StringArray& extensions);
/// The path with its file name's extension replaced, or "." and it appended.
Reference<VM::String> SetExtension(VM::String& path, VM::String& extension);

/// Function data: the type indices of Array<Dynamic>, Array<String> and
/// Array<UInt8> (12 bytes).
Bytes& EncodeFormat(const ExternalFunction& function, Context& context, FormatRef format, Data::Dynamic& data);
/// Function data: the types Array<Dynamic>, Array<String> and Array<UInt8>
/// (24 bytes).
Reference<Data::Dynamic> DecodeFormat(const ExternalFunction& function, Context& context, FormatRef format,
                                      Bytes& bytes);

}  // namespace Vantor::FileVM
